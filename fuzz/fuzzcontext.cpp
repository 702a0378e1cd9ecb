// The fuzz targets' script context and script run.
#include "fuzzcontext.h"

#include <algorithm>
#include <array>

#include "engine/interpreter/foreignerrors.h"
#include "engine/interpreter/largestack.h"
#include "engine/interpreter/runscript.h"
#include "engine/syntax/scriptparser.h"
#include "engine/sysfunctions/installsystemfunctions.h"
#include "engine/values/object.h"
#include "engine/values/scripterror.h"
#include "heapbudget.h"
#include "utility/randomgenerator.h"

namespace ostrel::fuzzing {
namespace {

// Names refused whole, and name prefixes that cover whole families (files, folders, profiles,
// processes).
constexpr std::array<std::string_view, 30> refusednames = {
    "sleep",
    "wait",
    "allowmessageprocessing",
    "include",
    "ostrelexecute",
    "uselibrary",
    "setlibrarypath",
    "getlibrarysummary",
    "loadlibrary",
    "freelibrary",
    "calllibrary",
    "setenv",
    "equalfiles",
    "copyfile",
    "copybinaryfile",
    "movefile",
    "readdirectory",
    "getdefaultprofilepath",
    "pictureload",
    "messagebox",
    "getinputlinebox",
    "findapplication",
    "runprocess",
    "beep",
    "playmidi",
    "saytext",
    "getclipboardtext",
    "setclipboardtext",
    "filechooser",
    "getfullpath",
};
constexpr std::array<std::string_view, 15> refusedprefixes = {
    "file",
    "closedfile",
    "openfile",
    "createfilebackup",
    "deletefile",
    "deletedirectory",
    "createdirector",
    "directoryexists",
    "gettemporary",
    "writeprofile",
    "getprofile",
    "picturesave",
    "shellexecute",
    "unittest_fileexists",
    "unittest_arefilecontentsequal",
};

bool startswith(std::string_view name, std::string_view prefix) {
    return name.substr(0, prefix.size()) == prefix;
}

// The folder getters may create the folders they name.
bool isfoldergetter(std::string_view name) {
    return startswith(name, "get") && name.size() > 9 && name.substr(name.size() - 6) == "folder";
}

}  // namespace

bool isrefusedfunction(std::string_view name) {
    if (std::find(refusednames.begin(), refusednames.end(), name) != refusednames.end()) {
        return true;
    }
    if (isfoldergetter(name)) return true;
    return std::any_of(refusedprefixes.begin(), refusedprefixes.end(),
                       [name](std::string_view prefix) { return startswith(name, prefix); });
}

FuzzContext::FuzzContext() {
    maxloopcount = 200;
    maxrecursions = 40;
    outstream = &sink;
    errstream = &sink;
    // The base seeds the generator from the clock; an input must draw the same numbers on
    // every run, or a fixed search would take other paths from one run to the next.
    vivuzaderez::seedrandom(1);
}

FuzzContext::~FuzzContext() {
    // Values released by the base may still print; the standard streams must not see it.
    setoutputstream(&sink);
}

bool FuzzContext::checkfileaccess(const std::string& /*path*/, char /*mode*/) {
    return false;
}

bool FuzzContext::checkexecutecommand(const std::string& /*command*/, std::string& error) {
    error = "commands are refused";
    return false;
}

bool FuzzContext::checksystemfunction(const std::string& functionname, std::string& error) {
    if (!isrefusedfunction(functionname)) return true;
    error = "refused while fuzzing: " + functionname;
    return false;
}

void FuzzContext::writelog(const std::string& /*text*/) {}

void FuzzContext::beforeevaluate(OstrelExpressionBase& node, OstrelContextBase& context) {
    if (++evaluations > maxevaluations) {
        throw OstrelErrorException("evaluation budget used up", {}, 0, 0, true);
    }
    OstrelContextBase::beforeevaluate(node, context);
}

std::string runfuzzscript(OstrelContextBase& context, const std::string& name,
                          const std::string& text) {
    installsystemfunctions();
    std::string error;
    runonlargestack([&] {
        try {
            // Disarmed before the handler runs, which needs room for the error's text.
            const HeapBudget budget(scriptheapbudget);
            ScriptSource source{name, nullptr};
            source.settext(text);
            context.addsourcetocache(source);
            ScriptParser parser(source);
            OstrelObjectPtr result;
            runscript(parser.parsescript(), result, &context);
            if (result) result->tostring();
        } catch (...) {
            // A script error, a refused allocation or a foreign exception that reached the
            // entry: each ends the run, as it ends a program's run with an error.
            error = runerrortext();
        }
    });
    return error;
}

}  // namespace ostrel::fuzzing
