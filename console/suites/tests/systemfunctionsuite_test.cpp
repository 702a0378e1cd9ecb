// Tests of the system-function suite's walk: every case passes in a fresh private temporary
// folder and again in the same folder afterwards, filters pick cases by name, a lone check of
// a previous run compares what its producer leaves.
#include "console/suites/systemfunctionsuite.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "console/suites/selftestfolder.h"

namespace ostrelunittests {
namespace {

class SystemFunctionSuite : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(folder.create(error)) << error;
    }

    // The checks a run of the filter counts and the failure report it leaves.
    struct Outcome {
        int32_t checks;
        std::string failures;
    };
    static Outcome run(const std::string& filter, TestRunState& state) {
        vivuzaderez::vyunittest tests;
        runsystemfunctiontests(tests, filter, state);
        return {tests.getcount(), tests.getresults()};
    }

    SelfTestFolder folder;
};

// The second run in the same folder finds what the first left, so the file steps must clean
// up; the folder tests pass on the first run because the suite makes their parent itself.
TEST_F(SystemFunctionSuite, EveryCasePassesTwiceInOneFolderAndCleansUp) {
    const int32_t cases = static_cast<int32_t>(ostrel::systemfunctioncases().size());
    for (int pass = 0; pass < 2; ++pass) {
        TestRunState state;
        const Outcome outcome = run("all", state);
        EXPECT_EQ(outcome.failures, "") << "pass " << pass;
        EXPECT_EQ(outcome.checks, cases) << "pass " << pass;
    }
    // The one file a script cannot delete: the script of the case that expects its run to fail
    // writes it and ends in that error before its own delete.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        if (entry.path().filename() != "execute2.ostrel") {
            ADD_FAILURE() << "left behind: " << entry.path();
        }
    }
}

TEST_F(SystemFunctionSuite, FilterSelectsByNameAndALoneCheckRunsItsProducer) {
    struct Run {
        const char* filter;
        int32_t checks;
    };
    const Run runs[] = {
        {"sysfunclinenr", 3},          {"sysfuncpos", 3},
        {"sysfunctime2seconds", 3},    {"sysfuncprint1", 1},
        {"testoutputofprint1", 1},     {"testoutputofprinterror3", 1},
        {"testoutputofexit1", 1},      {"testoutputoflogmessage1", 1},
        {"testoutputof", 16},          {"sysfuncdirectoryexists1", 1},
        {"sysfuncdirectoryexists", 3}, {"sysfuncprofile", 3},
        {"nosuchcasename", 0},
    };
    for (const Run& testcase : runs) {
        // A state left by some other run must not decide a check of a previous run.
        TestRunState state;
        state.outputtext = state.errortext = state.logtext = "stale";
        state.exitcode = 5;
        const Outcome outcome = run(testcase.filter, state);
        EXPECT_EQ(outcome.checks, testcase.checks) << testcase.filter;
        EXPECT_EQ(outcome.failures, "") << testcase.filter;
    }
}

// Whatever a case's name selects, its answer is the one of the full run: a check of a previous
// run gets its producer, and a folder case gets its parent from the suite's own step.
TEST_F(SystemFunctionSuite, EveryCaseNameAloneGivesTheAnswerOfTheFullRun) {
    for (const ostrel::SuiteCase& testcase : ostrel::systemfunctioncases()) {
        TestRunState state;
        const Outcome outcome = run(std::string(testcase.name), state);
        EXPECT_EQ(outcome.failures, "") << testcase.name;
        EXPECT_GE(outcome.checks, 1) << testcase.name;
    }
}

// After the log case the suite forgets the run's name and script but keeps its log text.
TEST_F(SystemFunctionSuite, TheLogCaseLeavesOnlyItsLogText) {
    TestRunState state;
    ASSERT_EQ(run("sysfunclogfile", state).failures, "");
    EXPECT_EQ(state.name, "");
    EXPECT_EQ(state.script, "");
    EXPECT_EQ(state.logtext, "hello world");
}

}  // namespace
}  // namespace ostrelunittests
