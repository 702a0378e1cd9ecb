// The runner of the engine's script test suites: runscripttest runs one case's script alone in
// a fresh TestContext and leaves what the run printed and logged in a TestRunState;
// runsuitecases walks a table of cases under the name filter and checks each on the registry;
// runsuites runs a list of suites with translation switched off.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "console/suites/suitecase.h"
#include "utility/unittest.h"

namespace ostrelunittests {

class TestContext;

// What the last run left for the suite that asked for it. Every run starts by resetting all of
// it, so a case never sees the output of an earlier one.
struct TestRunState {
    std::string name;
    std::string outputtext;
    std::string errortext;
    std::string script;
    std::string logtext;
    // The code given to exit, -1 when the script did not call exit.
    int32_t exitcode = 0;
};

// Runs the script under the case name as its source name and gives its result text: the text
// form of its value, empty for no value, "<error>" when no tree was built, or "<error> " and the
// full text of the script error that ended it. After an error the state keeps its reset values.
std::string runscripttest(const std::string& script, TestRunState& state, const std::string& name);
// The same in the given fresh context, which the run deletes before it returns.
std::string runscripttest(std::unique_ptr<TestContext> context, const std::string& script,
                          TestRunState& state, const std::string& name);

// Runs every case of the table that the filter selects, in table order, and checks the chosen
// field of each run with the case's check. A failed check goes to the registry's report and the
// walk goes on.
void runsuitecases(vivuzaderez::vyunittest& tests, const std::string& filter, TestRunState& state,
                   std::span<const ostrel::SuiteCase> cases);

// Checks the case's chosen field of the run (the result text or a field of the state) against
// the expected text with the case's check, on the registry.
void checksuitecase(vivuzaderez::vyunittest& tests, const ostrel::SuiteCase& testcase,
                    const std::string& result, const TestRunState& state,
                    const std::string& expected);

// One suite: runs its table with the registry, the filter and the shared state.
using EngineSuite = void (*)(vivuzaderez::vyunittest& tests, const std::string& filter,
                             TestRunState& state);

// Runs the suites in order with no translator installed, so that every message stays in its
// English form; the translator that was installed comes back also when a suite throws.
void runsuites(std::span<const EngineSuite> suites, vivuzaderez::vyunittest& tests,
               TestRunState& state, const std::string& filter);

}  // namespace ostrelunittests
