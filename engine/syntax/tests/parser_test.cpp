// The parser as a table of script text -> tree dump (or the error's full text), the source
// slices and positions it gives nodes, and its limits on nesting.
#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "engine/syntax/expressionnodes.h"
#include "engine/syntax/scriptparser.h"
#include "engine/syntax/statementnodes.h"
#include "engine/values/scripterror.h"

namespace ostrel {
namespace {

// Dump lines, each ended by a line feed.
std::string lines(std::initializer_list<const char*> dumplines) {
    // No indent is added here, so the rows write their own. A statement of the outermost list
    // starts with two spaces, and each deeper level adds two more.
    std::string text;
    for (const char* line : dumplines) {
        text += line;
        text += '\n';
    }
    return text;
}

// A statement list of one statement, dumped at level 1.
std::string statement(std::initializer_list<const char*> dumplines) {
    return "STATEMENTS{\n" + lines(dumplines) + "}\n";
}

// The expected text is compared in full, so a row for a failing script holds the "<error> "
// prefix, the position and the whole message.
struct ParseCase {
    std::string text;
    std::string expected;
};

void checktable(const ParseCase* begin, const ParseCase* end) {
    for (const ParseCase* c = begin; c != end; ++c) {
        // A mismatch does not stop the loop, so one run shows all failing rows, and the script
        // text is printed because the rows have no names.
        EXPECT_EQ(parsetreedump(c->text), c->expected) << "text: " << c->text;
    }
}

// Columns count from 1 and mark the token that could not be used: in "var x = 13 var y;" the
// second var starts at column 12. Text without statements gives an empty dump, while stray
// semicolons give an empty list. A trailing comma is accepted in a call, "f(a,);", and after
// declared names, "var a, ;", but not in a parameter list: "function f(a,) {}" fails at the ) in
// column 14.
const ParseCase statementcases[] = {
    {"", ""},
    {"  // comments only\n/* and more */", ""},
    {";;; ;", "STATEMENTS{\n}\n"},
    {"{}", statement({"  ENTERSCOPE", "    STATEMENTS{", "    }"})},
    {"f(1);", statement({"  CALL f", "    PARAM[1]:", "      CONSTVALUE 1"})},
    {"f();", statement({"  CALL f"})},
    {"f(a,);", statement({"  CALL f", "    PARAM[1]:", "      VARIABLE a"})},
    // Declarations.
    {"var x = 1;", statement({"  VAR  x", "    CONSTVALUE 1"})},
    {"var x =& y;", statement({"  VAR  x", "ASSIGNREFERENCE     VARIABLE y"})},
    {"var a, b = 1, c;", statement({"  VAR  a", "  b", "    CONSTVALUE 1", "  c"})},
    {"var a, ;", statement({"  VAR  a"})},
    {"auto var x; auto undef y; undef z, w;",
     statement({"  AUTO VAR  x", "  AUTO UNDEF  y", "  UNDEF  z", "  w"})},
    // A name right after an initialiser is a second operand, before any separator rule.
    {"var s = {a:1} x=2", "<error> Line 1 Col 15 invalid syntax: operator or semicolon expected"},
    {"var x = 13 var y;", "<error> Line 1 Col 12 invalid syntax: unexpected token var"},
    {"auto x;", "<error> Line 1 Col 6 invalid syntax: missing VARIABLE"},
    {"var;", "<error> Line 1 Col 4 invalid syntax: var requires an identifier"},
    {"auto undef 1;", "<error> Line 1 Col 12 invalid syntax: undef requires an identifier"},
    {"undef x = 1;", "<error> Line 1 Col 9 invalid syntax: unexpected token ="},
    // Functions.
    {"function f(a, &b, ...) { return a; }",
     statement({"  FUNCTION f(a,&b,...) {", "    STATEMENTS{", "      RETURN", "        VARIABLE a",
                "    }", "  }"})},
    {"function ::g() {}", statement({"  FUNCTION ::g() {", "    STATEMENTS{", "    }", "  }"})},
    {"function f(c, b, a, ...) {}",
     statement({"  FUNCTION f(c,b,a,...) {", "    STATEMENTS{", "    }", "  }"})},
    {"function f(a, a) {}",
     "<error> Line 1 Col 15 invalid syntax: function parameter name duplicate used: a"},
    {"function f(a,) {}",
     "<error> Line 1 Col 14 invalid syntax: function parameter requires parameter name: )"},
    {"function f(&) {}", "<error> Line 1 Col 13 invalid syntax: function expects parameter name"},
    {"function f(..., a) {}", "<error> Line 1 Col 15 invalid syntax: missing )"},
    {"function f(&a::b) {}",
     "<error> Line 1 Col 13 invalid syntax: function parameter name does not allow ::"},
    {"function (x) {}", "<error> Line 1 Col 10 invalid syntax: function identifier missing: ("},
    {"function f(x) x", "<error> Line 1 Col 15 invalid syntax: missing {"},
    {"function funcname(x) { return x+13; funcname(20);",
     "<error> Line 1 Col 50 invalid syntax: missing }"},
    {"return", statement({"  RETURN"})},
    {"{ return }", statement({"  ENTERSCOPE", "    STATEMENTS{", "      RETURN", "    }"})},
    {"return 1, 2;", statement({"  RETURN", "    STATEMENTS{", "      CONSTVALUE 1",
                                "      CONSTVALUE 2", "    }"})},
    // Conditionals.
    {"if (a) x = 1; else x = 2;",
     statement(
         {"  IF", "    CONDITION:", "      VARIABLE a", "    CONDITION-TRUE:", "      ASSIGNMENT =",
          "        L-VALUE:", "          VARIABLE x", "        RIGHT:", "          CONSTVALUE 1",
          "    CONDITION-FALSE:", "      ASSIGNMENT =", "        L-VALUE:", "          VARIABLE x",
          "        RIGHT:", "          CONSTVALUE 2"})},
    {"if (a) { } x = 1;",
     statement({"  IF", "    CONDITION:", "      VARIABLE a", "    CONDITION-TRUE:",
                "      ENTERSCOPE", "        STATEMENTS{", "        }", "  ASSIGNMENT =",
                "    L-VALUE:", "      VARIABLE x", "    RIGHT:", "      CONSTVALUE 1"})},
    {"if (a) ; else ;", statement({"  IF", "    CONDITION:", "      VARIABLE a"})},
    // Loops.
    {"for (var i = 0; i < 7; i++) s += i;", statement({"  FOR",
                                                       "    INIT:",
                                                       "      VAR      i",
                                                       "        CONSTVALUE 0",
                                                       "    CONDITION:",
                                                       "      BINARY <",
                                                       "        LEFT:",
                                                       "          VARIABLE i",
                                                       "        RIGHT:",
                                                       "          CONSTVALUE 7",
                                                       "    STEP:",
                                                       "      POSTEXPRESSION++",
                                                       "        VARIABLE i",
                                                       "    LOOP:{",
                                                       "      ASSIGNMENT +=",
                                                       "        L-VALUE:",
                                                       "          VARIABLE s",
                                                       "        RIGHT:",
                                                       "          VARIABLE i",
                                                       "    }"})},
    {"for (;;) x++;",
     statement({"  FOR", "    LOOP:{", "      POSTEXPRESSION++", "        VARIABLE x", "    }"})},
    {"for (;;) ;", statement({"  FOR", "    LOOP:{", "    }"})},
    {"while (x < 3) { x++; }",
     statement({"  WHILE", "    CONDITION:", "      BINARY <",
                "        LEFT:", "          VARIABLE x", "        RIGHT:", "          CONSTVALUE 3",
                "    LOOP:{", "      ENTERSCOPE", "        STATEMENTS{",
                "          POSTEXPRESSION++", "            VARIABLE x", "        }", "    }"})},
    {"while (;)", "<error> Line 1 Col 8 invalid syntax: missing )"},
    {"do { x++; } while (x < 3)",
     statement({"  DOWHILE", "    LOOP:{", "      STATEMENTS{", "        POSTEXPRESSION++",
                "          VARIABLE x", "      }", "    }", "    CONDITION:", "      BINARY <",
                "        LEFT:", "          VARIABLE x",
                "        RIGHT:", "          CONSTVALUE 3"})},
    {"repeat { } until (done)",
     statement({"  REPEATUNTIL", "    LOOP:{", "      STATEMENTS{", "      }", "    }",
                "    CONDITION:", "      VARIABLE done"})},
    {"repeat { } until ()", "<error> Line 1 Col 19 invalid syntax: unexpected token )"},
    {"repeat { } until (;)", "<error> Line 1 Col 19 invalid syntax: missing )"},
    {"do x++; while (x < 3)", "<error> Line 1 Col 4 invalid syntax: missing {"},
    {"do { } until (x)", "<error> Line 1 Col 8 invalid syntax: missing WHILE"},
    {"foreach (var x in arr) s += x;",
     statement({"  FOREACH VAR x IN", "    VARIABLE arr", "  LOOP:{",
                "    ASSIGNMENT +=", "      L-VALUE:", "        VARIABLE s",
                "      RIGHT:", "        VARIABLE x", "  }"})},
    {"foreach (x in arr) ;", statement({"  FOREACH x IN", "    VARIABLE arr", "  LOOP:{", "  }"})},
    {"foreach (var x arr)", "<error> Line 1 Col 16 invalid syntax: foreach missing keyword in"},
    {"foreach (1 in a)", "<error> Line 1 Col 10 invalid syntax: foreach missing variable name"},
    {"foreach (a::b in c)",
     "<error> Line 1 Col 10 invalid syntax: foreach loop variable name does not allow ::"},
    {"break; last; continue; next;", statement({"  BREAK", "  LAST", "  CONTINUE", "  NEXT"})},
    // switch: case labels and statements in one flat list, no separators needed.
    {"switch(x) { case 0: 10; break; case 2: case 3: 13 break; default: 14; break; }",
     statement({"  SWITCH", "    VARIABLE x", "    CASE", "      CONSTVALUE 0", "    CONSTVALUE 10",
                "    BREAK", "    CASE", "      CONSTVALUE 2", "    CASE", "      CONSTVALUE 3",
                "    CONSTVALUE 13", "    BREAK", "    DEFAULT", "    CONSTVALUE 14",
                "    BREAK"})},
    {"switch('c') { case 'b'..'d': return 'ok'; }",
     statement({"  SWITCH", "    CONSTVALUE c", "    CASE",
                "      RANGEFROM:", "      CONSTVALUE b", "      RANGETILL:", "      CONSTVALUE d",
                "    RETURN", "      CONSTVALUE ok"})},
    {"switch(x) { case 1 }", "<error> Line 1 Col 20 invalid syntax: missing :"},
    // try/catch.
    {"try { a; } catch (var e) { b; }",
     statement({"  TRY {", "    STATEMENTS{", "      VARIABLE a", "    }", "", "  }",
                "CATCH(VAR e) {", "    STATEMENTS{", "      VARIABLE b", "    }", "", "  }"})},
    {"try { a[-1]; }",
     statement({"  TRY {", "    STATEMENTS{", "      VECTORREF",
                "        VECTOR:", "          VARIABLE a", "        INDEX:", "          UNARY -",
                "            CONSTVALUE 1", "    }", "", "  }", "CATCH() {", "  }"})},
    {"try { } catch (1) { }",
     "<error> Line 1 Col 16 invalid syntax: catch statement requires a variable name as argument"},
    {"try { } catch (a::b) { }",
     "<error> Line 1 Col 16 invalid syntax: catch parameter name does not allow ::"},
    // Labels and goto.
    {"a: goto a;", statement({"  LABEL a", "  GOTO a"})},
    {"var state = 'do(begin)';goto b;a:state += 'do(a)';goto end;b:state += 'do(b)';goto a;"
     "end:state += 'do(end)';",
     statement({"  VAR  state",
                "    CONSTVALUE do(begin)",
                "  GOTO b",
                "  LABEL a",
                "  ASSIGNMENT +=",
                "    L-VALUE:",
                "      VARIABLE state",
                "    RIGHT:",
                "      CONSTVALUE do(a)",
                "  GOTO end",
                "  LABEL b",
                "  ASSIGNMENT +=",
                "    L-VALUE:",
                "      VARIABLE state",
                "    RIGHT:",
                "      CONSTVALUE do(b)",
                "  GOTO a",
                "  LABEL end",
                "  ASSIGNMENT +=",
                "    L-VALUE:",
                "      VARIABLE state",
                "    RIGHT:",
                "      CONSTVALUE do(end)"})},
    {"goto 1;",
     "<error> Line 1 Col 6 invalid syntax: goto statement requires a destination label name as "
     "argument"},
    {"goto a::b;", "<error> Line 1 Col 6 invalid syntax: goto label name does not allow ::"},
    {"a::b: x;", "<error> Line 1 Col 1 invalid syntax: goto label does not accept ::"},
    // A brace at the start of a statement is a block, never a structure.
    {"{a: 1}", statement({"  ENTERSCOPE", "    STATEMENTS{", "      LABEL a", "      CONSTVALUE 1",
                          "    }"})},
    // The separator rule and stray keywords.
    {"var x = 13; x += 15; }; 29;", "<error> Line 1 Col 22 invalid syntax: unexpected token }"},
    {"else x;", "<error> Line 1 Col 1 invalid syntax: unexpected token else"},
    {"case 1:", "<error> Line 1 Col 1 invalid syntax: unexpected token case"},
    {"default:", "<error> Line 1 Col 1 invalid syntax: unexpected token default"},
    {"x; catch", "<error> Line 1 Col 4 invalid syntax: unexpected token catch"},
    {"until", "<error> Line 1 Col 1 invalid syntax: unexpected token until"},
    {"in", "<error> Line 1 Col 1 invalid syntax: unexpected token in"},
    {"0..1", "<error> Line 1 Col 2 invalid syntax: unexpected token .."},
    // Scanner errors pass through.
    {"x = 'open", "<error> Line 1 Col 5 invalid syntax: string is not ending before end of line"},
};

// Some rows fix choices a reader might not expect. An empty statement leaves no node, so "if (a) ;
// else ;" dumps the condition alone. A closing brace ends a statement without a semicolon, but do
// and repeat insist on an opening brace for their body. "return 1, 2;" wraps both values in a
// statement list. A try without a catch is accepted and dumps an empty "CATCH() {" pair. The ".."
// operator is refused in "0..1", though case labels take it.
TEST(Parser, StatementsDumpOrFailAtTheToken) {
    // The bounds come from the array itself, so a new row is picked up without changing a count.
    // The rows are parsed separately, so their order does not matter.
    checktable(std::begin(statementcases), std::end(statementcases));
}

// Operators of one level group to the left: "30/3/2/1" is ((30/3)/2)/1. Assignment and the
// question operator group to the right, so "a = b = 3" assigns b first. The matching operators
// share the level of the equality tests, which makes "a =~ b != c !~ d" into ((a =~ b) != c) !~ d.
// Prefix ++x is stored as x += 1, while x++ has a node of its own, and a unary plus leaves no
// node.
const ParseCase expressioncases[] = {
    // Precedence and grouping.
    {"30/3/2/1",
     statement({"  BINARY /", "    LEFT:", "      BINARY /", "        LEFT:", "          BINARY /",
                "            LEFT:", "              CONSTVALUE 30",
                "            RIGHT:", "              CONSTVALUE 3",
                "        RIGHT:", "          CONSTVALUE 2", "    RIGHT:", "      CONSTVALUE 1"})},
    {"1 + 2 * 3", statement({"  BINARY +", "    LEFT:", "      CONSTVALUE 1", "    RIGHT:",
                             "      BINARY *", "        LEFT:", "          CONSTVALUE 2",
                             "        RIGHT:", "          CONSTVALUE 3"})},
    {"!a == b", statement({"  BINARY ==", "    LEFT:", "      UNARY !", "        VARIABLE a",
                           "    RIGHT:", "      VARIABLE b"})},
    {"a = b = 3", statement({"  ASSIGNMENT =", "    L-VALUE:", "      VARIABLE a", "    RIGHT:",
                             "      ASSIGNMENT =", "        L-VALUE:", "          VARIABLE b",
                             "        RIGHT:", "          CONSTVALUE 3"})},
    {"a << 1 < b", statement({"  BINARY <", "    LEFT:", "      BINARY <<", "        LEFT:",
                              "          VARIABLE a", "        RIGHT:", "          CONSTVALUE 1",
                              "    RIGHT:", "      VARIABLE b"})},
    {"a in b == c", statement({"  BINARY ==", "    LEFT:", "      BINARY IN", "        LEFT:",
                               "          VARIABLE a", "        RIGHT:", "          VARIABLE b",
                               "    RIGHT:", "      VARIABLE c"})},
    {"a || b && c | d ^ e & f", statement({"  BINARY ||",
                                           "    LEFT:",
                                           "      VARIABLE a",
                                           "    RIGHT:",
                                           "      BINARY &&",
                                           "        LEFT:",
                                           "          VARIABLE b",
                                           "        RIGHT:",
                                           "          BINARY |",
                                           "            LEFT:",
                                           "              VARIABLE c",
                                           "            RIGHT:",
                                           "              BINARY ^",
                                           "                LEFT:",
                                           "                  VARIABLE d",
                                           "                RIGHT:",
                                           "                  BINARY &",
                                           "                    LEFT:",
                                           "                      VARIABLE e",
                                           "                    RIGHT:",
                                           "                      VARIABLE f"})},
    {"a =~ b != c !~ d",
     statement({"  BINARY !~", "    LEFT:", "      BINARY !=", "        LEFT:",
                "          BINARY =~", "            LEFT:", "              VARIABLE a",
                "            RIGHT:", "              VARIABLE b",
                "        RIGHT:", "          VARIABLE c", "    RIGHT:", "      VARIABLE d"})},
    {"a >= b >> 1 % 2 - c",
     statement({"  BINARY >=", "    LEFT:", "      VARIABLE a", "    RIGHT:", "      BINARY >>",
                "        LEFT:", "          VARIABLE b", "        RIGHT:", "          BINARY -",
                "            LEFT:", "              BINARY %",
                "                LEFT:", "                  CONSTVALUE 1",
                "                RIGHT:", "                  CONSTVALUE 2",
                "            RIGHT:", "              VARIABLE c"})},
    {"true ? false ? 1 : 2 : 3",
     statement({"  QUESTION", "    CONDITION:", "      CONSTVALUE 1", "    CONDITION-TRUE:",
                "      QUESTION", "        CONDITION:", "          CONSTVALUE 0",
                "        CONDITION-TRUE:", "          CONSTVALUE 1", "        CONDITION-FALSE:",
                "          CONSTVALUE 2", "    CONDITION-FALSE:", "      CONSTVALUE 3"})},
    {"a ? b : c ? d : e",
     statement({"  QUESTION", "    CONDITION:", "      VARIABLE a",
                "    CONDITION-TRUE:", "      VARIABLE b", "    CONDITION-FALSE:", "      QUESTION",
                "        CONDITION:", "          VARIABLE c", "        CONDITION-TRUE:",
                "          VARIABLE d", "        CONDITION-FALSE:", "          VARIABLE e"})},
    {"a ? b", "<error> Line 1 Col 6 invalid syntax: operator ? requires colon"},
    {"1 = 2", statement({"  ASSIGNMENT =", "    L-VALUE:", "      CONSTVALUE 1",
                         "    RIGHT:", "      CONSTVALUE 2"})},
    {"x <<= 1, y =& z",
     statement({"  STATEMENTS{", "    ASSIGNMENT <<=", "      L-VALUE:", "        VARIABLE x",
                "      RIGHT:", "        CONSTVALUE 1", "    ASSIGNMENT =&", "      L-VALUE:",
                "        VARIABLE y", "      RIGHT:", "        VARIABLE z", "  }"})},
    // Unary forms.
    {"++x", statement({"  ASSIGNMENT +=", "    L-VALUE:", "      VARIABLE x",
                       "    RIGHT:", "      CONSTVALUE 1"})},
    {"--x", statement({"  ASSIGNMENT -=", "    L-VALUE:", "      VARIABLE x",
                       "    RIGHT:", "      CONSTVALUE 1"})},
    {"x--", statement({"  POSTEXPRESSION--", "    VARIABLE x"})},
    {"+x", statement({"  VARIABLE x"})},
    {"~x", statement({"  UNARY ~", "    VARIABLE x"})},
    {"-(-(3.0+3))", statement({"  UNARY -", "    UNARY -", "      BINARY +",
                               "        LEFT:", "          CONSTVALUE 3.0",
                               "        RIGHT:", "          CONSTVALUE 3"})},
    {"(int)-3.1415", statement({"  TYPECAST int", "    UNARY -", "      CONSTVALUE 3.1415"})},
    {"(vector)x", statement({"  TYPECAST vector", "    VARIABLE x"})},
    {"(x)", statement({"  VARIABLE x"})},
    {"(text)3.5", "<error> Line 1 Col 7 invalid syntax: operator or semicolon expected"},
    {"'a' 3 'b'", "<error> Line 1 Col 5 invalid syntax: operator or semicolon expected"},
    {"f(1) g", "<error> Line 1 Col 6 invalid syntax: operator or semicolon expected"},
    {".01", "<error> Line 1 Col 1 invalid syntax: unexpected token ."},
    {"3.", "<error> Line 1 Col 3 invalid syntax: expected function call or structure key name"},
    {"3+(4*", "<error> Line 1 Col 6 invalid syntax: unexpected token "},
    // Postfix forms, calls and the method form.
    {"'F0 01 02 03 F7'.left(127).length()",
     statement({"  CALL length", "    PARAM[1]:", "      CALL left",
                "        PARAM[1]:", "          CONSTVALUE F0 01 02 03 F7",
                "        PARAM[2]:", "          CONSTVALUE 127"})},
    {"a.push({info:i})", statement({"  CALL push", "    PARAM[1]:", "      VARIABLE a",
                                    "    PARAM[2]:", "      STRUCTUREINIT", "        KEY:info",
                                    "        VALUE:", "          VARIABLE i"})},
    {"x.ns::f(1)", statement({"  CALL ns::f", "    PARAM[1]:", "      VARIABLE x",
                              "    PARAM[2]:", "      CONSTVALUE 1"})},
    {"x.a::b",
     "<error> Line 1 Col 7 invalid syntax: structure member name may not contain name "
     "space operator"},
    {"x{'name'}", statement({"  STRUCTUREREF", "    STRUCTURE:", "      VARIABLE x",
                             "    MEMBER:", "      CONSTVALUE name"})},
    {"x.a[1]++",
     statement({"  POSTEXPRESSION++", "    VECTORREF", "      VECTOR:", "        STRUCTUREREF",
                "          STRUCTURE:", "            VARIABLE x", "          MEMBER:",
                "            CONSTVALUE a", "      INDEX:", "        CONSTVALUE 1"})},
    {"v[1]", statement({"  VECTORREF", "    VECTOR:", "      VARIABLE v",
                        "    INDEX:", "      CONSTVALUE 1"})},
    {"(a)(1)", "<error> Line 1 Col 4 invalid syntax: unexpected token ("},
    {"::g(1, 2)", statement({"  CALL ::g", "    PARAM[1]:", "      CONSTVALUE 1",
                             "    PARAM[2]:", "      CONSTVALUE 2"})},
    {"win32::x", statement({"  VARIABLE win32::x"})},
    {"null; true; false", statement({"  null", "  CONSTVALUE 1", "  CONSTVALUE 0"})},
    // Structure initialisers.
    {"s = { '-13': 'minus13', 'a,b': 'a and b'; x: 1, 0x10: 2 }",
     statement(
         {"  ASSIGNMENT =", "    L-VALUE:", "      VARIABLE s", "    RIGHT:", "      STRUCTUREINIT",
          "        KEY:-13", "        VALUE:", "          CONSTVALUE minus13", "        KEY:a,b",
          "        VALUE:", "          CONSTVALUE a and b", "        KEY:x", "        VALUE:",
          "          CONSTVALUE 1", "        KEY:16", "        VALUE:", "          CONSTVALUE 2"})},
    {"s = {}", statement({"  ASSIGNMENT =", "    L-VALUE:", "      VARIABLE s",
                          "    RIGHT:", "      STRUCTUREINIT"})},
    {"s = {if: 1}", "<error> Line 1 Col 6 invalid syntax: missing }"},
    {"s = {a: b = 1}", "<error> Line 1 Col 11 invalid syntax: missing }"},
    {"var s = { 'a::b': 1 };",
     "<error> Line 1 Col 11 invalid syntax: structure field name does not allow ::"},
    // Vector initialisers and ranges.
    {"v = [1,2,3,]", statement({"  ASSIGNMENT =", "    L-VALUE:", "      VARIABLE v",
                                "    RIGHT:", "      VECTORINIT", "        KEY:0",
                                "        VALUE:", "          CONSTVALUE 1", "        KEY:1",
                                "        VALUE:", "          CONSTVALUE 2", "        KEY:2",
                                "        VALUE:", "          CONSTVALUE 3"})},
    {"f([0, 5..7, 9])", statement({"  CALL f", "    PARAM[1]:", "      VECTORINIT", "        KEY:0",
                                   "        VALUE:", "          CONSTVALUE 0", "        KEY:1",
                                   "        VALUE:", "          CONSTVALUE 5", "        KEY:2",
                                   "        VALUE:", "          CONSTVALUE 6", "        KEY:3",
                                   "        VALUE:", "          CONSTVALUE 7", "        KEY:4",
                                   "        VALUE:", "          CONSTVALUE 9"})},
    {"f([ -2 .. 0 ])", statement({"  CALL f", "    PARAM[1]:", "      VECTORINIT", "        KEY:0",
                                  "        VALUE:", "          CONSTVALUE -2", "        KEY:1",
                                  "        VALUE:", "          CONSTVALUE -1", "        KEY:2",
                                  "        VALUE:", "          CONSTVALUE 0"})},
    {"f([0x10..'17'])", statement({"  CALL f", "    PARAM[1]:", "      VECTORINIT", "        KEY:0",
                                   "        VALUE:", "          CONSTVALUE 16", "        KEY:1",
                                   "        VALUE:", "          CONSTVALUE 17"})},
    {"f([1.5..3]); f(['1'..'2'])",
     statement({"  CALL f",      "    PARAM[1]:",  "      VECTORINIT",
                "        KEY:0", "        VALUE:", "          CONSTVALUE 1",
                "        KEY:1", "        VALUE:", "          CONSTVALUE 2",
                "        KEY:2", "        VALUE:", "          CONSTVALUE 3",
                "  CALL f",      "    PARAM[1]:",  "      VECTORINIT",
                "        KEY:0", "        VALUE:", "          CONSTVALUE 1",
                "        KEY:1", "        VALUE:", "          CONSTVALUE 2"})},
    {"f(['a'..'c'])", statement({"  CALL f", "    PARAM[1]:", "      VECTORINIT", "        KEY:0",
                                 "        VALUE:", "          CONSTVALUE a", "        KEY:1",
                                 "        VALUE:", "          CONSTVALUE b", "        KEY:2",
                                 "        VALUE:", "          CONSTVALUE c"})},
    {"f(['}'..'\\x7f'])",
     statement({"  CALL f", "    PARAM[1]:", "      VECTORINIT", "        KEY:0",
                "        VALUE:", "          CONSTVALUE }", "        KEY:1",
                "        VALUE:", "          CONSTVALUE ~", "        KEY:2",
                "        VALUE:", "          CONSTVALUE \x7f"})},
    {"f([9223372036854775806..9223372036854775807])",
     statement({"  CALL f", "    PARAM[1]:", "      VECTORINIT", "        KEY:0",
                "        VALUE:", "          CONSTVALUE 9223372036854775806", "        KEY:1",
                "        VALUE:", "          CONSTVALUE 9223372036854775807"})},
    {"f([from..to])",
     "<error> Line 1 Col 12 invalid syntax: constant number expression expected in number range"},
    {"f([1..to])",
     "<error> Line 1 Col 9 invalid syntax: constant number expression expected in number range"},
    {"f([5..1])", "<error> Line 1 Col 4 invalid number range"},
    {"f(['ab'..'c'])", "<error> Line 1 Col 4 invalid character range"},
    {"f([ 'z'..'a'])", "<error> Line 1 Col 5 invalid character range"},
    {"f(['a'..'\\xE4'])", "<error> Line 1 Col 4 invalid character range"},
    {"f([null..'a'])", "<error> Line 1 Col 4 invalid character range"},
    {"f([0..1048576])", "<error> Line 1 Col 4 number range too large"},
    {"f([1, 0..1048575])", "<error> Line 1 Col 7 number range too large"},
    {"f([-9223372036854775807..9223372036854775807])",
     "<error> Line 1 Col 4 number range too large"},
    {"f([1, 2", "<error> Line 1 Col 8 invalid syntax: missing ]"},
};

// Method calls are rewritten while parsing: "a.push(y)" becomes push with a as its first
// parameter. In "(text)3.5" the word text is no cast type, so it is read as a variable in brackets
// and the 3.5 is left over. A decimal literal keeps its written form, "3.0", whereas 0x10 turns
// into 16, also as a structure key. "3." reads the point as a member access and fails at the end
// of the text.
TEST(Parser, ExpressionsDumpOrFailAtTheToken) {
    // Range ends are converted before the items are made: 1.5..3 gives 1, 2, 3, and '1'..'2'
    // counts as numbers because both strings are numeric. Character ranges take single characters
    // up to code 127, so '}'..'\x7f' gives three items (125, 126, 127) and '\xE4' is refused.
    // 0..1048576 holds 1048577 numbers and is one too many; in [1, 0..1048575] the leading item
    // takes up the place that the range would need.
    checktable(std::begin(expressioncases), std::end(expressioncases));
}

// Unlike parsetreedump, which turns an error into "<error> " text, this lets the exception reach
// the test, so that its fatal flag and full text can be checked. The source and the parser end
// with this function, and just the tree goes back to the caller.
ExpressionPtr parse(const std::string& text, const std::string& name = "") {
    ScriptSource source;
    source.name = name;
    source.settext(text);
    ScriptParser parser(source);
    return parser.parsescript();
}

// The first statement of a parsed script.
ExpressionPtr first(const std::string& text) {
    const ExpressionPtr root = parse(text);
    // The cast relies on the root being a statement list, so the text must hold at least one
    // statement: blank text parses to null. The returned pointer shares ownership, which keeps the
    // statement alive after the root is released here.
    return static_cast<OstrelStatements&>(*root).statements.at(0);
}

TEST(Parser, RangeErrorsAreNotSyntaxErrors) {
    // Both texts are well formed but their ends run backwards. Such an error is not fatal, in
    // contrast to a syntax error and to the size check further down.
    for (const char* text : {"f([5..1])", "f(['z'..'a'])"}) {
        try {
            parse(text);
            // This line is reached when no exception was thrown, which would otherwise let the
            // test pass without checking anything.
            ADD_FAILURE() << text;
        } catch (const OstrelErrorException& error) {
            EXPECT_FALSE(error.fatal) << text;
        }
    }
    try {
        // The range would hold 100000001 numbers. Going over the size limit is fatal, unlike a
        // range whose ends are the wrong way round.
        parse("f([0..100000000])");
        ADD_FAILURE();
    } catch (const OstrelErrorException& error) {
        EXPECT_TRUE(error.fatal);
    }
}

// A range is one item however many numbers it makes, and all the ranges of a script share one
// cap, whichever initialisers they stand in.
TEST(Parser, NumberRangesStayCompactUnderOneCapForTheScript) {
    std::string text;
    // Each range holds 1048576 numbers, the most one may have, and the four together make 4194304.
    // All four must still parse.
    for (int i = 0; i < 4; ++i) text += "f([0..1048575]);\n";
    const ExpressionPtr node = first(text);
    const auto& init = static_cast<OstrelCollectionInit&>(
        *static_cast<OstrelFunctionCall&>(*node).arguments.at(0));
    // The range stays a single item in the tree, and elementcount gives the number of elements it
    // stands for. Code that needs the length of an initialiser must not use the size of the item
    // list.
    ASSERT_EQ(init.items.size(), 1u);
    EXPECT_EQ(init.elementcount(), 1048576u);
    try {
        parse(text + "f([1, 7..7]);", "s");
        ADD_FAILURE();
    } catch (const OstrelErrorException& error) {
        EXPECT_EQ(error.getfulltext(), "s Line 5 Col 7 number range too large");
        EXPECT_TRUE(error.fatal);
    }
}

TEST(Parser, RangeDumpsListEveryNumberToTheLast) {
    // The first range ends at the largest signed 64-bit number, where a loop that steps past its
    // last value would overflow. The smallest number is written as -9223372036854775807 - 1,
    // because 9223372036854775808 does not fit the type before the minus applies. This also shows
    // that range ends may be computed from constants. The keys run on across the items: 0 and 1
    // come from the first range, 2 from the second.
    EXPECT_EQ(
        parsetreedump("f([9223372036854775806..9223372036854775807, -9223372036854775807 - 1.."
                      "-9223372036854775807 - 1])"),
        statement({"  CALL f", "    PARAM[1]:", "      VECTORINIT", "        KEY:0",
                   "        VALUE:", "          CONSTVALUE 9223372036854775806", "        KEY:1",
                   "        VALUE:", "          CONSTVALUE 9223372036854775807", "        KEY:2",
                   "        VALUE:", "          CONSTVALUE -9223372036854775808"}));
    // The largest range: as many lines as its numbers, the keys growing a digit at 10, 100, ...
    const std::string dump = parsetreedump("f([-5..1048570])");
    // The range from -5 to 1048570 holds 1048570 + 5 + 1 = 1048576 numbers, exactly the limit for
    // one range.
    std::string expected = statement({"  CALL f", "    PARAM[1]:", "      VECTORINIT"});
    // This cuts off the closing "}\n", two characters, so that the item lines can be added inside
    // the list. The final comparison puts it back.
    expected.resize(expected.size() - 2);
    for (int64_t position = 0; position < 1048576; ++position) {
        // The key is the position and the value lies five below it: key 0 holds -5, key 5 holds 0,
        // and the last key 1048575 holds 1048570.
        expected += "        KEY:" + std::to_string(position) + "\n        VALUE:\n" +
                    "          CONSTVALUE " + std::to_string(position - 5) + "\n";
    }
    EXPECT_EQ(dump, expected + "}\n");
}

TEST(Parser, LiteralsThatAreNoNumbersAreStrings) {
    // The quotes do not decide the type: '42' and '-1.5' are tagged like the bare 42. The empty
    // text is no number and stays a string, as 'abc' does.
    const ExpressionPtr node = first("f('42', '', 'abc', 42, '-1.5')");
    const auto& call = static_cast<OstrelFunctionCall&>(*node);
    // The tags stand in the order of the five arguments above, so a change to the call has to be
    // made here and in the loop bound as well.
    const ValueTypeTag expected[] = {typetagnone, typetagstring, typetagstring, typetagnone,
                                     typetagnone};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(static_cast<OstrelConstValue&>(*call.arguments[i]).typetag, expected[i]) << i;
    }
}

TEST(Parser, NodesGetTheirSlicesOnce) {
    // The text is kept on one line so that an offset in it plus one is the column. It holds six
    // statements: the if, the assignment to y, the for loop, the function, and the assignments to
    // z and w.
    const std::string text =
        "if (a) x = 1 /*c*/; y = a - b - c ; for (i=0; i<3; i++) {} "
        "function f() { } z = s.member; w = v[1];";
    const ExpressionPtr root = parse(text, "script.ostrel");
    const auto& list = static_cast<OstrelStatements&>(*root).statements;
    // The checks below index the list directly, so a wrong count has to stop the test here.
    ASSERT_EQ(list.size(), 6u);
    // The root covers the whole text, from the first character to the final semicolon.
    EXPECT_EQ(root->getsourcetext(), text);
    // The if header, up to the then-statement; the then-statement with its trailing blanks and
    // comments.
    const auto& ifnode = static_cast<OstrelIfThenElse&>(*list[0]);
    EXPECT_EQ(ifnode.getsourcetext(), "if (a) ");
    EXPECT_EQ(ifnode.thenbranch->getsourcetext(), "x = 1 /*c*/");
    // Only the outermost node of a chain of one level gets a slice.
    const auto& assignment = static_cast<OstrelAssignmentExpression&>(*list[1]);
    EXPECT_EQ(assignment.getsourcetext(), "y = a - b - c ");
    // The chain groups as (a - b) - c. The outer subtraction owns the slice of the whole chain,
    // and the inner one, its left operand, has neither text nor a start pointer. Code reading a
    // slice must be ready for an empty one on an operand.
    const auto& outer = static_cast<OstrelBinaryExpression&>(*assignment.rightoperand);
    EXPECT_EQ(outer.getsourcetext(), "a - b - c ");
    EXPECT_EQ(outer.leftoperand->getsourcetext(), "");
    EXPECT_EQ(outer.leftoperand->sourcestart, nullptr);
    // The slice of the loop ends after its condition, without the step and the body. The
    // function's slice below starts at its name, after the keyword, and runs through the closing
    // brace and the blank behind it.
    EXPECT_EQ(list[2]->getsourcetext(), "for (i=0; i<3");
    EXPECT_EQ(list[3]->getsourcetext(), "f() { } ");
    // s.member reports the position of s, while its slice starts at the member name.
    const auto& member = *static_cast<OstrelAssignmentExpression&>(*list[4]).rightoperand;
    EXPECT_EQ(member.getsourcetext(), "member");
    // find counts from 0 and columns from 1, hence the added one.
    EXPECT_EQ(member.position.column, static_cast<int32_t>(text.find("s.member")) + 1);
    EXPECT_EQ(member.position.filename, "script.ostrel");
    // The node for the member name is made from the reference and gets no slice of its own; the
    // text "member" belongs to the reference node.
    const auto& membername = *static_cast<const OstrelStructureMemberReference&>(member).member;
    EXPECT_EQ(membername.getsourcetext(), "");
    // v[1] gets its slice from the enclosing level.
    EXPECT_EQ(static_cast<OstrelAssignmentExpression&>(*list[5]).rightoperand->getsourcetext(),
              "v[1]");
    // The parser marks the statements of a list as breakable, while an operand inside a statement,
    // like the outer subtraction, stays unmarked.
    for (const ExpressionPtr& statement : list) EXPECT_TRUE(statement->breakable);
    EXPECT_FALSE(outer.breakable);
}

TEST(Parser, PositionsCarryLinesAndTheSourceName) {
    const ExpressionPtr root = parse("\n  var x;\r\n\tfoo(1);", "dir/s.ostrel");
    const auto& list = static_cast<OstrelStatements&>(*root).statements;
    EXPECT_EQ(list[0]->position.totext(), "dir/s.ostrel L2C3");
    // A declared name has a position of its own, apart from the statement's: after two blanks var
    // starts at column 3 and x at column 7.
    EXPECT_EQ(static_cast<OstrelDefineVariables&>(*list[0]).namepositions[0].totext(),
              "dir/s.ostrel L2C7");
    EXPECT_EQ(list[1]->position.totext(), "dir/s.ostrel L3C2");
    try {
        parse("\n\n  x y", "dir/s.ostrel");
        ADD_FAILURE();
    } catch (const OstrelErrorException& error) {
        EXPECT_EQ(error.getfulltext(),
                  "dir/s.ostrel Line 3 Col 5 invalid syntax: operator or semicolon expected");
        EXPECT_TRUE(error.fatal);
    }
}

TEST(Parser, TreeDumpAliasAndEmptyTree) {
    EXPECT_EQ(parseanddump("x"), parsetreedump("x"));
    ScriptSource source;
    source.settext("  ");
    ScriptParser parser(source);
    // Blank text gives no tree at all rather than an empty list, both as the result and in the
    // parser's member, so callers have to expect null.
    EXPECT_EQ(parser.parsescript(), nullptr);
    EXPECT_EQ(parser.tree, nullptr);
}

// Runs a function on a thread with the large stack scripts run on.
void onscriptstack(const std::function<void()>& work) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // This is 256 MiB. The braces make the shift happen in size_t rather than in int.
    pthread_attr_setstacksize(&attributes, size_t{256} << 20);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer that pthread_create needs,
    // so the work comes in through the void pointer. An exception leaving the work would end the
    // process, so the work has to catch its own.
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    // The const is cast away because the argument type is a plain void pointer; the lambda adds it
    // back, and the work is not modified. If the thread cannot be created, the assertion leaves
    // the function before the join, as there is no thread to wait for.
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)),
              0);
    // The work and whatever it captures by reference belong to the caller, so this function may
    // not return before the thread is done.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// The count must not be negative: the cast would turn it into a huge size and the reservation
// would throw.
std::string repeated(const std::string& part, int count) {
    std::string text;
    text.reserve(part.size() * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) text += part;
    return text;
}

TEST(ParserLimits, DeepNestingIsASyntaxErrorNotACrash) {
    const std::string toodeep = "invalid syntax: expression nested too deeply";
    // The cases cover the different ways a tree gets deep: brackets, prefix operators, nested
    // calls and statements, left-growing chains such as "+1" and "[0]", and right-growing ones
    // such as " = a". Several texts leave their brackets open on purpose, since the depth has to
    // be reported before the parser gets to the missing closing token. In the last case the 5000
    // calls and the 5001 additions add up to 10001 levels, although each part alone is far below
    // that.
    const std::string cases[] = {
        repeated("(", 20000) + "1" + repeated(")", 20000),
        repeated("{", 20000),
        repeated("-", 20000) + "1",
        repeated("! ~ ", 10000) + "1",
        "x = " + repeated("[", 20000),
        repeated("f(", 20000),
        repeated("if (a) ", 20000) + "x;",
        "1" + repeated("+1", 20000),
        "a" + repeated(" = a", 20000),
        "a" + repeated("[0]", 20000),
        "a" + repeated(".b", 20000),
        "x" + repeated("++", 20000),
        repeated("a ? b : ", 20000) + "c",
        // Neither the nesting nor the chain alone is too deep; the tree they build is.
        repeated("f(", 5000) + "1" + repeated("+1", 5001) + repeated(")", 5000),
    };
    onscriptstack([&] {
        for (const std::string& text : cases) {
            const std::string result = parsetreedump(text);
            // The position differs from case to case, so the message is searched for within the
            // result instead of comparing the whole text.
            EXPECT_NE(result.find(toodeep), std::string::npos) << text.substr(0, 40);
            // Searching backwards from index 0 can match at the very start alone, so this tests
            // the prefix. The printed text is cut to 40 characters because the longest case has
            // 160001.
            EXPECT_EQ(result.rfind("<error> ", 0), 0u) << text.substr(0, 40);
        }
    });
}

TEST(ParserLimits, NestingBelowTheLimitParses) {
    onscriptstack([] {
        // Brackets leave no node, so 3000 pairs still dump as a single constant. They do cost
        // depth while being parsed, as the 20000 pairs of the previous test show.
        EXPECT_EQ(parsetreedump(repeated("(", 3000) + "1" + repeated(")", 3000)),
                  statement({"  CONSTVALUE 1"}));
        // The dump of a deep tree grows with the square of its depth; parse only.
        EXPECT_NO_THROW(parse("1" + repeated("+1", 9990)));
        // These are 9000 calls, each the only argument of the one around it, with the innermost
        // one empty. Together with the 9990 additions above, this keeps the limit from being
        // lowered unnoticed.
        EXPECT_NO_THROW(parse(repeated("f(", 9000) + repeated(")", 9000)));
        // Directives nest without recursion in the scanner.
        EXPECT_EQ(parsetreedump(repeated("__multiline__(", 100000) + "'x'" + repeated(")", 100000)),
                  statement({"  CONSTVALUE x"}));
    });
}

TEST(ParserLimits, LongFlatScriptsParse) {
    // The number of statements is not bound by the nesting limit: 100000 assignments and 1000
    // calls make the 101000 statements counted below. This runs on the test's normal stack, so a
    // parser that went one call deeper for each statement would be at risk here.
    const std::string text = repeated("x = x + 1;\n", 100000) + repeated("f(1, 2);", 1000);
    const ExpressionPtr root = parse(text);
    EXPECT_EQ(static_cast<OstrelStatements&>(*root).statements.size(), 101000u);
}

TEST(ParserLimits, ReleasingAVeryDeepTreeNeedsNoDeepRecursion) {
    // Deeper than any parse would build; the release must still not recurse per level.
    ExpressionPtr chain = std::make_shared<OstrelConstValue>("1");
    // Each turn makes the previous chain the left operand of a new addition, which leads to 300000
    // levels. The nodes are built directly because the parser would refuse such a depth.
    for (int i = 0; i < 300000; ++i) {
        // Moving the pointer leaves the new node as the sole owner of the old chain. A copy kept
        // elsewhere would keep the nodes alive past the reset below.
        chain = std::make_shared<OstrelBinaryExpression>('+', std::move(chain),
                                                         std::make_shared<OstrelConstValue>("1"));
    }
    // This drops the last reference, so the whole chain is released at this point, on the normal
    // stack. Plain nested destructors of shared pointers would call each other once per level and
    // could exhaust it.
    chain.reset();
    ExpressionList statements;
    ExpressionPtr nested = std::make_shared<OstrelStatements>(ExpressionList{});
    // The second shape goes through scopes and statement lists instead of operands. Each turn adds
    // one of both, so 100000 turns give 200000 levels, and the release has to cope with children
    // held in a list as well as with a single body.
    for (int i = 0; i < 100000; ++i) {
        nested = std::make_shared<OstrelEnterScope>(
            std::make_shared<OstrelStatements>(ExpressionList{std::move(nested)}));
    }
    nested.reset();
    // There is no value to compare: the test passes by getting here without a crash.
    SUCCEED();
}

}  // namespace
}  // namespace ostrel
