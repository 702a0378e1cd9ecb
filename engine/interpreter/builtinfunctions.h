// The built-in functions as the interpreter sees them: an interface that the layer of the
// system functions implements and installs once, before any script runs. The interpreter looks
// a built-in up by name and argument count, calls the row it found, lists arities and the call
// forms for suggestions, and borrows two handlers for the "in" and "=~" operators; it never
// depends on how the built-ins are made.
//
// Until something is installed the interpreter knows no built-ins: every such call is
// "function not found".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/values/datahandler.h"

namespace ostrel {

class OstrelContextBase;
struct ScriptPosition;

class BuiltinFunctions {
public:
    virtual ~BuiltinFunctions() = default;

    // The row that a call of the name with count arguments reaches, -1 for none. The answer
    // depends on nothing else, so a call site may keep it.
    virtual int32_t findrow(std::string_view name, size_t count) const = 0;
    // Runs the handler of a row findrow gave, for the call of the name. True with the result
    // set (or empty); false with the error text, or with an empty text when the row has no
    // handler. A fatal script error and foreign exceptions pass through.
    virtual bool callrow(int32_t row, const std::string& name, OstrelObjectList& arguments,
                         OstrelObjectPtr& result, std::string& error, OstrelContextBase& context,
                         const ScriptPosition* position) const = 0;
    // Clears counts, then adds the argument counts in [lowest, highest] under which the rows
    // of the name can be called (a variadic row adds its minimum), in table order.
    virtual void arities(std::string_view name, int32_t lowest, int32_t highest,
                         std::vector<int32_t>& counts) const = 0;
    // Every row in table order as its function name and a generic call text ("f(a,b,...)").
    virtual std::vector<std::pair<std::string, std::string>> callforms() const = 0;

    // The "in" operator with a collection on its right: by key for a structure, by value for
    // a vector.
    virtual bool contains(OstrelObjectPtr& result, const OstrelObjectPtr& collection,
                          const OstrelObjectPtr& search, bool bykey, std::string& error) const = 0;
    // The "=~" operator: the match of the text in arguments[0] against the expression in
    // arguments[1].
    virtual bool match(OstrelObjectList& arguments, OstrelObjectPtr& result,
                       std::string& error) const = 0;
};

// The installed built-ins, null before the first installation. The interface must outlive
// every script run; installing again replaces it.
const BuiltinFunctions* installedbuiltinfunctions();
void installbuiltinfunctions(const BuiltinFunctions* functions);

// The name, "(", one "$" per argument, ")": how calls and fixed rows are keyed.
std::string callkey(std::string_view name, size_t count);
// Appends the call key to text, for callers that reuse one buffer.
void appendcallkey(std::string& text, std::string_view name, size_t count);

}  // namespace ostrel
