// The suite functions over their case tables, and the driver in suite order.
#include "console/suites/enginesuites.h"

#include "console/suites/systemfunctionsuite.h"
#include "engine/sysfunctions/installsystemfunctions.h"

namespace ostrelunittests {

using vivuzaderez::vyunittest;

// Runs the engine's script suites, each a thin function that passes its case table to
// runsuitecases. Registration puts runenginetests into the unit-test registry; when called, it
// creates one TestRunState, and runenginetestsuites installs the built-ins before it goes through
// the suite list. That state and the filter are handed to every suite, so the suites of one run
// share them.
void runliteralandvariabletests(vyunittest& tests, const std::string& filter, TestRunState& state) {
    runsuitecases(tests, filter, state, ostrel::literalcases());
}

void runoperatortests(vyunittest& tests, const std::string& filter, TestRunState& state) {
    runsuitecases(tests, filter, state, ostrel::operatorcases());
}

void runcontrolflowtests(vyunittest& tests, const std::string& filter, TestRunState& state) {
    runsuitecases(tests, filter, state, ostrel::controlflowcases());
}

void runpostfixtests(vyunittest& tests, const std::string& filter, TestRunState& state) {
    runsuitecases(tests, filter, state, ostrel::postfixcases());
}

void runuserextensiontests(vyunittest& tests, const std::string& filter, TestRunState& state) {
    runsuitecases(tests, filter, state, ostrel::liveextensioncases());
}

void runtestlibrarytests(vyunittest& tests, const std::string& filter, TestRunState& state) {
    // The probe script runs whatever the filter says, because its answer picks the table: exactly
    // "1" means the library was found, and any other text, an error included, selects the cases
    // for a missing library.
    const bool found =
        runscripttest("uselibrary('ostreltestlibrary')", state, "testlibraryfound") == "1";
    runsuitecases(tests, filter, state,
                  found ? ostrel::testlibrarycases() : ostrel::testlibrarynotfoundcases());
}

std::span<const EngineSuite> enginesuites() {
    // The one list of suites.
    static constexpr EngineSuite suites[] = {
        runliteralandvariabletests, runoperatortests,      runcontrolflowtests, runpostfixtests,
        runsystemfunctiontests,     runuserextensiontests, runtestlibrarytests,
    };
    // The array is static, so the span stays valid after the return; a local array would leave it
    // dangling.
    return suites;
}

void runenginetestsuites(vyunittest& tests, TestRunState& state, const std::string& filter) {
    // The suites' scripts call built-ins, which are program-wide; installing again is harmless.
    ostrel::installsystemfunctions();
    runsuites(enginesuites(), tests, state, filter);
}

// The result is true whatever the cases gave, so it says nothing about failures. The state is new
// for each call and ends with it.
bool runenginetests(vyunittest& tests, const std::string& filter) {
    TestRunState state;
    runenginetestsuites(tests, state, filter);
    return true;
}

// Has to come before the registry's runtests, as in runselftests, for the engine suites to take
// part.
void registerenginetests() {
    vivuzaderez::unittestregistry.addtest(runenginetests);
}

}  // namespace ostrelunittests
