// The one-script runner, the table walk and the run of a list of suites.
#include "console/suites/suiterunner.h"

#include <memory>

#include "console/suites/testfixture.h"
#include "engine/interpreter/runscript.h"
#include "engine/syntax/scriptparser.h"
#include "engine/values/object.h"
#include "engine/values/scripterror.h"
#include "utility/numbertext.h"
#include "utility/translatable.h"

namespace ostrelunittests {

using vivuzaderez::vyunittest;

// Turns script cases into checks on the test registry. runsuites calls each suite with one shared
// TestRunState; a suite can hand its table to runsuitecases, which runs each selected script
// through runscripttest and passes the outcome to checksuitecase. The result text travels as the
// return value, while printed text, log and exit code travel in the state. Since the next run
// overwrites that state, a case has to be checked before another script runs.
std::string runscripttest(const std::string& script, TestRunState& state, const std::string& name) {
    return runscripttest(std::make_unique<TestContext>(), script, state, name);
}

std::string runscripttest(std::unique_ptr<TestContext> context, const std::string& script,
                          TestRunState& state, const std::string& name) {
    state = TestRunState{};
    state.name = name;
    state.script = script;

    ostrel::ScriptSource source;
    source.name = name;
    source.settext(script);
    ostrel::ScriptParser parser(source);

    // A null context is accepted and replaced by a fresh one, so the code below can use it
    // unchecked.
    if (!context) context = std::make_unique<TestContext>();
    // The result always goes before the context, also when an exception passes through here:
    // it may be the proxy of an object in a module that goes with the context.
    ostrel::OstrelObjectPtr result;
    try {
        const ostrel::ExpressionPtr tree = parser.parsescript();
        // Without a tree nothing has run, so the bare marker comes back with no message, and the
        // state holds only the name and the script.
        if (!tree) return "<error>";
        context->addsourcetocache(source);
        ostrel::runscript(tree, result, context.get());

        // Only a run that ended normally leaves what it printed and logged.
        state.outputtext = context->outputstream.str();
        state.errortext = context->errorstream.str();
        state.logtext = context->logtext;
        // After a normal end -1 means that the script did not call exit. A run that failed never
        // gets here and keeps the 0 from the reset.
        state.exitcode = context->exitrequested ? context->exitcode : -1;
        // The text is built while result and context are both alive; from here on it no longer
        // depends on either.
        std::string text = result ? result->tostring() : std::string();
        result.reset();
        context.reset();
        return text;
    } catch (const ostrel::OstrelErrorException& error) {
        result.reset();
        context.reset();
        const std::string fulltext = error.getfulltext();
        return fulltext.empty() ? std::string() : "<error> " + fulltext;
    }
}

namespace {

// Returns a reference to avoid copying the texts. The exit code has no string of its own in the
// state, so its text is written into the caller's exitcodetext, which outlives this call.
const std::string& checkedfield(const TestRunState& state, const std::string& result,
                                ostrel::SuiteField field, std::string& exitcodetext) {
    switch (field) {
    case ostrel::SuiteField::outputtext: return state.outputtext;
    case ostrel::SuiteField::errortext: return state.errortext;
    case ostrel::SuiteField::logtext: return state.logtext;
    case ostrel::SuiteField::exitcode:
        exitcodetext = vivuzaderez::val2str(state.exitcode);
        return exitcodetext;
    case ostrel::SuiteField::result: break;
    }
    return result;
}

}  // namespace

// The expected text comes in as its own parameter and testcase.expected is not read here, so a
// caller can check against a text it has worked out at run time.
void checksuitecase(vyunittest& tests, const ostrel::SuiteCase& testcase, const std::string& result,
                    const TestRunState& state, const std::string& expected) {
    const std::string name(testcase.name);
    std::string exitcodetext;
    const std::string& text = checkedfield(state, result, testcase.field, exitcodetext);
    switch (testcase.check) {
    case ostrel::SuiteCheck::areequal: tests.areequal(name, text, expected); break;
    case ostrel::SuiteCheck::mustcontaintext:
        tests.mustcontaintext(text, expected, false, name);
        break;
    case ostrel::SuiteCheck::mustcontaintextnocase:
        tests.mustcontaintext(text, expected, true, name);
        break;
    }
}

void runsuitecases(vyunittest& tests, const std::string& filter, TestRunState& state,
                   std::span<const ostrel::SuiteCase> cases) {
    for (const ostrel::SuiteCase& testcase : cases) {
        const std::string name(testcase.name);
        // The filter is asked before the run, so a case that is not selected has no side effects
        // at all.
        if (!vivuzaderez::istestselected(filter, name)) continue;
        const std::string result = runscripttest(std::string(testcase.script), state, name);
        checksuitecase(tests, testcase, result, state, std::string(testcase.expected));
    }
}

void runsuites(std::span<const EngineSuite> suites, vyunittest& tests, TestRunState& state,
               const std::string& filter) {
    // The holder puts the translator back when it goes, on every way out of this function.
    vivuzaderez::VyTranslatorHolder saved(vivuzaderez::currenttranslator);
    // This must follow the holder's construction, or the holder would save null and the installed
    // translator would be lost. The tables compare English messages such as "division by 0" byte
    // for byte, so a translated message would fail its case.
    vivuzaderez::currenttranslator = nullptr;
    for (EngineSuite suite : suites) suite(tests, filter, state);
    settranslator(saved);
}

}  // namespace ostrelunittests
