// Statement lists, blocks, goto, variable statements and postfix operations: what scripts see
// of them, beyond the suite cases.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/tests/testsupport.h"
#include "engine/testsupport/scriptrun.h"

namespace ostrel {
namespace {

using testing::expectscripts;
using testing::runtestscript;
using testing::ScriptRunOptions;

TEST(StatementEvaluation, Goto) {
    expectscripts(
        {
            // Forward out of a block into the enclosing list: the rest of the block is skipped.
            {"t", "var s=''; { s += 'in'; goto out; s += 'skipped'; } s += 'x'; out: s += 'out'; s",
             "inout"},
            // A label that ends a list gives nothing.
            {"t", "1; goto a; 2; a:", ""},
            {"t", "1; function f() { } ", ""},
            // Two labels of one name fail only once a goto looks for them.
            {"t", "a: 1; a: 2; 3", "3"},
            {"t", "goto a; a: 1; a: 2;",
             "<error> t Line 1 Col 15 label is defined twice in same scope: a"},
            // At most the loop limit of jumps per list evaluation.
            {"t", "var n = 0; a: n++; if (n < 5) goto a; n", "5"},
            {"t", "var n = 0; a: n++; if (n < 6) goto a; n",
             "<error> t Line 1 Col 31 goto loop never ending"},
            {"t", "var n = 0; try { a: n++; goto a; } catch (var e) { 'caught' }",
             "<error> t Line 1 Col 26 goto loop never ending"},
            // A goto leaves a loop like break does; the enclosing list finds the label.
            {"t", "var n = 0; while (true) { n++; goto done; } done: n", "1"},
            {"t",
             "var n = 0; for (var i = 0; i < 3; i++) { for (;;) { n++; goto on; } on: n += 10; } n",
             "33"},
            {"t", "var n = 0; repeat { n++; goto done; } until (false); done: n", "1"},
            {"t", "var n = 0; foreach (var x in [1,2,3]) { n += x; goto done; } done: n", "1"},
            {"t", "var n = 0; switch (1) { case 1: n = 1; goto done; case 2: n = 2; } done: n",
             "1"},
            {"t", "goto nowhere; 1", "<error> t Line 1 Col 1 goto label not found: nowhere"},
        },
        {.maxloopcount = 4});
}

TEST(StatementEvaluation, VariableStatements) {
    expectscripts({
        {"t", "var a, b = 3", "3"},
        {"t", "var a, b = 3; a == null", "1"},
        {"t", "auto var x = 1; auto var x; x", "1"},
        {"t", "var x = 1; var x = 2;", "<error> t Line 1 Col 16 variable is defined multiple: x"},
        // "=&" makes the new variable and its source one object.
        {"t", "var x = 1; var r =& x; r = 5; x", "5"},
        {"t", "var x = 1; var r = x; r = 5; x", "1"},
        {"t", "var x = 1; undef x; undef x; var x = 2; x", "2"},
        // A var statement gives the value of its last name in the current scope.
        {"t", "var x = 7; { auto var x; }", ""},
        {"t", "var x = 7; undef x", ""},
    });
}

TEST(StatementEvaluation, PostfixOperations) {
    expectscripts({
        {"t", "var a = 1; var b = a++ + a; b + '|' + a", "2|2"},
        {"t", "var a; a++; a", "1"},
        {"t", "var a = '007'; a++; a", "8"},
        {"t", "pi++", "<error> t Line 1 Col 1 const object must not be changed"},
        {"t", "var s = 'abc'; s++", "<error> t Line 1 Col 16 double value expected"},
        // Postfix operations of a call's arguments are applied before the call.
        {"t", "var x = 1; function f(a) { return a + '|' + x; } f(x++)", "1|2"},
        // The condition of an if is complete before its branch runs.
        {"t", "var x = 1; if (x++ == 1) x; else 'no'", "2"},
        // A conditional operator keeps them to the end of the statement.
        {"t", "var x = 1; var y = (x++ == 1) ? x : 'no'; y", "1"},
    });
}

// A postfix step whose value nothing reads is made at once while nothing is instrumented, and
// after the statement under a profile: both must give the same values, errors and positions,
// also where the step meets another queued step, a reference, a collection or a call.
TEST(StatementEvaluation, PostfixStepsAlikeWithAndWithoutAProfile) {
    struct Case {
        const char* script;
        const char* expected;
    };
    const Case cases[] = {
        {"var n = 0; var i; for (i = 0; i < 5; i++) n += i; n + '|' + i", "10|5"},
        {"var n = 9; var i = 0; for (; i < 3; n--) i++; n + '|' + i", "6|3"},
        {"var a; a++; a--; a++; a", "1"},
        {"var s = 'abc'; s++; 1", "<error> t Line 1 Col 16 double value expected"},
        {"pi++; 1", "<error> t Line 1 Col 1 const object must not be changed"},
        {"var v = [1]; v++; 1", "<error> t Line 1 Col 14 double value expected"},
        {"var v = [1]; v[0]++; v[0]++; v[0]", "3"},
        {"var s; s.m = 1; s.m++; s.m++; s.m", "3"},
        {"var j = 0; var a = [5, 7]; a[j++]++; 1; a[0] + '|' + a[1] + '|' + j", "6|7|1"},
        {"var j = 0; var a = [0]; a[0] =& j; a[j++]++; 1; j", "2"},
        {"function f() { return 0; } var a = [3]; a[f()]++; a[f()]--; a[f()]++; a[0]", "4"},
        // The last statement's value is the script's: the old value.
        {"var x = 5; x++", "5"},
    };
    const ScriptRunOptions profiled{
        .setup = [](OstrelContextBase& context) { context.setprofiling(true); }};
    for (const Case& testcase : cases) {
        EXPECT_EQ(runtestscript(testcase.script).result, testcase.expected) << testcase.script;
        EXPECT_EQ(runtestscript(testcase.script, profiled).result, testcase.expected)
            << testcase.script;
    }
}

TEST(StatementEvaluation, StandardExceptionsBecomeScriptErrors) {
    expectscripts({
        // A failing regular expression in a statement is an ordinary error of the list.
        {"t", "try { 'abc' =~ '('; } catch (var e) { e.what }",
         "exception occured: regular expression error"},
        {"t", "'abc' =~ '('", "<error> t Line 1 Col 1 exception occured: regular expression error"},
        // It stands at the statement that was running, not at the first of its list.
        {"t", "var a = 1;\n\nvar b = 'abc' =~ '(';",
         "<error> t Line 3 Col 1 exception occured: regular expression error"},
        {"t", "function f() {\n  var c = 2;\n  var b = 'abc' =~ '(';\n}\nf();",
         "<error> t Line 3 Col 3 exception occured: regular expression error"},
    });
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

// Exit requested ends every list and loop at once, with no value; the rest never runs.
TEST(StatementEvaluation, ExitEndsEverything) {
    const char* scripts[] = {
        "var n = 0; for (var i = 0; i < 5; i++) { n++; if (i == 2) cube(1); } n = 100; n",
        "var n = 0; function f() { foreach (var x in [1,2,3]) { n++; if (x == 3) { cube(1); n = "
        "50; } } } "
        "f(); n = 100; n",
        "var n = 0; { { n = 3; switch (1) { case 1: cube(1); n = 50; } } n = 60; } n = 100; n",
        "var n = 0; do { n = 3; cube(1); n = 50; } while (false); n = 100; n",
    };
    for (const char* script : scripts) {
        OstrelContextBase context;
        auto extension = std::make_unique<testing::SampleExtension>("sample");
        OstrelContextBase* running = &context;
        extension->oncall = [running](const std::string&, const OstrelObjectList&, OstrelObjectPtr&,
                                      std::string&) {
            running->exitrequested = true;
            return true;
        };
        context.registerextension(std::move(extension));
        EXPECT_EQ(testing::runtestscript(context, script).text(), "<none>") << script;
        const OstrelObjectPtr n = context.getglobalvariable("n");
        ASSERT_TRUE(n) << script;
        EXPECT_EQ(n->tostring(), "3") << script;
    }
}

}  // namespace
}  // namespace ostrel
