// Built-in calls for the handler family tests.
#include "engine/sysfunctions/tests/systemcall.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "engine/interpreter/contextbase.h"
#include "engine/sysfunctions/dispatcher.h"
#include "engine/testsupport/scriptrun.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"

namespace ostrel::calltest {

namespace {

// An empty pointer is shown as <missing> instead of being followed, so rows that pass missing()
// can still be printed.
std::string describe(const char* function, const OstrelObjectList& arguments) {
    std::string call = std::string(function) + "(";
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) call += ", ";
        call += arguments[i] ? arguments[i]->toliteral() : "<missing>";
    }
    return call + ")";
}

}  // namespace

OstrelObjectPtr text(const std::string& value) {
    return makestringobject(value, typetagnone);
}
OstrelObjectPtr number(int64_t value) {
    return makelongobject(value);
}
OstrelObjectPtr real(double value) {
    return makedoubleobject(value);
}
OstrelObjectPtr nullvalue() {
    return makenullobject();
}

OstrelObjectPtr list(std::initializer_list<OstrelObjectPtr> elements) {
    return makevectorobject(OstrelObjectList(elements), false);
}

OstrelObjectPtr record(std::initializer_list<std::pair<const char*, OstrelObjectPtr>> members) {
    OstrelObjectMap map;
    // A name given twice keeps its last value.
    for (const auto& [name, value] : members) map[name] = value;
    return makestructureobject(map);
}

// The list is a copy, but its elements are pointers: a function that changes an argument in place
// changes the caller's object, which the reservespace test uses. The text is the error after a
// failure, and stays empty when a call succeeds without a value.
CallOutcome callbuiltin(const std::string& name, OstrelObjectList arguments) {
    CallOutcome outcome;
    std::string error;
    outcome.ok =
        callsystemfunction(name, arguments, outcome.value, error, globalconstcontext, nullptr);
    if (!outcome.ok)
        outcome.text = error;
    else if (outcome.value)
        outcome.text = outcome.value->tostring();
    return outcome;
}

void PrintTo(const CallCase& c, std::ostream* out) {
    *out << describe(c.function, c.arguments);
}

void expectcalls(std::initializer_list<CallCase> cases, TablePlace table) {
    const ::testing::ScopedTrace trace(table.file, table.line, "the table of calls");
    for (const CallCase& testcase : cases) {
        const CallOutcome outcome = callbuiltin(testcase.function, testcase.arguments);
        // Built after the call, so an argument changed in place shows its new state.
        const std::string call = describe(testcase.function, testcase.arguments);
        // Both checks are EXPECTs, so a bad row doesn't stop the rows after it. This one prints
        // the text as well, which tells why a call failed unexpectedly.
        EXPECT_EQ(outcome.ok, !testcase.fails) << call << " gave " << outcome.text;
        EXPECT_EQ(outcome.text, testcase.expected) << call;
    }
}

void expectscripts(std::initializer_list<ScriptCase> cases, TablePlace table) {
    const ::testing::ScopedTrace trace(table.file, table.line, "the table of scripts");
    int row = 0;
    for (const ScriptCase& testcase : cases) {
        // Counted before the check, so the first row is reported as row 1.
        ++row;
        EXPECT_EQ(testing::runtestscript(testcase.script).text(), testcase.expected)
            << "row " << row << ": " << testcase.script;
    }
}

}  // namespace ostrel::calltest
