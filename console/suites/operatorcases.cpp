// The operator suite: comparisons, logic, bits and strings; arithmetic, number forms and
// casts; variables, references and user functions, in that order.
#include "console/suites/suitecase.h"

namespace ostrel {
namespace {

// Holds a constant table of scripts, each paired with the exact text its run must give. No entry
// sets a check or a field, so all of them use the SuiteCase defaults: the result text, compared
// byte for byte. The cases share no variables, because the runner gives each script its own
// context; whatever a script needs, it declares itself. An expected text starting with "<error> "
// is met only when the run ends in a script error, so the same comparison covers failures too.
// operatorcases is the one way out of the file for this data.
constexpr SuiteCase cases[] = {
    // Equality: numbers by value whatever their form, collections by content.
    {"testeq1", "var a = 3; a == 3", "1"},
    {"testeq2", "var a = 3.5; a == 3.50", "1"},
    {"testeq3", "var a = '3'; a == 3", "1"},
    {"testeq4", "var a = '3'; a == '3'", "1"},
    {"testeq5", "var a = 'a'; a == 'a'", "1"},
    {"testeq6", "var a = ['A', 'B', 'C']; var b = [\"A\", \"B\", \"C\"]; a == b", "1"},
    {"testeq7", "var a = {x : 3; y : 5}; var b = {x : 3; y : 5}; a == b", "1"},
    {"testeq8", "var a = 3.14; a == 'STRING'", "0"},
    {"testeq9", "var a = 0.0; a == 0000.000000", "1"},
    {"testeq10", "var a = 1.2; a == ' 1.2 '", "1"},
    {"testeq11", "var a = null; a == null", "1"},
    {"testeq12", "var a; a == null", "1"},
    {"testeq13", "var a; a == 0", "0"},
    {"testeq14", "[3,4,5] == [3,4,5]", "1"},
    {"testeq15", "var a = {a: 13, b: 'z'}; a == { b: 'z', a: 13 }", "1"},

    // Ordering; a vector cannot be ordered unless cast to its text.
    {"testless1", "3 < 4", "1"},
    {"testless2", "3 < [3,4,5]",
     "<error> testless2 Line 1 Col 1 numbers or casted strings expected"},
    {"testless3", "3 < (string)[3,4,5]", "1"},
    {"testless4", "(string)3 < [3,4,5]",
     "<error> testless4 Line 1 Col 1 numbers or casted strings expected"},
    {"testgreatereq", "3 >= 4", "0"},
    {"testgreatereq2", "4 >= 4", "1"},
    {"testgreatereq3", "4.1 >= 4", "1"},
    {"testgreatereq4", "[3,4,5] >= 3.5",
     "<error> testgreatereq4 Line 1 Col 1 numbers or casted strings expected"},
    {"testgreatereq5", "[3,4,5] >= [3,4,5]",
     "<error> testgreatereq5 Line 1 Col 1 numbers or casted strings expected"},
    {"testgreatereq6", "(string)[3,4,5] >= (string)[3,4,5]", "1"},
    {"testgreatereq7", "101 >= 'a'", "0"},
    {"testlesseq1", "3 <= 3", "1"},
    {"testlesseq2", "3 <= 4", "1"},
    {"testlesseq3", "4 <= 3", "0"},
    {"testlesseq4", "'a' < 'b'", "1"},
    {"testlesseq5", "'a' > 'b'", "0"},
    {"testlesseq6", "'a' <= 'a'", "1"},
    {"testlesseq7", "'ba' >= 'b'", "1"},
    {"testlesseq8", "'ab' <= 'abc'", "1"},
    {"testlesseq9", "3 <= 3", "1"},

    // Logical operators evaluate their right side only when it decides.
    {"testor1", "false || false", "0"},
    {"testor2", "true || false", "1"},
    {"testor3", "false || true", "1"},
    {"testor4", "true || true", "1"},
    {"testor5",
     "var inside = false; function callinside() { inside = true; return 13; }; var x "
     "= 0; x || callinside(); inside;",
     "1"},
    {"testor6",
     "var inside = false; function callinside() { inside = true; return 13; }; var x "
     "= '1'; x || callinside(); inside;",
     "0"},
    {"testand1", "false && false", "0"},
    {"testand2", "true && false", "0"},
    {"testand3", "false && true", "0"},
    {"testand4", "true && true", "1"},
    {"testand5",
     "var inside = false; function callinside() { inside = true; return 13; }; var x "
     "= 0; x && callinside(); inside;",
     "0"},
    {"testand6",
     "var inside = false; function callinside() { inside = true; return 13; }; var x "
     "= '1'; x && callinside(); inside;",
     "1"},

    // The remainder takes the sign of the divisor.
    {"modulonegpos", "-13 %  4", "3"},
    {"modulopospos", "13 %  4", "1"},
    {"modulonegneg", "-13 %  -4", "-1"},
    {"moduloposgneg", "13 %  -4", "-3"},

    // Increment and decrement statements.
    {"plusplus1", "var a = 13; a++; a;", "14"},
    {"plusplus2", "var a; a++; a;", "1"},
    {"plusplus3", "var a = 13.5; a++; a;", "14.500000"},
    {"minusminus1", "var a = 13; a--; a;", "12"},
    {"minusminus2", "var a; a--; a;", "-1"},
    {"minusminus3", "var a = 13.5; a--; a;", "12.500000"},

    // Bit operators.
    {"testbitand1", "0x3F & 0x10", "16"},
    {"testbitor1", "0x1F | 0x20", "63"},
    {"testbitxor1", "0x20 ^ 0x11", "49"},
    {"testbitnot", "~0x11 & 0xffff", "65518"},
    {"testbitorassign1", "var x = 0; x |= 0x10; x |= 0x2F", "63"},
    {"testbitandassign1", "var x = 0x3f; x &= 0x7E; x &= 0xF3", "50"},
    {"testshiftleft1", "0x20 << 2", "128"},
    {"testshiftright1", "0x8f >> 2", "35"},

    // Prefix operators yield the variable itself.
    {"testprefixincr1", "var x = 1;var y = ++x + ++x + 3;x + ',' + y;", "3,9"},
    {"testprefixdecr1", "var x = 9;var y = --x + --x;x + ',' + y;", "7,14"},

    // Equality of numbers and texts in other written forms.
    {"testequaldouble", "3.10000 == 3.1 + 0.00", "1"},
    {"testnotequallong", " 0003 != -03", "1"},
    {"testequallong", "3 == 3+0", "1"},
    {"testequalstring", "\"hello\" == \"hello\" + ''", "1"},
    {"testnotequalstring", "\"hello\" != \"hello\"", "0"},

    // Text operators. There is no teststringconcat4.
    {"teststringconcat1", "\"hello \" + \"world\"", "hello world"},
    {"teststringconcat2", "var a = 'abc'; a = a+a; a == 'abcabc';", "1"},
    {"teststringconcat3", "var a; a +=  'abc'; a+= 'abc';a", "abcabc"},
    {"teststringconcat5", "var a; 'abc'+a", "abc"},
    {"testmatchingstring", "\"hello\" =~ \"h.*llo\"", "1"},
    {"testnotmatchingstring", "\"hello\" !~ \"h[aEiou]llo\"", "1"},
    {"testappendstring1", "var a; a += 'hello'; a += ' world';", "hello world"},
    {"testappendstring2", "var a = 'hello'; var b; a += b; a += ' world';", "hello world"},
    {"testmultiassign1", "var a,b,c; a = b = c = 'hello world'; a+b+c;",
     "hello worldhello worldhello world"},

    // Two values side by side.
    {"testrequiresemicolon1", "'a' 3 'b'",
     "<error> testrequiresemicolon1 Line 1 Col 5 invalid syntax: operator or semicolon expected"},

    // Arithmetic and the written form of its results.
    {"testautodoubleplus", "3+4.5", "7.500000"},
    {"testlongplus", "3+4", "7"},
    {"testautolongplus", "3.5+4.5", "8"},
    {"testpunkvorstrich", "3+4*5", "23"},
    {"testplususingundef1", "var u; u+3", "3"},
    {"testplususingundef2", "var u; 3.5+u", "3.5"},
    {"testsubexpr", "(3+4)*5", "35"},
    {"testdivlefttoright", "30/3/2/1", "5"},
    {"testautodoublediv", "3/13", "0.230769"},
    {"testautodoubletolong1", "20.00", "20.00"},
    {"testautodoubletolong2", "20.00 + 0", "20"},
    {"testautodoubletolong3", "20.00", "20.00"},
    {"testautolongdiv", "39/13", "3"},

    // Unary minus.
    {"testunarylongminus0", "- 0", "0"},
    {"testunaryundefstrict", "var u; -u",
     "<error> testunaryundefstrict Line 1 Col 9 number required"},
    {"testunarydoubleminus0", "-0.0000", "0"},
    {"testunarylongminus", "-(-(3+3))", "6"},
    {"testunarydoublegminus", "-(-(3.0+3))", "6"},

    // Division by zero stands at the divisor.
    {"testlongdivby0", "3/0", "<error> testlongdivby0 Line 1 Col 3 division by 0"},
    {"testdoubledivby0", "3/0.0", "<error> testdoubledivby0 Line 1 Col 3 division by 0"},

    // The conditional operator.
    {"testquestion1", "true ? 1+2+3 : 1-2-3", "6"},
    {"testquestion2", "false ? 3+2+3 : 1-2-3", "-4"},
    {"testquestion3", "true ? false ? 1 : 2 : 3", "2"},
    {"testquestion4", "true ? true ? 1 : 2 : 3", "1"},
    {"testquestion5", "false ? true ? 1 : 2 : 3", "3"},
    {"testquestion6", "false ? false ? 1 : 2 : 3", "3"},

    // Type casts and the text forms of vectors and structures.
    {"intcast", "(int)3.1415", "3"},
    {"stringcast1", "(string)3.1415927316", "3.1415927316"},
    {"stringcast2", "var a1=1; var a2 = 2;(string)a1 + (string)a2", "12"},
    {"stringcast3", "(string)1 + (string)2+(string)3", "123"},
    {"stringcast4", "sprintf('%4.3f', 3.1415927) == (string)('3.142')", "1"},
    {"doublecast", "(double)3.1415", "3.141500"},
    {"wrongtypecast", "(unbekannt)3.1415",
     "<error> wrongtypecast Line 1 Col 12 invalid syntax: operator or semicolon expected"},
    {"structurecast1", "var a; (structure)a", "{}"},
    {"structurecast2", "var a = [ 'a', 'b' ]; (structure)a", "{0: 'a', 1: 'b'}"},
    {"vectorcast1", "var a; (vector)a", "[]"},
    {"vectorcast2", "var a = { 1: 'b', 0: 'a' }; (vector)a", "['a','b']"},
    {"vectorcast3", "var a = { a: 3, b: 4 }; (vector)a", "[{a: 3},{b: 4}]"},

    // References and casts: a cast copies.
    {"vectorcast4", "var x = 13; var a; a['a'] =& x; var v = (vector)a; v[0]['a'] = 10; x", "13"},
    {"vectorcast5", "var x = 13; var v; v['a'] =& x; v['a'] = 10; x", "10"},

    // Undefined variables.
    {"varnotdefined", "\n10+i", "<error> varnotdefined Line 2 Col 4 variable not defined: i"},
    {"varnotdefinedstrict", "i",
     "<error> varnotdefinedstrict Line 1 Col 1 variable not defined: i"},

    // Declarations and assignments.
    {"vardefinition1", "var i=3; i+10", "13"},
    {"vardefinition2", "var a=5,b,c = 0; b=10; a + '|'+b+'|'+c", "5|10|0"},
    {"varassignment1", "var i=3; i=i*3", "9"},
    {"varassignment2", "var i=3; i+=4; i-=2; i++; i*=4; i/=2; i--; i%=6", "5"},
    {"varassignment3", "var i=3, j=5; i=j; j=10; i + ' '+ j", "5 10"},

    // The in operator with a text list, a vector and a structure.
    {"varoperatorin1",
     "var results; for (var i = 1; i <= 5; i++) results += (i in  ' 3 - 4  ') "
     "? 'yes' : 'no';  results;",
     "nonoyesyesno"},
    {"varoperatorin2", "'hello' in ' hello  ,  world'", "1"},
    {"varoperatorin3", "'hello' in ' hallo  ,  welt  '", "0"},
    {"varoperatorin4",
     "var arr = [1,3,5]; var results = ''; for (var i = 1; i <= 5; i++) "
     "results+= ((i in arr) ? 'yes':'no'); results;",
     "yesnoyesnoyes"},
    {"varoperatorin5",
     "var struct = {1:0,3:1,5:2}; var results = ''; for (var i = 1; i <= 5; "
     "i++) results+= ((i in struct) ? 'yes':'no');results;",
     "yesnoyesnoyes"},

    // Removing variables.
    {"varundefinition1", "var i=5;undef i; var i=3; undef i; undef i; i+10",
     "<error> varundefinition1 Line 1 Col 45 variable not defined: i"},
    {"varundefinition2", "var ::song=5;undef ::song; var ::song=3; ::song+10", "13"},
    {"varundefinition3",
     "var myscope::song=3;undef myscope::song; var myscope::song=5;"
     "myscope::song",
     "5"},

    // Members and elements.
    {"membervar", "var date; date.year=2019;date.month=5;date.day=13;date;",
     "{day: 13, month: 5, year: 2019}"},
    {"membervar2", "var date; date{'year'}=2019;date{'month'}=5;date{'day'}=13;date;",
     "{day: 13, month: 5, year: 2019}"},
    {"membervaruse", "var date; date.year=2019;date.month=5;date.day=13;date.day+10;", "23"},
    {"structurevar", "var structure; structure[\"three\"] = 2020;structure[3] = 2019; structure;",
     "{3: 2019, three: 2020}"},
    {"structurevarinit", "var structure = { 'three': 2020; 3: 2019; 7:-3}; structure;",
     "{3: 2019, 7: -3, three: 2020}"},
    {"charvector", "'abcdefghijklmnopqrstuvw'.mid(12, 1);", "m"},
    {"vectorvarinit", "var arr = [ 'a', 'b', 'c', -3 .. 1+2, 'd' ];",
     "['a','b','c',-3,-2,-1,0,1,2,3,'d']"},
    {"vectorvar++", "var arr; arr[3]=2019;++arr[3];", "2020"},

    // A missing function.
    {"functionnotexisting", "var a, b; doesnotexist(a, b);",
     "<error> functionnotexisting Line 1 Col 11 function doesnotexist(a,b) not existing"},

    // User functions.
    {"newfunctionsquare",
     "function square(v) { return v * v; v; v-10; return 13; 14; }; "
     "square(-6)",
     "36"},
    {"funcdefgcd",
     "function gcd(x, y) { if (y != 0) return gcd(y, x  % y); else return x; }; "
     "gcd(366, 60);",
     "6"},
    {"funcdefgcdaborted",
     "function gcd(x, y) { if (y == 6) die('aborted by user'); if (y != 0) "
     "return gcd(y, x  % y); else return x; }; gcd(366, 60);",
     "<error> funcdefgcdaborted Line 1 Col 34 aborted by user"},
    {"userfunctionfibonacci",
     "function fib(x) { if (x <= 2) return 1; return fib(x-1)+fib(x-2); "
     "}; var x = 16; fib(x);",
     "987"},
    {"memberuserfunctionplus", "function square(x) { return x*x; }; var x = 16;  x.square(); ",
     "256"},

    // Value and reference parameters.
    {"userfunctionconstparam", "function f(constparam) { constparam = 3; }; var x = 17; f(x); x;",
     "17"},
    {"userfunctionrefparam1", "function f(&refparam) { refparam = 3; }; var x = 17; f(x); x;", "3"},
    {"userfunctionrefparam2",
     "function f(&refparam1, &refparam2, norefparam3) { refparam1 = 7; "
     "refparam2 = 8; norefparam3= 9; }; var x = 17; var y = 18; var z = 19; f(x,y,z); x+';'+y+';"
     "'+z;",
     "7;8;19"},
    {"userfunctionrefparam3",
     "function f(&refparam1, &refparam2, norefparam3) { refparam1 = 7; "
     "refparam2 = 8; norefparam3= 9; }; var x; var y; var z; f(x,y,z); x.tostring()+';"
     "'+y.tostring()+';'+z.tostring();",
     "7;8;"},
    {"userfunctionrefvector",
     "var a = [ 1,2,3,4,5 ]; function f(&refvector) { refvector[2] = "
     "'three'; return refvector; };  var result = f(a); result.tostring()+a.tostring();",
     "[1,2,'three',4,5][1,2,'three',4,5]"},
    {"userfunctionrvaluevector",
     "var a = [ 1,2,3,4,5 ]; function f(vector) { vector[2] = "
     "'three'; return vector; };  var result = f(a); result.tostring()+a.tostring();",
     "[1,2,'three',4,5][1,2,3,4,5]"},
    {"userfunctionrefstructure",
     "var a = { day: 13; month: 5; year:1967 }; function "
     "f(&refstructure) { refstructure.month = 'may'; return refstructure; };  var result = f(a); "
     "result.tostring()+a.tostring();",
     "{day: 13, month: 'may', year: 1967}{day: 13, month: 'may', year: 1967}"},
    {"userfunctionvaluestructure",
     "var a = { day: 13; month: 5; year:1967 }; function "
     "f(structure) { structure.month = 'may'; return structure; };  var result = f(a); "
     "result.tostring()+a.tostring();",
     "{day: 13, month: 'may', year: 1967}{day: 13, month: 5, year: 1967}"},

    // Variadic functions.
    {"userfunctionvariableargs1",
     "function mymax(a,b,...) { var m = max(a,b); for (var i = 0; i "
     "< variableargs.size(); i++) if (variableargs[i] > m) m = variableargs[i]; return m; } "
     "return mymax(1,3,5,7,0);",
     "7"},
    {"userfunctionvariableargs2",
     "function mymax(a,b,...) { var m = max(a,b); for (var i = 0; i "
     "< mymax.size(); i++) if (variableargs[i] > m) m = variableargs[i]; return m; } return "
     "mymax(1);",
     "<error> userfunctionvariableargs2 Line 1 Col 149 function mymax(a) not existing maybe "
     "you mean: mymax(a,b,...)"},
    {"userfunctionvariableargs3",
     "function mymax(...) { var m = variableargs[0]; for (var i = 1;"
     " i < variableargs.size(); i++) if (variableargs[i] > m) m = variableargs[i]; return m; } "
     "return mymax(1,3,5,7,0);",
     "7"},
    {"userfunctionvariableargs4",
     "function mymax(...) { var m = variableargs[0]; for (var i = 1;"
     " i < variableargs.size(); i++) if (variableargs[i] > m) m = variableargs[i]; return m; } "
     "return mymax();",
     ""},
    {"userfunctionvariableargs5",
     "function changeit(...) { variableargs[0] = 'changed'; } var a "
     "= 'unchanged'; changeit(a); a;",
     "changed"},

    // return.
    {"userfunctionreturnwithvalue",
     "var x = -1; function seekvalue(v) { x = 2; return 4; x = 3; "
     "return -2; } var ret = seekvalue(5); ret + ';'+x;",
     "4;2"},
    {"userfunctionreturnwithoutvalue",
     "var x = -1; function seekvalue(v) { x = 2; return; x = 3;"
     " return -2; } var ret = seekvalue(5); (isdefined(ret) ? ret : 'null') + ';'+x;",
     "null;2"},
    {"userfunctionreturninforloop1",
     "function seekvalue(v) { for (var i = 1; i <= 10; i++) if "
     "(i == v) return i; return -1; } seekvalue(5)",
     "5"},
    {"userfunctionreturnscopes1",
     "function nexti(v) { return v+1; } function seekvalue(v) { var "
     "local1 = 13; return v; } var ret =seekvalue(5); local1",
     "<error> userfunctionreturnscopes1 Line 1 Col 111 variable not defined: local1"},
    {"userfunctionreturninforeachloop1",
     "function seekvalue(v) { foreach (var i in [1..10]) if "
     "(i == v) return i; return -1; } seekvalue(5)",
     "5"},
    {"userfunctionparamstring1",
     "function mystringlen(s) { return s.length(); } "
     "mystringlen(((string)'0') + '1' + '2')",
     "3"},

    // Block scopes.
    {"varscope1", "var myvar = 'wrong'; { var myvar = 'correct'; return myvar; }", "correct"},
    {"varscope2", "var myvar = 'correct'; { var e = 13; return myvar; }", "correct"},
    {"varscope3", "var myvar = 'correct'; try { return 3/0; } catch(var e) {  return myvar;}",
     "correct"},
};

}  // namespace

std::span<const SuiteCase> operatorcases() {
    // The array converts to a span that takes its length from the initialiser list, so a new case
    // joins the walk with no count to update. The span owns nothing; it stays valid after the
    // return because the array and the literals its string views point to live as long as the
    // program. Cases run in table order, so a new one belongs beside its group.
    return cases;
}

}  // namespace ostrel
