// Clipboard text: through the file store (selected for tests) and through an
// xclip stand-in, which exchanges UTF-8.
#include "utility/clipboard.h"

#include <gtest/gtest.h>

#include "platform/tests/scratchfolder.h"

using namespace vivuzaderez;
using ostreltest::ScopedEnvironment;
using ostreltest::ScratchFolder;

TEST(Clipboard, FileStoreRoundTripUpToTheFirstNul) {
    ScratchFolder scratch;
    ScopedEnvironment select("OSTREL_CLIPBOARD", "file");
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", scratch.path().c_str());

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
    ScratchFolder scratch;
    ScopedEnvironment select("OSTREL_CLIPBOARD", "file");
    std::string notafolder = scratch.write("file", "x");
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", notafolder.c_str());
    EXPECT_FALSE(copytexttoclipboard("text"));
    EXPECT_EQ(gettextfromclipboard(), "");
}

TEST(Clipboard, X11ExchangesUtf8) {
    ScratchFolder scratch;
    ScopedEnvironment display("DISPLAY", ":5");
    ScopedEnvironment select("OSTREL_CLIPBOARD", nullptr);
    ScopedEnvironment path("PATH", scratch.path().c_str());
    std::string selection = scratch.file("selection");
    scratch.script("xclip", "case \"$3\" in\n"
                            "-i) IFS= read -r line; printf '%s' \"$line\" > '" + selection + "';;\n"
                            "-o) IFS= read -r line < '" + selection + "'; printf '%s' \"$line\";;\n"
                            "esac\n");
    ASSERT_TRUE(copytexttoclipboard("M\xFCller \x80"));
    EXPECT_EQ(ostreltest::readfile(selection), "M\xC3\xBCller \xE2\x82\xAC");
    scratch.write("selection", "\xC3\x96l");
    EXPECT_EQ(gettextfromclipboard(), "\xD6l");
}
