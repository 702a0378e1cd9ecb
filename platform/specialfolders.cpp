// The user's and the program's special folders on Linux, from the environment, the XDG
// conventions and the user's password entry.
#include "platform/specialfolders.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/descriptorio.h"
#include "platform/gate.h"

namespace ostrel::platform {

namespace {

// An unset variable and one set to nothing both come back empty, so callers need a single test. A
// std::string must not be built from the null that getenv gives for an unset name.
std::string environmenttext(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// A relative folder would be taken in whatever folder the program was started in, where someone
// else may have put files for it to read (a settings file) or made it write.
std::string absolutevalue(std::string folder) {
    return !folder.empty() && folder.front() == '/' ? folder : std::string();
}

// Empty stays empty: a slash added there would turn "no folder known" into the root folder.
std::string withslash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// stat follows links, so a link to a folder counts; a missing or unreachable path gives false.
bool isfolder(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The documents entry of user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Documents". The file is
// written by xdg-user-dirs; only "$HOME/..." and absolute values are valid in it.
std::string documentsfromuserdirs(const std::string& home,
                                  const std::function<bool(const std::string&)>& mayread) {
    // Ends in '/' when not empty, so the file name is appended directly.
    std::string configuration = appdatafolder();
    if (configuration.empty() || !mayread(configuration + "user-dirs.dirs")) return std::string();
    // Opened without waiting: a FIFO put at the name since the look never holds the start.
    const OwnedDescriptor fd(gate::openforreading(configuration + "user-dirs.dirs",
                                                  O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status;
    std::string bytes;
    // The type is checked on the open descriptor, not the name, so what is checked is what is
    // read. A FIFO opens at once without a writer and is turned away here.
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        !readtoend(fd.get(), bytes, wholereadlimit(fd.get()))) {
        return std::string();
    }
    std::istringstream file(bytes);
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    while (std::getline(file, line)) {
        // Only a line that starts with the key counts, so commented lines are passed over. The
        // first match decides: each path below it returns.
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string::size_type end = line.find('"', key.size());
        if (end == std::string::npos) return std::string();
        // For XDG_DOCUMENTS_DIR="$HOME/Documents" the key takes 19 characters and the closing
        // quote is at 34, leaving the 15 of $HOME/Documents. With home /home/u the result is
        // /home/u/Documents.
        std::string value = line.substr(key.size(), end - key.size());
        if (value.compare(0, 5, "$HOME") == 0) {
            if (home.empty()) return std::string();
            return home + value.substr(5);
        }
        return value.empty() || value[0] != '/' ? std::string() : value;
    }
    return std::string();
}

}  // namespace

std::string passwordentryhome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 where the system names no size; 4096 is then only a start, as the loop
    // grows it.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 4096);
    for (;;) {
        struct passwd entry {};
        struct passwd* found = nullptr;
        const int rc = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
        // getpwuid_r returns its error instead of setting errno. ERANGE means the entry's texts
        // did not fit, so the buffer doubles and the call is repeated.
        if (rc == ERANGE) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // A user without an entry is no error: rc is 0 and found stays null.
        if (rc != 0 || found == nullptr || found->pw_dir == nullptr) return std::string();
        // pw_dir points into buffer, so the text is copied into the result before the buffer goes.
        return found->pw_dir;
    }
}

std::string homefolder() {
    std::string home = absolutevalue(environmenttext("HOME"));
    return home.empty() ? absolutevalue(passwordentryhome()) : home;
}

// With XDG_CONFIG_HOME unset or relative, ".config" and home /home/u give /home/u/.config/.
std::string userfolder(const char* variable, const char* underhome) {
    std::string folder = absolutevalue(environmenttext(variable));
    if (!folder.empty()) return withslash(folder);
    std::string home = homefolder();
    return home.empty() ? std::string() : withslash(home) + underhome + "/";
}

std::string systemtempfolder() {
    std::string folder = environmenttext("TMPDIR");
    return folder.empty() ? std::string("/tmp/") : withslash(folder);
}

std::string documentsfolder(const std::function<bool(const std::string&)>& mayreaduserdirs) {
    std::string folder = absolutevalue(environmenttext("XDG_DOCUMENTS_DIR"));
    if (!folder.empty()) return folder;
    std::string home = homefolder();
    // Asked before the check for an empty home, since an absolute entry needs none:
    // XDG_CONFIG_HOME alone can lead to the file.
    folder = documentsfromuserdirs(home, mayreaduserdirs);
    if (!folder.empty()) return folder;
    if (home.empty()) return std::string();
    home = withslash(home);
    if (isfolder(home + "Documents")) return home + "Documents/";
    return home;
}

std::string appdatafolder() {
    return userfolder("XDG_CONFIG_HOME", ".config");
}

std::string programfilename() {
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return std::string();
        // readlink cuts a long name silently and adds no terminator, so a completely filled buffer
        // may hold a cut name. Only a length below the buffer's size is accepted: 256 bytes in 256
        // are read again with 512.
        if (static_cast<size_t>(length) < buffer.size()) return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

bool currentfolder(std::string& folder) {
    folder.clear();
    std::vector<char> buffer(256);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size())) {
            folder = buffer.data();
            return true;
        }
        // getcwd needs room for the terminator too: a path of 255 characters fits in 256, one of
        // 256 is retried with 512. Other errors end the loop, with folder left empty.
        if (errno != ERANGE) return false;
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace ostrel::platform
