// The walk of the system-function suite: the built expected texts, the file steps between
// cases and the producer run for a lone check of a previous run.
#include "console/suites/systemfunctionsuite.h"

#include <filesystem>
#include <system_error>

#include "engine/interpreter/contextbase.h"
#include "utility/fileops.h"
#include "utility/paths.h"
#include "utility/translatable.h"

namespace ostrelunittests {

using vivuzaderez::vyunittest;

namespace {

// What the suite does to the temporary folder, or to the state, around a case.
enum class StepKind {
    deletefile,           // deletes the file of that name
    createfolders,        // creates the folder of that name with every missing parent
    removefolder,         // removes the empty folder of that name
    removefoldertree,     // removes the folder of that name with everything in it
    forgetnameandscript,  // empties the state's name and script; the log text stays
};

struct SuiteStep {
    std::string_view casename;
    bool beforecase;
    StepKind kind;
    std::string_view target;
};

// Every script starts from what these leave, whatever the filter selects; the steps around the
// folder tests make the suite pass on a machine where it never ran and leave nothing behind.
constexpr SuiteStep steps[] = {
    {"sysfuncprofilestring", true, StepKind::deletefile, "testprofilestring.ini"},
    {"sysfuncprofilegetbool", false, StepKind::deletefile, "testprofilestring.ini"},
    {"sysfunccopyfile", false, StepKind::deletefile, "testprofilestring1.ini"},
    {"sysfunccopyfile", false, StepKind::deletefile, "copytestprofilestring1.ini"},
    {"sysfunclogfile", false, StepKind::forgetnameandscript, ""},
    {"sysfuncwriterestricted", false, StepKind::deletefile, "testwrite.txt"},
    {"sysfunccreatedirectory", false, StepKind::removefolder, "new001.dir"},
    {"sysfuncdirectoryexists1", true, StepKind::createfolders, "new002.dir"},
    {"sysfunccreatedirectories", false, StepKind::removefoldertree, "new002.dir"},
};

void takestep(const SuiteStep& step, TestRunState& state) {
    if (step.kind == StepKind::forgetnameandscript) {
        state.name.clear();
        state.script.clear();
        return;
    }
    const std::string path =
        vivuzaderez::combinepath(vivuzaderez::gettemppath(""), std::string(step.target));
    if (path.empty()) return;
    std::error_code ignored;
    switch (step.kind) {
    case StepKind::deletefile: vivuzaderez::deletefilepermanently(path); break;
    case StepKind::createfolders: vivuzaderez::createfoldertree(path); break;
    case StepKind::removefolder: vivuzaderez::removefolder(path); break;
    case StepKind::removefoldertree: std::filesystem::remove_all(path, ignored); break;
    case StepKind::forgetnameandscript: break;
    }
}

void takesteps(std::string_view casename, bool beforecase, TestRunState& state) {
    for (const SuiteStep& step : steps) {
        if (step.casename == casename && step.beforecase == beforecase) takestep(step, state);
    }
}

// The few expected texts that depend on the engine: its version and the current translation.
std::string expectedtext(const ostrel::SuiteCase& testcase) {
    const std::string version = ostrel::OstrelContextBase::getversion();
    if (testcase.name == "sysfuncscriptversion") return version;
    if (testcase.name == "sysfuncversiontooold") {
        return "<error> sysfuncversiontooold Line 1 Col 1 ostrel version is older than required "
               "version: " +
               version;
    }
    if (testcase.name == "sysfunctr1") {
        return vivuzaderez::TranslatableText("invalid syntax:", "scriptscanner").totext();
    }
    return std::string(testcase.expected);
}

}  // namespace

void runsystemfunctiontests(vyunittest& tests, const std::string& filter, TestRunState& state) {
    const std::span<const ostrel::SuiteCase> cases = ostrel::systemfunctioncases();
    size_t producer = cases.size();  // the case with a script that a check of a previous run reads
    size_t lastrun = cases.size();
    for (size_t index = 0; index < cases.size(); ++index) {
        const ostrel::SuiteCase& testcase = cases[index];
        const bool hasscript = !testcase.script.empty();
        if (hasscript) producer = index;
        takesteps(testcase.name, true, state);
        const std::string name(testcase.name);
        if (!vivuzaderez::istestselected(filter, name)) {
            takesteps(testcase.name, false, state);
            continue;
        }
        std::string result;
        if (hasscript) {
            result = runscripttest(std::string(testcase.script), state, name);
            lastrun = index;
        } else if (producer < cases.size() && lastrun != producer) {
            const ostrel::SuiteCase& source = cases[producer];
            runscripttest(std::string(source.script), state, std::string(source.name));
            lastrun = producer;
        }
        checksuitecase(tests, testcase, result, state, expectedtext(testcase));
        takesteps(testcase.name, false, state);
    }
}

}  // namespace ostrelunittests
