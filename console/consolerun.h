// The run of one script for the console program: the run settings that main takes from the
// command line, and the run itself through the engine's interface, with the console's
// permissions, front end and profile log.
#pragma once

#include <string>
#include <vector>

#include "engine/ostrel.h"

namespace ostrel {

// The yes/no switches of one console run, all off until main reads the options.
struct ConsoleSwitchFlags {
    bool debug = false;
    bool source = false;
    bool lines = false;
    bool scanner = false;
    bool check = false;
    bool parser = false;
    bool useostreldebugger = false;
};

// Everything main decides about a run beyond the options and positional arguments, which the
// run takes from the option parser.
struct ConsoleRunSettings {
    ConsoleSwitchFlags switches;
    // The -profile sort key; empty means no profile summary.
    std::string profilesortkey;
    // The folders of -libpath, in the order given.
    std::vector<std::string> libpathfolders;
    // The dialog debugger would leave the script's output on the console (option -useconsole).
    bool debuggeruseconsole = false;
};

// Runs the script text under the source name, in a context that lives until the process ends
// with the modules the script loaded (they never get module_exit). An uncaught error has been
// written to standard output when this returns; the result's exit code is the one the script
// passed to exit.
OstrelRunResult runconsolescript(const ConsoleRunSettings& settings, const std::string& sourcename,
                                 const std::string& scripttext);

}  // namespace ostrel
