// The one place that fixes the order of the console program's globals.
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
//   21.-24. the console's own state below, the option parser's state and the settings-file path
//      (utility/options.cpp).
// The console's own globals are constant-initialised: they hold their starting values before
// the first constructor of the program runs, which is the only order anything could observe.
#include "console/programglobals.h"

namespace ostrel {

constinit ConsoleSwitchFlags ConsoleSwitches;
constinit std::string profilesortkey;
constinit std::vector<std::string> libpathfolders;
constinit bool debuggeruseconsole = false;
constinit int32_t consoleexitcode = 0;

}  // namespace ostrel
