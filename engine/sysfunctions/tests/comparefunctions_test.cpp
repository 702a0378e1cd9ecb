// Comparison functions and callfunction: byte order with NULs and case, numbers of the same
// sort against mixed texts, the empty-text rules of strcmp, and which arguments callfunction
// passes on and which error it reports.
#include "engine/sysfunctions/comparefunctions.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/sysfunctions/tests/systemcall.h"
#include "engine/testsupport/scriptrun.h"

using namespace ostrel;
using namespace ostrel::calltest;

namespace {

TEST(CompareFunctions, SuiteCases) {
    ostrel::testing::expectscripts({
        {"sysfunccomparetext1", "comparetext('hello', 'HELLO')", "1"},
        {"sysfunccomparetext2", "comparetextignorecase('hello', 'HELLO')", "0"},
        {"sysfunccomparenumeric1", "comparenumeric('13', '12')", "1"},
        {"sysfunccomparenumeric2", "comparenumeric(13.333, 000013.3330000)", "0"},
        {"sysfunccomparenumeric3", "comparenumeric('a13', 'a14')", "-1"},
        {"sysfunccomparenumeric4", "comparenumeric('a13', 'a13')", "0"},
        {"sysfuncstrcmp1", "strcmp(123,25)", "-1"},
        {"sysfuncstrcmp2", "strcmp(123,123)", "0"},
        {"sysfuncstrcmp3", "strcmp('ARBEIT','arbeit')", "-1"},
        {"sysfuncstricmp1", "stricmp('arbeit','Arbeit')", "0"},
        {"sysfuncstricmp2", "stricmp('erde','BACH')", "1"},
        {"sysfunccallfunction1", "callfunction('notexisting', 2, 4)",
         "<error> sysfunccallfunction1 Line 1 Col 1 function not existing: notexisting($$)"},
        {"sysfunccallfunction2", "callfunction('pow', 2, 4)", "16"},
        {"sysfunccallfunction3", "callfunction('max', 2, 4, 3, -3)", "4"},
        {"sysfunccallfunction4",
         "function myfunc(a,b) { return a * b; } callfunction('myfunc', 2, -4)", "-8"},
        {"sysfunccallfunction5",
         "function myfunc(&refa,valueb) { return refa++ * valueb++; }; var x = 2, y = -4; "
         "callfunction('myfunc', x, y)+'|'+x+'|'+y",
         "-8|3|-4"},
        {"sysfunccallfunction10",
         "function sum() { return 0; } function sum(a,b) { return a+b; } "
         "callfunction('sum(a,b)',3,4);",
         "7"},
        {"sysfunccallfunction11",
         "function ::sum(a,b) { return 0; } function other::sum(a,b) { return a + '+' + b; } "
         "callfunction('other::sum(a,b)',3,4);",
         "3+4"},
    });
}

TEST(CompareFunctions, Comparisons) {
    const std::string withnul("a\0b", 3);
    const std::string withnul2("a\0c", 3);
    expectcalls({
        {"comparetext", {text("a"), text("b")}, "-1"},
        {"comparetext", {text("b"), text("a")}, "1"},
        {"comparetext", {text("a"), text("ab")}, "-1"},
        {"comparetext", {text("a"), text("a")}, "0"},
        {"comparetext", {text("10"), text("9")}, "-1"},
        {"comparetext", {text("\xFC"), text("z")}, "1"},
        {"comparetext", {text(withnul), text(withnul2)}, "-1"},
        {"comparetext", {text(""), text("")}, "0"},
        {"comparetextignorecase", {text("A"), text("a")}, "0"},
        {"comparetextignorecase", {text("\xE4"), text("\xC4")}, "1"},
        {"comparenumeric", {text("10"), text("9")}, "1"},
        {"comparenumeric", {text("1.5"), text("1.25")}, "1"},
        // An integer text against a decimal text compares as text.
        {"comparenumeric", {text("10"), text("9.5")}, "-1"},
        {"comparenumeric", {number(-2), text("-10")}, "1"},
        {"strcmp", {text(""), text("a")}, "-1"},
        {"strcmp", {text("a"), text("")}, "1"},
        {"strcmp", {text(""), text("")}, "0"},
        // Bytes after a NUL are not looked at, and a text starting with NUL is not empty.
        {"strcmp", {text(withnul), text(withnul2)}, "0"},
        {"strcmp", {text(std::string(1, '\0')), text("")}, "1"},
        {"strcmp", {text("\xFC"), text("z")}, "1"},
        {"stricmp", {text("abc"), text("ABC")}, "0"},
        {"comparetext", {missing(), text("a")}, "string expected", true},
        {"comparenumeric", {text("a"), missing()}, "string expected", true},
        {"stricmp", {list({}), missing()}, "string expected", true},
    });
}

TEST(CompareFunctions, CallFunction) {
    ostrel::testing::expectscripts({
        {"t", "callfunction('strlen', 'abc')", "3"},
        // A variadic built-in gets every argument.
        {"t", "callfunction('max', 1, 2, 5)", "5"},
        {"t", "callfunction('sum', 1, 2, 3)", "6"},
        {"t", "function f(a, ...) { return a + variableargs.size(); } callfunction('f', 1, 2, 3)",
         "3"},
        // A fixed form gets as many as it takes; a prototype that matches no form passes
        // what it names or what was given.
        {"t", "function f(a,b) { return a + b; } callfunction('f(a,b)', 1, 2, 3)", "3"},
        {"t", "function f(a,b) { return a + b; } callfunction('f', 1, 2, 3)", "3"},
        {"t", "function f(a,b) { return a + b; } callfunction('f(a,...)', 1, 2, 3)", "3"},
        {"t", "function f(a,b) { return a + b; } callfunction('f(a,b,c)', 1, 2)", "3"},
        {"t", "callfunction('f(a,', 1)",
         "<error> t Line 1 Col 1 invalid user function definition: f(a,"},
        {"t", "callfunction('strlen')", "<error> t Line 1 Col 1 function not existing: strlen()"},
        // The callee's own error text reaches the script; an error thrown inside a script
        // function comes with its own position.
        {"t", "callfunction('collectionkeys', 'abc')",
         "<error> t Line 1 Col 1 function collectionkeys requires a structure or vector variable"},
        {"t", "function f() { throwexception('boom'); } callfunction('f')",
         "<error> t Line 1 Col 42 t Line 1 Col 16 boom"},
        {"t", "callfunction(null, 1)", "<error> t Line 1 Col 1 function not existing: ($)"},
        {"t", "var v = [1]; callfunction('push', v, 2); v", "[1,2]"},
    });
}

}  // namespace
