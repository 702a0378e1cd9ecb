// Conditionals and loops: truth values, the loop limits counted exactly, break and continue
// kept inside their loop, foreach bindings and what the loop variable keeps afterwards.
#include <gtest/gtest.h>

#include "engine/testsupport/scriptrun.h"

namespace ostrel {
namespace {

using testing::expectscripts;

TEST(LoopEvaluation, Conditions) {
    expectscripts({
        {"t", "if ('abc') 1", "<error> t Line 1 Col 5 boolean value expected"},
        {"t", "if ([1]) 1", "<error> t Line 1 Col 5 boolean value expected"},
        {"t", "function f() { } if (f()) 1", "<error> t Line 1 Col 22 condition expected"},
        {"t", "if ('YES') 1", "1"},
        {"t", "if ('nein') 1; else 2", "2"},
        {"t", "'abc' ? 1 : 2", "<error> t Line 1 Col 1 boolean value expected"},
        {"t", "var n = 0; while ('x') n++", "<error> t Line 1 Col 12 boolean value expected"},
        {"t", "var n = 0; repeat { n++; } until ('x'); n",
         "<error> t Line 1 Col 12 boolean value expected"},
    });
}

TEST(LoopEvaluation, LimitsCountPasses) {
    // With a limit of 3 a loop may pass 4 times; the fifth pass fails.
    expectscripts(
        {
            {"t", "var n = 0; for (var i = 0; i < 4; i++) n++; n", "4"},
            {"t", "var n = 0; for (var i = 0; i < 5; i++) n++; n",
             "<error> t Line 1 Col 28 loop never ending"},
            {"t", "var n = 0; while (n < 4) n++; n", "4"},
            {"t", "var n = 0; do { n++; } while (n < 4); n", "4"},
            {"t", "var n = 0; do { n++; } while (n < 5); n",
             "<error> t Line 1 Col 31 loop never ending"},
            {"t", "var n = 0; repeat { n++; } until (n == 5); n",
             "<error> t Line 1 Col 35 loop never ending"},
            // Every entry of a loop has its own budget, nested loops too.
            {"t", "var n = 0; for (var i = 0; i < 4; i++) for (var j = 0; j < 4; j++) n++; n",
             "16"},
            // A foreach is bounded by its collection, not by the loop limit.
            {"t", "var n = 0; foreach (var x in [1..10]) n++; n", "10"},
            // The loop error is an ordinary one: try/catch catches it.
            {"t", "try { while (true) ; } catch (var e) { e.what }", "loop never ending"},
        },
        {.maxloopcount = 3});
}

TEST(LoopEvaluation, BreakContinueAndReturn) {
    expectscripts({
        {"t",
         "var s = ''; for (var i = 0; i < 3; i++) { for (var j = 0; j < 3; j++) { if (j == 1) "
         "break; s += i + '' + j + ' '; } } s",
         "00 10 20 "},
        {"t", "var s = 'x'; var i = 0; do { i++; if (i == 2) continue; s += i; } while (i < 4); s",
         "x134"},
        {"t",
         "var s = 'x'; foreach (var x in [1,2,3,4]) { if (x == 2) continue; if (x == 4) break; s "
         "+= x; } s",
         "x13"},
        {"t",
         "function f() { for (;;) { foreach (var x in [1,2]) { while (true) { return x * 10; } } } "
         "} f()",
         "10"},
        // A loop gives a value only when a return ended it.
        {"t", "for (var i = 0; i < 2; i++) i", ""},
        {"t", "var x = 5; function f() { return x; } var y = f(); y = 6; x", "5"},
    });
}

TEST(LoopEvaluation, Foreach) {
    expectscripts({
        {"t", "foreach (var x in 5) 'ran'", ""},
        {"t", "var n; foreach (var x in n) 'ran'", ""},
        {"t", "function f() { } foreach (var x in f()) 'ran'", ""},
        // Structure member names come as values of their own text: "1" equals 1.
        {"t", "var s = ''; foreach (var k in {b: 1, 1: 2, a: 3}) s += (k == 1) + ':' + k + ' '; s",
         "1:1 0:a 0:b "},
        // The variable is bound to the element itself.
        {"t", "var v = [{n: 1}, {n: 2}]; foreach (var e in v) e.n = e.n * 10; v",
         "[{n: 10},{n: 20}]"},
        {"t", "var v = [1,2]; foreach (var x in v) x = 3;",
         "<error> t Line 1 Col 37 const object must not be changed"},
        // Afterwards an outer loop variable keeps the last value as its own.
        {"t", "var v = ['a','b']; var x; foreach (x in v) ; x = 'z'; v", "['a','b']"},
        {"t", "var v = [[1],[2]]; var x; foreach (x in v) ; x[0] = 9; v + x", "[[1],[2]][9]"},
        {"t", "var v = ['a','b']; var x; foreach (x in v) { if (x == 'a') break; } x = 'z'; v",
         "['a','b']"},
        {"t",
         "var v = ['a','b']; var x; try { foreach (x in v) 1/0; } catch (var e) { } x = 'z'; x + v",
         "z['a','b']"},
        {"t", "var v = [1]; var x = 'const'; foreach (x in v) ; x = 2; x", "2"},
        // Elements the body appends are not visited.
        {"t",
         "var v = [1,2]; var n = 0; foreach (var x in v) { v[v.containskey(5) ? 9 : 5] = 0; n++; } "
         "n",
         "2"},
    });
}

}  // namespace
}  // namespace ostrel
