// One console run, step by step: listings, context, front end, parse, check, options, lines,
// the run, the profile and the outcome.
#include "console/consolerun.h"

#include <iostream>
#include <memory>

#include "console/programglobals.h"
#include "engine/debugger/consoledebugger.h"
#include "engine/interpreter/largestack.h"
#include "engine/interpreter/runscript.h"
#include "engine/syntax/scriptparser.h"
#include "engine/syntax/scriptscanner.h"
#include "engine/values/object.h"
#include "engine/values/scripterror.h"
#include "utility/logfile.h"
#include "utility/options.h"
#include "utility/paths.h"

namespace ostrel {

VyCommandlineScript::~VyCommandlineScript() = default;

bool VyCommandlineScript::checkfileaccess(const std::string& /*path*/, char /*mode*/) {
    return true;
}

bool VyCommandlineScript::checkexecutecommand(const std::string& /*command*/, std::string& error) {
    error.clear();
    return true;
}

namespace {

// An error that ends the run: its text on standard output and in the result. An error without
// text still fails the run, though nothing of it can be shown.
void endwitherror(const std::string& fulltext, ConsoleRunResult& result) {
    result.failed = true;
    result.text.clear();
    if (fulltext.empty()) return;
    std::cout << fulltext << '\n';
    result.text = "<error> " + fulltext;
}

// The token listing of -scanner. A scanner error goes to standard error and ends the run before
// any context is made.
bool listtokens(const ScriptSource& source) {
    std::cout << "scanner result:\n";
    ScriptScanner scanner(source);
    try {
        for (TokenType kind = scanner.reset(); kind != token::endoffile;
             kind = scanner.nexttoken()) {
            std::cout << scanner.tokenlistingline() << '\n';
        }
    } catch (const OstrelErrorException& error) {
        std::cerr << error.getfulltext() << '\n';
        return false;
    }
    return true;
}

// The console run keeps its context until the process ends, with the modules the script
// loaded: they never get module_exit. The pointer only keeps the context reachable (volatile,
// so that the store is not dropped for never being read).
VyCommandlineScript* makeruncontext() {
    static VyCommandlineScript* volatile keptcontext = nullptr;
    keptcontext = new VyCommandlineScript();
    return keptcontext;
}

// The console front end, even without -debug: -lines lists through it. The dialog debugger
// needs a GUI, which this build never starts, so the console one stands in for it.
void attachfrontend(VyCommandlineScript& context) {
    if (ConsoleSwitches.debug && ConsoleSwitches.useostreldebugger) {
        std::cerr << "ostrel: no dialog debugger available, using the console debugger\n";
    }
    context.setdebugger(new OstrelConsoleDebugger(), context);
    context.runmode = ConsoleSwitches.debug ? runmode_stepinto : runmode_run;
}

// Every -libpath folder that exists becomes a library folder; the others are left out without a
// message.
void applylibraryfolders(OstrelContextBase& context) {
    std::string ignored;
    for (const std::string& folder : libpathfolders) {
        if (!folder.empty()) addlibraryfolder(folder, ignored, context);
    }
}

// -lines: one line per run of breakable nodes on the same line of the same file.
void listbreakablelines(const ExpressionPtr& tree, OstrelContextBase& context) {
    std::cout << "breakable lines:\n";
    ExpressionList nodes;
    collectbreakablenodes(tree, nodes);
    int32_t lastline = 0;
    std::string lastfile;
    for (const ExpressionPtr& node : nodes) {
        const ScriptPosition& position = node->position;
        if (position.line == lastline && position.filename == lastfile) continue;
        context.listsource(position.filename, position.line, position.line, &context);
        lastline = position.line;
        lastfile = position.filename;
    }
}

void writeprofile(const ExpressionPtr& tree, const std::string& sourcename,
                  const std::string& scripttext, OstrelContextBase& context) {
    if (profilesortkey.empty()) return;
    const std::string summary = context.profilesummary(tree, profilesortkey, 100);
    if (summary.empty()) return;
    vivuzaderez::logline(sourcename.empty() || sourcename == "console" ? "script: " + scripttext
                                                                       : "filename: " + sourcename,
                         false);
    vivuzaderez::logline(summary, false);
    std::cerr << "profile summary written to log file " << vivuzaderez::getlogfilename() << '\n';
}

}  // namespace

void runscripttext(const std::string& sourcename, const std::string& scripttext,
                   ConsoleRunResult& result) {
    result = ConsoleRunResult{};
    ScriptSource source;
    source.name = sourcename;
    source.settext(scripttext);
    if (ConsoleSwitches.source) {
        std::cout << "source code: " << sourcename << '\n' << scripttext << '\n';
    }
    if (ConsoleSwitches.scanner && !listtokens(source)) {
        result.failed = true;
        return;
    }
    ScriptParser parser(source);
    try {
        // No Win32 extension is registered: the windowing layer is not part of this build.
        VyCommandlineScript& context = *makeruncontext();
        context.settingspath = vivuzaderez::settingsfilepath;
        attachfrontend(context);
        std::string error;
        const std::string folder = vivuzaderez::extractfolder(sourcename);
        if (!folder.empty()) context.addincludefolder(folder, error);
        applylibraryfolders(context);

        const ExpressionPtr tree = parser.parsescript();
        if (ConsoleSwitches.parser) {
            std::cout << "parser result:\n";
            printparsetree(scripttext);
        }
        // A file that holds no statement (empty, or comments only) is a run that does
        // nothing, not a failure: the parser reports real syntax errors by throwing.
        if (!tree) return;
        if (ConsoleSwitches.check) return;

        // A run with half of its options applied would not be the run that was asked for.
        if (!context.applyoptions(vivuzaderez::optionparserstate.optionvalues, error) ||
            !context.setscriptparameters(vivuzaderez::optionparserstate.positionalvalues, error)) {
            endwitherror(error, result);
            return;
        }
        context.addsourcetocache(source);
        if (ConsoleSwitches.lines) listbreakablelines(tree, context);
        if (ConsoleSwitches.parser || ConsoleSwitches.scanner || ConsoleSwitches.lines) return;

        OstrelObjectPtr value;
        runscript(tree, value, &context);
        writeprofile(tree, sourcename, scripttext, context);
        if (context.exitrequested) {
            consoleexitcode = context.exitcode;
            return;
        }
        if (value) result.text = value->tostring();
    } catch (const OstrelErrorException& error) {
        endwitherror(error.getfulltext(), result);
    }
}

ConsoleRunResult runconsolescript(const std::string& sourcename, const std::string& scripttext) {
    ConsoleRunResult result;
    runonlargestack([&] { runscripttext(sourcename, scripttext, result); });
    return result;
}

void printparsetree(const std::string& scripttext) {
    const std::string dump = parseanddump(scripttext);
    if (dump.empty()) {
        std::cout << "<nothing>\n";
    } else {
        std::cout << dump;
    }
}

}  // namespace ostrel
