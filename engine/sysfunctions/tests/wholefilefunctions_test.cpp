// Whole-file reading and writing: line ends on the way in and out (CR LF in the file, never
// CR CR LF), lines without their trailing white space, bytes kept as they are, the permission
// asked before the file is touched, and a failed write that leaves the old file intact.
#include "engine/sysfunctions/wholefilefunctions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/sysfunctions/dispatcher.h"
#include "engine/sysfunctions/tests/filescratch.h"
#include "engine/sysfunctions/tests/systemcall.h"
#include "platform/tests/systemcallcount.h"

using namespace ostrel;
using namespace ostrel::filetest;

namespace {

TEST(WholeFileFunctions, Reading) {
    ScratchFolder scratch;
    scratch.write("mixed", "a\r\nb\r");
    scratch.write("lines", "x  \r\n  y\n\nlast \t");
    scratch.write("final", "one\ntwo\n");
    scratch.write("empty", "");
    scratch.write("zeros", std::string("a\0b\r\n", 5));
    std::filesystem::create_directory(scratch.file("sub"));
    expectfilescripts(
        scratch, Regime::base,
        {
            {"length(closedfilereadtext('{D}/mixed'))", "4"},
            {"closedfilereadtext('{D}/mixed') == 'a\\nb\\r'", "1"},
            {"closedfilereadtext('{D}/empty')", ""},
            {"length(closedfilereadbinary('{D}/zeros'))", "5"},
            {"length(closedfilereadtext('{D}/zeros'))", "4"},
            {"closedfilereadlines('{D}/lines')", "['x','  y','','last']"},
            {"closedfilereadlines('{D}/final')", "['one','two']"},
            {"closedfilereadlines('{D}/empty')", "[]"},
            {"closedfilereadtext('{D}/missing')", "t Line 1 Col 1 error reading from file"},
            {"closedfilereadbinary('{D}/missing')", "t Line 1 Col 1 error reading from file"},
            {"closedfilereadlines('{D}/missing')", "t Line 1 Col 1 error reading from file"},
            {"closedfilereadlines('')", "t Line 1 Col 1 error reading from file"},
            {"closedfilereadbinary('{D}/sub')", "t Line 1 Col 1 error reading from file"},
        });
}

TEST(WholeFileFunctions, WritingText) {
    ScratchFolder scratch;
    expectfilescripts(
        scratch, Regime::base,
        {
            {"closedfilewritetext('{D}/t', 'a\\nb')", "<none>"},
            {"closedfilereadtext('{D}/t') == 'a\\nb'", "1"},
            {"closedfileappendtext('{D}/new', 'x')", "<none>"},
            {"closedfileappendtext('{D}/t', '\\nc')", "<none>"},
            {"closedfilewritelines('{D}/l', ['a', '', 'c\\n', 5])", "1"},
            {"closedfilewritelines('{D}/n', null)", "1"},
            {"closedfilewritelines('{D}/v', 'text')", "t Line 1 Col 1 cannot cast value to vector"},
            {"closedfilewritebinary('{D}/b', 123)", "<none>"},
            {"closedfilewritebinary('{D}/e', '')", "<none>"},
            {"closedfilewritebinary('{D}/z', '\\x00\\x01')", "<none>"},
            // An argument with no value at all (what a function without a result gives).
            {"closedfilewritebinary('{D}/b2', closedfilewritetext('{D}/t2', ''))",
             "t Line 1 Col 1 closedfilewritebinary(filename,&buffer) requires a string buffer"},
            {"closedfilewritetext('', 'x')", "t Line 1 Col 1 no permission to write file"},
        });
    EXPECT_EQ(scratch.read("t"), "a\r\nb\r\nc");
    EXPECT_EQ(scratch.read("new"), "x");
    EXPECT_EQ(scratch.read("l"), "a\r\n\r\nc\r\n5\r\n");
    EXPECT_EQ(scratch.read("n"), "");
    EXPECT_EQ(scratch.read("b"), "123");
    EXPECT_TRUE(scratch.exists("e"));
    EXPECT_EQ(scratch.read("z"), std::string("\0\1", 2));
    // A CR LF already in the text reaches the file as one CR LF.
    EXPECT_EQ(runscript(scratch, Regime::base, "closedfilewritetext('{D}/c', 'a\\r\\nb\\rc\\n')"),
              "<none>");
    EXPECT_EQ(scratch.read("c"), "a\r\nb\rc\r\n");
    EXPECT_EQ(runscript(scratch, Regime::base, "closedfilewritelines('{D}/c', ['a\\r\\n'])"), "1");
    EXPECT_EQ(scratch.read("c"), "a\r\n");
}

TEST(WholeFileFunctions, PermissionsComeFirst) {
    ScratchFolder scratch;
    const std::string outside = std::string(std::getenv("HOME")) + "/outside-whole/";
    std::filesystem::create_directories(outside);
    scratch.write("r", "readable");
    for (const char* script :
         {"closedfilewritetext('#x', 'a')", "closedfileappendtext('#x', 'a')",
          "closedfilewritelines('#x', ['a'])", "closedfilewritebinary('#x', 'a')",
          // Refused before the second argument is looked at.
          "closedfilewritebinary('#x', closedfilewritetext('{D}/y', ''))",
          "closedfilewritelines('#x', 'notalist')"}) {
        std::string text = script;
        text.replace(text.find('#'), 1, outside);
        EXPECT_EQ(runscript(scratch, Regime::base, text),
                  "t Line 1 Col 1 no permission to write file")
            << text;
    }
    EXPECT_FALSE(std::filesystem::exists(outside + "x"));
    EXPECT_EQ(runscript(scratch, Regime::open, "closedfilewritetext('" + outside + "x', 'a')"),
              "<none>");
    EXPECT_EQ(runscript(scratch, Regime::base, "closedfilereadtext('" + outside + "x')"), "a");
    std::filesystem::remove_all(outside);
}

TEST(WholeFileFunctions, AFailedWriteLeavesTheOldFile) {
    ScratchFolder scratch;
    // A write into a folder that is not there fails before anything else is touched.
    scratch.write("keep", "old");
    EXPECT_EQ(runscript(scratch, Regime::base, "closedfilewritetext('{D}/no/x', 'new')"),
              "t Line 1 Col 1 error writing to file");
    EXPECT_EQ(runscript(scratch, Regime::base, "closedfilewritebinary('{D}/no/x', 'new')"),
              "t Line 1 Col 1 error writing to file");
    EXPECT_EQ(runscript(scratch, Regime::base, "closedfilewritelines('{D}/no/x', ['new'])"),
              "t Line 1 Col 1 error writing to file");
    // A refused write of an existing file leaves its bytes.
    const std::string outside = std::string(std::getenv("HOME")) + "/outside-keep";
    { std::ofstream(outside) << "old"; }
    EXPECT_EQ(runscript(scratch, Regime::base, "closedfilewritetext('" + outside + "', 'new')"),
              "t Line 1 Col 1 no permission to write file");
    EXPECT_EQ(readfile(outside), "old");
    std::filesystem::remove(outside);
}

}  // namespace

namespace {

TEST(WholeFileFunctions, ReadingAsksToRead) {
    ScratchFolder scratch;
    scratch.write("f", "x");
    for (const char* function :
         {"closedfilereadtext", "closedfilereadlines", "closedfilereadbinary"}) {
        EXPECT_EQ(runscript(scratch, Regime::closed, std::string(function) + "(d + '/f')"),
                  "t Line 1 Col 1 no permission to read file")
            << function;
    }
}

}  // namespace

namespace {

// The whole-file functions on a file three folders deep, outside any shared folder, and beside
// them fileopen with the file's close: the counts pinned are those measured, so that a look more
// at the folders on the way, or at a link that is not there, fails here. An open for writing is
// made in the folder held open, and takes one call more to give the file the number a plain open
// gives. A first call of each settles what the program sets up once.
TEST(WholeFileFunctions, AFileThreeFoldersDeepTakesFewSystemCalls) {
    if (!ostrel::testing::hasopenat2()) GTEST_SKIP() << "the system has no openat2";
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch.file("a/b/c"));
    const std::string path = scratch.file("a/b/c/file");
    scratch.write("a/b/c/file", "x");
    const struct {
        const char* function;
        OstrelObjectList arguments;
        int calls;
        const char* mode = "";
    } cases[] = {
        {"closedfilereadtext", {calltest::text(path)}, 9},
        {"closedfileappendtext", {calltest::text(path), calltest::text("+")}, 12},
        {"closedfilewritetext", {calltest::text(path), calltest::text("new")}, 26},
        {"fileopen", {calltest::text(path), calltest::text("r")}, 9, " r"},
        {"fileopen", {calltest::text(path), calltest::text("w")}, 20, " w"},
        {"fileopen", {calltest::text(path), calltest::text("a")}, 19, " a"},
    };
    OpenContext context;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.function) + c.mode);
        // A call as the script makes it, the context allowing every access; an open file the
        // call gives is closed as the script lets it go.
        const auto call = [&](std::string& error) {
            OstrelObjectList arguments = c.arguments;
            OstrelObjectPtr result;
            return callsystemfunction(c.function, arguments, result, error, context, nullptr);
        };
        std::string error;
        ASSERT_TRUE(call(error)) << error;
        bool called = false;
        const int calls = ostrel::testing::countsystemcalls([&] { called = call(error); });
        if (calls < 0) GTEST_SKIP() << "the system cannot count a thread's calls";
        EXPECT_TRUE(called) << error;
        std::printf("%s%s: %d system calls\n", c.function, c.mode, calls);
        EXPECT_LE(calls, c.calls);
    }
}

}  // namespace
