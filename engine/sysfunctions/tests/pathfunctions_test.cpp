// Paths and special folders: joining with the separator and absolute-name rules, a vector
// standing in for the argument list, the special folders with and without arguments, temporary
// names that create nothing and never touch the scripts' random sequence, and the name parts.
#include "engine/sysfunctions/pathfunctions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/sysfunctions/tests/filescratch.h"
#include "engine/sysfunctions/tests/systemcall.h"
#include "utility/paths.h"

using namespace ostrel;
using namespace ostrel::calltest;

namespace {

// The check is not fatal: a failed call is reported with its function name, and its error text is
// still returned, so the caller's own comparison runs as well.
std::string textof(const char* function, OstrelObjectList arguments) {
    CallOutcome outcome = callbuiltin(function, std::move(arguments));
    EXPECT_TRUE(outcome.ok) << function << ": " << outcome.text;
    return outcome.text;
}

TEST(PathFunctions, JoinPath) {
    // The separator follows the style of the path built so far: a backslash after "C:\data", a
    // slash after "/tmp" or plain "a". None is added after an existing separator or after the
    // colon of "C:". Empty and missing parts are skipped, so "a", "", missing, "b" gives "a/b"
    // with a single slash.
    expectcalls({
        {"joinpath", {text("C:\\data"), text("sub"), text("x.txt")}, "C:\\data\\sub\\x.txt"},
        {"joinpath", {text("C:\\data\\"), text("x")}, "C:\\data\\x"},
        {"joinpath", {text("C:"), text("x")}, "C:x"},
        {"joinpath", {text("/tmp/"), text("a")}, "/tmp/a"},
        {"joinpath", {text("/tmp"), text("a")}, "/tmp/a"},
        {"joinpath", {text(""), text("a")}, "a"},
        {"joinpath", {text("")}, ""},
        {"joinpath", {text("a"), text(""), missing(), text("b")}, "a/b"},
        // An absolute name replaces what was built, whole.
        {"joinpath", {text("C:\\data"), text("D:\\other")}, "D:\\other"},
        {"joinpath", {text("/home/u"), text("/etc/x")}, "/etc/x"},
        {"joinpath", {text("C:\\data"), text("\\x")}, "\\x"},
        // A vector alone stands in for the arguments; elsewhere it counts by its text.
        {"joinpath", {list({text("C:\\data"), text("x.txt")})}, "C:\\data\\x.txt"},
        {"joinpath", {list({})}, ""},
        {"joinpath",
         {list({text("a"), text("b")}), text("c")},
         "joinpath(vector) has too many arguments",
         true},
        {"getpersonalfolder",
         {list({text("x")}), text("y")},
         "getpersonalfolder(vector) has too many arguments",
         true},
        {"getmydocumentsfolder",
         {list({text("x")}), text("y")},
         "getmydocumentsfolder(vector) has too many arguments",
         true},
        {"gettemporaryfolder",
         {list({text("x")}), text("y")},
         "gettemporaryfolder(vector) has too many arguments",
         true},
    });
}

TEST(PathFunctions, SpecialFoldersEndInASeparatorOnlyWithoutArguments) {
    // This value carries its trailing separator, which is why the expectations below append names
    // to it directly.
    const std::string temporary = vivuzaderez::gettemppath("");
    ASSERT_FALSE(temporary.empty());
    EXPECT_EQ(textof("gettemporaryfolder", {}), temporary);
    EXPECT_EQ(textof("gettemporaryfolder", {text("work"), text("a.txt")}),
              temporary + "work/a.txt");
    // A vector of one name gives the same result as passing that name itself, with no separator at
    // the end.
    EXPECT_EQ(textof("gettemporaryfolder", {list({text("a")})}), temporary + "a");
    // The test run points the documents and configuration folders into its scratch home.
    EXPECT_EQ(textof("getmydocumentsfolder", {}),
              std::string(std::getenv("XDG_DOCUMENTS_DIR")) + "/");
    // Both document functions resolve to the same folder. With an argument the slash only joins
    // the parts, and nothing follows the last one.
    EXPECT_EQ(textof("getpersonalfolder", {text("x")}),
              std::string(std::getenv("XDG_DOCUMENTS_DIR")) + "/x");
    // std::getenv returns null for an unset variable, and a std::string must not be built from
    // null, so the environment has to be set before this test runs.
    EXPECT_EQ(textof("getapplicationdatafolder", {}),
              std::string(std::getenv("XDG_CONFIG_HOME")) + "/");
    // The location depends on where the test program lies, so only its form is checked: absolute,
    // and ending in a slash.
    const std::string program = textof("getprogramfolder", {});
    // This stops the test on an empty result, since front() and back() need at least one
    // character.
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.front(), '/');
    EXPECT_EQ(program.back(), '/');
    EXPECT_EQ(textof("getprogramfolder", {text("a")}), program + "a");
}

TEST(PathFunctions, TemporaryNamesCreateNothingAndDiffer) {
    const std::string folder = vivuzaderez::gettemppath("");
    const std::string first = textof("gettemporaryfilename", {text(".tmp")});
    const std::string second = textof("gettemporaryfoldername", {text(".tmp")});
    EXPECT_NE(first, second);
    for (const std::string& name : {first, second}) {
        // Searching backwards from position 0 can only match at the start, so a result of 0 means
        // that the name begins with the folder and "new".
        EXPECT_EQ(name.rfind(folder + "new", 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
        EXPECT_FALSE(vivuzaderez::folderexists(name));
    }
    // The extension follows the number as written; an empty one is ".mid", an empty prefix "new".
    const std::string txt = textof("gettemporaryfilename", {text("txt")});
    // The fourth character from the end is the one just before "txt". A digit there shows that no
    // dot was put in. The cast is needed because isdigit is undefined for negative char values.
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(txt[txt.size() - 4]))) << txt;
    EXPECT_EQ(txt.substr(txt.size() - 3), "txt");
    const std::string mid = textof("gettemporaryfilename", {text("")});
    EXPECT_EQ(mid.substr(mid.size() - 4), ".mid");
    // With two arguments the first is the prefix and the second the extension; a single argument,
    // as above, is the extension.
    EXPECT_EQ(textof("gettemporaryfilename", {text(""), text("x")}).rfind(folder + "new", 0), 0u);
    EXPECT_EQ(textof("gettemporaryfoldername", {text("pre"), text("x")}).rfind(folder + "pre", 0),
              0u);
    expectcalls({{"gettemporaryfilename", {missing()}, "string expected", true},
                 {"gettemporaryfilename", {missing(), text("x")}, "string expected", true}});
}

TEST(PathFunctions, TemporaryNamesLeaveTheScriptsRandomSequence) {
    // The same seed gives the same numbers whether or not temporary names were drawn between.
    const std::string plain =
        ostrel::testing::runtestscript(
            "startrandom(7); var a = random(1000); var b = random(1000); a + ',' + b")
            .text();
    // The same script with two names drawn between the random calls. If they used the scripts'
    // generator, a would stay the same and b would shift.
    const std::string withnames = ostrel::testing::runtestscript(
                                      "startrandom(7); var a = random(1000); "
                                      "gettemporaryfilename('x'); gettemporaryfilename('y');"
                                      " var b = random(1000); a + ',' + b")
                                      .text();
    // Meaningful once the random functions are there; until then both runs fail alike.
    if (plain.find("not built yet") == std::string::npos) {
        // Script errors carry their position as "Line ...". Without this check, two runs failing
        // with the same error would pass as equal sequences.
        EXPECT_EQ(plain.find("Line"), std::string::npos) << plain;
        EXPECT_EQ(withnames, plain);
    }
}

TEST(PathFunctions, NameParts) {
    // Slash, backslash and a drive colon all end the folder part, and the folder keeps its
    // separator: "C:\data\" plus "x.txt" is the whole name again. The extension starts at the last
    // dot after the last separator, so "a.tar.gz" gives ".gz" while the dot in "my.dir" is left
    // alone.
    expectcalls({
        {"getfilename", {text("C:\\data\\x.txt")}, "x.txt"},
        {"getfilename", {text("/a/b")}, "b"},
        {"getfilename", {text("C:x")}, "x"},
        {"getfilename", {text("plain")}, "plain"},
        {"getdirectory", {text("C:\\data\\x.txt")}, "C:\\data\\"},
        {"getdirectory", {text("/a/b")}, "/a/"},
        {"getdirectory", {text("plain")}, ""},
        {"getfileextension", {text("a.tar.gz")}, ".gz"},
        {"getfileextension", {text("C:\\my.dir\\file")}, ""},
        {"getfileextension", {text("dir/")}, ""},
        {"removefileextension", {text("a.tar.gz")}, "a.tar"},
        {"removefileextension", {text("C:\\my.dir\\file")}, "C:\\my.dir\\file"},
        {"removefileextension", {text("/x.d/f")}, "/x.d/f"},
        {"getfilename", {missing()}, "string expected", true},
        {"quotepath", {missing()}, "string expected", true},
    });
}

TEST(PathFunctions, QuotePathIsOneShellWord) {
    // Plain names stay unquoted. An empty name needs its quotes, because without them the shell
    // would see no word at all.
    expectcalls({
        {"quotepath", {text("")}, "\"\""},
        {"quotepath", {text("/plain/path.txt")}, "/plain/path.txt"},
        {"quotepath", {text("a b")}, "\"a b\""},
        {"quotepath", {text("a\"b")}, "\"a\\\"b\""},
    });
    // Whatever the name holds, a shell reads it back as the one word it was.
    filetest::ScratchFolder scratch;
    // Each name holds something a shell acts on: a space, a substitution, a command separator, a
    // quote, or a final backslash that could escape the closing quote.
    for (const char* name :
         {"a b", "$(touch {D}/hit)", "`touch {D}/hit`", "x;touch {D}/hit", "q\"uote", "a b\\"}) {
        const std::string original = scratch.expand(name);
        const std::string quoted = textof("quotepath", {text(original)});
        // printf %s adds no newline, so the output file can be compared with the name byte for
        // byte. The output path itself is not quoted and must stay free of characters special to
        // the shell.
        const std::string command = "printf %s " + quoted + " > " + scratch.file("out");
        // An unbalanced quote makes the shell fail, and the test stops here before it would read
        // output left by an earlier round.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_EQ(scratch.read("out"), original) << quoted;
        // The file "hit" appears only if part of the name was executed as a command.
        EXPECT_FALSE(scratch.exists("hit")) << quoted;
    }
}

TEST(PathFunctions, FullPath) {
    // With a null buffer getcwd allocates one of the needed size, which the caller must release
    // with free once the text is copied.
    char* current = ::getcwd(nullptr, 0);
    ASSERT_NE(current, nullptr);
    const std::string folder = current;
    std::free(current);
    // Dot parts are resolved, and a relative name is completed from the current folder: "x/y/.."
    // drops y and leaves x below it. An empty name stays empty and does not become the current
    // folder.
    expectcalls({
        {"getfullpath", {text("/a/./b/../c")}, "/a/c"},
        {"getfullpath", {text("x/y/..")}, folder + "/x"},
        {"getfullpath", {text("")}, ""},
    });
}

}  // namespace
