// The public interface of the ostrel engine: what a program needs to run scripts. A program
// fills in an OstrelRunSettings, hands it with the script's name and text to an OstrelScript
// and reads the OstrelRunResult; nothing else of the engine needs to be seen.
//
//     ostrel::OstrelScript script;
//     ostrel::OstrelRunSettings settings;
//     std::ostringstream output;
//     settings.output = &output;
//     const ostrel::OstrelRunResult result = script.run("demo", "println('hi'); 1+2", settings);
//     // output.str() == "hi\n", result.text == "3"
//
// One run, in order: the source and token listings; a new context with the permissions, the
// settings path, the debugger front end, the script's folder and the include folders as include
// folders and the library folders; the parse and the tree listing; the end of a syntax check;
// the options and positional parameters; the breakable-line listing; the run itself; the
// profile summary; the outcome. The whole run happens on a thread with a large stack, so that
// deep scripts do not exhaust the caller's stack; the caller waits for it.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ostrel {

class OstrelAbstractDebugger;
class OstrelContextBase;

// What the scripts of a run may do outside the engine.
enum class OstrelPermissions {
    // The engine's own rules: read any file, write only under the temporary folder, start no
    // command.
    standard,
    // Read, write and include every file and start every command (the console program).
    everything,
};

// The listings a run writes to its output stream. Each of scanner, parser and lines ends the
// run before the script runs; source does not.
struct OstrelListings {
    bool source = false;   // "source code: ", the source name, then the text
    bool scanner = false;  // "scanner result:", then one line per token
    bool parser = false;   // "parser result:", then the dump of the parsed tree
    bool lines = false;    // "breakable lines:", then each breakable line through the front end
};

// Makes the debugger front end of a run when the run makes its context; the context owns what
// it returns. Null means no front end.
using OstrelFrontEndMaker = std::function<OstrelAbstractDebugger*()>;

// Everything about one run but the script itself. The defaults run the script once with the
// engine's own permissions, limits and standard streams.
struct OstrelRunSettings {
    OstrelPermissions permissions = OstrelPermissions::standard;
    // Registers the extension of the "win32::" functions (script windows) on the context,
    // ahead of any module the script loads.
    bool scriptwindows = false;
    OstrelListings listings;
    // Parse only: the run ends after the parse and the tree listing.
    bool checkonly = false;
    // Option values. "maxloopcount" sets the most passes of one loop (default 10000),
    // "maxrecursions" the deepest call nesting (default 100); every other option becomes a
    // script variable of its name holding its text. A bad limit fails the run before it runs.
    std::map<std::string, std::string> options;
    // The positional parameters: the first becomes the script variable "scriptfilename", the
    // following ones "param1", "param2" and so on.
    std::vector<std::string> parameters;
    // Folders searched for include files after the folder of the source name.
    std::vector<std::string> includefolders;
    // Folders searched for extension modules; a folder that does not exist is left out.
    std::vector<std::string> libraryfolders;
    // The program's ini file, which scripts can ask for; empty for none.
    std::string settingspath;
    // The debugger front end, and whether the run stops before its first statement (which
    // needs a front end to get on).
    OstrelFrontEndMaker makefrontend;
    bool stopatstart = false;
    // A non-empty key asks for the profile summary of the run, sorted by the key: "+" or "-"
    // (ascending or descending) and one of count, sumbrutto, sumnetto, singlebrutto,
    // singlenetto.
    std::string profilesortkey;
    // Where the script's output, the listings and the text of an uncaught error go, and where
    // the script's error output and a scanner error of the token listing go; null for the
    // standard streams. They are used only while run() is in progress.
    std::ostream* output = nullptr;
    std::ostream* error = nullptr;
};

// What a run leaves behind.
struct OstrelRunResult {
    // The text of the script's value; empty after a listing, a check, an exit or an empty
    // script; "<error> " and the error's full text after a syntax or run-time error.
    std::string text;
    // Whether the run ended in an error. Decide by this, not by the text: a script may well
    // return a text that holds "<error>".
    bool failed = false;
    // Whether the script called exit, and the code it passed.
    bool exited = false;
    int32_t exitcode = 0;
    // Whether a write to an open file failed where no call of the script could report it (when
    // the file's last value went, or at the end of the run); the error stream has told which.
    bool filewritefailed = false;
    // The profile summary when a sort key was given and the script ran to its end.
    std::string profile;
};

// A script run and the context it runs in. The context, with the extension modules its scripts
// loaded, lives until the next run or until the OstrelScript is destroyed; a program that
// wants the modules to stay loaded to the end of the process keeps its OstrelScript alive.
class OstrelScript {
public:
    OstrelScript();
    OstrelScript(const OstrelScript&) = delete;
    OstrelScript& operator=(const OstrelScript&) = delete;
    ~OstrelScript();

    // Runs the script text under the source name (a file name, or a name such as "console"
    // for text that comes from no file) in a new context.
    OstrelRunResult run(const std::string& sourcename, const std::string& scripttext,
                        const OstrelRunSettings& settings);

private:
    std::unique_ptr<OstrelContextBase> context;
};

// A new front end that debugs on the process's standard input and output, for a front-end
// maker to return.
OstrelAbstractDebugger* makeconsoledebugger();
// A new front end that debugs in a window; null when no window can be made (no display). With
// useconsole the script's output stays on the console.
OstrelAbstractDebugger* makewindowdebugger(bool useconsole);

// Reads a script file byte for byte, unscrambled when it is stored scrambled; false (and an
// empty text) when the file cannot be read.
bool readscriptfile(const std::string& path, std::string& text);

// The engine's version text.
std::string ostrelversion();

}  // namespace ostrel
