// Test helper: a fresh private folder under $TMPDIR for one test, removed with everything in it
// afterwards; plus small helpers to put and look at files there.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/tests/systemcallfilter.h"

namespace ostrel::testing {

class ScratchFolder {
public:
    ScratchFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ostrel-test-XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern;
        EXPECT_FALSE(path_.empty()) << "mkdtemp failed";
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        if (path_.empty()) return;
        std::error_code ignored;
        // A test may leave a folder without write permission behind; open it up first.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }

    // The folder itself, without a trailing '/'.
    const std::string& path() const { return path_; }
    // A name inside the folder.
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void putfile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

inline std::string filebytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool pathexists(const std::string& path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

// The permission and set-id bits, 0 where the path names nothing.
inline mode_t modeof(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// The umask is the given one while the object lives.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : previous_(::umask(mask)) {}
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;
    ~UmaskScope() { ::umask(previous_); }

private:
    mode_t previous_;
};

// linkN names link(N-1) and link1 the given name, all in the folder: linkN starts a chain of N
// links. The system follows 40 links in one path.
inline void makelinkchain(const ScratchFolder& scratch, const std::string& name, int links) {
    for (int n = 1; n <= links; ++n) {
        const std::string named = n == 1 ? name : "link" + std::to_string(n - 1);
        ASSERT_EQ(::symlink(named.c_str(), scratch.file("link" + std::to_string(n)).c_str()), 0);
    }
}

// The names in a folder, sorted: what a write left behind.
inline std::vector<std::string> foldernames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Files of this process may not grow past the given size while the object lives: a write past
// it fails with EFBIG (SIGXFSZ is ignored meanwhile) as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::sigaction(SIGXFSZ, nullptr, &previousaction_);
        ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        struct rlimit limited = previous_;
        limited.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        ::sigaction(SIGXFSZ, &previousaction_, nullptr);
    }

private:
    struct rlimit previous_ {};
    struct sigaction previousaction_ {};
};

// A FIFO in the folder, kept open for reading (without waiting for a writer) while the object
// lives, so that a writer can open it at once; what arrives stays in the pipe.
class OpenFifo {
public:
    explicit OpenFifo(const std::string& path) : path_(path) {
        EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
        reader_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
        EXPECT_GE(reader_, 0) << path;
    }
    OpenFifo(const OpenFifo&) = delete;
    OpenFifo& operator=(const OpenFifo&) = delete;
    ~OpenFifo() {
        if (reader_ >= 0) ::close(reader_);
    }
    // Reads what is in the pipe now.
    std::string drain() {
        std::string bytes;
        char buffer[4096];
        ssize_t got;
        while ((got = ::read(reader_, buffer, sizeof buffer)) > 0) bytes.append(buffer, got);
        return bytes;
    }
    bool isfifo() const {
        struct stat status;
        return ::lstat(path_.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
    }

private:
    std::string path_;
    int reader_ = -1;
};

// Runs body in a forked child and gives its exit code (-1 when it did not exit): for what the
// test process itself must not do, such as change its user or its mounts.
inline int exitcodeinchild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(body());
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Another user: the tests that need one run as root and act as this one in a child.
constexpr uid_t otheruser = 65534;
constexpr gid_t othergroup = 65534;

inline bool becomeotheruser() {
    return ::setgroups(0, nullptr) == 0 && ::setgid(othergroup) == 0 && ::setuid(otheruser) == 0;
}

// Becomes the other user where she can reach the folder: the folders above a scratch folder (a
// clone inside a private folder, as mktemp -d makes) may be closed to her.
inline bool becomeotheruserreaching(const std::string& folder) {
    return becomeotheruser() && ::access(folder.c_str(), X_OK) == 0;
}

// Runs a test body with the current folder set to a given folder, restoring it afterwards.
class CurrentFolderScope {
public:
    explicit CurrentFolderScope(const std::string& folder)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolderScope() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

// Sets an environment variable for the life of the object and restores it afterwards.
class EnvironmentScope {
public:
    EnvironmentScope(const std::string& name, const char* value) : name_(name) {
        const char* old = std::getenv(name.c_str());
        if (old) previous_ = old, hadvalue_ = true;
        if (value)
            ::setenv(name.c_str(), value, 1);
        else
            ::unsetenv(name.c_str());
    }
    ~EnvironmentScope() {
        if (hadvalue_)
            ::setenv(name_.c_str(), previous_.c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::string previous_;
    bool hadvalue_ = false;
};

}  // namespace ostrel::testing
