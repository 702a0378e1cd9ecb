// By-value structure parameters bound to the caller's value: which functions may, and that their
// calls give what calls with copies give.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/interpreter/borrowedparameters.h"
#include "engine/interpreter/contextbase.h"
#include "engine/testsupport/scriptrun.h"

namespace ostrel {
namespace {

using testing::expectscripts;

TEST(BorrowedParameters, OnlyBodiesThatChangeNothingBorrow) {
    struct Case {
        const char* definition;
        int32_t count;
        uint32_t borrowable;
    };
    const Case cases[] = {
        {"function f(a, b) { return a.score < b.score; }", 2, 3},
        {"function f(a, b) { return a.x < b.x && a.y == b.y || a.z != null; }", 2, 3},
        {"function f(a, b) { if (a.x < 1) return 1; return a.z * 2 == 4; }", 2, 1},
        {"function f(a, &b) { return a.x < b.x; }", 2, 1},
        // Anything that may change a value, run code or hand a parameter on.
        {"function g(x) { return 1; } function f(a, b) { return g(a) < b.x; }", 2, 0},
        {"function f(a) { a.x = 1; return a.x < 2; }", 1, 0},
        {"function f(a) { return a.x++ < 1; }", 1, 0},
        {"function f(a) { var t = a.x < 1; return t; }", 1, 0},
        {"function f(a) { return a < 1; }", 1, 0},
        {"function f(a) { return a.x; }", 1, 0},
        {"function f(a) { return -a.x < 0; }", 1, 0},
        {"function f(a) { return a.x.y < 1; }", 1, 0},
        {"function f(a) { return a.x < limit; }", 1, 0},
        {"function f(a, ...) { return a.x < 1; }", 1, 0},
    };
    for (const Case& testcase : cases) {
        OstrelContextBase context;
        const testing::ScriptRun run = testing::runtestscript(context, testcase.definition);
        ASSERT_FALSE(run.failed) << testcase.definition << ": " << run.error;
        const UserFunction* function = context.findscriptfunction("f", testcase.count);
        ASSERT_NE(function, nullptr) << testcase.definition;
        EXPECT_EQ(borrowableparameters(*function), testcase.borrowable) << testcase.definition;
    }
}

TEST(BorrowedParameters, CallsGiveWhatCopiesGive) {
    expectscripts({
        // A member that is missing or null is read through the parameter's own copy, and
        // the caller's value stays as it was, also when it is a variable of the same name.
        {"t", "var r = {x: 1}; function f(a) { return a.y == null; } [f(r), f(r), r]",
         "[1,1,{x: 1}]"},
        {"t", "var a = {x: 3}; function h(a) { return a.w == null; } [h(a), a]", "[1,{x: 3}]"},
        {"t",
         "function g(a, b) { return a.x < b.x && a.z == 1 || a.x > b.x; }"
         "var p = {x: 1}; var q = {x: 2}; [g(p, q), g(q, p), p, q]",
         "[0,1,{x: 1},{x: 2}]"},
        {"t",
         "var v = [{k: 2}, {k: 1}, {k: 3}]; function cmp(a, b) { return a.k < b.k || a.n == 5; }"
         "[sort(v, 'cmp'), v]",
         "[[{k: 1},{k: 2},{k: 3}],[{k: 2},{k: 1},{k: 3}]]"},
        {"t", "var p = {x: 1}; function two(a, b) { return a.x + b.x; } [two(p, p), p]",
         "[2,{x: 1}]"},
        {"t", "function f(a) { return a.x == 1; } var e = {}; [f(null), f(e), f(e), e]",
         "[0,0,0,{}]"},
        // A member that a reference shares: the copy is made, and sees later changes no more
        // than any copy would.
        {"t",
         "var t = 5; var s = {x: 0}; s.x =& t; function one(a) { return a.x * 2; }"
         "var first = one(s); t = 7; [first, one(s), s]",
         "[10,14,{x: 7}]"},
        // A value that the copy refuses is refused as before.
        {"t",
         "var c = {n: 1}; c.self =& c; function one(a) { return a.n * 2; }"
         "try { one(c); } catch (var e) { e.what }",
         "value contains itself"},
    });
}

}  // namespace
}  // namespace ostrel
