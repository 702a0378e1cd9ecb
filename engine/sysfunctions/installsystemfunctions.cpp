// The system functions as the interpreter's BuiltinFunctions.
#include "engine/sysfunctions/installsystemfunctions.h"

#include "engine/interpreter/builtinfunctions.h"
#include "engine/sysfunctions/dispatcher.h"
#include "engine/sysfunctions/membershipfunctions.h"
#include "engine/sysfunctions/registry.h"
#include "engine/sysfunctions/replacefunctions.h"
#include "engine/values/scripterror.h"

namespace ostrel {

namespace {

// Serves the interpreter's built-in calls from the system function tables. A name and an argument
// count are first resolved to a row number, and the interpreter hands that number back to make the
// call, so both steps must rely on the same numbering. Two operators reach their handlers
// directly, without a row. The class holds no state, so one constant object can serve all callers.
class SystemFunctions final : public BuiltinFunctions {
public:
    int32_t findrow(std::string_view name, size_t count) const override {
        // The match is read only after a successful lookup; -1 tells the interpreter that no
        // function has this name and count.
        SystemFunctionMatch match;
        return findsystemfunction(name, count, match) ? match.row : -1;
    }

    bool callrow(int32_t row, const std::string& name, OstrelObjectList& arguments,
                 OstrelObjectPtr& result, std::string& error, OstrelContextBase& context,
                 const ScriptPosition* position) const override {
        return systemfunctiondispatchtable().callrow(row, name, arguments, result, error, context,
                                                     position);
    }

    void arities(std::string_view name, int32_t lowest, int32_t highest,
                 std::vector<int32_t>& counts) const override {
        systemfunctionarities(name, lowest, highest, counts);
    }

    std::vector<std::pair<std::string, std::string>> callforms() const override {
        std::vector<std::pair<std::string, std::string>> forms;
        for (const std::string& pattern : systemfunctionregistry().patterns()) {
            std::string name;
            int32_t count = 0;
            bool variadic = false;
            // A pattern that does not parse is a mistake in the function tables, not in a script,
            // so it ends the listing with an exception instead of being skipped.
            if (!parsecallpattern(pattern, name, count, variadic)) {
                throw OstrelErrorException("invalid system function prototype: " + pattern);
            }
            // The text has to be built before the next step moves the name away.
            std::string text = callsignaturetext(name, count, variadic);
            forms.emplace_back(std::move(name), std::move(text));
        }
        return forms;
    }

    bool contains(OstrelObjectPtr& result, const OstrelObjectPtr& collection,
                  const OstrelObjectPtr& search, bool bykey, std::string& error) const override {
        return containshandler(result, collection, search, bykey, error);
    }

    bool match(OstrelObjectList& arguments, OstrelObjectPtr& result,
               std::string& error) const override {
        return matchhandler("match", arguments, result, error);
    }
};

}  // namespace

void installsystemfunctions() {
    // The interpreter gets a bare pointer for later runs, so the object must be static; a second
    // call passes the same address.
    static const SystemFunctions functions;
    installbuiltinfunctions(&functions);
}

}  // namespace ostrel
