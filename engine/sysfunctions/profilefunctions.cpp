// Ini-profile functions over the utility library's ini profiles. The context's file
// permissions decide as for every other file a script touches ('r' to read, 'w' to write), and
// a write that does not reach the file fails the call rather than passing unnoticed. A path no
// file can have is asked nothing: reading it gives the default, writing it fails.
#include "engine/sysfunctions/profilefunctions.h"

#include <string>

#include "engine/interpreter/contextbase.h"
#include "engine/sysfunctions/dispatcher.h"
#include "engine/sysfunctions/fileaccess.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "utility/iniprofile.h"
#include "utility/translatable.h"

namespace ostrel {

namespace {

using vivuzaderez::TranslatableText;

// Where a profile value lives: converted in the order path, section, key.
struct ProfilePlace {
    std::string path;
    std::string section;
    std::string key;

    // Converts all three parts even when the path is unusable, so a bad section or key still fails
    // the call before the caller looks at the path. The returned state is the path's own: on ready
    // the file may be used, on unusable it must not be touched, and on failed the caller returns
    // false at once with the conversion's error.
    PathArgument read(const OstrelObjectPtr& pathvalue, const OstrelObjectPtr& sectionvalue,
                      const OstrelObjectPtr& keyvalue, std::string& error) {
        const PathArgument read = valuetopath(pathvalue, path, error);
        if (read == PathArgument::failed || !valuetostring(sectionvalue, section, error) ||
            !valuetostring(keyvalue, key, error)) {
            return PathArgument::failed;
        }
        return read;
    }

    // Asks about the converted path, the same text that is later opened. On refusal the error is
    // the phrase, a colon and the path, as in "no permission to read file: a.ini" where the phrase
    // is untranslated. Callers ask only when read() gave ready.
    bool permitted(OstrelContextBase& context, char mode, std::string& error) const {
        if (context.checkfileaccess(path, mode)) return true;
        const char* phrase =
            mode == 'r' ? "no permission to read file" : "no permission to write file";
        error = TranslatableText(phrase, "interpreter") + ": " + path;
        return false;
    }

    // Turns the outcome of a store into the outcome of the call. The write handlers pass false
    // both for a store that failed and for an unusable path, so both end in the same message with
    // the path in it. It sets no result.
    bool written(bool stored, std::string& error) const {
        if (stored) {
            error.clear();
            return true;
        }
        error = TranslatableText("error writing to file", "interpreter") + ": " + path;
        return false;
    }
};

bool getdefaultprofilepathhandler(const OstrelContextBase& context, OstrelObjectPtr& result,
                                  std::string& error) {
    // An empty path means the program has no settings file to name, which is an error for the
    // script and not an empty text.
    const std::string path = context.getsettingspath();
    if (path.empty()) {
        error = TranslatableText("no profile path available", "interpreter").totext();
        return false;
    }
    result = makestringobject(path, typetagnone);
    error.clear();
    return true;
}

bool writeprofilestringhandler(SystemFunctionCall& call) {
    ProfilePlace place;
    std::string value;
    // All four arguments are converted before the permission is asked, so a value that cannot
    // become text fails the call without the context or the file being touched.
    const PathArgument read =
        place.read(call.argument(0), call.argument(1), call.argument(2), call.error);
    if (read == PathArgument::failed || !valuetostring(call.argument(3), value, call.error)) {
        return false;
    }
    // An unusable path skips the question and goes on to written(), which reports it as a write
    // error.
    if (read == PathArgument::ready && !place.permitted(call.context, 'w', call.error)) {
        return false;
    }
    // The && matters: the store is not called at all unless the path is ready.
    return place.written(
        read == PathArgument::ready &&
            vivuzaderez::storeprofilestring(place.key, place.section, place.path, value, true),
        call.error);
}

// The short form reads with the empty text as its default.
bool getprofilestringhandler(SystemFunctionCall& call) {
    ProfilePlace place;
    std::string defaultvalue;
    // From here the order is conversions, then the unusable path, then the permission, then the
    // file.
    const PathArgument read =
        place.read(call.argument(0), call.argument(1), call.argument(2), call.error);
    if (read == PathArgument::failed) return false;
    // In the short form this argument is null and the default stays empty. A default that is given
    // gets converted at once, so a bad one fails the call even if the file holds a value for the
    // key.
    if (call.argument(3) && !valuetostring(call.argument(3), defaultvalue, call.error))
        return false;
    if (read == PathArgument::unusable) return resulttext(call, std::move(defaultvalue));
    // A refused read fails the call; it does not fall back to the default, so a script can tell
    // "not allowed" from "not set".
    if (!place.permitted(call.context, 'r', call.error)) return false;
    return resulttext(call, vivuzaderez::readprofilestring(place.section, place.key, place.path,
                                                           defaultvalue, true));
}

// Takes the same path as writeprofilestringhandler, but the value must convert to a bool, and one
// that does not fails the call before anything is asked or written.
bool writeprofileboolhandler(SystemFunctionCall& call) {
    ProfilePlace place;
    bool value = false;
    const PathArgument read =
        place.read(call.argument(0), call.argument(1), call.argument(2), call.error);
    if (read == PathArgument::failed || !valuetobool(call.argument(3), value, call.error)) {
        return false;
    }
    if (read == PathArgument::ready && !place.permitted(call.context, 'w', call.error)) {
        return false;
    }
    return place.written(
        read == PathArgument::ready &&
            vivuzaderez::storeprofilebool(place.section, place.key, place.path, value),
        call.error);
}

// The short form reads with false as its default.
bool getprofileboolhandler(SystemFunctionCall& call) {
    ProfilePlace place;
    bool defaultvalue = false;
    const PathArgument read =
        place.read(call.argument(0), call.argument(1), call.argument(2), call.error);
    if (read == PathArgument::failed) return false;
    // As with the text form, a null argument keeps the initial default, here false, and a default
    // that does not convert fails the call before the file is read.
    if (call.argument(3) && !valuetobool(call.argument(3), defaultvalue, call.error)) return false;
    if (read == PathArgument::unusable) return resultbool(call, defaultvalue);
    if (!place.permitted(call.context, 'r', call.error)) return false;
    return resultbool(
        call, vivuzaderez::readprofilebool(place.section, place.key, place.path, defaultvalue));
}

// The long and short forms of a read share one handler, which tells them apart by whether the
// fourth argument is null. A new form therefore needs a row here as well as a handler that copes
// with the missing argument.
constexpr SystemFunctionRow rows[] = {
    {"getdefaultprofilepath()",
     [](SystemFunctionCall& call) {
         return getdefaultprofilepathhandler(call.context, call.result, call.error);
     }},
    {"writeprofilestring(inipath,section,key,value)", &writeprofilestringhandler},
    {"getprofilestring(inipath,section,key,defaultvalue)", &getprofilestringhandler},
    {"getprofilestring(inipath,section,key)", &getprofilestringhandler},
    {"writeprofilebool(inipath,section,key,value)", &writeprofileboolhandler},
    {"getprofilebool(inipath,section,key,defaultvalue)", &getprofileboolhandler},
    {"getprofilebool(inipath,section,key)", &getprofileboolhandler},
};

}  // namespace

std::span<const SystemFunctionRow> profilefunctionrows() {
    return rows;
}

}  // namespace ostrel
