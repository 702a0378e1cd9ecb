// include, uselibrary, setlibrarypath and getlibrarysummary. Finding, reading and running include
// files, loading modules and the library folders are the context's; these handlers fix the order
// of the steps and what each call gives back. A name with a NUL byte is not looked for: the
// system would find a shorter one.
#include "engine/sysfunctions/includefunctions.h"

#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/runscript.h"
#include "engine/syntax/scriptsource.h"
#include "engine/sysfunctions/dispatcher.h"
#include "engine/sysfunctions/fileaccess.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "utility/paths.h"

namespace ostrel {

// Lets a script bring in outside code: other script files, extension modules and the folders these
// are looked for in. The handlers empty the result first, turn an argument into a name and hand it
// to the context or a library helper, stopping at the first failure with its message in the error
// text. Where several arguments are allowed, each is dealt with completely before the next is even
// converted. The rows at the end only unpack the call.
bool includehandler(const OstrelObjectPtr& filename, OstrelContextBase& context,
                    const ScriptPosition* position, OstrelObjectPtr& result, std::string& error) {
    result.reset();
    std::string name;
    const PathArgument read = valuetopath(filename, name, error);
    if (read == PathArgument::failed) return false;
    // A failed conversion has already written its message, but an unusable name has not, so the
    // message is made here.
    if (read == PathArgument::unusable) {
        error = interpreterphrase("include file not found in include path") + ": " + name;
        return false;
    }
    // The file that makes the call is where its include files are looked for first.
    const std::string folder = position != nullptr && !position->filename.empty()
                                   ? vivuzaderez::extractfolder(position->filename)
                                   : std::string();
    ScriptSource source;
    if (!context.loadincludesource(name, folder, source, error)) return false;
    // The source enters the cache before it runs, so its lines can be looked up while its own code
    // is running. It stays there when the run fails.
    context.addsourcetocache(source);
    if (!runincludedtext(context, source, error, position)) return false;
    // The name comes from the loaded source rather than from the argument.
    result = makestringobject(source.name, typetagnone);
    error.clear();
    return true;
}

// Success leaves the result empty, unlike uselibrary, which gives 1. An empty list succeeds
// without adding anything.
bool setlibrarypathhandler(const OstrelObjectList& folders, OstrelContextBase& context,
                           OstrelObjectPtr& result, std::string& error) {
    result.reset();
    for (const OstrelObjectPtr& argument : folders) {
        std::string folder;
        const PathArgument read = valuetopath(argument, folder, error);
        if (read == PathArgument::failed) return false;
        if (read == PathArgument::unusable) {
            error = "library folder does not found";
            return false;
        }
        if (!addlibraryfolder(folder, error, context)) return false;
    }
    error.clear();
    return true;
}

bool uselibraryhandler(const OstrelObjectList& names, OstrelContextBase& context,
                       OstrelObjectPtr& result, std::string& error) {
    result.reset();
    // With three names of which the second fails, the first module is loaded and the third is
    // never looked at.
    for (const OstrelObjectPtr& argument : names) {
        std::string name;
        const PathArgument read = valuetopath(argument, name, error);
        if (read == PathArgument::failed) return false;
        if (read == PathArgument::unusable) {
            error = interpreterphrase("library not found") + ": " + name;
            return false;
        }
        if (!uselibrarymodule(error, context, name)) return false;
    }
    error.clear();
    // Also reached with an empty list, so a call without names gives 1.
    result = makeintegerobject(1);
    return true;
}

bool getlibrarysummaryhandler(const OstrelObjectPtr& libraryname, OstrelContextBase& context,
                              OstrelObjectPtr& result, std::string& error) {
    result.reset();
    std::string name;
    // A plain text conversion is enough, because the name is only compared with extensions already
    // registered and opens no file.
    if (!valuetostring(libraryname, name, error)) return false;
    // The pointer is only borrowed for this call; nothing here frees it.
    OstrelUserExtension* extension = context.findextension(name);
    if (extension == nullptr) {
        error = "library is not loaded: " + name;
        return false;
    }
    result = makestringobject(extension->getsummary(), typetagnone);
    error.clear();
    return true;
}

namespace {

// Rows with "..." pass the whole argument list on, the others just their first argument.
constexpr SystemFunctionRow rows[] = {
    {"include(filename)",
     [](SystemFunctionCall& call) {
         // The position goes along because include searches the calling file's folder first; the
         // other handlers have no use for it.
         return includehandler(call.argument(0), call.context, call.position, call.result,
                               call.error);
     }},
    {"uselibrary(libraryname,...)",
     [](SystemFunctionCall& call) {
         return uselibraryhandler(call.arguments, call.context, call.result, call.error);
     }},
    {"setlibrarypath(path,...)",
     [](SystemFunctionCall& call) {
         return setlibrarypathhandler(call.arguments, call.context, call.result, call.error);
     }},
    {"getlibrarysummary(libraryname)",
     [](SystemFunctionCall& call) {
         return getlibrarysummaryhandler(call.argument(0), call.context, call.result, call.error);
     }},
};

}  // namespace

// The span points at a static table and stays valid for the whole run.
std::span<const SystemFunctionRow> includefunctionrows() {
    return rows;
}

}  // namespace ostrel
