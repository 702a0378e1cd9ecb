// The suite of postfix and prefix operators: when an increment or a decrement takes effect,
// in expressions, members, functions, switch, loops, definitions and try blocks.
#include "console/suites/suitecase.h"

namespace ostrel {
namespace {

constexpr SuiteCase cases[] = {
    // Postfix operators read the value from before the statement; their changes follow it,
    // one after the other.
    {"postfixtestsuffixincr1", "var x = 1;var y = x++ + x++ + 3;x + ',' + y;", "3,5"},
    {"postfixtestsuffixdecr1", "var x = 9;var y = x-- + x--;x + ',' + y;", "7,18"},

    // A postfix result is no variable, so no prefix operator may apply to it.
    {"postfixtestsuffixinvalid", "var x = 9;++x--;",
     "<error> postfixtestsuffixinvalid Line 1 Col 11 variable expected on left side"},

    // A parenthesised prefix operator still names its variable.
    {"postfixtestsuffixincr2", "var x = 9;var y = (++x)--;x +','+y", "9,10"},

    // Members behave like variables.
    {"postfixmembervar++", "var date; date.year=2019;var y=date.year++;date.year+','+y",
     "2020,2019"},
    {"prefixmembervar++", "var date; date.year=2019;var y=++date.year;date.year+','+y",
     "2020,2020"},

    // A by-value parameter leaves the caller's variable alone; the call gives the value of
    // the last statement.
    {"postfixfunctionrvalueret",
     "var x = 1; function lvalue(x) { x++; }; var result=lvalue(x); "
     "result + ','+x",
     "1,1"},

    // Switch values and case labels compare the old value; a change in a branch is done
    // before the branch's next statement.
    {"postfixcasestmt1",
     "var result = 0; var v = 0; switch(3) { case 3: v++; result = v; break; "
     "} result;",
     "1"},
    {"postfixcasestmt2",
     "var result = 0; var v = 3; switch(v++) { case 3: result=1; break; } "
     "result;",
     "1"},
    {"postfixcasestmt3",
     "var result = 0; var v = 3; switch(3) { case v++: result=1; break; } "
     "result+'|'+v;",
     "1|4"},
    {"postfixdefaultstmt",
     "var result = 0; var v = 0; switch(3) { default: v++; result = v; "
     "break; } result;",
     "1"},

    // A for step counts each pass; a foreach list is evaluated once.
    {"postfixforloop", "var result = 0; for (var i = 0; i < 10; i++) result++; result;", "10"},
    {"postfixforeachloop",
     "var result1 = 0; var result2=10; var n = 2; foreach (var i in "
     "[result1++,1,2,3]) result2++; result1+'|'+result2;",
     "1|14"},

    // A definition of several variables is one statement.
    {"postfixvardef1", "var n = 10; var v1 = n++, v2=n++,v3=n++; n+'|'+v1+'|'+v2+'|'+v3;",
     "13|10|10|10"},
    {"postfixvardef2", "var n = 10; var v1 = ++n, v2=++n,v3=++n; n+'|'+v1+'|'+v2+'|'+v3;",
     "13|11|12|13"},

    // A change inside try stands even when a later statement throws.
    {"postfixtrycatch1",
     "var result1 = 0; var result2 = 10; try { result1++; "
     "throwexception('error');} catch(var e) { result2++; } result1+'|'+result2",
     "1|11"},
    {"postfixtrycatch2",
     "var result1 = 0; var result2 = 10; try { result1++; } catch(var e) { "
     "result2++; } result1+'|'+result2",
     "1|10"},
};

}  // namespace

std::span<const SuiteCase> postfixcases() {
    return cases;
}

}  // namespace ostrel
