// The console program ostrel: its options and usage text, the settings file and the log file,
// the settings of the run, the self-tests, and the choice between script text and a script
// file, with the exit code of each way out and the check that what the program wrote reached
// standard output.
//
// The program's globals are built in this order and destroyed in the reverse one:
//   1. the log file (globallogfile, utility/logfile.cpp): pinned first by its init priority, so
//      that it is built before and destroyed after every other global and any constructor or
//      destructor may log;
//   2.-19. the tables and registries of the layers, each defined beside the code that reads it:
//      the temporary-folder override, the translation store, the unit-test registry, the
//      deferred-delete list, the system-function signatures and registry, the constant context,
//      the allocation registry. None of their constructors touches another global; the
//      scrambled-script marker and the scanner's directive keywords are compile-time constants
//      and need no construction at all;
//   20. the windowing platform's application object: none; the GUI starts only when a window
//      is first needed;
//   21.-22. the option parser's state and the settings-file path (utility/options.cpp).
// The console keeps no globals of its own: main hands the run its settings in one
// ConsoleRunSettings and gets the exit code back in the run's result.
//
// A signal that ends a program (SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM and their kin) ends it
// as it would anyway, but only after what the script's open files hold in their buffers is
// written, so that every line the script wrote is there (as far as a reader takes it: a stalled
// one does not keep the program from ending), and the file writes in progress are
// undone, so that no temporary file of theirs is left behind. A write to an open file that
// failed where no call of the script could report it fails the program as a failed write to
// standard output does.
//
// A standard stream the program was started without is taken first (platform/standardstreams.h):
// no file of the script becomes it, and what goes to a closed standard output is reported as a
// failed write to it.
#include <signal.h>

#include <cstdint>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/consolerun.h"
#include "console/consoletranslator.h"
#include "console/standardoutput.h"
#include "console/suites/enginesuites.h"
#include "console/suites/selftestfolder.h"
#include "engine/ostrel.h"
#include "engine/values/filebufferregistry.h"
#include "platform/filesizelimit.h"
#include "platform/process.h"
#include "platform/standardstreams.h"
#include "platform/unfinishedwrites.h"
#include "utility/clipboard.h"
#include "utility/fileops.h"
#include "utility/iniprofile.h"
#include "utility/largepages.h"
#include "utility/logfile.h"
#include "utility/options.h"
#include "utility/paths.h"
#include "utility/selfchecks.h"
#include "utility/splitjoin.h"
#include "utility/stringbasics.h"
#include "utility/tempnames.h"
#include "utility/translator.h"
#include "utility/unittest.h"
#include "utility/userfiles.h"

namespace ostrel {

namespace {

using namespace vivuzaderez;

const char* const kSettingsSection = "Settings";

void declareoptions() {
    defineoption("h*elp", kOptionYesNo);
    defineoption("?", kOptionYesNo);
    defineoption("d*ebug", kOptionYesNo);
    defineoption("lan*g", kOptionText);
    defineoption("c*heck", kOptionYesNo);
    defineoption("sourc*e", kOptionYesNo);
    defineoption("lines", kOptionYesNo);
    defineoption("scan*ner", kOptionYesNo);
    defineoption("pars*er", kOptionYesNo);
    defineoption("test*s", kOptionText);
    defineoption("script", kOptionYesNo);
    defineoption("maxloop*count", kOptionText);
    defineoption("maxrec*ursions", kOptionNumber);
    defineoption("profile", kOptionText);
    defineoption("libpath", kOptionText);
    defineoption("useostreldebugger", kOptionYesNo);
    defineoption("useconsole", kOptionYesNo);
    OptionParserState& state = optionparserstate;
    state.positionalkeyprefix = "param";
    state.minimumpositionalcount = 0;
    state.maximumpositionalcount = 1000;
    // Any option may become a script variable.
    state.acceptunknownoptions = true;
}

void printusage() {
    std::cout << "ostrel " << ostrelversion() << " - runs ostrel scripts\n"
              << "usage:\n"
              << "ostrel [options] -tests=[testnamefilter]\n"
              << "ostrel [options] -script text\n"
              << "ostrel [options] text\n"
              << "ostrel [options] filename [params]\n"
              << "options:\n"
              << "-source        show source code\n"
              << "-lines         show all breakable lines\n"
              << "-scan          show scanner token list\n"
              << "-parse         show parser tree\n"
              << "-check         check script syntax\n"
              << "-debug         use console debugger\n"
              << "-lang=xx       use language translations (en, de) for translatable text\n"
              << "-profile=xxx   print times and calling counts sorted ascending or descending\n"
              << "               by method +xxx or -xxx\n"
              << "               xxx can be: count,sumbrutto,sumnetto,singlebrutto,singlenetto\n";
}

// Whether the name ends in ".ostrel", in any case.
bool hasscriptextension(const std::string& name) {
    static constexpr std::string_view extension = ".ostrel";
    return name.size() >= extension.size() &&
           isequalnocase(std::string_view(name).substr(name.size() - extension.size()), extension);
}

// The process keeps only the low byte of an exit code; a code that is not 0 must not read as
// success there.
int processexitcode(int32_t code) {
    const int low = static_cast<int>(static_cast<uint32_t>(code) & 0xFFu);
    return code != 0 && low == 0 ? 1 : low;
}

int runselftests(const std::string& filter) {
    registerstringtests();
    ostrelunittests::registerenginetests();
    registerstringconversiontests();
    registerdatetests();
    bool passed = false;
    {
        // The cases copy and paste on a clipboard of the run's own: the user's keeps its text.
        vivuzaderez::OwnClipboard clipboard;
        ostrelunittests::SelfTestFolder folder;
        std::string error;
        if (!folder.create(error)) {
            std::cerr << error << '\n';
            return 1;
        }
        passed = unittestregistry.runtests(filter);
    }
    if (!passed) {
        std::cout << "unit tests failed\n" << unittestregistry.getresults() << '\n';
        return 1;
    }
    if (unittestregistry.getcount() == 0) {
        std::cerr << "warning: no matching unit tests found\n";
        return 0;
    }
    std::cout << unittestregistry.getcount() << " unit tests successful\n";
    return 0;
}

// One listing of the folder, and only the chosen language's files read: a folder such as /tmp,
// where anyone may put translation-named files, costs its entries once.
void loadtranslations(const std::string& folder, const std::string& languagecode) {
    translationstore.findlanguage(folder, "ostrel", "1.0", languagecode);
    translationstore.setlanguage(languagecode);
}

int runtext(const ConsoleRunSettings& settings, const std::string& languagecode) {
    const std::string text = join(optionparserstate.positionalvalues, " ");
    if (text.empty()) return 0;
    loadtranslations(getcurrentfolder(), languagecode);
    // Text mode shows the result line after an error too, and its exit code stays that of an
    // exit call: a failed text run is not a failed program.
    const OstrelRunResult result = runconsolescript(settings, "console", text);
    std::cout << result.text << '\n';
    return result.filewritefailed ? 1 : processexitcode(result.exitcode);
}

int runfile(const ConsoleRunSettings& settings, const std::string& filename,
            const std::string& languagecode) {
    std::string text;
    if (!readscriptfile(filename, text)) {
        std::cerr << "error reading from file" << filename << '\n';
        return 1;
    }
    std::string folder = extractfolder(filename);
    if (folder.empty()) folder = getcurrentfolder();
    loadtranslations(folder, languagecode);
    const OstrelRunResult result = runconsolescript(settings, filename, text);
    return result.failed || result.filewritefailed ? 1 : processexitcode(result.exitcode);
}

// The run's settings from the parsed options. No GUI is started here: the dialog debugger
// would start it when it is first needed.
ConsoleRunSettings readrunsettings() {
    ConsoleRunSettings settings;
    ConsoleSwitchFlags& switches = settings.switches;
    switches.useostreldebugger = getoptionbool("useostreldebugger", true);
    settings.debuggeruseconsole = getoptionbool("useconsole", false);
    switches.debug = getoptionbool("debug", false);
    switches.check = getoptionbool("check", false);
    switches.source = getoptionbool("source", false);
    switches.lines = getoptionbool("lines", false);
    switches.scanner = getoptionbool("scanner", false);
    switches.parser = getoptionbool("parser", false);
    settings.profilesortkey = getoptionvalue("profile", "");
    if (settings.profilesortkey.empty() && isoptiongiven("profile")) {
        settings.profilesortkey = "-sumnetto";
    }
    const std::string libpath = getoptionvalue("libpath", "");
    if (!libpath.empty()) splitbychar(libpath, ';', settings.libpathfolders);
    return settings;
}

int consolemain(int argc, char** argv) {
    declareoptions();
    // Without a home there is no settings file: "ostrel.ini" alone would be the current folder's.
    const auto settingspath = [] {
        const std::string personal = getpersonalpath("");
        return personal.empty() ? std::string() : combinepath(personal, "ostrel.ini");
    };
    // Nor another user's: a run whose HOME still names hers would take her settings, and the
    // libraries and programs it starts her files.
    useownhome(settingspath, "ostrel");
    settingsfilepath = usablesettingsfile(settingspath(), "ostrel");
    setlogfilename(
        readprofilestring(kSettingsSection, "logfile", settingsfilepath, "ostrel.log", false));
    deletelaterprofilepath = settingsfilepath;
    deletelatersection = "DeleteLater";

    std::string error;
    if (!parsecommandline(argc, argv, kSettingsSection, error)) {
        printusage();
        std::cerr << "error: " << error << '\n';
        return 1;
    }
    if (getoptionbool("help", false) || getoptionbool("?", false)) {
        printusage();
        return 1;
    }
    std::string languagecode = getoptionvalue("lang", "en");
    if (languagecode == "ge") languagecode = "de";
    const ConsoleRunSettings settings = readrunsettings();
    std::string testfilter = getoptionvalue("tests", "");
    if (testfilter.empty() && isoptiongiven("tests")) testfilter = "all";

    DeleteLaterList deletelater;
    const std::vector<std::string>& positional = optionparserstate.positionalvalues;
    bool textmode = getoptionbool("script", false);
    if (!textmode && !positional.empty()) {
        const std::string& first = positional.front();
        textmode = !isexistingfile(first) && !hasscriptextension(first);
    }
    OstrelTranslator translator;
    InstalledTranslator installed(translator);

    if (!testfilter.empty()) return runselftests(testfilter);
    if (positional.empty()) {
        printusage();
        return 1;
    }
    if (textmode) return runtext(settings, languagecode);
    return runfile(settings, positional.front(), languagecode);
}

// Every signal of the kind waits while the handler runs: a second one must not end the program
// halfway, and a write-out to a closed pipe or past the file size limit fails (the signal it
// raises waits too) instead. Then the signal, back at its default action and let through, ends
// the program as it would have. A file the script is writing out itself is left to that write,
// which raises the signal again once it knows what it wrote. The SIGXFSZ of a write past the file
// size limit ends nothing: that write fails with EFBIG, and its call reports it as a full disk.
void endafterunfinishedwrites(int signal, siginfo_t* info, void*) {
    if (platform::isfilesizelimitsignal(*info)) return;
    if (!writeoutbufferedfiles(signal)) return;
    platform::undounfinishedwrites();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
    sigset_t ending;
    ::sigemptyset(&ending);
    ::sigaddset(&ending, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
}

// A signal that the program was started to ignore stays ignored. Without SA_RESTART: a write
// the handler leaves to its caller must come back from waiting when the handler returns.
void undowritesonsignals() {
    struct sigaction action {};
    action.sa_sigaction = endafterunfinishedwrites;
    action.sa_flags = SA_SIGINFO;
    ::sigemptyset(&action.sa_mask);
    for (const int signal : writeoutsignals()) ::sigaddset(&action.sa_mask, signal);
    for (const int signal : writeoutsignals()) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace

}  // namespace ostrel

int main(int argc, char** argv) {
    ostrel::platform::takeclosedstandardstreams();
    vivuzaderez::keeplargeblocksinheap();
    ostrel::undowritesonsignals();
    ostrel::platform::keepchildexitcodes();
    ostrel::StandardOutputWatch output;
    int exitcode = 1;
    try {
        exitcode = ostrel::consolemain(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "error: " << error.what() << '\n';
    }
    // Whatever way the program ends, what it wrote must have reached standard output.
    std::string failure;
    if (!output.finish(failure)) {
        std::cerr << failure << '\n';
        return 1;
    }
    return exitcode;
}
