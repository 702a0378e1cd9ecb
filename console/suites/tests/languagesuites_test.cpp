// Runs the language suites' case tables as a quick check in ctest: each case alone in a fresh
// context with the suites' loop limit of 100 passes, under its own name as the source name.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "console/suites/suitecase.h"
#include "engine/testsupport/scriptrun.h"

namespace ostrel {
namespace {

constexpr int64_t suiteloopcount = 100;

// Reports every failing case of the table, not only the first.
void runtable(std::span<const SuiteCase> cases) {
    for (const SuiteCase& testcase : cases) {
        // Every case of the language suites compares its whole result text.
        ASSERT_EQ(testcase.check, SuiteCheck::areequal) << testcase.name;
        ASSERT_EQ(testcase.field, SuiteField::result) << testcase.name;
        const testing::ScriptRun run = testing::runtestscript(
            std::string(testcase.script),
            {.name = std::string(testcase.name), .maxloopcount = suiteloopcount});
        EXPECT_EQ(run.result, testcase.expected) << testcase.name << ": " << testcase.script;
    }
}

TEST(LanguageSuites, LiteralsVariablesAndTryCatch) {
    runtable(literalcases());
}
TEST(LanguageSuites, Operators) {
    runtable(operatorcases());
}
TEST(LanguageSuites, ControlFlow) {
    runtable(controlflowcases());
}
TEST(LanguageSuites, PostfixAndPrefix) {
    runtable(postfixcases());
}

}  // namespace
}  // namespace ostrel
