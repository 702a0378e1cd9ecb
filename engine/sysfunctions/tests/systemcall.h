// Built-in calls for the handler family tests: values to pass as arguments, one call through
// the dispatcher that gives the result's text or the error text, and whole scripts run the
// way the console runs them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>

#include "engine/testsupport/scriptrun.h"
#include "engine/values/datahandler.h"

namespace ostrel::calltest {

using testing::TablePlace;

OstrelObjectPtr text(const std::string& value);
OstrelObjectPtr number(int64_t value);
OstrelObjectPtr real(double value);
OstrelObjectPtr nullvalue();
// The empty pointer: no value at all.
inline OstrelObjectPtr missing() {
    return nullptr;
}
OstrelObjectPtr list(std::initializer_list<OstrelObjectPtr> elements);
OstrelObjectPtr record(std::initializer_list<std::pair<const char*, OstrelObjectPtr>> members);

struct CallOutcome {
    bool ok = false;
    std::string text;       // the result's text, or the error text when the call failed
    OstrelObjectPtr value;  // the result itself
};

// Calls the built-in function with these argument values, as a script call would.
CallOutcome callbuiltin(const std::string& name, OstrelObjectList arguments);

// One row of a family's table: the call and the result text, or the error text when the call
// is expected to fail.
struct CallCase {
    const char* function;
    OstrelObjectList arguments;
    std::string expected;
    bool fails = false;
};

void PrintTo(const CallCase& c, std::ostream* out);

// Runs every row and reports each difference with the place of the table and the row's call.
void expectcalls(std::initializer_list<CallCase> cases, TablePlace table = {});

struct ScriptCase {
    const char* script;
    std::string expected;
};

// Runs every script, named "t", in a fresh context and compares its result text ("<none>" for
// no value) or the full text of its error; a difference names the place of the table, the
// row's number and its script.
void expectscripts(std::initializer_list<ScriptCase> cases, TablePlace table = {});

}  // namespace ostrel::calltest
