// The user's and the program's special folders on Linux, from the environment and the XDG
// conventions.
#include "platform/specialfolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace ostrel::platform {

namespace {

std::string environmenttext(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string withslash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

bool isfolder(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string configurationfolder() {
    std::string folder = environmenttext("XDG_CONFIG_HOME");
    if (!folder.empty()) return withslash(folder);
    std::string home = environmenttext("HOME");
    if (home.empty()) return std::string();
    return withslash(home) + ".config/";
}

// The documents entry of user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Documents". The file is
// written by xdg-user-dirs; only "$HOME/..." and absolute values are valid in it.
std::string documentsfromuserdirs(const std::string& home) {
    std::string configuration = configurationfolder();
    if (configuration.empty()) return std::string();
    std::ifstream file(configuration + "user-dirs.dirs", std::ios::binary);
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    while (std::getline(file, line)) {
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string::size_type end = line.find('"', key.size());
        if (end == std::string::npos) return std::string();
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

std::string systemtempfolder() {
    std::string folder = environmenttext("TMPDIR");
    return folder.empty() ? std::string("/tmp/") : withslash(folder);
}

std::string documentsfolder() {
    std::string folder = environmenttext("XDG_DOCUMENTS_DIR");
    if (!folder.empty()) return folder;
    std::string home = environmenttext("HOME");
    folder = documentsfromuserdirs(home);
    if (!folder.empty()) return folder;
    if (home.empty()) return std::string();
    home = withslash(home);
    if (isfolder(home + "Documents")) return home + "Documents/";
    return home;
}

std::string appdatafolder() {
    return configurationfolder();
}

std::string programfilename() {
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return std::string();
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
        if (errno != ERANGE) return false;
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace ostrel::platform
