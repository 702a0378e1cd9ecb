// Ini-profile functions on files in a scratch folder under the temporary folder: escaped line
// breaks and quoted blanks, defaults, the yes/no words, the permission checks on both sides and
// a write that cannot reach its file.
#include "engine/sysfunctions/profilefunctions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/testsupport/scriptrun.h"
#include "utility/paths.h"

namespace ostrel {
namespace {

using testing::CapturingContext;
using testing::runtestscript;

// Refuses every read and write.
class ClosedContext : public CapturingContext {
public:
    bool checkfileaccess(const std::string& /*path*/, char /*mode*/) override { return false; }
};

// SetUp makes the folder but not the ini file, so a test's first profile write has to create it,
// and a read before that meets a missing file.
class ProfileFunctions : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart. Tests within one
        // process share the name, so TearDown must empty the folder or keys of one test would show
        // up in the next.
        folder = vivuzaderez::gettemppath("") + "profiletest" + std::to_string(::getpid()) + "/";
        std::filesystem::create_directories(folder);
        ini = folder + "test.ini";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The script with every "INI" replaced by the ini file's path in quotes.
    std::string run(std::string script) {
        // The search resumes at the start of the path just inserted. It moves on because find is
        // case-sensitive and "test.ini" is lowercase; the folder's path must not contain "INI"
        // either.
        for (size_t at = script.find("INI"); at != std::string::npos; at = script.find("INI", at))
            script.replace(at, 3, "'" + ini + "'");
        return runtestscript(script).result;
    }

    // Binary mode keeps carriage returns visible to the tests. A file that cannot be opened gives
    // an empty text.
    std::string filetext() const {
        std::ifstream in(ini, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string folder;
    std::string ini;
};

TEST_F(ProfileFunctions, SuiteCases) {
    EXPECT_EQ(run("writeprofilestring(INI, 'Settings', 'stringfeld1', 'feldwert');"
                  "getprofilestring(INI, 'Settings', 'stringfeld1');"),
              "feldwert");
    EXPECT_EQ(run("writeprofilebool(INI, 'Settings', 'boolfeld1', true);"
                  "getprofilebool(INI, 'Settings', 'boolfeld1');"),
              "1");
    EXPECT_EQ(run("writeprofilestring(INI, 'Settings', 'boolfeld2', 'yes');"
                  "getprofilebool(INI, 'Settings', 'boolfeld2');"),
              "1");
}

TEST_F(ProfileFunctions, StringsRoundTrip) {
    // The script itself turns \r\n into a real line break, which an ini line cannot hold as it is,
    // so the value must be escaped on writing and restored on reading.
    EXPECT_EQ(run("writeprofilestring(INI, 'S', 'k', 'a\\r\\nb'); getprofilestring(INI, 'S', 'k') "
                  "== 'a\\r\\nb'"),
              "1");
    // The value is C:\new\readme: its \n and \r are a backslash and a letter, and must not come
    // back as line breaks.
    EXPECT_EQ(run("writeprofilestring(INI, 'S', 'p', 'C:\\\\new\\\\readme'); "
                  "getprofilestring(INI, 'S', 'p')"),
              "C:\\new\\readme");
    // Quotes that belong to the value must survive, although quotes put round a value to keep its
    // blanks are taken off on reading.
    EXPECT_EQ(run("writeprofilestring(INI, 'S', 'q', '\"q\"'); getprofilestring(INI, 'S', 'q')"),
              "\"q\"");
    // Reading with 's' and 'B' what was written with 'S' and 'b' shows that section and key ignore
    // case. The added '|' makes the trailing blank visible in the result.
    EXPECT_EQ(run("writeprofilestring(INI, 'S', 'b', 'x '); getprofilestring(INI, 's', 'B') + '|'"),
              "x |");
    const std::string text = filetext();
    EXPECT_NE(text.find("b=\"x \""), std::string::npos) << text;
    // The first write held a carriage return, so finding none shows both that it was stored
    // escaped and that lines do not end in CR LF.
    EXPECT_EQ(text.find('\r'), std::string::npos) << text;
    // The file holds only text; the type of a value read back is worked out from that text, so 13
    // is a long again.
    EXPECT_EQ(
        run("writeprofilestring(INI, 'S', 'n', 13); gettype(getprofilestring(INI, 'S', 'n'))"),
        "long");
    EXPECT_EQ(run("writeprofilestring(INI, 'S', 'w', 'v')"), "");
}

// A key that is present but empty counts as missing and yields the default. Empty file, section or
// key names give the default too, not an error.
TEST_F(ProfileFunctions, Defaults) {
    run("writeprofilestring(INI, 'S', 'empty', ''); writeprofilestring(INI, 'S', 'k', 'v')");
    EXPECT_EQ(run("getprofilestring(INI, 'S', 'missing', 'def')"), "def");
    EXPECT_EQ(run("getprofilestring(INI, 'S', 'missing') + '|'"), "|");
    EXPECT_EQ(run("getprofilestring(INI, 'S', 'empty', 'def')"), "def");
    EXPECT_EQ(run("getprofilestring(INI, '', 'k', 'def')"), "def");
    EXPECT_EQ(run("getprofilestring(INI, 'S', '', 'def')"), "def");
    EXPECT_EQ(run("getprofilestring('', 'S', 'k', 'def')"), "def");
    EXPECT_EQ(run("getprofilestring(INI, 'S', 'k', 'def')"), "v");
}

TEST_F(ProfileFunctions, Booleans) {
    run("writeprofilestring(INI, 'B', 'a', 'yes'); writeprofilestring(INI, 'B', 'b', 'Ja');"
        "writeprofilestring(INI, 'B', 'c', 'TRUE'); writeprofilestring(INI, 'B', 'd', 'nein');"
        "writeprofilestring(INI, 'B', 'e', '2'); writeprofilestring(INI, 'B', 'f', 'maybe');"
        "writeprofilebool(INI, 'B', 'g', 0); writeprofilebool(INI, 'B', 'h', 'yes');");
    // One digit for each key in order: yes, Ja, TRUE and the non-zero 2 are true, nein is false,
    // and the unknown word maybe and the missing x fall back to false.
    EXPECT_EQ(run("var r; foreach (var k in ['a','b','c','d','e','f','g','h','x']) "
                  "r.push(getprofilebool(INI, 'B', k)); join('', r)"),
              "111010010");
    EXPECT_EQ(run("getprofilebool(INI, 'B', 'f', true) + '|' + getprofilebool(INI, 'B', 'x', 1)"),
              "1|1");
    // writeprofilebool stores 0 or 1 whatever form the value had: 'yes' was written as h=1.
    EXPECT_NE(filetext().find("g=0"), std::string::npos);
    EXPECT_NE(filetext().find("h=1"), std::string::npos);
    EXPECT_EQ(run("writeprofilebool(INI, 'B', 'v', [1])"),
              "<error> t Line 1 Col 1 boolean value expected");
    // The default must be a boolean even when it is not needed: key a exists and holds yes.
    EXPECT_EQ(run("getprofilebool(INI, 'B', 'a', 'perhaps')"),
              "<error> t Line 1 Col 1 boolean value expected");
}

TEST_F(ProfileFunctions, PermissionsAndFailedWrites) {
    // The base context writes only under the temporary folder.
    const std::string outside = "/ostrel-no-such-folder/x.ini";
    EXPECT_EQ(runtestscript("writeprofilestring('" + outside + "', 'S', 'k', 'v')").result,
              "<error> t Line 1 Col 1 no permission to write file: " + outside);
    EXPECT_EQ(runtestscript("writeprofilebool('" + outside + "', 'S', 'k', 1)").result,
              "<error> t Line 1 Col 1 no permission to write file: " + outside);
    // Reading outside the temporary folder is allowed here, and a file that does not exist just
    // gives the default.
    EXPECT_EQ(runtestscript("getprofilestring('" + outside + "', 'S', 'k', 'd')").result, "d");
    ClosedContext closed;
    // A refused read is an error and does not fall back to a default or an empty text.
    EXPECT_EQ(runtestscript(closed, "getprofilestring('" + ini + "', 'S', 'k')").result,
              "<error> t Line 1 Col 1 no permission to read file: " + ini);
    EXPECT_EQ(runtestscript(closed, "getprofilebool('" + ini + "', 'S', 'k')").result,
              "<error> t Line 1 Col 1 no permission to read file: " + ini);
    // This path lies under the temporary folder, so the permission check passes and the write
    // itself fails: the missing folder is not created for it.
    const std::string missing = folder + "missing/x.ini";
    EXPECT_EQ(runtestscript("writeprofilestring('" + missing + "', 'S', 'k', 'v')").result,
              "<error> t Line 1 Col 1 error writing to file: " + missing);
    // A section name with brackets is refused, and the failure is reported like any other failed
    // write.
    EXPECT_EQ(run("writeprofilestring(INI, 'S[1]', 'k', 'v')"),
              "<error> t Line 1 Col 1 error writing to file: " + ini);
}

// A file the script has open keeps its lock until the script closes it: a profile write there
// fails at once instead of waiting on the script itself for ever, and leaves the file as it was,
// so that what the script writes through its open file, before and after, all reaches the file.
TEST_F(ProfileFunctions, AWriteToAFileTheScriptHasOpenFailsAtOnce) {
    struct Case {
        const char* mode;
        const char* written;  // through the open file, before and after the profile writes
    };
    // Even a file opened only for reading blocks the profile write; that case has nothing to write
    // through its handle.
    for (const Case& testcase : {Case{"+", "x=1;"}, Case{"a", "x=1;"}, Case{"r", ""}}) {
        // The temporary stream is closed at the end of this statement, so the file is reset and
        // complete before the script opens it.
        std::ofstream(ini, std::ios::binary) << "[s]\nk=v\n";
        const std::string mode = testcase.mode, written = testcase.written;
        const std::string through =
            written.empty() ? "" : "openfilewritetext(f, '" + written + "');";
        EXPECT_EQ(run("var f = fileopen(INI, '" + mode + "'); openfileseekend(f); " + through +
                      "\nvar r = '';"
                      "\ntry { writeprofilestring(INI, 's', 'k', 'w'); } catch (var e) { r += e; }"
                      "\ntry { writeprofilebool(INI, 's', 'b', 1); } catch (var e) { r += e; }\n" +
                      through + " openfileclose(f); r"),
                  "t Line 3 Col 7 error writing to file: " + ini +
                      "t Line 4 Col 7 error writing to file: " + ini)
            << mode;
        // Neither k=w nor b=1 may appear; for "+" and "a" the file ends in "x=1;x=1;".
        EXPECT_EQ(filetext(), "[s]\nk=v\n" + written + written) << mode;
    }
}

TEST_F(ProfileFunctions, DefaultProfilePath) {
    EXPECT_EQ(runtestscript("getdefaultprofilepath()").result,
              "<error> t Line 1 Col 1 no profile path available");
    testing::ScriptRunOptions options;
    // The function returns the context's settingspath unchanged; without this setup the context
    // has none, which is the error above.
    options.setup = [](OstrelContextBase& context) { context.settingspath = "/x/ostrel.ini"; };
    EXPECT_EQ(runtestscript("getdefaultprofilepath()", options).result, "/x/ostrel.ini");
}

}  // namespace
}  // namespace ostrel
