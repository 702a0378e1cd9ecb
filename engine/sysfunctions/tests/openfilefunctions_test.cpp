// Open-file objects: the mode letters and what they may create, the permission asked before the
// open, lines read with their line end and the position right after them, reads and writes of
// bytes and of text, seeks, size changes, closing, the descriptor going with the last copy, what
// the script wrote being there for everything else, and failing writes.
#include "engine/sysfunctions/openfilefunctions.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "engine/sysfunctions/tests/filescratch.h"
#include "platform/tests/scratchfolder.h"

using namespace ostrel;
using namespace ostrel::filetest;

namespace {

TEST(OpenFileFunctions, OpeningAndItsPermissions) {
    ScratchFolder scratch;
    const std::string outside = std::string(std::getenv("HOME")) + "/outside-open";
    scratch.write("data", "hello");
    { std::ofstream(outside) << "readable"; }
    expectfilescripts(
        scratch, Regime::base,
        {
            {"var f = fileopen('{D}/data'); openfilereadbinary(f, 100)", "hello"},
            {"var f = fileopen('{D}/data', ''); f.filepath", "{D}/data"},
            // Reading never creates; only w, a and + do.
            {"fileopen('{D}/missing')",
             "t Line 1 Col 1 file open failed: {D}/missing (No such file or directory)"},
            {"fileopen('{D}/missing', 'rb')",
             "t Line 1 Col 1 file open failed: {D}/missing (No such file or directory)"},
            {"fileexists('{D}/missing')", "0"},
            {"var f = fileopen('{D}/new+', 'r+'); openfilewritebinary(f, 'ab')", "2"},
            {"var f = fileopen(d + '/newa', 'a'); openfilesize(f)", "0"},
            {"fileopen('')", "t Line 1 Col 1 fileopen missing file name argument"},
            {"fileopen('{D}')", "t Line 1 Col 1 file open failed: {D} (Is a directory)"},
            {"var f = fileopen('" + outside + "'); openfilereadline(f)", "readable"},
            {"fileopen('" + outside + "', 'w')",
             "t Line 1 Col 1 file output is not permitted: " + outside},
            {"fileopen('" + outside + "', 'r+')",
             "t Line 1 Col 1 file output is not permitted: " + outside},
            {"openfilepos('{D}/data')", "t Line 1 Col 1 open file expected"},
        });
    EXPECT_EQ(readfile(outside), "readable");
    EXPECT_EQ(runscript(scratch, Regime::open,
                        "var f = fileopen('" + outside + "', 'a'); openfilewritetext(f, '!')"),
              "1");
    EXPECT_EQ(readfile(outside), "readable!");
    std::filesystem::remove(outside);
}

TEST(OpenFileFunctions, EveryOpenAsksToRead) {
    ScratchFolder scratch;
    scratch.write("f", "x");
    expectfilescripts(
        scratch, Regime::closed,
        {
            {"fileopen(d + '/f')", "t Line 1 Col 1 file input is not permitted: {D}/f"},
            {"fileopen(d + '/f', 'w')", "t Line 1 Col 1 file output is not permitted: {D}/f"},
            {"fileopen(d + '/g', 'a')", "t Line 1 Col 1 file output is not permitted: {D}/g"},
        });
    EXPECT_EQ(scratch.read("f"), "x");
    EXPECT_FALSE(scratch.exists("g"));
}

TEST(OpenFileFunctions, ModesDecideTruncationAndAppending) {
    ScratchFolder scratch;
    const auto fresh = [&] { scratch.write("m", "hello"); };
    fresh();
    EXPECT_EQ(runscript(scratch, Regime::base,
                        "var f = fileopen('{D}/m', 'a'); openfileseekbegin(f);"
                        " openfilewritetext(f, 'x'); openfilepos(f)"),
              "6");
    EXPECT_EQ(scratch.read("m"), "hellox");
    fresh();
    EXPECT_EQ(runscript(scratch, Regime::base, "var f = fileopen('{D}/m', 'w'); openfilesize(f)"),
              "0");
    fresh();
    EXPECT_EQ(
        runscript(scratch, Regime::base,
                  "var f = fileopen('{D}/m', 'rw'); openfilewritebinary(f, 'ab'); filesize(f)"),
        "2");
    fresh();
    EXPECT_EQ(runscript(scratch, Regime::base,
                        "var f = fileopen('{D}/m', 'ra'); var a = openfilereadbinary(f, 2);"
                        " openfilewritebinary(f, '!'); a"),
              "he");
    EXPECT_EQ(scratch.read("m"), "hello!");
    fresh();
    // "r+" reads and writes in place.
    EXPECT_EQ(runscript(scratch, Regime::base,
                        "var f = fileopen('{D}/m', 'r+'); openfileseekbegin(f, 1);"
                        " openfilewritebinary(f, 'EL'); openfilereadbinary(f, 9)"),
              "lo");
    EXPECT_EQ(scratch.read("m"), "hELlo");
    // A write-only file reads nothing; a read-only one writes nothing.
    EXPECT_EQ(runscript(scratch, Regime::base,
                        "var f = fileopen(d + '/m', 'w'); openfilereadbinary(f, 1)"),
              "t Line 1 Col 34 openfilereadbinary(file,size) failed");
    EXPECT_EQ(
        runscript(scratch, Regime::base, "var f = fileopen('{D}/m'); openfilewritebinary(f, 'x')"),
        "-1");
}

TEST(OpenFileFunctions, ReadingLines) {
    ScratchFolder scratch;
    const std::string longline(3000, 'L');
    scratch.write("lines", "a\r\nb\n" + longline + "\nlast");
    EXPECT_EQ(runscript(scratch, Regime::base,
                        "var f = fileopen('{D}/lines'); var r = [];"
                        " for (var i = 0; i < 5; i++) { var l = openfilereadline(f);"
                        " r.push(length(l) + ':' + openfilepos(f)); } r"),
              "['3:3','2:5','3001:3006','4:3010','0:3010']");
    EXPECT_EQ(runscript(scratch, Regime::base,
                        "var f = fileopen('{D}/lines'); openfilereadline(f) == 'a\\r\\n'"),
              "1");
}

TEST(OpenFileFunctions, ReadingAndWritingBytes) {
    ScratchFolder scratch;
    expectfilescripts(
        scratch, Regime::base,
        {
            // A text write counts the bytes written, each line end made CR LF.
            {"var f = fileopen('{D}/t', 'w'); openfilewritetext(f, 'a\\nb')", "4"},
            {"var f = fileopen('{D}/t', 'w'); openfilewritetext(f, 'a\\rb')", "4"},
            {"var f = fileopen('{D}/t', 'w'); openfilewritetext(f, 'a\\r\\nb\\n')", "6"},
            {"var f = fileopen('{D}/t', 'w'); openfilewritebinary(f, '')", "0"},
            {"var f = fileopen('{D}/b', 'w'); openfilewritebinary(f, 'x\\x00y\\n')", "4"},
            {"var f = fileopen('{D}/b'); openfilereadbinary(f, 0)", ""},
            {"var f = fileopen('{D}/b'); length(openfilereadbinary(f, 3000))", "4"},
            {"var f = fileopen(d + '/b'); openfileseekend(f); openfilereadbinary(f, 5)", ""},
            {"var f = fileopen(d + '/b'); openfilereadbinary(f, -1)",
             "t Line 1 Col 29 size must be a positive number"},
            {"var f = fileopen(d + '/b'); openfilereadbinary(f, 2147483648)",
             "t Line 1 Col 29 size must be a positive number"},
            {"var f = fileopen(d + '/b'); openfilereadbinary(f, 'x')",
             "t Line 1 Col 29 size must be a positive number"},
            {"var f = fileopen(d + '/b'); openfilewritebinary(f, closedfilewritetext(d + '/q', "
             "''))",
             "t Line 1 Col 29 string expected"},
        });
    EXPECT_EQ(scratch.read("b"), std::string("x\0y\n", 4));
    EXPECT_EQ(runscript(scratch, Regime::base,
                        "var f = fileopen('{D}/t', 'w'); openfilewritetext(f, 'a\\r\\nb\\n')"),
              "6");
    EXPECT_EQ(scratch.read("t"), "a\r\nb\r\n");
}

TEST(OpenFileFunctions, SeeksSizesAndClosing) {
    ScratchFolder scratch;
    scratch.write("s", "0123456789");
    expectfilescripts(
        scratch, Regime::base,
        {
            {"var f = fileopen('{D}/s'); openfileseekend(f)", "10"},
            {"var f = fileopen('{D}/s'); openfileseekend(f, -3)", "7"},
            {"var f = fileopen('{D}/s'); openfileseekbegin(f, 4); openfileseekcurrent(f, 2)", "6"},
            {"var f = fileopen('{D}/s'); openfileseekcurrent(f, -1)", "-1"},
            {"var f = fileopen('{D}/s'); openfileseekbegin(f, -5)", "-1"},
            {"var f = fileopen('{D}/s'); openfileseekbegin(f, 3); openfilereadbinary(f, 2)", "34"},
            {"var f = fileopen('{D}/s'); openfilesize(f) + ',' + filesize(f)", "10,10"},
            // The size of the file behind the descriptor, also after writing through it.
            {"var f = fileopen('{D}/g', 'w'); openfilewritebinary(f, 'abc'); filesize(f)", "3"},
            {"var f = fileopen('{D}/s', 'r+'); openfilechangesize(f, 4); openfilepos(f) + ','"
             " + openfilesize(f)",
             "0,4"},
            {"var f = fileopen('{D}/s', 'r+'); openfilechangesize(f, 6); openfilereadbinary(f, 9) "
             "=="
             " '0123\\x00\\x00'",
             "1"},
            {"var f = fileopen(d + '/s'); openfilechangesize(f, 2)",
             "t Line 1 Col 29 openfilechangesize failed: Invalid argument"},
            {"var f = fileopen('{D}/s'); openfileclose(f); openfileclose(f);"
             " openfilepos(f) + ',' + openfilesize(f) + ',' + f.filehandle",
             "-1,-1,-1"},
            {"var f = fileopen(d + '/s'); openfileclose(f); openfilewritebinary(f, 'x')", "-1"},
            {"var f = fileopen(d + '/s'); openfileclose(f); openfilereadline(f)",
             "t Line 1 Col 47 openfilereadline failed\nBad file descriptor"},
        });
}

TEST(OpenFileFunctions, TheLastCopyClosesTheDescriptor) {
    ScratchFolder scratch;
    scratch.write("d", "x");
    // The script returns the number; its value, and so the descriptor, are gone after the run.
    const std::string descriptor =
        runscript(scratch, Regime::base, "var f = fileopen('{D}/d'); var g = f; f.filehandle");
    ASSERT_GT(std::atoi(descriptor.c_str()), 2) << descriptor;
    EXPECT_EQ(::fcntl(std::atoi(descriptor.c_str()), F_GETFD), -1);
    // Many opens in a loop leave no descriptor behind.
    EXPECT_EQ(runscript(scratch, Regime::base,
                        "for (var i = 0; i < 3000; i++) { var f = fileopen('{D}/d'); } 'done'"),
              "done");
}

TEST(OpenFileFunctions, WhatTheScriptWroteIsThereForEverythingElse) {
    ScratchFolder scratch;
    scratch.write("two", "a\nb\n");
    const std::string writing = "var f = fileopen('{D}/p', 'w'); openfilewritebinary(f, 'hello');";
    expectfilescripts(
        scratch, Regime::open,
        {
            {writing + " closedfilereadtext('{D}/p')", "hello"},
            {writing + " filesize('{D}/p')", "5"},
            {writing + " var out; runprocess('cat {D}/p', out); out", "hello"},
            // The file is read again after a program started from the script changed it.
            {"closedfilewritebinary('{D}/c', 'a\\nb\\nc\\n'); var f = fileopen('{D}/c');"
             " var a = openfilereadline(f);"
             " runprocess('printf X | dd of={D}/c bs=1 seek=2 conv=notrunc status=none');"
             " a + openfilereadline(f)",
             "a\nX\n"},
            // Two handles on one file read on their own.
            {"var f = fileopen('{D}/two'); var g = fileopen('{D}/two'); openfilereadline(f) +"
             " openfilereadline(g) + openfilereadline(f) + openfilepos(g)",
             "a\na\nb\n2"},
        });
    // Unclosed files have everything when the script ends, however it ends.
    const struct {
        const char* name;
        const char* ending;
    } endings[] = {{"normal", ""}, {"error", " var x = 1 / 0;"}, {"exit", " exit();"}};
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        runscript(scratch, Regime::base,
                  std::string("var f = fileopen(d + '/") + ending.name +
                      "', 'w'); openfilewritebinary(f, 'kept');" + ending.ending);
        EXPECT_EQ(scratch.read(ending.name), "kept");
    }
}

TEST(OpenFileFunctions, AFailingWriteIsReportedByTheNextCallThatWritesOut) {
    ScratchFolder scratch;
    // Sixty bytes twice, where the file may not pass a hundred: the second write only waits.
    const std::string writing =
        "var s = 'abcdefghij'; s = s + s + s + s + s + s; var f = fileopen(d + '/l', 'w');"
        " var w = openfilewritebinary(f, s) + ',' + openfilewritebinary(f, s);";
    {
        ostrel::testing::FileSizeLimit limit(100);
        expectfilescripts(
            scratch, Regime::base,
            {
                {writing + " w + ',' + openfilepos(f) + ',' + openfilepos(f)", "60,60,-1,100"},
                {writing + " w + ',' + openfilesize(f) + ',' + openfilewritebinary(f, 'x')",
                 "60,60,-1,1"},
                {writing + " openfileclose(f)", "t Line 1 Col 152 File too large"},
                // The bytes a write-out for another call dropped fail the close all the same.
                {writing + " openfilepos(f); openfileclose(f)", "t Line 1 Col 168 File too large"},
                {writing + " openfilesize(f); openfileclose(f)", "t Line 1 Col 169 File too large"},
                {writing + " openfilereadline(f)",
                 "t Line 1 Col 152 openfilereadline failed\nFile too large"},
            });
    }
    EXPECT_EQ(scratch.read("l").size(), 100u);
    expectfilescripts(
        scratch, Regime::open,
        {
            {"var f = fileopen('/dev/full', 'a'); openfilewritebinary(f, 'x') + ',' +"
             " openfilesize(f) + ',' + openfilepos(f)",
             "1,-1,0"},
            {"var f = fileopen('/dev/full', 'a'); openfilewritetext(f, 'x'); openfileclose(f)",
             "t Line 1 Col 64 No space left on device"},
        });
}

// A write the system cuts short is repeated for the rest; where the rest is refused (a full disk,
// a file size limit) the write gives -1 and the close fails, also for a block larger than the
// buffer, which goes out at once. What fits to the last byte is written whole.
TEST(OpenFileFunctions, AWriteWhoseBytesDoNotAllLandFailsAndSoDoesTheClose) {
    ScratchFolder scratch;
    // 65,536 bytes, as much as the full disk and the size limit below take.
    const std::string fits =
        "var s = '0123456789abcdef'; for (var i = 0; i < 12; i++) s = s + s;"
        " var f = fileopen(d + '/full/f', 'w');";
    const std::string lines =
        "var s = '\\n'; for (var i = 0; i < 15; i++) s = s + s;"
        " var f = fileopen(d + '/full/f', 'w');";
    struct Case {
        std::string script, expected;
    };
    const auto cases = [&](const std::string& refusal) -> std::vector<Case> {
        return {
            {fits + " var w = openfilewritebinary(f, s); openfileclose(f); w + ',' +"
                    " filesize(d + '/full/f')",
             "65536,65536"},
            {fits + " openfilewritebinary(f, s + 'x') + ',' + filesize(d + '/full/f')", "-1,65536"},
            {fits + " openfilewritebinary(f, s + 'x'); openfileclose(f)",
             "t Line 1 Col 140 " + refusal},
            // 32,768 line ends are 65,536 bytes, and one byte more is too many.
            {lines + " var w = openfilewritetext(f, s); openfileclose(f); w", "65536"},
            {lines + " openfilewritetext(f, s + 'x')", "-1"},
            {lines + " openfilewritetext(f, s + 'x'); openfileclose(f)",
             "t Line 1 Col 124 " + refusal},
        };
    };
    ASSERT_TRUE(std::filesystem::create_directory(scratch.file("full")));
    {
        ostrel::testing::FileSizeLimit limit(65536);
        for (const Case& c : cases("File too large")) {
            EXPECT_EQ(runscript(scratch, Regime::base, c.script), c.expected) << c.script;
        }
    }
    // A disk of 64 KiB, in a mount namespace of a child's own.
    const int code = ostrel::testing::exitcodeinchild([&] {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", scratch.file("full").c_str(), "tmpfs", 0, "size=64k") != 0) {
            return 77;
        }
        int failures = 0;
        for (const Case& c : cases("No space left on device")) {
            const std::string got = runscript(scratch, Regime::base, c.script);
            if (got != c.expected) {
                std::cerr << c.script << "\n  gave " << got << "\n  not " << c.expected << "\n";
                ++failures;
            }
        }
        return failures;
    });
    if (code == 77) GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(code, 0);
}

// A whole-file write, copy or move onto a file the script has open would leave the open writing to
// a file without a name: it fails at once, and the open's bytes before and after are all there.
TEST(OpenFileFunctions, AFileTheScriptHoldsOpenIsNeverReplacedUnderIt) {
    ScratchFolder scratch;
    const std::string opening =
        "var h = fileopen(d + '/log', 'a'); openfilewritetext(h, 'one'); var r = ";
    const std::string closing =
        "; openfilewritetext(h, 'two'); openfileclose(h); r + ':' + closedfilereadtext(d + '/log')";
    struct Case {
        std::string call, expected;
    };
    const Case cases[] = {
        {"closedfilewritetext(d + '/log', 'header')", "t Line 1 Col 73 error writing to file"},
        {"closedfilewritebinary(d + '/log', 'header')", "t Line 1 Col 73 error writing to file"},
        {"closedfilewritelines(d + '/log', ['header'])", "t Line 1 Col 73 error writing to file"},
        {"copyfile(d + '/log', d + '/other')", "0:onetwo"},
        {"movefile(d + '/log', d + '/other')", "0:onetwo"},
        // A copy that grows the file makes a new one.
        {"copybinaryfile(d + '/log', 3, d + '/other', 0)",
         "t Line 1 Col 73 error: copybinaryfile copy part from this position failed"},
        // Adding to the file leaves it in place.
        {"closedfileappendtext(d + '/log', '+')", ":one+two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        ::unlink(scratch.file("log").c_str());
        scratch.write("other", "other");
        const std::string result = runscript(scratch, Regime::base, opening + c.call + closing);
        EXPECT_EQ(result, c.expected);
        if (result[0] == 't') EXPECT_EQ(scratch.read("log"), "one");
        EXPECT_EQ(scratch.read("other"), "other");
    }
}

}  // namespace
