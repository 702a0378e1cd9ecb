// Whole scripts for the handler family tests: a script run in a fresh context, giving its
// result text or the full text of its error, and a table of such runs.
#pragma once

#include <initializer_list>
#include <string>

namespace ostrel::calltest {

// The result text of the script run under the source name "script" ("<none>" when the run
// gives no value), or the full text of its error.
std::string runscripttext(const std::string& script);

struct ScriptCase {
    const char* script;
    const char* expected;
};

// Runs every script and reports each difference with the script; skips the calling test while
// a script meets a node kind that the interpreter does not evaluate yet.
void expectscripts(std::initializer_list<ScriptCase> cases);

}  // namespace ostrel::calltest
