// eval and ostrelexecute: values and the text results of errors inside eval, fatal ones too,
// nested eval, the eval depth after a failure, the debugger's quit that passes through, the
// bounded parse cache, script files run in a scope of their own, failing with the file's error,
// and both nested in themselves up to the recursion limit.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/interpreter/tests/scriptedfrontend.h"
#include "engine/interpreter/tests/testsupport.h"
#include "engine/testsupport/scriptrun.h"
#include "platform/tests/delayedlook.h"

namespace ostrel {
namespace {

using testing::runtestscript;

TEST(EvalFunctions, ValuesAndErrorTexts) {
    testing::expectscripts({
        {"sysfuncparsehex1", "eval('0x13')", "19"},
        {"sysfuncevaloften1",
         "var all; for (var i = 1; i <= 10; i++)  all.push(eval('i * 7')); all",
         "[7,14,21,28,35,42,49,56,63,70]"},
        {"sysfunceval1", "eval('3+4*5')", "23"},
        {"sysfunceval2", "eval('3/0')", "<evalerror> Line 1 Col 3 division by 0"},
        {"sysfunceval3", "eval('3+(4*')",
         "<evalerror> Line 1 Col 6 invalid syntax: unexpected token "},
        // Text without a statement gives no value.
        {"t", "eval('')", ""},
        {"t", "var x = eval('  '); isdefined(x)", "0"},
        // Nested: the inner error is the inner call's text, the outer call just passes it on.
        {"t", "eval(\"eval('1+2')*2\")", "6"},
        {"t", "eval(\"eval('3/0')\")", "<evalerror> Line 1 Col 3 division by 0"},
        {"t", "eval(\"eval('3/0') + 1/0\")", "<evalerror> Line 1 Col 17 division by 0"},
        // After a failure the depth is back where it was: top level again, and nested again.
        {"t", "eval('3+(4*');\n__LINE__()", "2"},
        {"t", "eval('3/0'); eval('__LINE__()')",
         "<evalerror> Line 1 Col 1 __LINE__() is not allowed during eval"},
        {"t", "eval(\"eval('3/0'); __LINE__()\")",
         "<evalerror> Line 1 Col 14 __LINE__() is not allowed during eval"},
        // The evaluated text sees and changes the caller's variables.
        {"t", "var x = 2; eval('x = x * 21'); x", "42"},
    });
}

TEST(EvalFunctions, FatalErrorsBecomeTheResultToo) {
    testing::expectscripts({
        {"t", "var n = 0; var r = eval('a: n++; goto a;'); r + '|went on'",
         "<evalerror> Line 1 Col 9 goto loop never ending|went on"},
        {"t",
         "var r = 'no'; try { r = eval(\"match('a', '(')\"); } catch (var e) { r = e.what; } r",
         "<evalerror> Line 1 Col 1 exception occured: regular expression error"},
    });
    const testing::ScriptRun run = runtestscript("eval('a: goto a;')");
    EXPECT_FALSE(run.failed);
    // Allowed to nest deeper than the stack goes, the innermost eval gives the stack limit.
    const std::string deep =
        runtestscript("var s = 'eval(s);'; eval(s)",
                      {.setup = [](OstrelContextBase& context) { context.maxrecursions = 65534; }})
            .result;
    EXPECT_TRUE(deep.starts_with("<evalerror> Line 1 Col ")) << deep;
    EXPECT_TRUE(deep.ends_with(" stack limit reached")) << deep;
}

// Text that evaluates itself nests like a recursive call and stops at the same limit, the
// innermost eval giving the error as its result; every eval in progress counts as one level.
TEST(EvalFunctions, NestedEvalsStopAtTheRecursionLimit) {
    const auto run = [](const std::string& script, int32_t limit) {
        return runtestscript(script, {.setup =
                                          [limit](OstrelContextBase& context) {
                                              context.maxrecursions = limit;
                                          }})
            .result;
    };
    const std::string counting = "var d = 0; var s = 'd++; eval(s);'; eval(s); d";
    EXPECT_EQ(run("var s = 'eval(s);'; eval(s)", 100),
              "<evalerror> Line 1 Col 1 too many recursive calls: eval");
    EXPECT_EQ(run(counting, 100), "99");
    EXPECT_EQ(run(counting, 10), "9");
    EXPECT_EQ(run(counting, 2), "1");
    // A function that evaluates a call of itself: two scopes and one eval a level.
    EXPECT_EQ(run("var d = 0; function f() { d++; eval('f()'); } f(); d", 100), "33");
}

TEST(EvalFunctions, QuittingTheDebuggerInsideEvalEndsTheRun) {
    // Step from the eval call into f, which the evaluated text calls, and quit there.
    testing::DebugSession session({"s", "s", "q"});
    EXPECT_EQ(session.run("function f() {\n  return 1;\n}\nvar r = eval('f()');\n'went on'"),
              "<error> t.ostrel Line 2 Col 3 aborted by user");
    EXPECT_TRUE(session.fatal);
    EXPECT_EQ(session.context.evaldepth, 0);
}

TEST(EvalFunctions, CacheKeepsTheMostRecentTexts) {
    testing::CapturingContext context;
    runtestscript(context, "eval('1+1'); eval('1+1'); eval('2+2')");
    EXPECT_EQ(context.evalcache.size(), 2u);
    EXPECT_TRUE(context.evalcache.contains("1+1"));
    const testing::ScriptRun run =
        runtestscript(context, "var s = 0; for (var i = 0; i < 1100; i++) s += eval('' + i); s");
    EXPECT_EQ(run.result, "604450");
    EXPECT_EQ(context.evalcache.size(), OstrelContextBase::evalcachecapacity);
    EXPECT_FALSE(context.evalcache.contains("1+1"));
    EXPECT_TRUE(context.evalcache.contains("1099"));
}

TEST(EvalFunctions, ExecutedFilesRunInAScopeOfTheirOwn) {
    const testing::ScratchFolder scratch;
    const std::string defines =
        scratch.write("defines.ostrel", "var x = 5; function f() { return 7; } x * 2");
    const std::string fails = scratch.write("fails.ostrel", "1;\nreturn 12/0");
    const std::string loops = scratch.write("loops.ostrel", "a: goto a;");
    const std::string usesglobal = scratch.write("global.ostrel", "return 12*globalvar");
    const std::string missing = scratch.path("missing.ostrel");
    const auto run = [](const std::string& script) { return runtestscript(script).result; };

    EXPECT_EQ(run("var globalvar = 13; ostrelexecute('" + usesglobal + "')"), "156");
    // The functions it defines stay (called through eval, which the pre-check of called
    // functions does not look into); its variables are gone.
    EXPECT_EQ(run("var r = ostrelexecute('" + defines + "'); r + '|' + eval('f()')"), "10|7");
    EXPECT_EQ(run("ostrelexecute('" + defines + "'); eval('x')"),
              "<evalerror> Line 1 Col 1 variable not defined: x");
    EXPECT_EQ(run("ostrelexecute('" + fails + "')"),
              "<error> t Line 1 Col 1 " + fails + " " + fails + " Line 2 Col 11 division by 0");
    EXPECT_EQ(
        run("var r; try { ostrelexecute('" + fails + "'); } catch (var e) { r = 'caught'; } r"),
        "caught");
    EXPECT_EQ(run("ostrelexecute('" + missing + "')"),
              "<error> t Line 1 Col 1 error reading script file: " + missing);
    // One made at the name after the look found none (another user's, at a free name in a shared
    // folder) is not run.
    {
        const testing::DelayedLook late(testing::DelayedLook::Call::stat, missing,
                                        [&] { scratch.write("missing.ostrel", "'made since'"); });
        EXPECT_EQ(run("ostrelexecute('" + missing + "')"),
                  "<error> t Line 1 Col 1 error reading script file: " + missing);
        EXPECT_TRUE(late.happened());
    }
    // A fatal error of the file ends the calling script too, past its try, where the file has
    // it: the call's position does not come in front.
    const std::string syntax = scratch.write("syntax.ostrel", "1;\nvar x = 1 + ;");
    const std::string undefined = scratch.write("undefined.ostrel", "var a = 1;\n  a = b;");
    const std::string nested = scratch.write("nested.ostrel", "ostrelexecute('" + syntax + "');");
    const std::pair<std::string, std::string> fatals[] = {
        {loops, loops + " Line 1 Col 4 goto loop never ending"},
        {syntax, syntax + " Line 2 Col 13 invalid syntax: unexpected token ;"},
        {undefined, undefined + " Line 2 Col 7 variable not defined: b"},
        {nested, syntax + " Line 2 Col 13 invalid syntax: unexpected token ;"},
    };
    for (const auto& [file, error] : fatals) {
        const testing::ScriptRun fatal =
            runtestscript("1;\ntry { ostrelexecute('" + file + "'); } catch (var e) { 'caught' }");
        EXPECT_TRUE(fatal.fatal);
        EXPECT_EQ(fatal.error, error);
    }
}

TEST(EvalFunctions, ExecutedFilesNestedInOneAnotherStopAtTheRecursionLimit) {
    const testing::ScratchFolder scratch;
    const std::string self = scratch.path("self.ostrel");
    scratch.write("self.ostrel", "n++; ostrelexecute('" + self + "');");
    const testing::ScriptRun run =
        runtestscript("var n = 0; try { ostrelexecute('" + self + "'); } catch (var e) { } n",
                      {.setup = [](OstrelContextBase& context) { context.maxrecursions = 10; }});
    EXPECT_EQ(run.result, "5");
}

class NoFileAccess : public testing::CapturingContext {
public:
    bool checkfileaccess(const std::string&, char mode) override {
        asked += mode;
        return false;
    }
    std::string asked;
};

TEST(EvalFunctions, ExecutingAFileAsksForIncludeAccess) {
    const testing::ScratchFolder scratch;
    const std::string file = scratch.write("a.ostrel", "1");
    NoFileAccess context;
    EXPECT_EQ(runtestscript(context, "ostrelexecute('" + file + "')").result,
              "<error> t Line 1 Col 1 no permission to read script file: " + file);
    EXPECT_EQ(context.asked, "i");
}

}  // namespace
}  // namespace ostrel
