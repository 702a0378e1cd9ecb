// The run of one script through the public interface, step by step: listings, context, front
// end, folders, parse, check, options, breakable lines, the run, the profile and the outcome;
// and the few free functions of the interface.
#include "engine/ostrel.h"

#include <iostream>

#include "engine/commandlinescript.h"
#include "engine/debugger/consoledebugger.h"
#include "engine/debugger/viewdebuggerwindow.h"
#include "engine/extensions/win32extension.h"
#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/foreignerrors.h"
#include "engine/interpreter/largestack.h"
#include "engine/interpreter/runscript.h"
#include "engine/interpreter/scriptfile.h"
#include "engine/runlistings.h"
#include "engine/syntax/scriptparser.h"
#include "engine/sysfunctions/installsystemfunctions.h"
#include "engine/values/object.h"
#include "utility/paths.h"

namespace ostrel {

namespace {

// The most lines of a profile summary.
constexpr uint32_t profilerows = 100;

std::unique_ptr<OstrelContextBase> makecontext(const OstrelRunSettings& settings) {
    std::unique_ptr<OstrelContextBase> context;
    if (settings.permissions == OstrelPermissions::everything) {
        context = std::make_unique<VyCommandlineScript>();
    } else {
        context = std::make_unique<OstrelContextBase>();
    }
    if (settings.scriptwindows) context->registerextension(std::make_unique<Win32UserExtension>());
    return context;
}

// Points the context's streams at the run's while the run lasts and back at the standard ones
// afterwards: the caller's streams need not outlive the run, the context (and the values that
// it releases one day) may.
class RunStreams {
public:
    RunStreams(OstrelContextBase& context, std::ostream& output, std::ostream& error)
        : context(context) {
        context.outstream = &output;
        context.errstream = &error;
    }
    RunStreams(const RunStreams&) = delete;
    RunStreams& operator=(const RunStreams&) = delete;
    ~RunStreams() {
        context.setoutputstream(nullptr);
        context.errstream = &std::cerr;
    }

private:
    OstrelContextBase& context;
};

// The run's front end leaves when the run ends, however it ends: a front end that captured what
// the script printed hands over what it held after the last stop, and a debugger window closes.
class FrontEndRelease {
public:
    explicit FrontEndRelease(OstrelContextBase& context) : context(context) {}
    FrontEndRelease(const FrontEndRelease&) = delete;
    FrontEndRelease& operator=(const FrontEndRelease&) = delete;
    ~FrontEndRelease() { context.setdebugger(nullptr, context); }

private:
    OstrelContextBase& context;
};

// Settings path, front end and run mode, include and library folders.
void preparecontext(OstrelContextBase& context, const std::string& sourcename,
                    const OstrelRunSettings& settings) {
    context.settingspath = settings.settingspath;
    if (settings.makefrontend) context.setdebugger(settings.makefrontend(), context);
    context.setrunmode(settings.stopatstart ? runmode_stepinto : runmode_run);
    // Counting and timing every node costs two clock reads each: only a profile needs them.
    context.setprofiling(!settings.profilesortkey.empty());
    std::string ignored;
    const std::string folder = vivuzaderez::extractfolder(sourcename);
    if (!folder.empty()) context.addincludefolder(folder, ignored);
    for (const std::string& includefolder : settings.includefolders) {
        if (!includefolder.empty()) context.addincludefolder(includefolder, ignored);
    }
    for (const std::string& libraryfolder : settings.libraryfolders) {
        if (!libraryfolder.empty()) addlibraryfolder(libraryfolder, ignored, context);
    }
}

// An error that ends the run: its text on the output and in the result. An error without text
// still fails the run, though nothing of it can be shown.
void endwitherror(const std::string& fulltext, std::ostream& output, OstrelRunResult& result) {
    result.failed = true;
    result.text.clear();
    if (fulltext.empty()) return;
    output << fulltext << '\n';
    result.text = "<error> " + fulltext;
}

bool endsbeforerun(const OstrelListings& listings) {
    return listings.parser || listings.scanner || listings.lines;
}

// Options and parameters, then the source cache; false when an option or parameter failed.
bool applysettings(OstrelContextBase& context, const ScriptSource& source,
                   const OstrelRunSettings& settings, std::ostream& output,
                   OstrelRunResult& result) {
    // A run with half of its options applied would not be the run that was asked for.
    std::string error;
    if (!context.applyoptions(settings.options, error) ||
        !context.setscriptparameters(settings.parameters, error)) {
        endwitherror(error, output, result);
        return false;
    }
    context.addsourcetocache(source);
    return true;
}

// The run's steps, each ending the run early where the settings ask for it; a failure is thrown.
void runsteps(const ScriptSource& source, const OstrelRunSettings& settings,
              std::unique_ptr<OstrelContextBase>& context, std::ostream& output,
              std::ostream& error, OstrelRunResult& result) {
    const OstrelListings& listings = settings.listings;
    if (listings.source) writesourcelisting(source, output);
    if (listings.scanner && !writetokenlisting(source, output, error)) {
        result.failed = true;
        return;
    }
    ScriptParser parser(source);
    context = makecontext(settings);
    RunStreams streams(*context, output, error);
    const FrontEndRelease frontend(*context);
    preparecontext(*context, source.name, settings);
    const ExpressionPtr tree = parser.parsescript();
    if (listings.parser) writetreelisting(tree, output);
    // A text that holds no statement (empty, or comments only) is a run that does nothing,
    // not a failure: the parser reports real syntax errors by throwing.
    if (!tree || settings.checkonly) return;
    if (!applysettings(*context, source, settings, output, result)) return;
    if (listings.lines) writebreakablelines(tree, *context, output);
    if (endsbeforerun(listings)) return;

    OstrelObjectPtr value;
    runscript(tree, value, context.get());
    if (!settings.profilesortkey.empty()) {
        result.profile = context->profilesummary(tree, settings.profilesortkey, profilerows);
    }
    if (context->exitrequested) {
        result.exited = true;
        result.exitcode = context->exitcode;
        return;
    }
    if (value) result.text = value->tostring();
}

void runinnewcontext(const ScriptSource& source, const OstrelRunSettings& settings,
                     std::unique_ptr<OstrelContextBase>& context, OstrelRunResult& result) {
    std::ostream& output = settings.output != nullptr ? *settings.output : std::cout;
    std::ostream& error = settings.error != nullptr ? *settings.error : std::cerr;
    try {
        runsteps(source, settings, context, output, error, result);
    } catch (...) {
        // Also a foreign exception that nothing of the engine turned into a script error: it
        // ends only the run, and the program that asked for it goes on.
        endwitherror(runerrortext(), output, result);
    }
}

}  // namespace

// The built-ins are program-wide; installing them again is harmless.
OstrelScript::OstrelScript() {
    installsystemfunctions();
}

OstrelScript::~OstrelScript() = default;

OstrelRunResult OstrelScript::run(const std::string& sourcename, const std::string& scripttext,
                                  const OstrelRunSettings& settings) {
    OstrelRunResult result;
    runonlargestack([&] {
        ScriptSource source;
        source.name = sourcename;
        source.settext(scripttext);
        runinnewcontext(source, settings, context, result);
    });
    result.filewritefailed = context && context->filewritefailed;
    return result;
}

OstrelAbstractDebugger* makeconsoledebugger() {
    return new OstrelConsoleDebugger();
}

OstrelAbstractDebugger* makewindowdebugger(bool useconsole) {
    return makedialogdebugger(useconsole);
}

std::string ostrelversion() {
    return OstrelContextBase::getversion();
}

}  // namespace ostrel
