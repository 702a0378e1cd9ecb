// The suite of literals, variables and try/catch: how scripts read and print constants,
// numbers, strings, blocks, variables, references, copies and caught errors.
#include "console/suites/suitecase.h"

namespace ostrel {
namespace {

// A row holds a case name, a script and the text the script has to give. For a script that ends in
// an uncaught error, that text is "<error>", the case name, the position and the message, so
// renaming testzero4 means changing its expected text too. A caught error reads the same without
// the "<error>" mark, as in testcatch1. Columns count from 1: in testaccessvector1 the name a
// stands at column 23 and the minus sign, where the index begins, at 25. In teststring4 the
// expected literal is split after \xBC because E is a hex digit and C++ would read \xBCE as one
// escape.
constexpr SuiteCase cases[] = {
    // Constants and numbers: a literal keeps its written form, a computed number does not.
    {"testnull", "null", ""},
    {"testtrue", "true", "1"},
    {"testfalse", "false", "0"},
    {"testzero1", "   0.00    ", "0.00"},
    {"testzero2", "(int)   0.00    ", "0"},
    {"testzero3", "(double)   0.00    ", "0"},
    {"testzero4", "(double)   00000.    ",
     "<error> testzero4 Line 1 Col 22 invalid syntax: expected function call or structure key "
     "name"},
    {"testzero5", "(double)   00000.000    ", "0"},
    {"testnum2", "-17847", "-17847"},
    {"testnum3", "0xba", "186"},
    {"testnum3a", "(int)0xBA", "186"},
    {"testnum3b", "(int)'0xBA'", "186"},
    {"testnum4a", "-3.1415", "-3.1415"},
    {"testnum4b", "(double)-3.1415", "-3.141500"},
    {"testnum4c", "(int)-3.1415", "-3"},
    {"testnum5a", ".01", "<error> testnum5a Line 1 Col 1 invalid syntax: unexpected token ."},
    {"testnum5b", "0.01", "0.01"},
    {"testnum5c", "3.",
     "<error> testnum5c Line 1 Col 3 invalid syntax: expected function call or structure key "
     "name"},
    {"testnum5d", "(double)0.01", "0.010000"},
    {"testnum6a", "1e3", "1e3"},
    {"testnum6b", "(int)1e3", "1000"},
    {"testnum7a", "1e-3", "1e-3"},
    {"testnum7b", "(double)1e-3", "0.001000"},
    {"testnum8a", "1e+3", "1e+3"},
    {"testnum8b", "(int)1e+3", "1000"},
    {"testnum9a", "10.01e3", "10.01e3"},
    {"testnum9b", "(int)10.01e3", "10010"},
    {"testnum10", "0..1", "<error> testnum10 Line 1 Col 2 invalid syntax: unexpected token .."},

    // Strings, their escapes and the literal directives.
    {"teststring1", "   'hello'   ", "hello"},
    {"teststring2", "   \"hello\"   ", "hello"},
    {"teststring3", "'\\x53'", "S"},
    {"teststring4", "'A\\x{BC}E'",
     "A\xBC"
     "E"},
    {"teststring5", "'a\\tb\\rc\\nd'", "a\tb\rc\nd"},
    {"teststring6", "'\\xyz'", "\\xyz"},
    {"teststring7", "'hello\nworld'",
     "<error> teststring7 Line 1 Col 1 invalid syntax: string is not ending before end of line"},
    {"teststring8", "'hello",
     "<error> teststring8 Line 1 Col 1 invalid syntax: string is not ending before end of line"},
    {"testmultilinestring1", "   __multiline__('hello\nworld')   ", "hello\nworld"},
    {"testmultilinestring2", "   __multiline__(\"hello\nworld\")   ", "hello\nworld"},
    {"testmultilinestring3", "   __multiline__('hello\nworld   ",
     "<error> testmultilinestring3 Line 1 Col 4 invalid syntax: __multiline__ string is not "
     "ending before end of code"},
    {"testmultilinestring4", "   __multiline__('hello\nworld'",
     "<error> testmultilinestring4 Line 1 Col 4 invalid syntax: __multiline__ string missing "
     "closing ) before end of code"},
    {"testnoescapestring1", "    __noescape__('\\[\\n\\t\\x1a\\)')", "\\[\\n\\t\\x1a\\)"},

    // Scopes, broken code and blocks.
    {"testscope1", " {var inside = 13; } inside;",
     "<error> testscope1 Line 1 Col 22 variable not defined: inside"},
    {"testscope2", " var result = 0; var inside = 13; {{{{{  result=inside; }}}}}; result", "13"},
    {"testinvalidstring1", "'t;is(a, 'Abc', 'RT #133441');",
     "<error> testinvalidstring1 Line 1 Col 11 invalid syntax: operator or semicolon expected"},
    {"testinvalidcomment1", "/*t;is(a, 'Abc', 'RT #133441');",
     "<error> testinvalidcomment1 Line 1 Col 1 invalid syntax: block comment started in line 1 "
     "not closed by */"},
    {"testblock1", "function funcname(x) { return x+13; funcname(20);",
     "<error> testblock1 Line 1 Col 50 invalid syntax: missing }"},
    {"testblock2", "var x = 13; x += 15; }; 29;",
     "<error> testblock2 Line 1 Col 22 invalid syntax: unexpected token }"},
    {"testblock3", "var x = 13; if (x) { x += 15; }\nx;", "28"},

    // Assignment, declarations and namespaces.
    {"testvarassignrvalue1", "var x = 13; var y=14; x=y; x=3; x+';'+y;", "3;14"},
    {"testvarassignrvalue2", "var x = 13; var y=14; x=y; y=3; x+';'+y;", "14;3"},
    {"testvarassignrvalue3", "var x = 13; var y=14; x=y++; x+';'+y;", "14;15"},
    {"testvarassignrvalue4", "var i, r; for (i = 0; i <= 5; i++) if (i <= 2) r = i; r", "2"},
    {"testvaralreadydefined1", "var x; var x=14;",
     "<error> testvaralreadydefined1 Line 1 Col 12 variable is defined multiple: x"},
    {"testvaralreadydefined2", "var x; auto var x=14;", "14"},
    {"testvarnamespace1", "var spaceA::x = 14; var x = 13; spaceA::x+'|'+::x;", "14|13"},
    {"testvarnamespace2", "var spaceA::x = 14; x;",
     "<error> testvarnamespace2 Line 1 Col 21 variable not defined: x"},
    {"testvarnamespace3", "var x = 14; spaceA::x;",
     "<error> testvarnamespace3 Line 1 Col 13 variable not defined: spaceA::x"},
    {"testvarnamespace4", "var spaceA::::x;",
     "<error> testvarnamespace4 Line 1 Col 5 invalid syntax: invalid namespace in identifier"},
    {"testvarnamespace5", "var spaceA::x:: ;",
     "<error> testvarnamespace5 Line 1 Col 5 invalid syntax: invalid namespace in identifier"},

    // References.
    {"testvarassignreference1", "var x = 13; var y=14; x=&y; x=3; y;", "3"},
    {"testvarassignreference2", "var x; var y; x=&y; x=3; y;", "3"},
    {"testvarassignreference3", "var x = 13 ; { var y = 14; x=&y; y=3;} x;", "3"},

    // Copies and casts of structures and vectors, and their text forms.
    {"testvarassignstructure1",
     "var x = { name: 'dorvik'; age:51;} var y;  y=x; y.age=17; "
     "x.age+','+y.age;",
     "51,17"},
    {"testvarassignstructure2",
     "var x = { name: 'dorvik'; age:51;} var y;  y=(structure)x; "
     "y.age=17; x.age+','+y.age;",
     "51,17"},
    {"testvarassignstructure3",
     "var x = { name: 'dorvik'; age:51;} var y;  y=(string)x; y.age = "
     "17;",
     "<error> testvarassignstructure3 Line 1 Col 57 structure variable expected"},
    {"testvarassignstructure4", "var x = [  1,2,3,4,5];  var y;  y=(structure)x; y;",
     "{0: 1, 1: 2, 2: 3, 3: 4, 4: 5}"},
    {"testvarassignstructure5",
     "var x = { '-13': 'minus13', 'a,b': 'a and b', '\\n': 'newline', "
     "' ': 'space' }",
     "{'\\n': 'newline', ' ': 'space', '-13': 'minus13', 'a,b': 'a and b'}"},
    {"testvarassignstructure6", "var a; for (var i = 0; i <= 1; i++) a.push({info:i});a;",
     "[{info: 0},{info: 1}]"},
    {"testvarassignvector1", "var x = [ 1,2,3,4,5];  var y;  y=x; y[2] = 17; x[2]+','+y[2];",
     "3,17"},
    {"testvarassignvector2",
     "var x = [ 1,2,3,4,5];  var y;  y=(vector)x; y[2] = 17; x[2] + ',' "
     "+ y[2];",
     "3,17"},
    {"testvarassignvector3", "var x = { 0: 1, 1:2,2:3,3:4,4:5};  var y;  y=(vector)x; y;",
     "[1,2,3,4,5]"},
    {"testvarassignvector4",
     "var x = { 0: 1, 1:2,2:3,3:4, otherfield:5 };  var y;  y=(vector)x; "
     "y;",
     "[{0: 1},{1: 2},{2: 3},{3: 4},{otherfield: 5}]"},
    {"testvarassignvector5", "var x = [1,2,3,4,5];  var y;  y=(string)x; y;", "[1,2,3,4,5]"},
    {"testvarassignvector6", "var x = [1,'a b','\\''];  x", "[1,'a b','\\'']"},
    {"testvarassignvector7", "var a; for (var i = 0; i <= 1; i++) a.push(i);a;", "[0,1]"},
    {"testvarassignvector8", "var a; for (var i = 0; i <= 1; i++) a.push([i]);a;", "[[0],[1]]"},

    // Strings by value and by reference, and auto in an inner block.
    {"testvarassignstring1", "var x = 'notchanged';  var y;  y=x; y=17;x", "notchanged"},
    {"testvarassignstring2", "var x = 'notchanged';  var y;  y=(string)x; x", "notchanged"},
    {"testvarassignstringref", "var x = 'notchanged';  var y;  y=&x; y=17;x", "17"},
    {"testautovar1", "var x = 'notchanged';  { auto var x;  return x; }", "notchanged"},
    {"testautovar2", "var x = 'notchanged';  { auto var x = 'changed';  return x; }", "changed"},

    // Vector elements: reading past the end gives null and grows the vector.
    {"testaccessvector1", "var a = [ 1,2,3,4 ];  a[-1];",
     "<error> testaccessvector1 Line 1 Col 25 vector index must be a positive number"},
    {"testaccessvector2", "var a = [ 1,2,3,4 ];  a[2];", "3"},
    {"testaccessvector3", "var a = [ 1,2,3,4 ];  a[6];", ""},
    {"testaccessvector4", "var a = [ 1,2,3,4 ];  a[6]; a.size()", "7"},

    // try/catch and the members of a caught error; an undefined variable is not caught.
    {"testcatch1", "var a = [];  var e = 'nothing'; try{ a[-1];  e = 'normal'; } catch(e) {  }; e;",
     "testcatch1 Line 1 Col 40 vector index must be a positive number"},
    {"testcatch2", "var a = [];  var e = 'nothing'; try{ a[-1];  e = 'normal'; }; e;", "nothing"},
    {"testcatch3", "var a = [];  var e = 'nothing'; try{ a[-1];  e = 'normal'; }; e = 'continue';",
     "continue"},
    {"testcatch4",
     "var a = [];\nvar e = 'nothing';\ntry{\n   a[-1];\ne = 'normal'; } catch(e) { "
     " }; concat('filename=',e.filename,'|linenr=',e.linenr,'|columnnr=',e.columnnr,'|what=',"
     "e.what,'|pos=',e.pos,'|info=',e.info)",
     "filename=testcatch4|linenr=4|columnnr=6|what=vector index must be a positive "
     "number|pos=testcatch4 Line 4 Col 6|info=testcatch4 Line 4 Col 6 vector index must be a "
     "positive number"},
    {"testcatch5",
     "var a = [];\nvar e = 'nothing';\ntry{\n   a[-1];\ne = 'normal'; } catch(e) { "
     " }; (structure)(e);",
     "{columnnr: 6, filename: 'testcatch5', info: 'testcatch5 Line 4 Col 6 vector index must "
     "be a positive number', isfatalerror: 0, linenr: 4, pos: 'testcatch5 Line 4 Col 6', what: "
     "'vector index must be a positive number'}"},
    {"testcatch6",
     "var a = [];\nvar result = 'nothing';\ntry{\n   a[-1];\nresult = 'normal'; } "
     "catch(var e) { result=e; }; result;",
     "testcatch6 Line 4 Col 6 vector index must be a positive number"},
    {"testcatch7",
     "var result = 'unknown'; try { var x = notdef; } catch(var e) { "
     "result=e.isfatalerror; }; result;",
     "<error> testcatch7 Line 1 Col 39 variable not defined: notdef"},
    {"testcatch8",
     "var result = 'unknown'; try { result /= 3; } catch(var e) { "
     "result=e.isfatalerror; }; result;",
     "0"},
};

}  // namespace

// Rows that look alike pin down different rules, so keep them together when changing one. In
// testvarassignvector1 the write y[2] = 17 leaves x[2] at 3, because y=x copies; in
// testvarassignreference1 x=&y ties the two variables, so x=3 shows in y. In
// testvarassignreference3 the block of y has ended, yet x still reads 3. A structure with the keys
// 0 to 4 casts to [1,2,3,4,5], while a single key such as otherfield makes every member a
// structure of its own. In testaccessvector4 the read a[6] fills positions 4 to 6, so size() gives
// 7.
std::span<const SuiteCase> literalcases() {
    // The array has static storage, so the span stays valid for the whole run and a caller may
    // keep it without copying the rows. The number of rows comes from the array's type: a row
    // added to the table is in the span at once, with no count or end marker to update.
    return cases;
}

}  // namespace ostrel
