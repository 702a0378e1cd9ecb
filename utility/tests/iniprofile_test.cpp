/*
 * Checks reading and writing of INI settings by running the profile functions on real files and
 * comparing both the values they return and the raw bytes left on disk. The tests that touch the
 * disk make their own ScratchFolder, so they share no files. The usual path is that putfile lays
 * down a known text, store or delete calls change it, read calls fetch values back, and filebytes
 * shows what became of the surrounding lines. Order matters within a test, since later checks work
 * on the file as earlier stores left it.
 */
#include "utility/iniprofile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/tests/scratchfolder.h"
#include "utility/paths.h"

namespace vivuzaderez {
namespace {

using namespace ostrel::testing;

// One file through every rule that settings rely on: names ignoring case, first match,
// quotes, outer blanks, escaped line breaks, long values, CR LF line ends and foreign lines.
TEST(IniProfile, RoundTrip) {
    ScratchFolder scratch;
    const std::string file = scratch.file("settings.ini");
    const std::string foreign =
        "; written by hand\r\n"
        "[Settings]\r\n"
        "LogFile = first.log \r\n"
        "logfile=second.log\r\n"
        "; keep = me\r\n"
        "quoted=\"  kept  \"\r\n"
        "\r\n"
        "[Other]\r\n"
        "x=1\r\n";
    putfile(file, foreign);
    EXPECT_EQ(readprofilestring("SETTINGS", "logfile", file, "", false), "first.log");
    EXPECT_EQ(readprofilestring("settings", "QUOTED", file, "", false), "  kept  ");

    std::string longvalue;
    // 3000 bytes cycling through A to Z, so a cut or shifted value would not compare equal.
    for (int i = 0; i < 3000; ++i) longvalue += static_cast<char>('A' + i % 26);
    struct Value {
        const char* key;
        std::string value;
        // Given to both the store and the read, since a value comes back whole only when the two
        // agree.
        bool escape;
        const char* stored;  // the line in the file, nullptr when not checked
    } values[] = {
        {"blanks", "  lead and trail\t", false, "blanks=\"  lead and trail\t\""},
        {"plain", "no quotes", false, "plain=no quotes"},
        {"quotes", "\"already quoted\"", false, "quotes=\"\"already quoted\"\""},
        {"single", "'x'", false, "single=\"'x'\""},
        {"breaks", "one\ntwo\r\nthree\r", true, "breaks=one\\\\ntwo\\\\r\\\\nthree\\\\r"},
        {"windows", "C:\\new\\rates.txt", true, "windows=C:\\new\\rates.txt"},
        {"long", longvalue, false, nullptr},
        {"bytes", "\xE4\xF6\xFC;[]=", false, "bytes=\xE4\xF6\xFC;[]="},
    };
    // All values are stored before any is read back, so a store that damaged an earlier key would
    // show up below.
    for (const Value& v : values) {
        ASSERT_TRUE(storeprofilestring(v.key, "settings", file, v.value, v.escape)) << v.key;
    }
    const std::string content = filebytes(file);
    for (const Value& v : values) {
        EXPECT_EQ(readprofilestring("Settings", v.key, file, "", v.escape), v.value) << v.key;
        if (v.stored) {
            // The line breaks on both sides make this match a whole line, so extra quotes, blanks
            // or a longer key name would fail it.
            EXPECT_NE(content.find(std::string("\r\n") + v.stored + "\r\n"), std::string::npos)
                << v.stored;
        }
    }
    // Without unescaping the escapes stay.
    EXPECT_EQ(readprofilestring("Settings", "breaks", file, "", false),
              "one\\\\ntwo\\\\r\\\\nthree\\\\r");
    // The foreign lines are all still there, byte for byte, and nothing ends in a bare LF.
    EXPECT_EQ(content.rfind("; written by hand\r\n[Settings]\r\nLogFile = first.log \r\n"
                            "logfile=second.log\r\n; keep = me\r\nquoted=\"  kept  \"\r\n",
                            0),
              0u);
    // The blank line must still stand directly before [Other]: keys added to [Settings] go above
    // it, not between it and the next header.
    EXPECT_NE(content.find("\r\n\r\n[Other]\r\nx=1\r\n"), std::string::npos);
    // The text begins with a semicolon, not a line feed, so lf is at least 1 and lf - 1 stays in
    // range.
    for (size_t lf = content.find('\n'); lf != std::string::npos; lf = content.find('\n', lf + 1)) {
        ASSERT_EQ(content[lf - 1], '\r') << "at " << lf;
    }
}

// An escape is two backslashes and a letter, written with four backslashes in a C++ literal. The
// five bytes a, LF, b, CR, c therefore become nine. A single backslash before n, as in a Windows
// path, is left alone in both directions.
TEST(IniProfile, EscapesAreTheThreeByteForm) {
    EXPECT_EQ(escapeprofilevalue("a\nb\rc"), "a\\\\nb\\\\rc");
    EXPECT_EQ(escapeprofilevalue("C:\\new"), "C:\\new");
    EXPECT_EQ(unescapeprofilevalue("a\\\\nb\\\\rc"), "a\nb\rc");
    EXPECT_EQ(unescapeprofilevalue("C:\\new"), "C:\\new");
    // Not reversible for a text that holds the escape itself.
    EXPECT_EQ(unescapeprofilevalue(escapeprofilevalue("x\\\\ny")), "x\ny");
}

TEST(IniProfile, DefaultsEmptyValuesAndPresence) {
    ScratchFolder scratch;
    const std::string file = scratch.file("d.ini");
    putfile(file, "[S]\nempty=\nset=value\n");
    // An empty value reads like a missing key here; readprofilevalue below is the call that tells
    // the two apart.
    EXPECT_EQ(readprofilestring("S", "empty", file, "fallback", false), "fallback");
    EXPECT_EQ(readprofilestring("S", "missing", file, "fallback", false), "fallback");
    EXPECT_EQ(readprofilestring("S", "missing", file, "", true), "");
    // A default returned for a missing key passes the unescape; for an empty value it does not.
    EXPECT_EQ(readprofilestring("S", "missing", file, "a\\\\nb", true), "a\nb");
    EXPECT_EQ(readprofilestring("S", "empty", file, "a\\\\nb", true), "a\\\\nb");
    // An empty section, key or file name, or a file that does not exist, gives the default and not
    // an error.
    EXPECT_EQ(readprofilestring("", "set", file, "d", false), "d");
    EXPECT_EQ(readprofilestring("S", "", file, "d", false), "d");
    EXPECT_EQ(readprofilestring("S", "set", "", "d", false), "d");
    EXPECT_EQ(readprofilestring("S", "set", scratch.file("none.ini"), "d", false), "d");

    // Starts non-empty, so the check for "" proves that the call overwrote it.
    std::string value = "stale";
    EXPECT_TRUE(readprofilevalue("s", "EMPTY", file, value));
    EXPECT_EQ(value, "");
    EXPECT_TRUE(readprofilevalue("S", "set", file, value));
    EXPECT_EQ(value, "value");
    EXPECT_FALSE(readprofilevalue("S", "missing", file, value));

    std::vector<std::pair<std::string, std::string>> entries;
    ASSERT_TRUE(readprofilesection("s", file, entries));
    // The key with the empty value counts as an entry too.
    EXPECT_EQ(entries.size(), 2u);

    // Storing an empty text keeps the key with nothing after the equals sign; it does not delete
    // it. The new line ends in a bare LF, like the rest of this file.
    ASSERT_TRUE(storeprofilestring("blank", "S", file, "", false));
    EXPECT_NE(filebytes(file).find("\nblank=\n"), std::string::npos);
    EXPECT_EQ(readprofilestring("S", "blank", file, "default", false), "default");
    EXPECT_TRUE(deleteprofilekey("S", "set", file));
    EXPECT_FALSE(readprofilevalue("S", "set", file, value));
}

TEST(IniProfile, YesNoWordsAndNumbers) {
    ScratchFolder scratch;
    const std::string file = scratch.file("b.ini");
    putfile(file,
            "[B]\nyes=yes\nja=Ja\ntrue= TRUE \none=1\nseventeen=17\nexp=1e3\nzero=0\nzeros=00\n"
            "zeroexp=0e5\nnein=nein\nno=No\nfalse=false\nmaybe=maybe\nminus=-1\nempty=\n"
            "huge=99999999999\n");
    struct Case {
        const char* key;
        int expected;  // -1: the default
    } cases[] = {
        {"yes", 1},   {"ja", 1},     {"true", 1},   {"one", 1},     {"seventeen", 1}, {"exp", 1},
        {"huge", 1},  {"zero", 0},   {"zeros", 0},  {"zeroexp", 0}, {"nein", 0},      {"no", 0},
        {"false", 0}, {"maybe", -1}, {"minus", -1}, {"empty", -1},  {"missing", -1},
    };
    for (const Case& testcase : cases) {
        // Running with both defaults separates a recognised word from a fallback: "maybe" must
        // follow the default each time, while "ja" must stay true even when the default is false.
        for (bool defaultvalue : {false, true}) {
            bool expected = testcase.expected < 0 ? defaultvalue : testcase.expected == 1;
            EXPECT_EQ(readprofilebool("B", testcase.key, file, defaultvalue), expected)
                << testcase.key;
        }
    }
    ASSERT_TRUE(storeprofilebool("B", "stored", file, true));
    // The default is the opposite of what was stored, so the result can only come from the file.
    EXPECT_TRUE(readprofilebool("B", "stored", file, false));
    ASSERT_TRUE(storeprofilebool("B", "stored", file, false));
    EXPECT_FALSE(readprofilebool("B", "stored", file, true));
    EXPECT_NE(filebytes(file).find("\nstored=0\n"), std::string::npos);

    putfile(file,
            "[I]\nfive=5\nblanks= 5 \nexp=5e0\nmax=2147483647\nzero=0\nfivex=5x\nminus=-3\n"
            "toobig=4294967295\nempty=\n");
    // readprofileint takes no default: text that is not a whole number from 0 to 2147483647 gives
    // 1, as does an empty or missing key. 4294967295 gives 1 as well, not the -1 it would be if
    // wrapped to 32 bits. The yes/no reader differs here, taking the even larger "huge" as true.
    struct Number {
        const char* key;
        int32_t expected;
    } numbers[] = {
        {"five", 5},  {"blanks", 5}, {"exp", 5},    {"max", 2147483647}, {"zero", 0},
        {"fivex", 1}, {"minus", 1},  {"toobig", 1}, {"empty", 1},        {"missing", 1},
    };
    for (const Number& n : numbers)
        EXPECT_EQ(readprofileint("I", n.key, file), n.expected) << n.key;
    // The value comes first in this call, unlike in storeprofilebool, where it is last.
    ASSERT_TRUE(storeprofileint(42, "I", "stored", file));
    EXPECT_EQ(readprofileint("I", "stored", file), 42);
}

TEST(IniProfile, RelativeNamesAreTakenInTheCurrentFolder) {
    ScratchFolder scratch;
    ASSERT_TRUE(pathexists(scratch.path()));
    {
        CurrentFolderScope inside(scratch.path());
        ASSERT_TRUE(storeprofilestring("k", "S", "rel.ini", "here", false));
        EXPECT_EQ(readprofilestring("S", "k", "rel.ini", "", false), "here");
        // No folder named sub exists, so the system could not open this path as written; the name
        // has to be reduced to rel.ini first.
        EXPECT_EQ(readprofilestring("S", "k", "./sub/../rel.ini", "", false), "here");
    }
    // Storing to a file that did not exist creates it, section header included, with LF line ends.
    EXPECT_EQ(filebytes(scratch.file("rel.ini")), "[S]\nk=here\n");
    ASSERT_EQ(::mkdir(scratch.file("elsewhere").c_str(), 0700), 0);
    CurrentFolderScope elsewhere(scratch.file("elsewhere"));
    // The same name now finds nothing, so it is resolved afresh against the current folder and not
    // remembered from the calls above.
    EXPECT_EQ(readprofilestring("S", "k", "rel.ini", "none", false), "none");
}

// The file a relative name leads to through a linked folder is the one the system opens for it.
TEST(IniProfile, RelativeNamesThroughALinkedFolderAreTheFilesTheSystemOpens) {
    ScratchFolder scratch;
    CurrentFolderScope inside(scratch.path());
    ASSERT_TRUE(createfoldertree("archive/2024/data"));
    // Through this link, data/.. is archive/2024 and not the scratch folder.
    ASSERT_EQ(::symlink("archive/2024/data", "data"), 0);
    putfile("app.ini", "[s]\nk=top\n");
    putfile("archive/2024/app.ini", "[s]\nk=archive\n");
    // Cancelling "data/.." as plain text would lead to the top app.ini and return "top". The
    // different values in the two files show which one was opened.
    EXPECT_EQ(readprofilestring("s", "k", "data/../app.ini", "", false), "archive");
    ASSERT_TRUE(storeprofilestring("k", "s", "data/../app.ini", "new", false));
    EXPECT_EQ(filebytes("archive/2024/app.ini"), "[s]\nk=new\n");
    // The store must follow the same route as the read, leaving the top file alone.
    EXPECT_EQ(filebytes("app.ini"), "[s]\nk=top\n");
    ASSERT_TRUE(deleteprofilekey("s", "k", "data/../app.ini"));
    // Deleting the last key leaves the section header in place.
    EXPECT_EQ(filebytes("archive/2024/app.ini"), "[s]\n");
}

TEST(IniProfile, WritesThatWouldChangeOtherSettingsAreRefused) {
    ScratchFolder scratch;
    const std::string file = scratch.file("safe.ini");
    putfile(file, "[Settings]\nlogfile=ostrel.log\n");
    const std::string injection = "x\n[Settings]\nlogfile=/elsewhere/evil.log";
    // Written raw, this value would become three lines: k=x, a second [Settings] header and
    // another logfile entry. Line breaks are thus refused when escaping is off.
    EXPECT_FALSE(storeprofilestring("k", "Settings", file, injection, false));
    EXPECT_FALSE(storeprofilestring("k\nlogfile", "Settings", file, "x", false));
    // An equals sign in the key would move the split between name and value, so the line would
    // read back as logfile.
    EXPECT_FALSE(storeprofilestring("logfile=x", "Settings", file, "x", false));
    EXPECT_FALSE(storeprofilestring("k", "Settings]\n[Other", file, "x", false));
    // After four refusals the file is unchanged byte for byte, so a refused store leaves no
    // partial write.
    EXPECT_EQ(filebytes(file), "[Settings]\nlogfile=ostrel.log\n");
    // Escaped, the same value is harmless and comes back whole.
    ASSERT_TRUE(storeprofilestring("k", "Settings", file, injection, true));
    EXPECT_EQ(readprofilestring("Settings", "k", file, "", true), injection);
    EXPECT_EQ(readprofilestring("Settings", "logfile", file, "", true), "ostrel.log");
    // A store may create a missing file but not a missing folder; it fails and leaves the folder
    // absent.
    EXPECT_FALSE(storeprofilestring("k", "S", scratch.file("nofolder/x.ini"), "v", false));
    EXPECT_FALSE(pathexists(scratch.file("nofolder")));
}

}  // namespace
}  // namespace vivuzaderez
