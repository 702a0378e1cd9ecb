// Tables of whole scripts for the tests of the node evaluations, in the form of the engine's
// script suites: the result text, or for an error that no script code caught "<error> " and
// its full text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "engine/interpreter/tests/testsupport.h"

namespace ostrel::testing {

// The result text of a script in the suites' form.
inline std::string suiteresult(const std::string& script, const std::string& name = "t",
                               int64_t maxloopcount = 10000) {
    const ScriptOutcome outcome = runscriptoutcome(script, name, maxloopcount);
    return outcome.failed ? "<error> " + outcome.text : outcome.text;
}

// One script and the text it must give; the name is the source name of its errors.
struct NamedScriptCase {
    const char* name;
    const char* script;
    const char* expected;
};

// Runs every case with the loop limit and reports each difference with its script.
inline void expectscripts(std::initializer_list<NamedScriptCase> cases,
                          int64_t maxloopcount = 10000) {
    for (const NamedScriptCase& c : cases) {
        EXPECT_EQ(suiteresult(c.script, c.name, maxloopcount), c.expected)
            << c.name << ": " << c.script;
    }
}

}  // namespace ostrel::testing
