// Runs the language suites' case tables as a quick check in ctest: each case alone in a fresh
// context with the suites' loop limit of 100 passes, under its own name as the source name.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "console/suites/suitecase.h"
#include "engine/interpreter/tests/scriptrun.h"

namespace ostrel {
namespace {

constexpr int64_t suiteloopcount = 100;

// Reports every failing case of the table, not only the first.
void runtable(std::span<const SuiteCase> cases) {
    for (const SuiteCase& c : cases) {
        // Every case of the language suites compares its whole result text.
        ASSERT_EQ(c.check, SuiteCheck::areequal) << c.name;
        ASSERT_EQ(c.field, SuiteField::result) << c.name;
        EXPECT_EQ(testing::suiteresult(std::string(c.script), std::string(c.name), suiteloopcount),
                  c.expected)
            << c.name << ": " << c.script;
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
