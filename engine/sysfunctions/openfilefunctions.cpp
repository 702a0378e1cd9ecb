// Open-file objects. The permission is asked once, when the file is opened; later operations
// trust the open value. They work on its descriptor with 64-bit positions; positions, sizes,
// seeks and writes report a failure as the result -1, not as an error.
#include "engine/sysfunctions/openfilefunctions.h"

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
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

constexpr size_t readblock = 1024;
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

// The descriptor of the open-file value in the first argument (-1 once closed).
bool descriptorof(SystemFunctionCall& call, int& descriptor) {
    OstrelOpenFile* file = nullptr;
    if (!valuetoopenfile(call.argument(0), file, call.error)) return false;
    descriptor = file->getdescriptor();
    return true;
}

// origin is SEEK_SET, SEEK_CUR or SEEK_END; a form without a position moves by 0.
template <int origin>
bool seekentry(SystemFunctionCall& call) {
    int descriptor = -1;
    int64_t position = 0;
    if (!descriptorof(call, descriptor)) return false;
    if (call.argument(1) && !valuetolong(call.argument(1), position, call.error)) return false;
    return resultlong(call, ::lseek(descriptor, static_cast<off_t>(position), origin));
}

bool changesizeentry(SystemFunctionCall& call) {
    int descriptor = -1;
    int64_t size = 0;
    if (!descriptorof(call, descriptor) || !valuetolong(call.argument(1), size, call.error)) {
        return false;
    }
    if (::ftruncate(descriptor, static_cast<off_t>(size)) != 0) {
        call.error = "openfilechangesize failed: " + vivuzaderez::lasterrortext();
        return false;
    }
    return resultnone(call);
}

bool readbinaryentry(SystemFunctionCall& call) {
    int descriptor = -1;
    int64_t size = 0;
    if (!descriptorof(call, descriptor)) return false;
    std::string ignored;
    if (!valuetolong(call.argument(1), size, ignored) || size < 0 || size >= readlimit) {
        call.error = "size must be a positive number";
        return false;
    }
    std::string bytes;
    char block[readblock];
    while (static_cast<int64_t>(bytes.size()) < size) {
        const size_t wanted =
            static_cast<size_t>(std::min<int64_t>(size - int64_t(bytes.size()), readblock));
        const ssize_t got = ::read(descriptor, block, wanted);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            call.error = "openfilereadbinary(file,size) failed";
            return false;
        }
        if (got == 0) break;
        bytes.append(block, static_cast<size_t>(got));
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

// The bytes written (what the system took before a failure), -1 when nothing could be written.
int64_t writeall(int descriptor, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return done == 0 ? -1 : static_cast<int64_t>(done);
        done += static_cast<size_t>(put);
    }
    return static_cast<int64_t>(done);
}

// Text turns every CR LF, lone CR and lone LF into CR LF; binary writes the bytes as they are.
template <bool text>
bool writeentry(SystemFunctionCall& call) {
    int descriptor = -1;
    std::string bytes;
    if (!descriptorof(call, descriptor) || !valuetostring(call.argument(1), bytes, call.error)) {
        return false;
    }
    if (text) bytes = vivuzaderez::convertnewlines(bytes, "\r\n");
    return resultlong(call, bytes.empty() ? 0 : writeall(descriptor, bytes));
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
    {"openfilepos(file)", &seekentry<SEEK_CUR>},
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
