// A gtest form of a suite table: each case's script run by runscripttest under the case name
// must give the expected result text.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "console/suites/suitecase.h"
#include "console/suites/suiterunner.h"

namespace ostrelunittests {

inline void expectcaseresults(std::span<const ostrel::SuiteCase> cases) {
    for (const ostrel::SuiteCase& testcase : cases) {
        TestRunState state;
        EXPECT_EQ(runscripttest(std::string(testcase.script), state, std::string(testcase.name)),
                  testcase.expected)
            << testcase.name << ": " << testcase.script;
    }
}

}  // namespace ostrelunittests
