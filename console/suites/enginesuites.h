// The engine's script test suites and their driver: one function per suite over its case table,
// runenginetestsuites running them in their fixed order, and registerenginetests, which hangs
// the whole run into the program's unit-test registry for the console's -tests option.
#pragma once

#include <span>
#include <string>

#include "console/suites/suiterunner.h"
#include "utility/unittest.h"

namespace ostrelunittests {

void runliteralandvariabletests(vivuzaderez::vyunittest& tests, const std::string& filter,
                                TestRunState& state);
void runoperatortests(vivuzaderez::vyunittest& tests, const std::string& filter,
                      TestRunState& state);
void runcontrolflowtests(vivuzaderez::vyunittest& tests, const std::string& filter,
                         TestRunState& state);
void runpostfixtests(vivuzaderez::vyunittest& tests, const std::string& filter,
                     TestRunState& state);
void runuserextensiontests(vivuzaderez::vyunittest& tests, const std::string& filter,
                           TestRunState& state);
// Probes for the test module under every filter, then runs its cases, or the one case of a
// missing module when the probe did not give 1.
void runtestlibrarytests(vivuzaderez::vyunittest& tests, const std::string& filter,
                         TestRunState& state);

// The suites in the order the driver runs them.
std::span<const EngineSuite> enginesuites();

// Runs every suite with translation switched off.
void runenginetestsuites(vivuzaderez::vyunittest& tests, TestRunState& state,
                         const std::string& filter);
// The registry callback of the engine tests; always true, so the registry never stops on it.
bool runenginetests(vivuzaderez::vyunittest& tests, const std::string& filter);
// Appends runenginetests to the program's registry.
void registerenginetests();

}  // namespace ostrelunittests
