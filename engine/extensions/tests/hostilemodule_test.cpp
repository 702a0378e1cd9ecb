// The module host under a module that answers with value blocks that form no tree and throws
// from its release, its debug text and its start: each answer is a script error that names the
// module and the function, every block goes once (the sanitizer build finds a block freed twice
// or never), and the run goes on.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/extensions/tests/openedmodule.h"
#include "engine/values/factories.h"
#include "engine/values/scripterror.h"

namespace ostrel {
namespace {

using testing::LoadingContext;
using testing::runtestscript;

const std::string modulepath = OSTREL_HOSTILEMODULE;
const std::string load = testing::loadline(modulepath);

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
        // Two string blocks over one text, in one list or as result and error; a root that the
        // other answer lists, before or after it.
        {"sharedtext()", "sharedtext", 1},
        {"sharedtextanswers()", "sharedtextanswers", 1},
        {"rootinlist()", "rootinlist", 1},
        {"listedroot()", "listedroot", 1},
        // The program's own blocks: the arguments, one argument, the call position, whole or
        // inside a list of the module's own.
        {"argumentsback(1, [2, 3])", "argumentsback", 1},
        {"argumentback('x')", "argumentback", 1},
        {"argumentinlist('x')", "argumentinlist", 1},
        {"positionback()", "positionback", 1},
        {"LOOP", "getconstantvalue", 1},
        {"var o = object(); o.loop", "datahandler_accessstructuremember", 19},
        {"var o = object(); duplicate(o)", "datahandler_duplicate", 19},
        {"getlibrarysummary('" OSTREL_HOSTILEMODULE "')", "getsummary", 1},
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

// A new block over a text the program sent, wherever the module puts it, is a block reached
// twice: the text goes once, with the program's block.
TEST(HostileModule, ABlockOverATextTheProgramSentIsAScriptError) {
    struct Case {
        const char* script;
        const char* function;
        int column;
    };
    const Case cases[] = {
        {"nametext()", "nametext", 1},
        {"argumenttext('x')", "argumenttext", 1},
        {"argumenttexterror('x')", "argumenttexterror", 1},
        {"argumenttextinlist('x')", "argumenttextinlist", 1},
        // More texts sent than the few held in place: the twentieth argument's.
        {"lastargumenttext(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, "
         "'x')",
         "lastargumenttext", 1},
        {"positiontext()", "positiontext", 1},
        {"prototypetext()", "finduserfunction", 1},
        {"NAMETEXT", "getconstantvalue", 1},
        {"var o = object(); o.nametext", "datahandler_accessstructuremember", 19},
        {"var o = object(); o.nametexterror", "datahandler_accessstructuremember", 19},
        {"var o = object(); removekey(o, 'x')", "datahandler_removestructuremember", 19},
    };
    for (const Case& testcase : cases) {
        LoadingContext context;
        EXPECT_EQ(
            runtestscript(context, load + testcase.script).error,
            "t Line 2 Col " + std::to_string(testcase.column) + " " + malformed(testcase.function))
            << testcase.script;
    }
    // The member calls no script reaches alone.
    auto context = std::make_unique<LoadingContext>();
    ASSERT_EQ(runtestscript(*context, load + "1").text(), "1");
    OstrelObjectPtr object;
    std::string error;
    ASSERT_TRUE(context->extensions.back()->calluserfunction("object", {}, object, error, nullptr));
    OstrelDataHandlerPtr proxy = object->getdatahandler();
    const OstrelObjectPtr value = makestringobject("v", typetagnone);
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"datahandler_getstructuremember",
         [&] {
             OstrelObjectPtr member;
             proxy->getstructuremember("nametext", member, error);
         }},
        {"datahandler_insertstructuremember",
         [&] { proxy->insertstructuremember("nametext", value, error); }},
        {"datahandler_insertstructuremember",
         [&] { proxy->insertstructuremember("valuetext", value, error); }},
    };
    for (const auto& [function, call] : calls) {
        try {
            call();
            ADD_FAILURE() << function << " gave no error";
        } catch (const OstrelErrorException& failure) {
            EXPECT_STREQ(failure.what(), malformed(function).c_str());
        }
    }
    ::testing::internal::CaptureStderr();
    object.reset();
    proxy.reset();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "ostrel: exception occured: release refused in datahandler_destroy of module " +
                  modulepath + "\n");
}

// A text in the layout every module makes, with plain malloc as a module built earlier does, is
// read and freed (the sanitizer build finds a free of memory malloc did not give).
TEST(HostileModule, ATextMadeWithPlainMallocIsReadAndFreed) {
    LoadingContext context;
    EXPECT_EQ(runtestscript(context, load + "plaintext() + '|' + length(plaintext())").text(),
              "plain|5");
}

// Vectors and structures below the depth values may nest read as null, so that what is read
// copies as any value; however deep, a chain is released whole.
TEST(HostileModule, ADeepChainIsCutOnReadingAndReleasedWhole) {
    const std::pair<const char*, const char*> cases[] = {
        {"chain1000()", "1000string"},        {"chain1001()", "1000null"},
        {"longchain()", "1000null"},          {"structurechain1000()", "1000string"},
        {"structurechain1001()", "1000null"},
    };
    for (const auto& [chain, levels] : cases) {
        LoadingContext context;
        EXPECT_EQ(runtestscript(context, load + "var x = " + chain +
                                             "; var copy = x; var copied = duplicate(x); "
                                             "var d = 0; while (gettype(x) == 'vector' || "
                                             "gettype(x) == 'structure') { if (gettype(x) == "
                                             "'vector') { x = x[0]; } else { x = x.m; }; d++; }; "
                                             "d + gettype(x)")
                      .text(),
                  levels)
            << chain;
    }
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

// A start that throws, whatever it throws, fails the load with its text, made while the module
// is loaded, and names the module; the module is let go and the run goes on.
TEST(HostileModule, AStartThatThrowsFailsTheLoadAndNamesTheModule) {
    const std::pair<const char*, const char*> cases[] = {
        {"runtimeerror", "exception occured: start refused"},
        {"int", "exception occured"},
        {"ownclass", "exception occured: own start refused"},
        {"nullwhat", "exception occured: unknown"},
        // Its destructor throws another of the module's own: that one goes too, while the
        // module is loaded.
        {"throwingdestructor", "exception occured"},
    };
    for (const auto& [kind, text] : cases) {
        const std::string path = std::string(OSTREL_THROWINGINIT) + kind + ".so";
        const std::string refusal = std::string(text) + " in module_init of module " + path;
        LoadingContext context;
        EXPECT_EQ(runtestscript(context, "var r = ''; try { uselibrary('" + path +
                                             "'); } catch (var e) { r = e.what; }; r + '|' + 1")
                      .text(),
                  refusal + "|1");
        EXPECT_EQ(runtestscript(context, "uselibrary('" + path + "')").error,
                  "t Line 1 Col 1 " + refusal);
    }
}

// A module that fails to start and whose end throws too: the script catches the failed load, and
// the end's exception, which comes while that error is made, is a line on the run's error stream.
TEST(HostileModule, AnEndThatThrowsAfterAFailedStartLeavesTheLoadCatchable) {
    const std::string path = std::string(OSTREL_THROWINGINIT) + "exitthrows.so";
    LoadingContext context;
    const testing::ScriptRun run =
        runtestscript(context, "var r = ''; try { uselibrary('" + path +
                                   "'); } catch (var e) { r = e.what; }; r + '|' + 1");
    EXPECT_EQ(run.text(),
              "exception occured: start refused in module_init of module " + path + "|1");
    EXPECT_EQ(run.errors,
              "exception occured: exit refused in module_exit of module " + path + "\n");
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
