// Open-file objects. The permission is asked once, when the file is opened; later operations
// trust the open value. They work through its buffered descriptor with 64-bit positions;
// positions, sizes, seeks and writes report a failure as the result -1, not as an error.
#include "engine/sysfunctions/openfilefunctions.h"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "engine/sysfunctions/dispatcher.h"
#include "engine/sysfunctions/fileaccess.h"
#include "engine/sysfunctions/fileoperationfunctions.h"
#include "engine/values/casts.h"
#include "engine/values/conversions.h"
#include "engine/values/object.h"
#include "engine/values/openfile.h"
#include "utility/process.h"
#include "utility/stringbasics.h"

namespace ostrel {

namespace {

constexpr int64_t readlimit = int64_t(1) << 31;

// Every open needs read permission, one that may write needs write permission first.
bool mayopen(SystemFunctionCall& call, const std::string& path, const std::string& mode) {
    if (mode.find_first_of("wa+") != std::string::npos &&
        !askfileaccess(call, path, 'w', "file output is not permitted", ": " + path)) {
        return false;
    }
    return askfileaccess(call, path, 'r', "file input is not permitted", ": " + path);
}

bool fileopenentry(SystemFunctionCall& call) {
    std::string path, mode;
    const PathArgument read = valuetopath(call.argument(0), path, call.error);
    if (read == PathArgument::failed) return false;
    if (path.empty()) {
        call.error = interpreterphrase("fileopen missing file name argument");
        return false;
    }
    const OstrelObjectPtr& modeargument = call.argument(1);
    if (modeargument) mode = modeargument->tostring();
    if (mode.empty()) mode = "r";
    // A path no file can have is asked nothing: opening refuses it before the system sees it.
    if (read == PathArgument::ready && !mayopen(call, path, mode)) return false;
    OstrelObjectPtr file = OstrelOpenFile::open(path, mode, call.error);
    if (!file) return false;
    call.result = std::move(file);
    call.error.clear();
    return true;
}

// The buffered descriptor of the open-file value in the first argument (closed once closed).
bool bufferof(SystemFunctionCall& call, BufferedDescriptor*& buffered) {
    OstrelOpenFile* file = nullptr;
    if (!valuetoopenfile(call.argument(0), file, call.error)) return false;
    buffered = &file->buffered();
    return true;
}

// origin is SEEK_SET, SEEK_CUR or SEEK_END; a form without a position moves by 0.
template <int origin>
bool seekentry(SystemFunctionCall& call) {
    BufferedDescriptor* file = nullptr;
    int64_t position = 0;
    if (!bufferof(call, file)) return false;
    if (call.argument(1) && !valuetolong(call.argument(1), position, call.error)) return false;
    return resultlong(call, file->seek(position, origin));
}

bool positionentry(SystemFunctionCall& call) {
    BufferedDescriptor* file = nullptr;
    if (!bufferof(call, file)) return false;
    return resultlong(call, file->position());
}

bool changesizeentry(SystemFunctionCall& call) {
    BufferedDescriptor* file = nullptr;
    int64_t size = 0;
    if (!bufferof(call, file) || !valuetolong(call.argument(1), size, call.error)) return false;
    int errnumber = 0;
    if (!file->changesize(size, errnumber)) {
        errno = errnumber;
        call.error = "openfilechangesize failed: " + vivuzaderez::lasterrortext();
        return false;
    }
    return resultnone(call);
}

bool readbinaryentry(SystemFunctionCall& call) {
    BufferedDescriptor* file = nullptr;
    int64_t size = 0;
    if (!bufferof(call, file)) return false;
    std::string ignored;
    if (!valuetolong(call.argument(1), size, ignored) || size < 0 || size >= readlimit) {
        call.error = "size must be a positive number";
        return false;
    }
    std::string bytes;
    int errnumber = 0;
    if (!file->read(static_cast<size_t>(size), bytes, errnumber)) {
        call.error = "openfilereadbinary(file,size) failed";
        return false;
    }
    return resulttext(call, std::move(bytes));
}

bool readlineentry(SystemFunctionCall& call) {
    OstrelOpenFile* file = nullptr;
    std::string line;
    if (!valuetoopenfile(call.argument(0), file, call.error) || !file->readline(line, call.error)) {
        return false;
    }
    return resulttext(call, std::move(line));
}

// Text turns every CR LF, lone CR and lone LF into CR LF; binary writes the bytes as they are.
// Either gives the count of bytes written, all of them, or -1: a write the system cut short is
// repeated for the rest, so a count is never a part that a script would take for the whole.
template <bool text>
bool writeentry(SystemFunctionCall& call) {
    BufferedDescriptor* file = nullptr;
    std::string bytes;
    if (!bufferof(call, file) || !valuetostring(call.argument(1), bytes, call.error)) {
        return false;
    }
    if (text) bytes = vivuzaderez::convertnewlines(bytes, "\r\n");
    if (bytes.empty()) return resultlong(call, 0);
    const bool landed = file->write(bytes.data(), bytes.size()) >= 0;
    return resultlong(call, landed ? static_cast<int64_t>(bytes.size()) : -1);
}

constexpr SystemFunctionEntry openentry = &fileopenentry;
constexpr SystemFunctionEntry seekbeginentry = &seekentry<SEEK_SET>;
constexpr SystemFunctionEntry seekendentry = &seekentry<SEEK_END>;

constexpr SystemFunctionRow rows[] = {
    {"fileopen(filename)", openentry},
    {"fileopen(filename,mode)", openentry},
    {"openfileclose(file)",
     [](SystemFunctionCall& call) {
         OstrelOpenFile* file = nullptr;
         if (!valuetoopenfile(call.argument(0), file, call.error) || !file->close(call.error)) {
             return false;
         }
         return resultnone(call);
     }},
    {"openfilepos(file)", &positionentry},
    {"openfilesize(file)", &filesizeentry},
    {"openfileseekbegin(file)", seekbeginentry},
    {"openfileseekbegin(file,pos)", seekbeginentry},
    {"openfileseekcurrent(file,pos)", &seekentry<SEEK_CUR>},
    {"openfileseekend(file)", seekendentry},
    {"openfileseekend(file,pos)", seekendentry},
    {"openfilechangesize(file,size)", &changesizeentry},
    {"openfilereadbinary(file,size)", &readbinaryentry},
    {"openfilereadline(file)", &readlineentry},
    {"openfilewritebinary(file,data)", &writeentry<false>},
    {"openfilewritetext(file,text)", &writeentry<true>},
};

}  // namespace

std::span<const SystemFunctionRow> openfilefunctionrows() {
    return rows;
}

}  // namespace ostrel
