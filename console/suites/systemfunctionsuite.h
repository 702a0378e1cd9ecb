// The system-function suite: its case table, the cases that wait for a family of built-in
// functions not built yet, and runsystemfunctiontests, which walks the table with the suite's
// own file steps between cases.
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

// A case that cannot pass before the family of built-ins that it calls is built.
struct WaitingCase {
    std::string_view name;
    std::string_view family;
    std::string_view function;  // a function of the family the case calls
};

// The one list of such cases. While the case's function is still a pending built-in, the case
// is skipped with its reason printed and counted apart from the checks; once the family lands,
// it runs like any other.
std::span<const WaitingCase> casesawaitingfamily();

// Whether the case waits: it is in the list and its function is not built yet.
const WaitingCase* findwaitingcase(std::string_view name);
// The number of the table's cases that wait now.
int32_t waitingcasecount();

// Runs the suite's cases that the filter selects, in table order. A selected check of a
// previous run whose producer the filter left out runs that producer first, uncounted, so that
// it compares what it would compare in a full run. Returns the number of selected cases that
// were skipped because they wait for a family.
int32_t runsystemfunctionsuite(vivuzaderez::vyunittest& tests, const std::string& filter,
                               TestRunState& state);
// The suite operation of the driver.
void runsystemfunctiontests(vivuzaderez::vyunittest& tests, const std::string& filter,
                            TestRunState& state);

}  // namespace ostrelunittests
