// The permission question and the results of the file and process families.
#include "engine/sysfunctions/fileaccess.h"

#include "engine/interpreter/contextbase.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/filebufferregistry.h"
#include "utility/paths.h"
#include "utility/translatable.h"

namespace ostrel {

// Turns script arguments into paths, asks the context for permission and stores the results of
// handlers. valuetopath does the conversion, and bothpaths and pathwithaccess build on it, passing
// its three-way answer to the caller. When the answer is failed, the call's error is already set;
// for unusable, the caller supplies its own outcome. The result helpers return true, so a handler
// can end by returning one of them.
std::string interpreterphrase(const std::string& phrase) {
    return vivuzaderez::TranslatableText(phrase, "interpreter").translated();
}

bool askfileaccess(SystemFunctionCall& call, const std::string& path, char mode,
                   const char* refusal, const std::string& detail) {
    if (call.context.checkfileaccess(path, mode)) return true;
    // The detail is added after the translation, so the phrase looked up stays the same whatever
    // path follows it.
    call.error = interpreterphrase(refusal) + detail;
    return false;
}

PathArgument valuetopath(const OstrelObjectPtr& value, std::string& path, std::string& error) {
    if (!valuetostring(value, path, error)) return PathArgument::failed;
    // An unusable path returns before the open files are settled, and no error text is set for it
    // here.
    if (!vivuzaderez::issystempath(path)) return PathArgument::unusable;
    // Whatever the system does with the path (a file read, written or listed, a program
    // started) sees what the script's open files hold.
    settlebufferedfiles();
    return PathArgument::ready;
}

PathArgument bothpaths(SystemFunctionCall& call, size_t first, std::string& firstpath,
                       size_t second, std::string& secondpath) {
    const PathArgument one = valuetopath(call.argument(first), firstpath, call.error);
    if (one == PathArgument::failed) return one;
    // The second path is converted even when the first is unusable, so that a failed second one
    // takes precedence. With the first unusable and the second ready, the result is unusable.
    const PathArgument other = valuetopath(call.argument(second), secondpath, call.error);
    return other == PathArgument::ready ? one : other;
}

PathArgument pathwithaccess(SystemFunctionCall& call, size_t argument, char mode,
                            const char* refusal, std::string& path, bool namespath) {
    const PathArgument read = valuetopath(call.argument(argument), path, call.error);
    // Only a ready path is asked about. A refusal is reported as failed, with askfileaccess having
    // set the error.
    if (read == PathArgument::ready &&
        !askfileaccess(call, path, mode, refusal, namespath ? path : std::string())) {
        return PathArgument::failed;
    }
    return read;
}

bool resulttext(SystemFunctionCall& call, std::string text) {
    call.result = makestringobject(std::move(text), typetagnone);
    call.error.clear();
    return true;
}

bool resultbool(SystemFunctionCall& call, bool value) {
    call.result = makeboolobject(value);
    call.error.clear();
    return true;
}

bool resultlong(SystemFunctionCall& call, int64_t value) {
    call.result = makelongobject(value);
    call.error.clear();
    return true;
}

bool resultnone(SystemFunctionCall& call) {
    call.result.reset();
    call.error.clear();
    return true;
}

}  // namespace ostrel
