// Include files: the search along the include path with its permission rules, reading a file
// once per context, the source cache and the source lines it serves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/scriptfile.h"
#include "engine/interpreter/tests/testsupport.h"

namespace ostrel {
namespace {

// Allows everything except the listed path and mode pairs; asked to read, runs beforeread first.
class PermissionContext : public OstrelContextBase {
public:
    bool checkfileaccess(const std::string& path, char mode) override {
        if (mode == 'r' && beforeread) beforeread(path);
        return refused.count(std::string(1, mode) + path) == 0;
    }
    std::set<std::string> refused;  // mode character followed by the path
    std::function<void(const std::string& path)> beforeread;
};

class IncludeSearch : public ::testing::Test {
protected:
    void SetUp() override {
        caller = scratch.path("caller/");
        scratch.write("caller/lib.ostrel", "// beside the caller");
        scratch.write("first/lib.ostrel", "// in the first include folder");
        scratch.write("first/only.ostrel", "// only in the first include folder");
        scratch.write("second/only.ostrel", "// also in the second");
        scratch.write("second/dir.ostrel/inside", "");
        scratch.write("first/Case.ostrel", "");
        std::string error;
        context.addincludefolder(scratch.path("first/"), error);
        context.addincludefolder(scratch.path("second/"), error);
        context.addincludefolder(scratch.path("first/"), error);
    }
    std::string find(const std::string& name) {
        std::string path;
        std::string error;
        return context.findincludefile(name, caller, path, error) ? path : error;
    }
    testing::ScratchFolder scratch;
    PermissionContext context;
    std::string caller;
};

TEST_F(IncludeSearch, TheCallersFolderComesFirstThenTheIncludeFolders) {
    EXPECT_EQ(context.includefolders.size(), 2u);
    EXPECT_EQ(find("lib.ostrel"), scratch.path("caller/lib.ostrel"));
    EXPECT_EQ(find("only.ostrel"), scratch.path("first/only.ostrel"));
    EXPECT_EQ(find("dir.ostrel"), "include file not found in include path: dir.ostrel");
    EXPECT_EQ(find("case.ostrel"), "include file not found in include path: case.ostrel");
    EXPECT_EQ(find(""), "cannot include file with empty name");
    // An absolute name is taken whole.
    EXPECT_EQ(find(scratch.path("second/only.ostrel")), scratch.path("second/only.ostrel"));
}

TEST_F(IncludeSearch, PermissionDecidesWhereTheSearchGoesOn) {
    context.refused.insert("i" + scratch.path("first/only.ostrel"));
    EXPECT_EQ(find("only.ostrel"), scratch.path("second/only.ostrel"));
    // Refused beside the caller: the include folders are skipped, only the name itself is
    // tried (relative to the current folder, where it is not).
    context.refused.insert("i" + scratch.path("caller/lib.ostrel"));
    EXPECT_EQ(find("lib.ostrel"), "include file not found in include path: lib.ostrel");
}

// A file another user owns or may change is passed over wherever the search meets it (beside the
// caller, in an include folder, in the current folder), and the search goes on; where nothing else
// is found the error names the first one refused.
TEST_F(IncludeSearch, FilesAnotherUserControlsArePassedOver) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to give a file to another user";
    constexpr uid_t stranger = 4242;
    ASSERT_EQ(chown(scratch.path("caller/lib.ostrel").c_str(), stranger, stranger), 0);
    EXPECT_EQ(find("lib.ostrel"), scratch.path("first/lib.ostrel"));
    ASSERT_EQ(chown(scratch.path("first/only.ostrel").c_str(), stranger, stranger), 0);
    EXPECT_EQ(find("only.ostrel"), scratch.path("second/only.ostrel"));
    ASSERT_EQ(chmod(scratch.path("second").c_str(), 0777), 0);
    EXPECT_EQ(find("only.ostrel"), "include file not found in include path: only.ostrel (refused " +
                                       scratch.path("first/only.ostrel") +
                                       ": another user owns it or may change it)");
    std::string path;
    std::string error;
    EXPECT_FALSE(context.findincludefile("only.ostrel", caller, path, error));
    EXPECT_EQ(path, scratch.path("first/only.ostrel"));

    // The current folder is a shared one (sticky, as /tmp): her file there is not taken, the
    // user's own is.
    scratch.write("shared/site.ostrel", "");
    scratch.write("shared/own.ostrel", "");
    ASSERT_EQ(chmod(scratch.path("shared").c_str(), 01777), 0);
    ASSERT_EQ(chown(scratch.path("shared/site.ostrel").c_str(), stranger, stranger), 0);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(scratch.path("shared"));
    const std::string site = find("site.ostrel");
    const std::string own = find("own.ostrel");
    std::filesystem::current_path(previous);
    EXPECT_EQ(site,
              "include file not found in include path: site.ostrel (refused site.ostrel: another "
              "user owns it or may change it)");
    EXPECT_EQ(own, "own.ostrel");
}

// The file found is judged again as it is read: given to another user between the search and the
// read, it is not read, and neither is its text run.
TEST_F(IncludeSearch, AFileAnotherUserTookAfterTheSearchIsNotRead) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to give a file to another user";
    context.beforeread = [](const std::string& path) {
        ASSERT_EQ(chown(path.c_str(), 4242, 4242), 0);
    };
    ScriptSource source;
    std::string error;
    EXPECT_FALSE(context.readincludefile("only.ostrel", caller, source, error));
    EXPECT_EQ(error, "error reading include file: " + scratch.path("first/only.ostrel"));
    EXPECT_EQ(source.text, nullptr);
}

TEST_F(IncludeSearch, AFileIsReadOncePerContextAndPermissionIsAsked) {
    ScriptSource source;
    std::string error;
    ASSERT_TRUE(context.loadincludesource("only.ostrel", caller, source, error)) << error;
    EXPECT_EQ(source.name, scratch.path("first/only.ostrel"));
    EXPECT_EQ(source.gettext(), "// only in the first include folder");
    context.addsourcetocache(source);
    scratch.write("first/only.ostrel", "// changed on disk");
    ScriptSource again;
    ASSERT_TRUE(context.readincludefile("only.ostrel", caller, again, error));
    EXPECT_EQ(again.gettext(), "// only in the first include folder");
    EXPECT_EQ(again.text.get(), source.text.get());

    context.refused.insert("r" + scratch.path("caller/lib.ostrel"));
    EXPECT_FALSE(context.readincludefile("lib.ostrel", caller, source, error));
    EXPECT_EQ(error, "no permission to read include file: " + scratch.path("caller/lib.ostrel"));

    const std::string hidden =
        scratch.write("caller/hidden.ostrel", std::string(scrambledscriptmarker) + "\x2A\x3B");
    ASSERT_TRUE(context.readincludefile("hidden.ostrel", caller, source, error));
    const std::string plain{static_cast<char>(0x2A ^ scrambledscriptmask),
                            static_cast<char>(0x3B ^ scrambledscriptmask)};
    EXPECT_EQ(source.gettext(), plain);
    EXPECT_EQ(source.name, hidden);
}

TEST(SourceCache, NamesCompareExactlyAndTheFirstNamedSourceGivesAnIncludeFolder) {
    OstrelContextBase context;
    ScriptSource unnamed;
    unnamed.settext("x");
    context.addsourcetocache(unnamed);
    EXPECT_TRUE(context.includefolders.empty());
    ScriptSource lower{"/scripts/a.ostrel", nullptr};
    lower.settext("lower");
    ScriptSource upper{"/scripts/A.ostrel", nullptr};
    upper.settext("upper");
    context.addsourcetocache(lower);
    context.addsourcetocache(upper);
    EXPECT_EQ(context.includefolders, (std::vector<std::string>{"/scripts/"}));
    ScriptSource found;
    ASSERT_TRUE(context.findcachedsource("/scripts/A.ostrel", found));
    EXPECT_EQ(found.gettext(), "upper");
    lower.settext("replaced");
    context.addsourcetocache(lower);
    ASSERT_TRUE(context.findcachedsource("/scripts/a.ostrel", found));
    EXPECT_EQ(found.gettext(), "replaced");
    EXPECT_EQ(context.sourcecache.size(), 3u);
    EXPECT_FALSE(context.findcachedsource("", found));
    EXPECT_FALSE(context.findcachedsource("/scripts/b.ostrel", found));
    EXPECT_EQ(found.name, "");
    EXPECT_FALSE(found.text);
}

TEST(SourceCache, ASourceLineIsTheWholeLineWithoutItsEnd) {
    OstrelContextBase context;
    ScriptSource source{"s.ostrel", nullptr};
    source.settext("first line\n  var x = 1;  \t\r\nlast");
    context.addsourcetocache(source);
    struct Case {
        int32_t line;
        int32_t column;
        int32_t charpos;
        const char* text;
    };
    for (const Case testcase :
         {Case{2, 7, 17, "  var x = 1;"}, Case{1, 1, 0, "first line"}, Case{3, 3, 30, "last"},
          Case{1, 0, 4, "t line"}, Case{3, 1, 28, "last"}}) {
        SCOPED_TRACE(::testing::Message() << "L" << testcase.line << "C" << testcase.column);
        std::string text = "stale";
        EXPECT_TRUE(context.getsourceline(
            ScriptPosition{testcase.line, testcase.column, testcase.charpos, "s.ostrel"}, text));
        EXPECT_EQ(text, testcase.text) << testcase.line << ":" << testcase.column;
    }
    std::string text = "stale";
    EXPECT_FALSE(context.getsourceline(ScriptPosition{1, 1, 0, "other.ostrel"}, text));
    EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace ostrel
