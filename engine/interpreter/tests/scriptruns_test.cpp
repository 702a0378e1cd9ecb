// Whole scripts through the parser and runscript: the scope and lookup rules, parameters and
// the recursion limit as scripts see them.
#include <gtest/gtest.h>

#include <string>

#include "engine/testsupport/scriptrun.h"

namespace ostrel {
namespace {

using testing::runtestscript;

TEST(ScriptRuns, ScopesAndLookupRules) {
    struct Case {
        const char* script;
        const char* result;
    };
    const Case cases[] = {
        {"var x = 1; function f() { return x; } f();", "1"},
        {"function f() { return y; } function g() { var y = 2; return f(); } g();",
         "t Line 1 Col 23 variable not defined: y"},
        {"var x = 1; function f() { var x = 2; return ::x; } f();", "1"},
        {"function f() { var ::g = 5; } f(); g;", "5"},
        {"var x = 1; { var x = 2; } x;", "1"},
        {"var x = 1; var x = 2;", "t Line 1 Col 16 variable is defined multiple: x"},
        {"auto var x = 1; auto var x = 2; x;", "2"},
        {"function f(a) { a = 5; } var v = 1; f(v); v;", "1"},
        {"function f(&a) { a = 5; } var v = 1; f(v); v;", "5"},
        {"function f() { return 1; } function f(a) { return 2; } f(0);", "2"},
        {"function endless(x) { return x + endless(x); }; endless(1);",
         "t Line 1 Col 34 too many recursive calls: endless"},
    };
    for (const Case& testcase : cases) {
        EXPECT_EQ(runtestscript(testcase.script).text(), testcase.result) << testcase.script;
    }
}

}  // namespace
}  // namespace ostrel
