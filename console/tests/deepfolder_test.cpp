// A run whose current folder lies deeper than a path can name (its path past PATH_MAX): the
// user's own files there are taken by their relative names, as the system resolves them from the
// current folder, by the functions that judge code and settings as by a plain read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "console/tests/programrun.h"

namespace ostrel::testing {
namespace {

// Folders of 200-byte names, one in the other, below a folder, until their path from the root
// is the given number of bytes long; each held open, the deepest last, and removed again one by
// one from there (no path names them).
class DeepFolder {
public:
    DeepFolder(const std::string& top, size_t bytes) {
        const std::string name(200, 'd');
        size_t length = top.size();
        folders_.push_back(::open(top.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        while (length < bytes && folders_.back() >= 0) {
            const int holder = folders_.back();
            if (::mkdirat(holder, name.c_str(), 0755) != 0) break;
            folders_.push_back(::openat(holder, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            length += 1 + name.size();
        }
        deep_ = length >= bytes && folders_.back() >= 0;
    }
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;
    ~DeepFolder() {
        for (const std::string& file : files_) ::unlinkat(deepest(), file.c_str(), 0);
        const std::string name(200, 'd');
        for (size_t at = folders_.size(); at-- > 0;) {
            if (at + 1 < folders_.size()) ::unlinkat(folders_[at], name.c_str(), AT_REMOVEDIR);
            if (folders_[at] >= 0) ::close(folders_[at]);
        }
    }

    bool deep() const { return deep_; }
    int deepest() const { return folders_.back(); }
    // A file in the deepest folder, owned by the owner.
    bool write(const std::string& name, const std::string& bytes, uid_t owner = ::geteuid()) {
        files_.push_back(name);
        const int fd =
            ::openat(deepest(), name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const bool written = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) ==
                                            static_cast<ssize_t>(bytes.size());
        if (fd >= 0) ::close(fd);
        return written && ::fchownat(deepest(), name.c_str(), owner, owner, 0) == 0;
    }
    void remember(const std::string& name) { files_.push_back(name); }

private:
    std::vector<int> folders_;
    std::vector<std::string> files_;
    bool deep_ = false;
};

TEST(DeepFolder, TheUsersOwnFilesAreTakenByRelativeNames) {
    ScratchFolder folder;
    DeepFolder deep(folder.path(), 5000);
    ASSERT_TRUE(deep.deep());
    const std::string script =
        "include('part.ostrel');\n"
        "println(ostrelexecute('run.ostrel'));\n"
        "println(writeprofilestring('x.ini', 's', 'k', 'v'), getprofilestring('x.ini', 's', "
        "'k'));\n"
        "println(closedfilereadtext('part.ostrel'));\n";
    const std::string output = "included\nran\n1\nv\nprintln('included');\n\n";
    for (const auto& [name, bytes] :
         {std::pair<std::string, std::string>{"part.ostrel", "println('included');\n"},
          {"run.ostrel", "println('ran'); 1"},
          {"main.ostrel", script}}) {
        ASSERT_TRUE(deep.write(name, bytes));
        folder.writefile(name, bytes);
    }
    deep.remember("x.ini");
    EXPECT_EQ(runprogram(folder, {"main.ostrel"}).output, output) << "near the root";
    const ProgramOutcome outcome = runprograminfolder(folder, deep.deepest(), {"main.ostrel"});
    EXPECT_EQ(outcome.output, output);
    EXPECT_EQ(outcome.error, "");
    // So deep, another user's file is still refused as code.
    if (::geteuid() != 0) return;
    ASSERT_TRUE(deep.write("hers.ostrel", "println('hers');\n", 4242));
    EXPECT_EQ(runprograminfolder(folder, deep.deepest(), {"include('hers.ostrel')"}).output,
              "console Line 1 Col 1 include file not found in include path: hers.ostrel (refused "
              "hers.ostrel: another user owns it or may change it)\n<error> console Line 1 Col 1 "
              "include file not found in include path: hers.ostrel (refused hers.ostrel: another "
              "user owns it or may change it)\n");
}

// A file listed for deletion by its relative name there is listed by a path longer than the
// system takes whole, and deleted when the list is worked off at the run's end, as the system
// deletes it by that name from the current folder. The trash, whose record needs the file's path,
// takes nothing from there and says so.
TEST(DeepFolder, AFileListedForDeletionLaterIsDeletedAtTheEnd) {
    ScratchFolder folder;
    DeepFolder deep(folder.path(), 5000);
    ASSERT_TRUE(deep.deep());
    ASSERT_TRUE(deep.write("later.txt", "x"));
    ASSERT_TRUE(deep.write("trashed.txt", "y"));
    ASSERT_TRUE(deep.write("later.ostrel",
                           "println(deletefilelater('later.txt'), fileexists('later.txt'), "
                           "deletefile('trashed.txt'), fileexists('trashed.txt'));\n"));
    const ProgramOutcome outcome = runprograminfolder(folder, deep.deepest(), {"later.ostrel"});
    EXPECT_EQ(outcome.output, "1101\n");
    EXPECT_EQ(outcome.error, "");
    errno = 0;
    EXPECT_NE(::faccessat(deep.deepest(), "later.txt", F_OK, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(::faccessat(deep.deepest(), "trashed.txt", F_OK, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_EQ(folder.readfile(settingsfilename), "[DeleteLater]\nNextID=1\n");
}

}  // namespace
}  // namespace ostrel::testing
