// Switch: the label that matches first, ranges of numbers and characters, labels that are
// not constant, and break and continue inside loops.
#include <gtest/gtest.h>

#include "engine/testsupport/scriptrun.h"

namespace ostrel {
namespace {

using testing::expectscripts;

TEST(SwitchEvaluation, Labels) {
    expectscripts({
        // A default before a matching label wins; the labels after it are never reached.
        {"t", "switch (3) { default: 'default'; break; case 3: 'three'; }", "default"},
        {"t", "switch (4) { case 3: 'three'; }", ""},
        {"t", "switch (50) { case 0..100: 'in'; }", "in"},
        {"t", "switch (101) { case 0..100: 'in'; break; default: 'out'; }", "out"},
        {"t", "switch (-2) { case -5..-1: 'negative'; }", "negative"},
        {"t", "switch ('c') { case 'a'..'z': 'letter'; }", "letter"},
        {"t", "switch ('\xE4') { case '\xC0'..'\xFF': 'high'; }", "high"},
        {"t", "switch ('5') { case 5: 'number'; }", "number"},
        {"t", "switch (5) { case '05': 'text'; }", "text"},
        {"t", "var n; switch (n) { case null: 'null'; }", "null"},
        {"t", "switch (0) { case null: 'null'; break; default: 'zero'; }", "zero"},
        {"t", "var v = 7; switch (7) { case 1: 'one'; break; case v: 'variable'; }", "variable"},
        // Falling through later labels until a break.
        {"t",
         "var s = ''; switch (1) { case 1: s += 'a'; case 2: s += 'b'; break; case 3: s += 'c'; } "
         "s",
         "ab"},
        // The second evaluation finds the label through the table.
        {"t",
         "function f(x) { switch (x) { case 1: return 'one'; case 2..4: return 'few'; } return "
         "'many'; } f(3) + f(1) + f(3) + f(9)",
         "fewonefewmany"},
    });
}

TEST(SwitchEvaluation, BreakAndContinueInLoops) {
    expectscripts({
        {"t",
         "var s = ''; for (var i = 0; i < 3; i++) { switch (i) { case 1: continue; } s += i + ','; "
         "} s",
         "0,2,"},
        {"t",
         "var s = ''; for (var i = 0; i < 3; i++) { switch (i) { case 1: break; } s += i + ','; } "
         "s",
         "0,1,2,"},
        {"t",
         "var s = 0; try { switch (1) { case 1: [1][-1]; } } catch (var e) { } for (var i = 0; i < "
         "2; i++) s++; s",
         "2"},
    });
}

}  // namespace
}  // namespace ostrel
