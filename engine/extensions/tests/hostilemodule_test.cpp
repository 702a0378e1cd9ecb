// The module host under a module that answers with value blocks that form no tree and throws
// from its release: each answer is a script error that names the module and the function, every
// block goes once (the sanitizer build finds a block freed twice or never), and the run goes on.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/extensions/tests/openedmodule.h"

namespace ostrel {
namespace {

using testing::LoadingContext;
using testing::runtestscript;

const std::string modulepath = OSTREL_HOSTILEMODULE;
const std::string load = "uselibrary('" + modulepath + "');\n";

std::string malformed(const std::string& function) {
    return "malformed value from module " + modulepath + " in " + function +
           ": a block is reached twice";
}

TEST(HostileModule, BlocksThatFormNoTreeAreAScriptError) {
    struct Case {
        const char* script;
        const char* function;
        int column;
    };
    const Case cases[] = {
        {"selfcycle()", "selfcycle", 1},
        {"parentcycle()", "parentcycle", 1},
        {"sharedchild()", "sharedchild", 1},
        {"diamond()", "diamond", 1},
        {"deepcycle()", "deepcycle", 1},
        {"sharednames()", "sharednames", 1},
        {"errorasresult()", "errorasresult", 1},
        {"argumentsback(1, [2, 3])", "argumentsback", 1},
        {"argumentback('x')", "argumentback", 1},
        {"LOOP", "getconstantvalue", 1},
        {"var o = object(); o.loop", "datahandler_accessstructuremember", 19},
    };
    for (const Case& testcase : cases) {
        LoadingContext context;
        EXPECT_EQ(
            runtestscript(context, load + testcase.script).error,
            "t Line 2 Col " + std::to_string(testcase.column) + " " + malformed(testcase.function))
            << testcase.script;
    }
    // Caught, the error lets the run go on.
    LoadingContext context;
    EXPECT_EQ(runtestscript(context, load + "var r = ''; try { sharedchild(); } catch (var e) "
                                            "{ r = e.what; }; r + '|' + object()")
                  .text(),
              malformed("sharedchild") + "|hostile object");
}

// Below the depth values may nest the chain reads as null; however deep, it is released whole.
TEST(HostileModule, ADeepChainIsCutOnReadingAndReleasedWhole) {
    LoadingContext context;
    EXPECT_EQ(runtestscript(context, load + "var x = chain1001(); var d = 0; while (gettype(x) "
                                            "== 'vector') { x = x[0]; d++; }; d + gettype(x)")
                  .text(),
              "1001null");
    EXPECT_EQ(runtestscript(context, "gettype(longchain())").text(), "vector");
}

// Blocks put into the answers before the module threw are still released once each, none of
// those the program handed over among them; the exception is the script's error.
TEST(HostileModule, AnswersLeftBeforeAThrowAreReleasedOnce) {
    LoadingContext context;
    EXPECT_EQ(runtestscript(context, load + "var r = ''; try { argumentsbackthrows(1, [2, 3]); } "
                                            "catch (var e) { r = e.what; }; r")
                  .text(),
              "exception occured: thrown after handing back");
    EXPECT_EQ(runtestscript(context, "errorasresultthrows()").error,
              "t Line 1 Col 1 exception occured: thrown after sharing");
}

// A release that throws is the script's error at its next node; with no node left, a line on
// the run's error stream; outside any run (also the module's end), a line on standard error.
TEST(HostileModule, AReleaseThatThrowsIsReportedAndTheRunGoesOn) {
    const std::string thrown =
        "exception occured: release refused in datahandler_destroy of module " + modulepath;
    auto context = std::make_unique<LoadingContext>();
    EXPECT_EQ(runtestscript(*context, load + "var r = '';\ntry { if (1) { var o = object(); } "
                                             "r = 'missed'; } catch (var e) { r = e; }; r")
                  .text(),
              "t Line 3 Col 36 " + thrown);
    // A temporary proxy, gone with the statement that made it.
    EXPECT_EQ(runtestscript(*context, "object(); 1 + 1;").error, "t Line 1 Col 11 " + thrown);
    const testing::ScriptRun ended =
        runtestscript(*context, "function f() { var kept = object(); return 1; } f();");
    EXPECT_FALSE(ended.failed);
    EXPECT_EQ(ended.errors, thrown + "\n");
    // Two released at once: the one raised waits, the other is written at once; none is lost.
    const testing::ScriptRun both =
        runtestscript(*context,
                      "var s = ''; function g() { var a = object(); var b = object(); return 1; } "
                      "try { g(); g(); s = 'missed'; } catch (var e) { s = e.what; }; s");
    EXPECT_EQ(both.text(), thrown);
    EXPECT_EQ(both.errors, thrown + "\n");
    // Released while the script's own error unwinds it: that error reaches its catch block.
    const testing::ScriptRun unwound =
        runtestscript(*context,
                      "var u = ''; function h() { var a = object(); sharedchild(); } "
                      "try { h(); } catch (var e) { u = e.what; }; u");
    EXPECT_EQ(unwound.text(), malformed("sharedchild"));
    EXPECT_EQ(unwound.errors, thrown + "\n");

    OstrelObjectPtr outside;
    std::string error;
    ASSERT_TRUE(
        context->extensions.back()->calluserfunction("object", {}, outside, error, nullptr));
    EXPECT_EQ(runtestscript(*context, "throwatexit()").text(), "1");
    ::testing::internal::CaptureStderr();
    outside.reset();
    context.reset();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "ostrel: " + thrown +
                  "\nostrel: exception occured: exit refused in module_exit of module " +
                  modulepath + "\n");
}

}  // namespace
}  // namespace ostrel
