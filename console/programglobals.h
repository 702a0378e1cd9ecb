// The console program's own program-wide state: the switches that main sets from the command
// line and the run reads, the profile sort key, the library folders of -libpath, the exit code a
// script asked for and the console-output flag of the dialog debugger.
//
// All of them are zero or empty before any constructor of the program runs (constant
// initialisation), so no other global's constructor or destructor can ever see them unbuilt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

extern constinit ConsoleSwitchFlags ConsoleSwitches;
// The -profile sort key; empty means no profile summary.
extern constinit std::string profilesortkey;
// The folders of -libpath, in the order given.
extern constinit std::vector<std::string> libpathfolders;
// The dialog debugger leaves the script's output on the console (option -useconsole).
extern constinit bool debuggeruseconsole;
// The code the script passed to exit; main ends with it.
extern constinit int32_t consoleexitcode;

}  // namespace ostrel
