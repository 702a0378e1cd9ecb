// One console run: the console's settings turned into the engine's, the kept script, the
// front end and the profile log.
#include "console/consolerun.h"

#include <cerrno>
#include <cstring>
#include <iostream>

#include "utility/logfile.h"
#include "utility/options.h"

namespace ostrel {

namespace {

// The console run keeps its script, and so its context and the modules the script loaded,
// until the process ends. The pointer only keeps the script reachable (volatile, so that the
// store is not dropped for never being read).
OstrelScript& makekeptscript() {
    static OstrelScript* volatile keptscript = nullptr;
    keptscript = new OstrelScript();
    return *keptscript;
}

// The console front end, even without -debug: -lines lists through it. With -debug the
// debugger window, unless -useostreldebugger=0; without a display the console one stands in.
OstrelFrontEndMaker frontendmaker(const ConsoleRunSettings& console) {
    const bool wantsdialog = console.switches.debug && console.switches.useostreldebugger;
    const bool useconsole = console.debuggeruseconsole;
    return [wantsdialog, useconsole] {
        if (wantsdialog) {
            if (OstrelAbstractDebugger* windowed = makewindowdebugger(useconsole)) return windowed;
            std::cerr << "ostrel: no display for the debugger window, using the console debugger\n";
        }
        return makeconsoledebugger();
    };
}

OstrelRunSettings enginesettings(const ConsoleRunSettings& console) {
    const ConsoleSwitchFlags& switches = console.switches;
    OstrelRunSettings settings;
    settings.permissions = OstrelPermissions::everything;
    settings.scriptwindows = true;
    settings.listings = {.source = switches.source,
                         .scanner = switches.scanner,
                         .parser = switches.parser,
                         .lines = switches.lines};
    settings.checkonly = switches.check;
    settings.options = vivuzaderez::optionparserstate.optionvalues;
    settings.parameters = vivuzaderez::optionparserstate.positionalvalues;
    settings.libraryfolders = console.libpathfolders;
    settings.settingspath = vivuzaderez::settingsfilepath;
    settings.makefrontend = frontendmaker(console);
    settings.stopatstart = switches.debug;
    settings.profilesortkey = console.profilesortkey;
    return settings;
}

// The closing line tells where the report went, or that it is lost and why: the log may be a
// folder, in a folder the user may not write, or on a full disk.
void writeprofile(const std::string& summary, const std::string& sourcename,
                  const std::string& scripttext) {
    if (summary.empty()) return;
    const bool written = vivuzaderez::logline(sourcename.empty() || sourcename == "console"
                                                  ? "script: " + scripttext
                                                  : "filename: " + sourcename,
                                              false) &&
                         vivuzaderez::logline(summary, false);
    const int reason = errno;
    if (written) {
        std::cerr << "profile summary written to log file " << vivuzaderez::getlogfilename()
                  << '\n';
        return;
    }
    std::cerr << "profile summary could not be written to log file "
              << vivuzaderez::getlogfilename() << ": " << std::strerror(reason) << '\n';
}

}  // namespace

OstrelRunResult runconsolescript(const ConsoleRunSettings& settings, const std::string& sourcename,
                                 const std::string& scripttext) {
    const OstrelRunResult result =
        makekeptscript().run(sourcename, scripttext, enginesettings(settings));
    writeprofile(result.profile, sourcename, scripttext);
    return result;
}

}  // namespace ostrel
