// The call node and try/catch: recursion limit, the debugger state across calls and errors,
// which errors try/catch catches and what the caught value holds.
#include <gtest/gtest.h>

#include "engine/interpreter/debuggerbase.h"
#include "engine/interpreter/tests/scriptedfrontend.h"
#include "engine/testsupport/scriptrun.h"

namespace ostrel {
namespace {

using testing::expectscripts;
using testing::ScriptedFrontEnd;

TEST(CallEvaluation, Calls) {
    expectscripts({
        {"t", "function f(n) { return n <= 0 ? 0 : 1 + f(n - 1); } f(40)", "40"},
        {"t", "function f(n) { return n <= 0 ? 0 : 1 + f(n - 1); } f(60)",
         "<error> t Line 1 Col 41 too many recursive calls: f"},
        // A return inside the function ends only the function.
        {"t", "function f() { return 1; } f(); 2", "2"},
        {"t", "function f() { } f()", ""},
        {"t", "containskey({a: 1}, 'a')", "1"},
        {"t", "removekey({a: 1}, 'a', 3)",
         "<error> t Line 1 Col 1 function removekey(a,b,c) not existing maybe you mean: "
         "removekey(a,b)"},
        // A failing built-in stands at the call.
        {"t", "var x = 1;\n  containskey([1], 'x')", "<error> t Line 2 Col 3 long value expected"},
        {"t", "try { substitute('a', '(', 'b'); } catch (var e) { e.what }",
         "regular expression error"},
        // An invalid expression in match is the one foreign failure that try/catch cannot catch.
        {"t", "try { match('abc', '('); } catch (var e) { 'caught' }",
         "<error> t Line 1 Col 7 exception occured: regular expression error"},
    });
}

TEST(CallEvaluation, TryCatch) {
    expectscripts({
        // Without catch the error is swallowed and its value is the try's value.
        {"t", "try { 1/0; }", "t Line 1 Col 9 division by 0"},
        {"t", "try { 1/0; } catch (e) { }", "<error> t Line 1 Col 1 variable e is not defined"},
        {"t", "var e; try { 1/0; } catch (e) { 'in catch' }", "in catch"},
        {"t", "var e; try { 1/0; } catch (e) { } e.isfatalerror", "0"},
        // An error in the catch block is not caught by the same try, but by an outer one.
        {"t", "try { try { 1/0; } catch (var e) { [1][-1]; } } catch (var f) { f.what }",
         "vector index must be a positive number"},
        // The catch variable lives in a scope of its own.
        {"t", "try { 1/0; } catch (var err) { } err",
         "<error> t Line 1 Col 34 variable not defined: err"},
        {"t",
         "var n = 0; try { for (var i = 0; i < 5; i++) { n++; if (i == 2) [1][-1]; } } catch (var "
         "e) { } n",
         "3"},
        // A goto out of a try block is reported, and not by this try.
        {"t", "try { goto x; } catch (var e) { 'caught' } x: 1",
         "<error> t Line 1 Col 7 goto to label not allowed: x"},
    });
}

// A context whose debugger is stepping over: a call must leave the run mode as it was, also
// when the call is left by an error.
TEST(CallEvaluation, RunModeAndReturnFlagSurviveErrors) {
    const char* scripts[] = {
        "function f() { 1/0; } try { f(); } catch (var e) { } 1",
        "function f() { return [1][-1]; } try { f(); } catch (var e) { } 1",
        "function f() { return 'a' =~ '('; } try { f(); } catch (var e) { } 1",
    };
    for (const char* script : scripts) {
        OstrelContextBase context;
        auto* frontend = new ScriptedFrontEnd({}, std::make_shared<ScriptedFrontEnd::Transcript>());
        frontend->whenempty = "n";
        context.setdebugger(frontend, context);
        context.setrunmode(runmode_stepover);
        EXPECT_EQ(testing::runtestscript(context, script).text(), "1") << script;
        EXPECT_EQ(context.runmode(), runmode_stepover) << script;
        EXPECT_FALSE(context.returnpending) << script;
        EXPECT_EQ(context.scopedepth(), 1) << script;
        EXPECT_TRUE(context.callstack.empty()) << script;
    }
}

}  // namespace
}  // namespace ostrel
