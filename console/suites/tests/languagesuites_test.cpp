// Runs the language suites' case tables as a quick check in ctest: each case alone in a fresh
// context with the suites' loop limit of 100 passes, under its own name as the source name.
#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <string_view>

#include "console/suites/suitecase.h"
#include "engine/interpreter/tests/scriptrun.h"
#include "utility/stringbasics.h"

namespace ostrel {
namespace {

// Cases whose scripts call a system function of a family that is not built yet. They stay in
// the tables; until the family lands they must fail for exactly that reason, so that a case
// that starts passing (or fails otherwise) shows up here.
const std::set<std::string_view> waitingforfamily = {
    "stringcast4",                     // sprintf
    "funcdefgcdaborted",               // die
    "userfunctionrefparam3",           // tostring
    "userfunctionrefvector",           // tostring
    "userfunctionrvaluevector",        // tostring
    "userfunctionrefstructure",        // tostring
    "userfunctionvaluestructure",      // tostring
    "userfunctionreturnwithoutvalue",  // isdefined
};

constexpr int64_t suiteloopcount = 100;

bool casepasses(const SuiteCase& c, const std::string& result) {
    switch (c.check) {
        case SuiteCheck::areequal:
            return result == c.expected;
        case SuiteCheck::mustcontaintext:
            return result.find(c.expected) != std::string::npos;
        case SuiteCheck::mustcontaintextnocase: {
            std::string text = result;
            std::string part(c.expected);
            vivuzaderez::makelower(text);
            vivuzaderez::makelower(part);
            return text.find(part) != std::string::npos;
        }
    }
    return false;
}

void runtable(std::span<const SuiteCase> cases) {
    for (const SuiteCase& c : cases) {
        // The language suites compare only the result text.
        ASSERT_EQ(c.field, SuiteField::result) << c.name;
        const std::string result =
            testing::suiteresult(std::string(c.script), std::string(c.name), suiteloopcount);
        if (waitingforfamily.contains(c.name)) {
            EXPECT_NE(result.find("system function not built yet"), std::string::npos)
                << c.name << " no longer waits for a family: " << result;
            continue;
        }
        EXPECT_TRUE(casepasses(c, result)) << c.name << ": " << c.script << "\n  expected: "
                                           << c.expected << "\n  result:   " << result;
    }
}

TEST(LanguageSuites, LiteralsVariablesAndTryCatch) { runtable(literalcases()); }
TEST(LanguageSuites, Operators) { runtable(operatorcases()); }
TEST(LanguageSuites, ControlFlow) { runtable(controlflowcases()); }
TEST(LanguageSuites, PostfixAndPrefix) { runtable(postfixcases()); }

}  // namespace
}  // namespace ostrel
