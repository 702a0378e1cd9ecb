// Clipboard text: through the file store (selected for tests) and through an
// xclip stand-in, which exchanges UTF-8.
#include "utility/clipboard.h"

#include <gtest/gtest.h>

#include "platform/tests/stubprogram.h"

using namespace vivuzaderez;
using ostrel::testing::EnvironmentScope;
using ostrel::testing::ScratchFiles;

TEST(Clipboard, FileStoreRoundTripUpToTheFirstNul) {
    ScratchFiles scratch;
    EnvironmentScope select("OSTREL_CLIPBOARD", "file");
    EnvironmentScope runtime("XDG_RUNTIME_DIR", scratch.path().c_str());

    EXPECT_EQ(gettextfromclipboard(), "");  // nothing copied yet
    ASSERT_TRUE(copytexttoclipboard("line 1\r\nM\xFCller \"quoted\"\n"));
    EXPECT_EQ(gettextfromclipboard(), "line 1\r\nM\xFCller \"quoted\"\n");
    ASSERT_TRUE(copytexttoclipboard(std::string("ab\0cd", 5)));
    EXPECT_EQ(gettextfromclipboard(), "ab");
    // An empty text replaces the old one.
    ASSERT_TRUE(copytexttoclipboard(""));
    EXPECT_EQ(gettextfromclipboard(), "");
    // Text another program left with a NUL in it is read up to the NUL.
    scratch.write("ostrel-clipboard", std::string("xy\0z", 4), 0600);
    EXPECT_EQ(gettextfromclipboard(), "xy");
}

TEST(Clipboard, UnreachableStoreFailsAndReadsEmpty) {
    ScratchFiles scratch;
    EnvironmentScope select("OSTREL_CLIPBOARD", "file");
    std::string notafolder = scratch.write("file", "x");
    EnvironmentScope runtime("XDG_RUNTIME_DIR", notafolder.c_str());
    EXPECT_FALSE(copytexttoclipboard("text"));
    EXPECT_EQ(gettextfromclipboard(), "");
}

TEST(Clipboard, X11ExchangesUtf8) {
    ScratchFiles scratch;
    EnvironmentScope display("DISPLAY", ":5");
    EnvironmentScope select("OSTREL_CLIPBOARD", nullptr);
    EnvironmentScope path("PATH", scratch.path().c_str());
    std::string selection = scratch.xclipstub("selection");
    ASSERT_TRUE(copytexttoclipboard("M\xFCller \x80"));
    EXPECT_EQ(ostrel::testing::filebytes(selection), "M\xC3\xBCller \xE2\x82\xAC");
    scratch.write("selection", "\xC3\x96l");
    EXPECT_EQ(gettextfromclipboard(), "\xD6l");
}
