// Freedesktop trash: an info record is claimed first (O_EXCL makes the name ours against other
// programs trashing at the same time), then the file is moved beside it.
#include "platform/trash.h"

#include "platform/descriptorio.h"
#include "platform/gate.h"
#include "platform/specialfolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace ostrel::platform {

namespace {

// Reads errno, so it has to run before any cleanup call that could overwrite the value.
std::string systemerror(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// Creates the folder and its missing parents (mode 0700, as the trash wants it private).
bool makefolders(const std::string& folder) {
    // The search starts at 1 to pass over the root slash: "/a/b" makes "/a", then "/a/b" when no
    // further slash is found and substr takes the whole name.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        if (!gate::makefolder(part, 0700) && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    struct stat status;
    // EEXIST above is also reported for a plain file of that name, so the end result is checked to
    // be a folder; a link to a folder passes.
    return ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The absolute name of the file, its folder resolved, the last part kept as it is (it may be a
// link, which is trashed itself).
bool absolutename(const std::string& path, std::string& absolute) {
    std::string::size_type slash = path.rfind('/');
    // The slash stays with the folder, so that for "/x" the folder is "/" and not an empty string.
    std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A path that ends in '/' has no last part and is refused.
    if (name.empty()) return false;
    char resolved[PATH_MAX];
    // Only the folder is resolved. Resolving the whole path would follow a link at its end and
    // record the link's target instead.
    if (!::realpath(folder.c_str(), resolved)) return false;
    absolute = resolved;
    // realpath returns a trailing slash only for the root, so one is added everywhere else.
    if (absolute.back() != '/') absolute += '/';
    absolute += name;
    return true;
}

// The Path key holds the name escaped as in URLs, '/' kept.
std::string escapedpath(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char c : path) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     std::strchr("/-_.!~*'()", c) != nullptr;
        // strchr also matches the terminating NUL of its list, hence the separate test for 0.
        if (plain && c != 0) {
            escaped += static_cast<char>(c);
        } else {
            // Escaping works on single bytes: a space becomes %20, and a two-byte UTF-8 character
            // such as C3 A9 becomes %C3%A9.
            escaped += '%';
            escaped += hex[c >> 4];
            escaped += hex[c & 15];
        }
    }
    return escaped;
}

std::string deletiondate() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[80];  // room for any int fields, so nothing is ever cut
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// Candidate names: the name itself, then "title.2.ext", "title.3.ext", ...
std::string candidatename(const std::string& name, int number) {
    if (number == 1) return name;
    std::string::size_type dot = name.rfind('.');
    // A leading dot does not count as the start of an extension: ".profile" becomes ".profile.2",
    // while "a.tar.gz" becomes "a.tar.2.gz".
    if (dot == std::string::npos || dot == 0) return name + "." + std::to_string(number);
    return name.substr(0, dot) + "." + std::to_string(number) + name.substr(dot);
}

// Copies a regular file to a new name (which must not exist yet), mode kept.
bool copyacrossdevices(const std::string& source, const std::string& target) {
    int in = gate::openforreading(source, O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat status;
    if (::fstat(in, &status) != 0) {
        ::close(in);
        return false;
    }
    // With O_EXCL an existing target makes the open fail, so the removal further down can only hit
    // a file created here.
    int out = gate::openforwriting(target, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                   status.st_mode & 07777);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = copytoend(in, out) >= 0;
    // The caller deletes the source once this returns true, so the data is flushed first, and a
    // failing fsync or close counts as a failed copy.
    if (::fsync(out) != 0) ok = false;
    ::close(in);
    if (::close(out) != 0) ok = false;
    if (!ok) (void)gate::remove(target);
    return ok;
}

}  // namespace

std::string trashfolder() {
    const std::string data = userfolder("XDG_DATA_HOME", ".local/share");
    return data.empty() ? std::string() : data + "Trash";
}

bool movetotrash(const std::string& path, std::string& error) {
    error.clear();
    std::string trash = trashfolder();
    if (trash.empty()) {
        error = "no trash folder known";
        return false;
    }
    struct stat status;
    // lstat looks at the link itself, so a link whose target is gone can still be trashed.
    if (path.empty() || ::lstat(path.c_str(), &status) != 0) {
        error = systemerror("cannot find " + path);
        return false;
    }
    std::string absolute;
    if (!absolutename(path, absolute)) {
        error = systemerror("cannot resolve " + path);
        return false;
    }
    const std::string files = trash + "/files/";
    const std::string info = trash + "/info/";
    if (!makefolders(trash + "/files") || !makefolders(trash + "/info")) {
        error = systemerror("cannot create the trash folder " + trash);
        return false;
    }
    const std::string name = absolute.substr(absolute.rfind('/') + 1);
    const std::string record =
        "[Trash Info]\nPath=" + escapedpath(absolute) + "\nDeletionDate=" + deletiondate() + "\n";
    // Each round claims the info record, checks that the name is free in files/, writes the record
    // and only then moves the file, so nothing reaches files/ before its record is written.
    for (int number = 1; number <= 10000; ++number) {
        const std::string candidate = candidatename(name, number);
        const std::string infopath = info + candidate + ".trashinfo";
        int fd = gate::openforwriting(infopath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            // Only a taken name is worth another number; any other error ends the attempt.
            if (errno == EEXIST) continue;
            error = systemerror("cannot write " + infopath);
            return false;
        }
        struct stat taken;
        const std::string target = files + candidate;
        // An entry may lie in files/ without an info record. Renaming onto it could replace it, so
        // the claim is given back and the next number tried.
        if (::lstat(target.c_str(), &taken) == 0) {
            ::close(fd);
            (void)gate::remove(infopath);
            continue;
        }
        bool written = writeall(fd, record.data(), record.size());
        if (::close(fd) != 0) written = false;
        if (!written) {
            // The message is built before the record is removed, while errno still belongs to the
            // failed write or close.
            error = systemerror("cannot write " + infopath);
            (void)gate::remove(infopath);
            return false;
        }
        if (gate::rename(path, target)) return true;
        // The copy is only for regular files on another device. The status comes from lstat, so a
        // link is not copied as the file it points to.
        if (errno == EXDEV && S_ISREG(status.st_mode) && copyacrossdevices(path, target)) {
            // If the original cannot be removed, the copy is withdrawn again, so the file does not
            // stay in both places.
            if (gate::remove(path)) return true;
            error = systemerror("cannot remove " + path);
            (void)gate::remove(target);
        } else {
            error = systemerror("cannot move " + path + " to the trash");
        }
        (void)gate::remove(infopath);
        // The move has failed and the record was withdrawn, so no entry without a file is left
        // behind; no further name is tried.
        return false;
    }
    // Reached only when all 10000 candidate names were taken.
    error = "no free name in the trash for " + name;
    return false;
}

}  // namespace ostrel::platform
