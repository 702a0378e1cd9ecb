// Whole scripts through the parser and runscript: the scope and lookup rules, parameters and
// the recursion limit as scripts see them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "engine/testsupport/scriptrun.h"

namespace ostrel {
namespace {

using testing::runtestscript;

struct Case {
    const char* script;
    const char* result;
};

void expectresults(std::initializer_list<Case> cases) {
    for (const Case& testcase : cases) {
        EXPECT_EQ(runtestscript(testcase.script).text(), testcase.result) << testcase.script;
    }
}

TEST(ScriptRuns, ScopesAndLookupRules) {
    expectresults({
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
    });
}

// Which definition a call reaches when several share a name, wherever they stand and however
// deep the call is.
TEST(ScriptRuns, RedefinitionAndShadowingOfFunctions) {
    expectresults({
        // Of two definitions with the same parameter count the first is called.
        {"function f(a) { return 'first'; } function f(b) { return 'second'; } f(0);", "first"},
        // An exact count beats a variadic definition, before or after it.
        {"function f(...) { return 'v'; } function f(a) { return 'one'; } f(1) + f() + f(1, 2);",
         "onevv"},
        {"function f(a) { return 'one'; } function f(...) { return 'v'; } f(1) + f(1, 2);", "onev"},
        // Of two variadic definitions the later is called, even below its fixed parameters.
        {"function f(...) { return 1; } function f(a, b, ...) { return 2; } f();", "2"},
        // A definition inside a function body is known everywhere, before the outer one runs.
        {"function outer() { function inner() { return 'in'; } return 0; } inner();", "in"},
        // A script function takes the call from a built-in of the same name and count only.
        {"function abs(x) { return 'mine'; } abs(-1);", "mine"},
        {"function abs(x, y) { return 'mine'; } abs(-1);", "1"},
        // A variable of the function's name does not hide the function.
        {"function f() { return 1; } function g() { var f = 5; return f() + f; } g();", "6"},
        // Deep in a recursion the calls still reach the right records.
        {"function f(n) { return n == 0 ? g(0, 0) : f(n - 1); } function g(...) { return 'v'; }"
         " function g(a, b) { return 'two'; } f(45);",
         "two"},
    });
}

}  // namespace
}  // namespace ostrel
