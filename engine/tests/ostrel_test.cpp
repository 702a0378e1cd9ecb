// The public engine interface as a program sees it: output captured into strings, the outcome
// of a run, options and parameters, limits, listings, a front end of the program's own and
// the order in which a run makes it, the profile, and a fresh context per run.
#include "engine/ostrel.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/interpreter/abstractdebugger.h"
#include "engine/syntax/scriptparser.h"

namespace ostrel {
namespace {

struct CapturedRun {
    OstrelRunResult result;
    std::string output;
    std::string error;
};

CapturedRun capturedrun(OstrelScript& script, const std::string& text,
                        OstrelRunSettings settings = {}) {
    std::ostringstream output;
    std::ostringstream error;
    settings.output = &output;
    settings.error = &error;
    CapturedRun run;
    run.result = script.run("t.ostrel", text, settings);
    run.output = output.str();
    run.error = error.str();
    return run;
}

CapturedRun capturedrun(const std::string& text, OstrelRunSettings settings = {}) {
    OstrelScript script;
    return capturedrun(script, text, std::move(settings));
}

TEST(OstrelScript, CapturesBothStreamsAndTheValue) {
    const CapturedRun run = capturedrun("println('hi'); printerror('oops'); 1+2");
    EXPECT_EQ(run.output, "hi\n");
    EXPECT_EQ(run.error, "oops");
    EXPECT_EQ(run.result.text, "3");
    EXPECT_FALSE(run.result.failed);
    EXPECT_FALSE(run.result.exited);
}

struct OutcomeCase {
    const char* name;
    std::string script;
    std::map<std::string, std::string> options;
    std::vector<std::string> parameters;
    std::string output;
    std::string text;
    bool failed = false;
};

void PrintTo(const OutcomeCase& c, std::ostream* stream) {
    *stream << c.name;
}

class RunOutcome : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(RunOutcome, Run) {
    const OutcomeCase& c = GetParam();
    OstrelRunSettings settings;
    settings.options = c.options;
    settings.parameters = c.parameters;
    const CapturedRun run = capturedrun(c.script, settings);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.result.text, c.text);
    EXPECT_EQ(run.result.failed, c.failed);
}

const char* const kSyntaxError = "t.ostrel Line 1 Col 3 invalid syntax: missing )";
const char* const kTooDeep = "t.ostrel Line 1 Col 27 too many recursive calls: f";
const char* const kRegexBound =
    "t.ostrel Line 1 Col 14 exception occured: regular expression error";

const OutcomeCase kOutcomes[] = {
    {.name = "SyntaxErrorRunsNothing",
     .script = "x(",
     .output = std::string(kSyntaxError) + "\n",
     .text = std::string("<error> ") + kSyntaxError,
     .failed = true},
    {.name = "ErrorTextIsNoError", .script = "'<error>'", .text = "<error>"},
    {.name = "EmptyScript", .script = "// nothing"},
    {.name = "OptionsAndParametersAreVariables",
     .script = "who+scriptfilename+param1",
     .options = {{"who", "w"}},
     .parameters = {"s", "p"},
     .text = "wsp"},
    {.name = "LowestRecursionLimitRefusesACall",
     .script = "function f(){ return 7; } f()",
     .options = {{"maxrecursions", "1"}},
     .output = std::string(kTooDeep) + "\n",
     .text = std::string("<error> ") + kTooDeep,
     .failed = true},
    {.name = "RecursionLimitOfTwoAllowsOneCall",
     .script = "function f(){ return 7; } f()",
     .options = {{"maxrecursions", "2"}},
     .text = "7"},
    // The parse throws the regular-expression library's refusal, which becomes the run's error.
    {.name = "RegexErrorInARangeBoundFailsTheRun",
     .script = "var v = [1..('a' =~ '(')];",
     .output = std::string(kRegexBound) + "\n",
     .text = std::string("<error> ") + kRegexBound,
     .failed = true},
    {.name = "BadLimitFailsBeforeTheRun",
     .script = "println('ran')",
     .options = {{"maxloopcount", "0"}},
     .output = "invalid number for option -maxloopcount\n",
     .text = "<error> invalid number for option -maxloopcount",
     .failed = true},
};

std::string outcomename(const ::testing::TestParamInfo<OutcomeCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(OstrelScript, RunOutcome, ::testing::ValuesIn(kOutcomes), outcomename);

// A foreign exception that reaches the entry (here from the program's own front-end maker) ends
// the run with its text; the program and its OstrelScript go on.
TEST(OstrelScript, ForeignExceptionEndsOnlyTheRun) {
    OstrelScript script;
    OstrelRunSettings settings;
    settings.makefrontend = []() -> OstrelAbstractDebugger* {
        throw std::runtime_error("no front end today");
    };
    const CapturedRun failed = capturedrun(script, "println('ran')", settings);
    EXPECT_TRUE(failed.result.failed);
    EXPECT_EQ(failed.output, "exception occured: no front end today\n");
    EXPECT_EQ(failed.result.text, "<error> exception occured: no front end today");
    EXPECT_EQ(capturedrun(script, "1+2").result.text, "3");
}

TEST(OstrelScript, ExitLeavesItsCodeAndNoText) {
    const CapturedRun run = capturedrun("exit(3); 5");
    EXPECT_TRUE(run.result.exited);
    EXPECT_EQ(run.result.exitcode, 3);
    EXPECT_EQ(run.result.text, "");
    EXPECT_FALSE(run.result.failed);
}

TEST(OstrelScript, CheckAndListingsRunNothing) {
    const std::string script = "println('ran'); var a = [1..2]";
    OstrelRunSettings check;
    check.checkonly = true;
    EXPECT_EQ(capturedrun(script, check).output, "");

    OstrelRunSettings parser;
    parser.listings.parser = true;
    const CapturedRun listed = capturedrun(script, parser);
    EXPECT_EQ(listed.output, "parser result:\n" + parsetreedump(script));
    EXPECT_EQ(listed.result.text, "");

    OstrelRunSettings source;
    source.listings.source = true;
    EXPECT_EQ(capturedrun(script, source).output, "source code: t.ostrel\n" + script + "\nran\n");
}

// A front end that continues at every stop and remembers the lines it stopped at and how often
// it was detached.
class RecordingFrontEnd : public OstrelAbstractDebugger {
public:
    RecordingFrontEnd(std::vector<int32_t>& stops, int32_t& detaches)
        : stops(stops), detaches(detaches) {}
    void attach(OstrelContextBase& /*context*/) override {}
    void detach(OstrelContextBase& /*context*/) override { ++detaches; }
    void showposition(const ScriptPosition& position, const std::string& /*sourcetext*/,
                      OstrelContextBase& /*context*/) override {
        stops.push_back(position.line);
    }
    void readcommand(std::string& command, OstrelContextBase& /*context*/) override {
        command = "c";
    }
    void printtext(const std::string& /*text*/) override {}
    void breakpointschanged(const ScriptPosition& /*position*/,
                            OstrelContextBase& /*context*/) override {}
    void listsource(const std::string& /*filename*/, int32_t /*firstline*/, int32_t /*lastline*/,
                    OstrelContextBase& /*context*/) override {}

private:
    std::vector<int32_t>& stops;
    int32_t& detaches;
};

// The front end leaves with the end of the run, also of one that failed, so that it can hand
// over what it still holds.
TEST(OstrelScript, FrontEndIsMadeWithTheContextAndStopsOnlyWhenAsked) {
    for (const bool stopatstart : {false, true}) {
        std::vector<int32_t> stops;
        int32_t made = 0, detaches = 0;
        OstrelRunSettings settings;
        settings.makefrontend = [&] {
            ++made;
            return new RecordingFrontEnd(stops, detaches);
        };
        settings.stopatstart = stopatstart;
        EXPECT_EQ(capturedrun("1;\n2", settings).result.text, "2");
        EXPECT_EQ(made, 1);
        EXPECT_EQ(detaches, 1);
        EXPECT_EQ(stops, stopatstart ? std::vector<int32_t>{1} : std::vector<int32_t>{});
        EXPECT_TRUE(capturedrun("1;\nnosuchfunction()", settings).result.failed);
        EXPECT_EQ(detaches, 2);
        EXPECT_EQ(made, 2);

        // A scanner error of the token listing ends the run before it makes its context.
        settings.listings.scanner = true;
        const CapturedRun failed = capturedrun("'abc", settings);
        EXPECT_TRUE(failed.result.failed);
        EXPECT_EQ(failed.error,
                  "t.ostrel Line 1 Col 1 invalid syntax: string is not ending before end of "
                  "line\n");
        EXPECT_EQ(made, 2);
    }
}

TEST(OstrelScript, ProfileOnlyWhenAskedFor) {
    OstrelRunSettings settings;
    EXPECT_EQ(capturedrun("1+2", settings).result.profile, "");
    settings.profilesortkey = "+count";
    EXPECT_NE(capturedrun("1+2", settings).result.profile, "");
}

TEST(OstrelScript, EveryRunHasAFreshContext) {
    OstrelScript script;
    EXPECT_EQ(capturedrun(script, "var g = 1; g").result.text, "1");
    const CapturedRun second = capturedrun(script, "g");
    EXPECT_TRUE(second.result.failed);
    EXPECT_EQ(second.output, "t.ostrel Line 1 Col 1 variable not defined: g\n");
}

}  // namespace
}  // namespace ostrel
