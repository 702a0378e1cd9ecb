// Tests of the suite driver: every case of the language suites passes when run through the test
// context, the filter picks cases by name in every suite, and the registry runs the suites once
// they are registered.
#include "console/suites/enginesuites.h"

#include <gtest/gtest.h>

#include "console/suites/selftestfolder.h"
#include "console/suites/systemfunctionsuite.h"
#include "utility/unittest.h"

namespace ostrelunittests {
namespace {

TEST(EngineSuites, EveryCasePassesThroughTheDriver) {
    // The system functions' cases write files: they go to a private temporary folder. The test
    // module is built beside this program, so its suite runs its own cases.
    SelfTestFolder folder;
    std::string error;
    ASSERT_TRUE(folder.create(error)) << error;
    const size_t cases = ostrel::literalcases().size() + ostrel::operatorcases().size() +
                         ostrel::controlflowcases().size() + ostrel::postfixcases().size() +
                         ostrel::systemfunctioncases().size() +
                         ostrel::liveextensioncases().size() + ostrel::testlibrarycases().size();
    vivuzaderez::vyunittest tests;
    EXPECT_TRUE(runenginetests(tests, "all"));
    EXPECT_EQ(tests.getresults(), "");
    EXPECT_EQ(tests.getcount(), static_cast<int32_t>(cases));
}

TEST(EngineSuites, FilterSelectsByNameWithinEachSuite) {
    struct Run {
        EngineSuite suite;
        const char* filter;
        int32_t checks;
    };
    const Run runs[] = {
        {runpostfixtests, "postfixcasestmt", 3},
        {runpostfixtests, "++", 2},
        {runpostfixtests, "", 17},
        {runcontrolflowtests, "if", 6},
        {runuserextensiontests, "live", 22},
        {runuserextensiontests, "live insert structure", 2},
        {runuserextensiontests, "cube", 2},
        {runtestlibrarytests, "library live", 21},
        {runtestlibrarytests, "nothing selected", 0},
    };
    for (const Run& run : runs) {
        vivuzaderez::vyunittest tests;
        TestRunState state;
        run.suite(tests, run.filter, state);
        EXPECT_EQ(tests.getcount(), run.checks) << run.filter;
        EXPECT_EQ(tests.getresults(), "") << run.filter;
    }
}

TEST(EngineSuites, RegisteredOnTheProgramRegistry) {
    vivuzaderez::unittestregistry.reset();
    registerenginetests();
    EXPECT_TRUE(vivuzaderez::unittestregistry.runtests("postfixcasestmt"));
    EXPECT_EQ(vivuzaderez::unittestregistry.getcount(), 3);
}

}  // namespace
}  // namespace ostrelunittests
