// Whole scripts through the parser and runscript, for the tests of the node evaluations: the
// result text, or for an error that no script code caught "<error> " and its full text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/runscript.h"
#include "engine/syntax/scriptparser.h"
#include "engine/values/object.h"
#include "engine/values/scripterror.h"

namespace ostrel::testing {

struct ScriptOutcome {
    std::string text;
    bool fatal = false;  // set for an error that ended the run
};

// Runs the script under the source name in a fresh context with the given loop limit.
inline ScriptOutcome runscripttext(const std::string& script, const std::string& name = "t",
                                   int64_t maxloopcount = 10000) {
    OstrelContextBase context;
    context.maxloopcount = maxloopcount;
    ScriptOutcome outcome;
    try {
        ScriptSource source{name, nullptr};
        source.settext(script);
        ScriptParser parser(source);
        OstrelObjectPtr result;
        runscript(parser.parsescript(), result, &context);
        outcome.text = result ? result->tostring() : "";
    } catch (const OstrelErrorException& error) {
        outcome.text = "<error> " + error.getfulltext();
        outcome.fatal = error.fatal;
    }
    return outcome;
}

// One script and the text it must give; the name is the source name of its errors.
struct ScriptCase {
    const char* name;
    const char* script;
    const char* expected;
};

// Runs every case with the loop limit and reports each difference with its script.
inline void expectscripts(std::initializer_list<ScriptCase> cases, int64_t maxloopcount = 10000) {
    for (const ScriptCase& c : cases) {
        EXPECT_EQ(runscripttext(c.script, c.name, maxloopcount).text, c.expected)
            << c.name << ": " << c.script;
    }
}

}  // namespace ostrel::testing
