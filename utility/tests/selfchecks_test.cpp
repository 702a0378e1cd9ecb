// The library's self-checks run through the program's registry as the
// console program's self-test option runs them, and all of them pass.
#include "utility/selfchecks.h"

#include <gtest/gtest.h>

using namespace vivuzaderez;

namespace {

// The number of checks the three groups make under a filter.
int32_t countunder(const std::string& filter) {
    vyunittest tests;
    tests.addtest(runstringtests);
    tests.addtest(runstringconversiontests);
    tests.addtest(rundatetests);
    EXPECT_TRUE(tests.runtests(filter)) << tests.getresults();
    return tests.getcount();
}

}  // namespace

TEST(SelfChecks, AllPassThroughTheProgramRegistry) {
    registerstringtests();
    registerstringconversiontests();
    registerdatetests();
    EXPECT_TRUE(unittestregistry.runtests("all"));
    EXPECT_EQ(unittestregistry.getresults(), "");
    EXPECT_EQ(unittestregistry.getcount(), 185);
}

TEST(SelfChecks, FilterSelectsByNameInEveryGroup) {
    struct Case {
        const char* filter;
        int32_t checks;
    } cases[] = {
        // A filter selects every name that contains it: "right2" also selects
        // padright2, and "mid" shortmiddlecut1 to 3.
        {"", 185},   {"all", 185},     {"right2", 4},  {"time", 9},
        {"mid", 15}, {"contains5", 2}, {"nomatch", 0}, {"Time", 0},
    };
    for (const auto& testcase : cases)
        EXPECT_EQ(countunder(testcase.filter), testcase.checks) << testcase.filter;
}
