// The clipboard's stores: choosing the back end, the private file store and
// handing text to xclip.
#include "platform/clipboardstore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/tests/stubprogram.h"

using namespace ostrel::platform;
using ostrel::testing::EnvironmentScope;
using ostrel::testing::ScratchFiles;

// A display alone selects xclip, and no display selects the file. OSTREL_CLIPBOARD set to "file"
// wins over a display that is there.
TEST(ClipboardStore, ChoosesTheBackEnd) {
    {
        EnvironmentScope display("DISPLAY", nullptr);
        EnvironmentScope select("OSTREL_CLIPBOARD", nullptr);
        EXPECT_EQ(clipboardbackend(), ClipboardBackend::file);
    }
    {
        EnvironmentScope display("DISPLAY", ":5");
        EnvironmentScope select("OSTREL_CLIPBOARD", nullptr);
        EXPECT_EQ(clipboardbackend(), ClipboardBackend::xclip);
    }
    {
        EnvironmentScope display("DISPLAY", ":5");
        EnvironmentScope select("OSTREL_CLIPBOARD", "file");
        EXPECT_EQ(clipboardbackend(), ClipboardBackend::file);
    }
}

// The runtime folder holds the file directly, while a cache folder gets an ostrel folder around
// it. HOME counts only when neither variable gives a usable folder.
TEST(ClipboardStore, FilePathIsPerUser) {
    {
        EnvironmentScope runtime("XDG_RUNTIME_DIR", "/run/user/7");
        EXPECT_EQ(clipboardfilepath(), "/run/user/7/ostrel-clipboard");
    }
    EnvironmentScope runtime("XDG_RUNTIME_DIR", nullptr);
    {
        // The slash at the end must not be doubled in the path.
        EnvironmentScope cache("XDG_CACHE_HOME", "/c/");
        EXPECT_EQ(clipboardfilepath(), "/c/ostrel/clipboard");
    }
    EnvironmentScope cache("XDG_CACHE_HOME", nullptr);
    EnvironmentScope home("HOME", "/h");
    EXPECT_EQ(clipboardfilepath(), "/h/.cache/ostrel/clipboard");
    // Relative values would put the file in whatever the current folder is.
    EnvironmentScope relativeruntime("XDG_RUNTIME_DIR", "run");
    EnvironmentScope relativecache("XDG_CACHE_HOME", "cache");
    EXPECT_EQ(clipboardfilepath(), "/h/.cache/ostrel/clipboard");
}

TEST(ClipboardStore, FileStoreKeepsTextPrivate) {
    ScratchFiles scratch;
    EnvironmentScope select("OSTREL_CLIPBOARD", "file");
    // With no runtime folder the store works under the scratch cache folder, which keeps the test
    // off the user's own clipboard file.
    EnvironmentScope runtime("XDG_RUNTIME_DIR", nullptr);
    EnvironmentScope cache("XDG_CACHE_HOME", scratch.file("cache").c_str());

    // Both start with values the read must replace, so one that leaves its outputs untouched is
    // noticed.
    std::string text = "old";
    bool isutf8 = true;
    // Nothing copied yet: no text, and no failure.
    ASSERT_TRUE(clipboardgettext(text, isutf8));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(isutf8);

    // \xFC alone is not valid UTF-8: the file store keeps the first argument byte for byte, line
    // end included, and ignores the second.
    ASSERT_TRUE(clipboardsettext("M\xFCller\r\n", "unused"));
    ASSERT_TRUE(clipboardgettext(text, isutf8));
    EXPECT_EQ(text, "M\xFCller\r\n");

    struct stat status;
    ASSERT_EQ(stat(clipboardfilepath().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(scratch.file("cache/ostrel").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    // Copying an empty text replaces the earlier one instead of leaving it.
    ASSERT_TRUE(clipboardsettext("", ""));
    ASSERT_TRUE(clipboardgettext(text, isutf8));
    EXPECT_EQ(text, "");
}

TEST(ClipboardStore, UsesXclipWithUtf8AndFallsBackWithoutIt) {
    ScratchFiles scratch;
    EnvironmentScope display("DISPLAY", ":5");
    EnvironmentScope select("OSTREL_CLIPBOARD", nullptr);
    EnvironmentScope runtime("XDG_RUNTIME_DIR", scratch.path().c_str());
    // The scratch folder is the whole search path, so xclip is missing until the stub is put
    // there.
    EnvironmentScope path("PATH", scratch.path().c_str());

    // No xclip installed: the file store takes over.
    std::string text;
    bool isutf8 = true;
    // The two arguments differ so that the text read back tells which store answered.
    ASSERT_TRUE(clipboardsettext("ansi", "utf8"));
    ASSERT_TRUE(clipboardgettext(text, isutf8));
    EXPECT_EQ(text, "ansi");
    EXPECT_FALSE(isutf8);

    std::string selection = scratch.xclipstub("selection");
    // The file still holds "ansi", but once xclip can be run its failure reads as an empty
    // clipboard, not as a reason to turn to the file.
    ASSERT_TRUE(clipboardgettext(text, isutf8));
    EXPECT_EQ(text, "");  // xclip fails while the clipboard holds no text
    ASSERT_TRUE(clipboardsettext("ansi", "utf8\xC3\xBC"));
    EXPECT_EQ(ostrel::testing::filebytes(selection), "utf8\xC3\xBC");
    ASSERT_TRUE(clipboardgettext(text, isutf8));
    EXPECT_EQ(text, "utf8\xC3\xBC");
    EXPECT_TRUE(isutf8);

    // xclip that cannot reach the display: the clipboard cannot be opened.
    scratch.script("xclip", "exit 1\n");
    // Only a missing xclip falls back to the file; one that runs and fails makes the copy fail.
    EXPECT_FALSE(clipboardsettext("a", "a"));
}
