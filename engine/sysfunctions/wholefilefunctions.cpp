// Whole-file reading and writing. Each handler converts the path, asks the context, and only then
// converts its second argument and touches the file. Text is written as the original runtime's
// text mode wrote it, every line end as CR LF; a CR LF already in the text is reduced to LF first,
// so that it never reaches the file as CR CR LF.
#include "engine/sysfunctions/wholefilefunctions.h"

#include <string>
#include <vector>

#include "engine/sysfunctions/dispatcher.h"
#include "engine/sysfunctions/fileaccess.h"
#include "engine/values/casts.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "utility/fileops.h"

namespace ostrel {

namespace {

using namespace vivuzaderez;

constexpr const char* noread = "no permission to read file";
constexpr const char* nowrite = "no permission to write file";

constexpr const char* readfailure = "error reading from file";
constexpr const char* writefailure = "error writing to file";

bool failed(SystemFunctionCall& call, const char* message) {
    call.error = interpreterphrase(message);
    return false;
}

// The path argument with the access asked for it; a path no file can have fails as reading or
// writing the file would.
bool filepath(SystemFunctionCall& call, char mode, std::string& path) {
    const bool reads = mode == 'r';
    switch (pathwithaccess(call, 0, mode, reads ? noread : nowrite, path)) {
    case PathArgument::ready: return true;
    case PathArgument::unusable: return failed(call, reads ? readfailure : writefailure);
    case PathArgument::failed: break;
    }
    return false;
}

bool readtextentry(SystemFunctionCall& call) {
    std::string path, text;
    if (!filepath(call, 'r', path)) return false;
    if (!readtextfile(path, text)) return failed(call, readfailure);
    return resulttext(call, std::move(text));
}

bool readbinaryentry(SystemFunctionCall& call) {
    std::string path, bytes;
    if (!filepath(call, 'r', path)) return false;
    if (!readwholefile(bytes, path)) return failed(call, readfailure);
    return resulttext(call, std::move(bytes));
}

bool readlinesentry(SystemFunctionCall& call) {
    std::string path, ignored;
    std::vector<std::string> lines;
    if (!filepath(call, 'r', path)) return false;
    if (!readtextlines(lines, path, ignored)) return failed(call, readfailure);
    call.result = makestringvectorobject(lines);
    call.error.clear();
    return true;
}

// mode is the runtime's: "w" replaces the file, "a" adds at its end; both in text mode.
template <char mode>
bool writetextentry(SystemFunctionCall& call) {
    std::string path;
    if (!filepath(call, mode, path)) return false;
    const OstrelObjectPtr& text = call.argument(1);
    if (!writetextfile(std::string(1, mode) + "t", text ? text->tostring() : std::string(), path)) {
        return failed(call, writefailure);
    }
    return resultnone(call);
}

bool writebinaryentry(SystemFunctionCall& call) {
    std::string path;
    if (!filepath(call, 'w', path)) return false;
    const OstrelObjectPtr& buffer = call.argument(1);
    if (!buffer) {
        call.error = "closedfilewritebinary(filename,&buffer) requires a string buffer";
        return false;
    }
    if (!writebinaryfile(buffer->tostring(), path)) return failed(call, writefailure);
    return resultnone(call);
}

bool writelinesentry(SystemFunctionCall& call) {
    std::string path;
    std::vector<std::string> lines;
    if (!filepath(call, 'w', path) || !valuetostringlist(call.argument(1), lines, call.error)) {
        return false;
    }
    if (!writetextlines(path, lines)) return failed(call, writefailure);
    return resultbool(call, true);
}

constexpr SystemFunctionRow rows[] = {
    {"closedfilereadtext(path)", &readtextentry},
    {"closedfilereadlines(path)", &readlinesentry},
    {"closedfilereadbinary(path)", &readbinaryentry},
    {"closedfilewritebinary(path,buffer)", &writebinaryentry},
    {"closedfilewritetext(path,text)", &writetextentry<'w'>},
    {"closedfilewritelines(path,lines)", &writelinesentry},
    {"closedfileappendtext(path,text)", &writetextentry<'a'>},
};

}  // namespace

std::span<const SystemFunctionRow> wholefilefunctionrows() {
    return rows;
}

}  // namespace ostrel
