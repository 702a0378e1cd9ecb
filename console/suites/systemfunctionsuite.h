// The system-function suite: its case table and runsystemfunctiontests, which walks the table
// with the suite's own file steps between cases.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/suites/suitecase.h"
#include "console/suites/suiterunner.h"
#include "utility/unittest.h"

namespace ostrel {

// In suite order. A case with an empty script runs nothing: it checks the field that the run
// just before it left in the state.
std::span<const SuiteCase> systemfunctioncases();

}  // namespace ostrel

namespace ostrelunittests {

// The suite operation of the driver: runs the suite's cases that the filter selects, in table
// order. A selected check of a previous run whose producer the filter left out runs that
// producer first, uncounted, so that it compares what it would compare in a full run.
void runsystemfunctiontests(vivuzaderez::vyunittest& tests, const std::string& filter,
                            TestRunState& state);

}  // namespace ostrelunittests
