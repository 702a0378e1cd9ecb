// include, setlibrarypath and getlibrarysummary: include files found beside the calling file
// first, their definitions kept, the found path as the value and the included script's message
// as the error; library folders added in order up to the first that does not exist; the
// summary of a registered extension found by its file title.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/interpreter/extensioninterface.h"
#include "engine/interpreter/tests/testsupport.h"
#include "engine/testsupport/scriptrun.h"

namespace ostrel {
namespace {

using testing::runtestscript;

TEST(IncludeFunctions, IncludedFilesRunInTheCallingContext) {
    const testing::ScratchFolder scratch;
    const std::string cube =
        scratch.write("inc.ostrel", "var incvar = 2; function myexternfunc(x) { return x*x*x; }");
    const std::string main = scratch.write(
        "main/main.ostrel", "var p = include('sub/first.ostrel'); p + '|' + fromfirst()");
    const std::string first = scratch.write("main/sub/first.ostrel",
                                            "include('second.ostrel'); function fromfirst() { "
                                            "return fromsecond() + 1; }");
    scratch.write("main/sub/second.ostrel", "function fromsecond() { return 41; }");
    scratch.write("fails.ostrel", "1;\n3/0");
    const auto run = [](const std::string& script, const std::string& name = "t") {
        return runtestscript(script, {.name = name}).result;
    };

    EXPECT_EQ(run("var tempfile = '" + cube +
                  "'; include(tempfile); var result = "
                  "myexternfunc(3); result + incvar;"),
              "29");
    EXPECT_EQ(run("include('" + cube + "')"), cube);
    // The second file is found beside the first one, which the main file found beside itself.
    EXPECT_EQ(
        runtestscript("var p = include('sub/first.ostrel'); p + '|' + fromfirst()", {.name = main})
            .result,
        first + "|42");
    EXPECT_EQ(
        run("include('notexistentinclude.ostrel'); myincludedfunc(25);", "sysfuncincludeinvalid"),
        "<error> sysfuncincludeinvalid Line 1 Col 1 include file not found in include path: "
        "notexistentinclude.ostrel");
    EXPECT_EQ(run("include('')"), "<error> t Line 1 Col 1 cannot include file with empty name");
    // Only the message of the included script's error, raised at the include call.
    EXPECT_EQ(run("1;\n  include('fails.ostrel')", scratch.path("x.ostrel")),
              "<error> " + scratch.path("x.ostrel") + " Line 2 Col 3 division by 0");
}

// A file that includes itself, or two that include each other, nest like a recursive call and
// stop at the same limit; every include in progress counts as one level.
TEST(IncludeFunctions, NestedIncludesStopAtTheRecursionLimit) {
    const testing::ScratchFolder scratch;
    const std::string self = scratch.write("self.ostrel", "d++; include('self.ostrel');");
    const std::string first = scratch.write("a.ostrel", "d++; include('b.ostrel');");
    scratch.write("b.ostrel", "d++; include('a.ostrel');");
    const auto run = [](const std::string& file, int32_t limit) {
        return runtestscript(
                   "var d = 0; var r = include('" + file + "'); r + d",
                   {.setup =
                        [limit](OstrelContextBase& context) { context.maxrecursions = limit; }})
            .result;
    };
    const std::string stopped = "<error> t Line 1 Col 20 too many recursive calls: include";
    EXPECT_EQ(run(self, 100), stopped);
    EXPECT_EQ(run(first, 100), stopped);
    const std::string counted = "var d = 0; try { include('" + self + "'); } catch (var e) { } d";
    EXPECT_EQ(runtestscript(counted).result, "99");
    EXPECT_EQ(
        runtestscript(counted,
                      {.setup = [](OstrelContextBase& context) { context.maxrecursions = 10; }})
            .result,
        "9");
}

TEST(IncludeFunctions, LibraryFolders) {
    const testing::ScratchFolder scratch;
    scratch.write("one/x", "");
    scratch.write("two/x", "");
    testing::CapturingContext context;
    const std::string one = scratch.path("one");
    const std::string missing = scratch.path("missing");
    EXPECT_EQ(runtestscript(context, "setlibrarypath('" + one + "', '" + missing + "', '" +
                                         scratch.path("two") + "')")
                  .result,
              "<error> t Line 1 Col 1 library folder does not found");
    ASSERT_EQ(context.libraryfolders.size(), 1u);
    EXPECT_EQ(context.libraryfolders[0].rfind("one"), context.libraryfolders[0].size() - 3);
    EXPECT_EQ(runtestscript(context, "setlibrarypath('" + one + "'); isdefined(setlibrarypath('" +
                                         one + "'))")
                  .result,
              "0");
    EXPECT_EQ(context.libraryfolders.size(), 3u);
}

class SummaryExtension : public OstrelUserExtension {
public:
    SummaryExtension() { name = "/some/folder/UserTest.so"; }
    const UserFunction* finduserfunction(const std::string&, int32_t) override { return nullptr; }
    bool calluserfunction(const std::string&, const OstrelObjectList&, OstrelObjectPtr&,
                          std::string&, const ScriptPosition*) override {
        return false;
    }
    std::string getsummary() override { return "tests the summary"; }
};

TEST(IncludeFunctions, LibrarySummaries) {
    const testing::ScriptRunOptions options{.setup = [](OstrelContextBase& context) {
        context.registerextension(std::make_unique<SummaryExtension>());
    }};
    EXPECT_EQ(runtestscript("getlibrarysummary('usertest')", options).result, "tests the summary");
    EXPECT_EQ(runtestscript("getlibrarysummary('c:\\\\x\\\\USERTEST.dll')", options).result,
              "tests the summary");
    EXPECT_EQ(runtestscript("getlibrarysummary('other')", options).result,
              "<error> t Line 1 Col 1 library is not loaded: other");
}

}  // namespace
}  // namespace ostrel
