// Tests of the suite runner: result texts, what a run leaves in the state, the order in which a
// run lets go of its result and its context, the walk over a case table under the name filter,
// and translation switched off for the span of the suites.
#include "console/suites/suiterunner.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "console/suites/testfixture.h"
#include "console/suites/tests/caseresults.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "utility/translatable.h"

namespace ostrelunittests {
namespace {

using ostrel::OstrelObjectPtr;

// A value that, when it goes, notes whether the extension that made it was still there.
class SentinelHandler : public ostrel::OstrelObjectStringHandlerAbstractBase {
public:
    SentinelHandler(std::shared_ptr<bool> extensionalive, std::shared_ptr<int> releases)
        : extensionalive(std::move(extensionalive)), releases(std::move(releases)) {}
    // Adds 1 when the extension still exists and 100 when it is gone, so with fewer than 100
    // sentinels a total below 100 means that none went too late.
    ~SentinelHandler() override { *releases += *extensionalive ? 1 : 100; }
    bool copyreference() const override { return true; }
    // A copy shares the same flag and counter and adds its own amount when it goes. The number of
    // copies made during a run is left open, which is why the test checks a range instead of an
    // exact total.
    OstrelObjectPtr duplicate() override {
        return ostrel::makeobjectfromrawhandler(new SentinelHandler(extensionalive, releases));
    }
    bool getstring(std::string& text, std::string& error) override {
        text = "sentinel";
        error.clear();
        return true;
    }

private:
    // Shared and not a reference to the extension, because the sentinel must still be able to read
    // it after the extension is destroyed.
    std::shared_ptr<bool> extensionalive;
    std::shared_ptr<int> releases;
};

// Lets a script print, log and exit through the test context, and hand out a sentinel.
class ProbeExtension : public ostrel::OstrelUserExtension {
public:
    // Keeps a plain reference to the context. That holds because the context is given the
    // extension to own, so the extension is not meant to be used after it.
    ProbeExtension(TestContext& context, std::shared_ptr<int> releases)
        : context(context), releases(std::move(releases)) {
        name = "probe";
    }
    // Tells the sentinels still alive that their extension is gone; they hold the flag themselves,
    // so it outlasts this object.
    ~ProbeExtension() override { *alive = false; }
    // Builds the description for whatever name and number of arguments is asked for, all passed by
    // value, and returns it only for the five known names. The result points to one member that
    // the next lookup overwrites, so it describes the latest lookup only.
    const ostrel::UserFunction* finduserfunction(const std::string& functionname,
                                                 int32_t argumentcount) override {
        function.name = functionname;
        function.parameters.assign(static_cast<size_t>(argumentcount), "x");
        function.byreference.assign(static_cast<size_t>(argumentcount), false);
        return functionname == "emit" || functionname == "emiterror" || functionname == "log" ||
                       functionname == "quit" || functionname == "sentinel"
                   ? &function
                   : nullptr;
    }
    bool calluserfunction(const std::string& functionname,
                          const ostrel::OstrelObjectList& arguments, OstrelObjectPtr& result,
                          std::string& error, const ostrel::ScriptPosition*) override {
        std::string text;
        // Only the first argument is used. The check for an empty list is needed because
        // sentinel() is called without arguments.
        if (!arguments.empty()) ostrel::valuetostring(arguments[0], text, error);
        if (functionname == "emit") context.getoutputstream() << text;
        if (functionname == "emiterror") context.geterrorstream() << text;
        if (functionname == "log") context.writelog(text);
        // The exit code is parsed from the argument's text, so quit(3) passes 3; std::stoi throws
        // if the text does not start with a number. The null result put in place here makes a
        // script that ends in quit() give an empty result text.
        if (functionname == "quit") {
            context.exitscript(std::stoi(text), error);
            ostrel::makenullobject().swap(result);
        }
        if (functionname == "sentinel")
            result = ostrel::makeobjectfromrawhandler(new SentinelHandler(alive, releases));
        error.clear();
        return true;
    }

private:
    TestContext& context;
    std::shared_ptr<int> releases;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    ostrel::UserFunction function;
};

// Runs a script in a test context that has the probe functions. Callers that do not watch
// sentinels leave out the counter and get one that is dropped after the run.
std::string runprobed(const std::string& script, TestRunState& state, const std::string& name,
                      std::shared_ptr<int> releases = std::make_shared<int>(0)) {
    auto context = std::make_unique<TestContext>();
    // The context has to exist first, since the extension refers to it. Moving the unique_ptr into
    // the run below does not move the context itself, so that reference stays good.
    context->registerextension(std::make_unique<ProbeExtension>(*context, releases));
    return runscripttest(std::move(context), script, state, name);
}

TEST(RunScriptTest, ResultTexts) {
    static constexpr ostrel::SuiteCase cases[] = {
        {"value", "3 + 4", "7"},
        {"novalue", "var a;", ""},
        {"nothing", ";;;;;", ""},
        {"undefined", "\nnotdefined + 1",
         "<error> undefined Line 2 Col 1 variable not defined: "
         "notdefined"},
        {"another", "\nnotdefined + 1",
         "<error> another Line 2 Col 1 variable not defined: "
         "notdefined"},
        {"syntax", "'a' 3 'b'",
         "<error> syntax Line 1 Col 5 invalid syntax: operator or semicolon "
         "expected"},
    };
    expectcaseresults(cases);
}

// One state object serves two runs, so anything the second run failed to reset would show. Output
// and error text are kept apart, and of the two log calls only the last text remains.
TEST(RunScriptTest, StateHoldsWhatTheRunLeft) {
    TestRunState state;
    EXPECT_EQ(runprobed("emit('out'); emiterror('err'); log('first'); log('last'); quit(3);", state,
                        "printing"),
              "");
    EXPECT_EQ(state.name, "printing");
    EXPECT_EQ(state.script, "emit('out'); emiterror('err'); log('first'); log('last'); quit(3);");
    EXPECT_EQ(state.outputtext, "out");
    EXPECT_EQ(state.errortext, "err");
    EXPECT_EQ(state.logtext, "last");
    EXPECT_EQ(state.exitcode, 3);

    // Every field starts again: a run without exit gives -1 and no trace of the last run.
    EXPECT_EQ(runprobed("1", state, "quiet"), "1");
    EXPECT_EQ(state.name, "quiet");
    EXPECT_EQ(state.outputtext, "");
    EXPECT_EQ(state.errortext, "");
    EXPECT_EQ(state.logtext, "");
    EXPECT_EQ(state.exitcode, -1);
}

// The script writes and logs before it reaches the undefined name, yet both texts are empty
// afterwards; name and script are still set. The exit code is 0 here, unlike the -1 of a
// successful run without an exit. Only the start of the message is compared, so the column is left
// open.
TEST(RunScriptTest, AFailedRunLeavesNoOutput) {
    TestRunState state;
    const std::string result = runprobed("emit('before'); log('x'); notdefined;", state, "fails");
    EXPECT_EQ(result.rfind("<error> fails Line 1 Col ", 0), 0u) << result;
    EXPECT_EQ(state.name, "fails");
    EXPECT_EQ(state.script, "emit('before'); log('x'); notdefined;");
    EXPECT_EQ(state.outputtext, "");
    EXPECT_EQ(state.logtext, "");
    EXPECT_EQ(state.exitcode, 0);
}

// The sentinel is the result of the script, so it is what the run holds last. If the context, and
// with it the extension, went first, the sentinel would add 100 and the upper bound would fail.
TEST(RunScriptTest, ReleasesTheResultBeforeTheContext) {
    auto releases = std::make_shared<int>(0);
    TestRunState state;
    EXPECT_EQ(runprobed("sentinel()", state, "sentinel", releases), "sentinel");
    // Every sentinel went while its extension was still there (1 each, 100 otherwise).
    EXPECT_GE(*releases, 1);
    EXPECT_LT(*releases, 100);
}

TEST(RunSuiteCases, FilterChecksAndFields) {
    using ostrel::SuiteCheck;
    using ostrel::SuiteField;
    // The two beta rows share a name but test different things: the first fails because 'Hello'
    // does not contain "hello" when case counts, the second passes because the exit code is -1
    // without an exit. The gamma row fails on purpose, expecting 0 where the state holds -1.
    static constexpr ostrel::SuiteCase cases[] = {
        {"alpha one", "1 + 1", "2"},
        {"alpha two", "'Hello World'", "world", SuiteCheck::mustcontaintextnocase},
        {"beta", "'Hello'", "hello", SuiteCheck::mustcontaintext},
        {"beta", "cube(2)", "-1", SuiteCheck::areequal, SuiteField::exitcode},
        {"gamma", "1", "0", SuiteCheck::areequal, SuiteField::exitcode},
    };
    struct Run {
        const char* filter;
        int32_t checks;
        const char* report;
    };
    // An empty filter and "all" both select the five rows, though no name contains "all". Names
    // are matched with case, so "Alpha" selects none. Failed checks count like passed ones, and a
    // null report means that only the count is compared.
    const Run runs[] = {
        {"", 5,
         "unit test beta failed:  result did not contain text hello (result was Hello)\n"
         "unit test gamma failed:  \n result=-1\ncorrect=0\n"},
        {"all", 5, nullptr},
        {"alpha", 2, ""},
        {"Alpha", 0, ""},
        {"beta", 2,
         "unit test beta failed:  result did not contain text hello (result was Hello)\n"},
    };
    for (const Run& run : runs) {
        vivuzaderez::vyunittest tests;
        TestRunState state;
        runsuitecases(tests, run.filter, state, cases);
        EXPECT_EQ(tests.getcount(), run.checks) << run.filter;
        if (run.report != nullptr) {
            EXPECT_EQ(tests.getresults(), run.report) << run.filter;
        }
    }
}

class MarkingTranslator : public vivuzaderez::VyPhraseTranslator {
public:
    std::string translate(const std::string& text, const std::string&) const override {
        return "[" + text + "]";
    }
};

// Swaps a translator in for one test and puts the previous one back.
class TranslatorSwap {
public:
    // The initializer reads the current translator before the body replaces it. The one passed in
    // is not owned and must outlive this object, so the test declares it first.
    explicit TranslatorSwap(vivuzaderez::VyPhraseTranslator* translator)
        : previous(vivuzaderez::currenttranslator) {
        vivuzaderez::currenttranslator = translator;
    }
    ~TranslatorSwap() { vivuzaderez::currenttranslator = previous; }

private:
    vivuzaderez::VyPhraseTranslator* previous;
};

TEST(RunSuites, RunInOrderWithoutTranslatorAndRestoreItEvenWhenASuiteThrows) {
    MarkingTranslator translator;
    TranslatorSwap swap(&translator);
    // Static so that the lambdas below can use it without a capture. It keeps its text between
    // repeated runs in one process, hence the clear() that follows.
    static std::string trace;
    trace.clear();
    static constexpr EngineSuite suites[] = {
        [](vivuzaderez::vyunittest&, const std::string& filter, TestRunState&) {
            trace += "first(" + filter + ")";
            // Leaves an extra word in the trace if a translator is still set while the suite runs,
            // so the single comparison below covers order, filter and translation.
            if (vivuzaderez::currenttranslator != nullptr) trace += "translating";
        },
        [](vivuzaderez::vyunittest&, const std::string&, TestRunState&) {
            trace += ",second";
            if (vivuzaderez::currenttranslator != nullptr) trace += "translating";
        },
    };
    vivuzaderez::vyunittest tests;
    TestRunState state;
    runsuites(suites, tests, state, "flt");
    EXPECT_EQ(trace, "first(flt),second");
    EXPECT_EQ(vivuzaderez::currenttranslator, &translator);

    // The first suite throws, so the second must not run: the trace checked at the end is still
    // the one from the first call, without ",after".
    static constexpr EngineSuite throwing[] = {
        [](vivuzaderez::vyunittest&, const std::string&, TestRunState&) {
            throw std::runtime_error("suite broke");
        },
        [](vivuzaderez::vyunittest&, const std::string&, TestRunState&) { trace += ",after"; },
    };
    EXPECT_THROW(runsuites(throwing, tests, state, ""), std::runtime_error);
    // The exception leaves runsuites() by unwinding, so the translator has to be put back on that
    // way too and not only after the last suite.
    EXPECT_EQ(vivuzaderez::currenttranslator, &translator);
    EXPECT_EQ(trace, "first(flt),second");
}

}  // namespace
}  // namespace ostrelunittests
