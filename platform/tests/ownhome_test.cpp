// The environment a run hands on where it names folders others may change: every entry of HOME
// and of the XDG variables is judged, relative ones from the current folder.
#include "platform/ownhome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/specialfolders.h"
#include "platform/tests/scratchfolder.h"

extern char** environ;

namespace ostrel::platform {
namespace {

using namespace ostrel::testing;

// The process's environment, replaced by the given entries (duplicates kept, as execve may pass
// them) while it lives, and the current folder moved to a folder.
class GivenEnvironment {
public:
    GivenEnvironment(const std::vector<std::string>& entries, const std::string& folder)
        : saved_(GivenEnvironment::entries()),
          texts_(entries),
          current_(::open(".", O_PATH | O_DIRECTORY)) {
        for (std::string& text : texts_) pointers_.push_back(text.data());
        pointers_.push_back(nullptr);
        environ = pointers_.data();
        EXPECT_EQ(::chdir(folder.c_str()), 0);
    }
    GivenEnvironment(const GivenEnvironment&) = delete;
    GivenEnvironment& operator=(const GivenEnvironment&) = delete;
    // Put back entry by entry, not as the array it was: setenv reallocates the array it made last
    // even while environ points elsewhere, so the one saved may be gone by now.
    ~GivenEnvironment() {
        ::clearenv();
        for (const std::string& entry : saved_) {
            const size_t equals = entry.find('=');
            if (equals == std::string::npos) continue;
            ::setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
        }
        EXPECT_EQ(::fchdir(current_), 0);
        ::close(current_);
    }
    // The environment as it is now.
    static std::vector<std::string> entries() {
        std::vector<std::string> now;
        for (char** entry = environ; *entry != nullptr; ++entry) now.emplace_back(*entry);
        return now;
    }

private:
    std::vector<std::string> saved_;
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;
    int current_;
};

TEST(OwnHome, EveryEntryAndRelativeFoldersAreJudged) {
    ScratchFolder scratch;
    // A folder anyone may write, as her home would be to the rule.
    ASSERT_EQ(::mkdir(scratch.file("open").c_str(), 0700), 0);
    ASSERT_EQ(::chmod(scratch.file("open").c_str(), 0777), 0);
    ASSERT_EQ(::mkdir(scratch.file("own").c_str(), 0700), 0);
    const std::string own = passwordentryhome();
    ASSERT_FALSE(own.empty());
    const std::string ownhome = "HOME=" + own;
    struct Case {
        std::vector<std::string> given;
        std::vector<std::string> handedon;
        std::vector<std::string> dropped;
    };
    const std::string open = scratch.file("open");
    const Case cases[] = {
        // A shell takes the last of two entries, getenv the first: either may be hers.
        {{"HOME=" + scratch.file("own"), "HOME=" + open}, {ownhome}, {}},
        {{"HOME=" + open, "HOME=" + scratch.file("own")}, {ownhome}, {}},
        {{"HOME=" + open, "HOME=" + open}, {ownhome}, {}},
        // Relative ones, as fontconfig, FLTK and xdg-open take them from the current folder.
        {{"HOME=open"}, {ownhome}, {}},
        {{"HOME=./open/"}, {ownhome}, {}},
        {{"HOME=own", "XDG_CONFIG_HOME=open", "XDG_DATA_DIRS=/usr/share:open", "XDG_CACHE_HOME=own",
          "XDG_CACHE_HOME=" + open, "XDG_SESSION_TYPE=open"},
         {"HOME=own", "XDG_SESSION_TYPE=open"},
         {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"}},
        {{"HOME=own", "XDG_CACHE_HOME=" + open, "XDG_CACHE_HOME=own"},
         {"HOME=own"},
         {"XDG_CACHE_HOME"}},
        {{"HOME=own", "XDG_RUNTIME_DIR=own", "XDG_DOCUMENTS_DIR=open"},
         {"HOME=own", "XDG_RUNTIME_DIR=own"},
         {"XDG_DOCUMENTS_DIR"}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.given.back());
        const GivenEnvironment environment(each.given, scratch.path());
        const HomeReplacement replacement = foreignhome();
        EXPECT_EQ(replacement.dropped, each.dropped);
        replacehome(replacement);
        EXPECT_EQ(GivenEnvironment::entries(), each.handedon);
    }
}

}  // namespace
}  // namespace ostrel::platform
