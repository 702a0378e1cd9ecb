// The suite of control flow: statements, if, the loops and their limits, foreach, switch
// and goto. Its cases run with the test context's loop limit of 100 passes.
#include "console/suites/suitecase.h"

namespace ostrel {
namespace {

// Lists small scripts with the text each is expected to produce. A row holds the case name, the
// script and the result, which is usually the value of the last expression evaluated, even when a
// break follows it, or what return hands back. A failing script gives "<error>" with the case
// name, line, column and message, so renaming such a case means changing its result as well. Names
// may repeat, as "if" does. Columns count from 1 over the joined string pieces: in
// recursionforever the inner call to endless starts at column 34, and any character added before
// it moves that number.
constexpr SuiteCase cases[] = {
    // Statements and if.
    {"nothing", ";;;;;", ""},
    {"sequence", "1;1+1;1+2;4;5;", "5"},
    {"if", "if (true) \"true\"", "true"},
    {"if", "if (false) \"true\"; else \"false\"", "false"},
    {"if", "if (true) \"ifpart\"; else if (false) \"elseifpart\" else \"elsepart\"", "ifpart"},
    {"if", "if (false) \"ifpart\"; else if (true) \"elseifpart\" else \"elsepart\"", "elseifpart"},
    {"if", "if (false) \"ifpart\"; else if (false) \"elseifpart\" else \"elsepart\"", "elsepart"},
    {"ifnothing", "if (false) ;", "0"},

    // Loops.
    {"forloop1", "var s; for (var i = 0; i < 7; i++) s+= i/7 + ','; s",
     "0,0.142857,0.285714,0.428571,0.571429,0.714286,0.857143,"},
    {"forloop2", "var result = 1; for (var x = 0; x < 10; x++) result = result * 2; result;",
     "1024"},
    {"forloop3",
     "var s; var j = 3; for (var i = j; i < 7; i++) {  if ( i > 7 || j != 3) {s = "
     "'error'; break; } s+= i + ',';} s",
     "3,4,5,6,"},
    {"forloop4",
     "var s; var n = 0; for (var i = 0; i < 7; i++) for (var j = 0; j < 3; j++) n++; "
     "n;",
     "21"},
    {"forloop5", "var s; var n = 0; var i = 0; for (;;) { if (i >= 7) break; i++;n++;} n;", "7"},
    {"whilemult1", "var n = 3; var v = 500; while (--n) { v *=2; }; v", "2000"},
    {"dowhile1", "var n = 3; var v = 500;  do { --n; v *=2; } while (n != 0); v", "4000"},
    {"repeatuntil1", "var n = 3; var v = 500;  repeat { --n; v *=2; } until (n == 0); v", "4000"},

    // The recursion and loop limits (100 in a test context), and loop exits.
    {"recursionforever", "function endless(x) { return x + endless(x); }; endless(1);",
     "<error> recursionforever Line 1 Col 34 too many recursive calls: endless"},
    {"forloopforever", "var result = 1; for (var x = 0; ; x++) ++result; result;",
     "<error> forloopforever Line 1 Col 17 loop never ending"},
    {"forloopbreak",
     "var result = 1; for (var x = 0; x < 10; x++) { result = result * 2; if (x "
     "== 5) break; }; result;",
     "64"},
    {"forloopcontinue",
     "var result = 1; for (var x = 0; x < 10; x++) { if (x == 5) continue; "
     "result = result * 2;  }; result;",
     "512"},
    {"forlooplast",
     "var result = 1; for (var x = 0; x < 10; x++) { result = result * 2; if (x "
     "== 5) last; }; result;",
     "64"},
    {"forloopnext",
     "var result = 1; for (var x = 0; x < 10; x++) { if (x == 5) next; result = "
     "result * 2;  }; result;",
     "512"},

    // foreach over vectors, structures and constant ranges.
    {"foreachloopundefinedvar1",
     "var result = 1; var arr; arr[0] = 13; arr[1] = 22; arr[2] = 37;"
     " foreach (x in arr) result += x; result;",
     "<error> foreachloopundefinedvar1 Line 1 Col 74 foreach variable not defined: x"},
    {"foreachnested1",
     "var arr1 = ['a','b','c'];\nvar arr2 = ['x','y','z'];\nvar result = '';\n"
     "foreach (var x in arr1) { \n    foreach (var y in arr2) {\n        result += x+y+'.';\n    "
     "}\n}\nresult;",
     "ax.ay.az.bx.by.bz.cx.cy.cz."},
    {"foreachforbiddenchangerunningvariable",
     "var arr1 = ['a','b','c']; foreach (var x in arr1) "
     "x = 'nonsense'; arr1",
     "<error> foreachforbiddenchangerunningvariable Line 1 Col 51 const object must not be "
     "changed"},
    {"allowchangerunningvariableafterforeach1",
     "var arr1 = ['a','b','c']; var x; foreach (x in "
     "arr1) ; x = 'end';",
     "end"},
    {"foreachlooparr",
     "var result = 1; var arr; arr[0] = 13; arr[1] = 22; arr[2] = 37; foreach "
     "(var x in arr) result += x; result;",
     "73"},
    {"foreachloopstructure",
     "var result; var struct = { 'name': 'muerbel'; 'day':  13; 'month': "
     "5; 'year': 1967; 'color': 'blue'}; foreach (var x in struct) result += x +'(' + "
     "struct[x]+') '; result;",
     "color(blue) day(13) month(5) name(muerbel) year(1967) "},
    {"foreachforever",
     "var arr; for (var i = 0; i < 90; i++) { arr[i*2] = i*2; arr[i*2+1] = "
     "i*2+1;} var result; foreach (var x in arr) result += x; result;",
     "16110"},
    {"foreachconstrange1", "var s; foreach (var x in [0..3])  { s += x + ' '; } s;", "0 1 2 3 "},
    {"foreachconstrange2",
     "var s; var from=0; var to = 3; foreach (var x in [from..to])  { s += "
     "x + ' '; } s;",
     "<error> foreachconstrange2 Line 1 Col 59 invalid syntax: constant number expression "
     "expected in number range"},
    {"foreachconstrange3", "var s; foreach (var x in [sqr(-1)..sqr(2)])  { s += x + ' '; } s;",
     "1 2 3 4 "},
    {"foreachconstrange4",
     "var s; foreach (var x in [[1,2,3,4][1]..sqrt(25)])  { s += x + ' '; "
     "} s;",
     "2 3 4 5 "},
    {"foreachconstrange5", "var s; foreach (var x in ['a'..'h'])  { s += x + ' '; } s;",
     "a b c d e f g h "},

    // switch with number and character cases, ranges, default and return.
    {"switchwithcasebreak",
     "var x = 3; switch(x) { case 0: 10; break; case 1: 11; break; case "
     "3: 13; break; default: 14; break; }",
     "13"},
    {"switchwithdefaultbreak",
     "var x = 7; switch(x) { case 0: 10; break; case 1: 11; break; "
     "case 3: 13; break; default: 14; break; }",
     "14"},
    {"switchwith2casebreak",
     "var x = 2; switch(x) { case 0: 10; break; case 1: 11; break; case "
     "2: case 3: 13; break; default: 14; break; }",
     "13"},
    {"switchwithreturn",
     "function keyname(a) { switch(a) { case 1: return 'yes'; case 0: return "
     "'no'; } return 'error';} keyname(0)+','+keyname(1)+','+keyname(2)",
     "no,yes,error"},
    {"switchcasenumber1", "switch('00000') { case 0: return 'ok'; } return 'error';", "ok"},
    {"switchcasenumberrange1", "switch('00005') { case 0..17: return 'ok'; } return 'error';",
     "ok"},
    {"switchcasecharrange1", "switch('c') { case 'b'..'d': return 'ok'; } return 'error';", "ok"},
    {"switchcasecharrange2", "switch('C') { case 'b'..'d': return 'error'; } return 'ok';", "ok"},
    {"switchcasecharrange3",
     "var result = ''; switch(')') { case 'A'..'Z': result += 'A-Z;'; "
     "break; case '+': case '-': case '%': result += '+-%'; break; case ')': result += ');'; } "
     "return result;",
     ");"},

    // goto.
    {"gotolabel1",
     "var state = 'do(begin)';goto b;a:state += 'do(a)';goto end;b:state += "
     "'do(b)';goto a;end:state += 'do(end)';",
     "do(begin)do(b)do(a)do(end)"},
};

}  // namespace

// Hands out a view of the table without copying it; the table has static storage, so the view
// stays valid for the whole run. The loop results are worth tracing before a row is changed.
// whilemult1 tests after decrementing, so n = 3 gives two passes and 500 becomes 2000, while
// dowhile1 runs its body first, makes three passes and reaches 4000. forloopbreak doubles before
// its test, so x = 0 to 5 gives six doublings and 64; forloopcontinue skips only x = 5, which
// leaves nine doublings and 512.
std::span<const SuiteCase> controlflowcases() {
    // The span takes its length from the array, so a new row needs no count changed elsewhere.
    // Some rows pin down less obvious rules. foreachforever adds 0 to 179, which is 16110, in 180
    // passes: more than the loop limit, so foreach must not be stopped by it, while the loop that
    // fills the array stays below it with 90. foreachloopstructure expects the keys in
    // alphabetical order, not in the order written. In the switch rows '00005' matches the number
    // range 0..17, but 'C' falls outside 'b'..'d', because character ranges respect case.
    return cases;
}

}  // namespace ostrel
