// Code position and value inspection: the suite's cases under their own names, run with their
// source in the context's cache as the console runs a script; call-stack levels, the refusal
// during eval, file names that exist, the fallback to the node's own text, type names, value
// texts, hex dumps and deep copies.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/tests/testsupport.h"
#include "engine/sysfunctions/dispatcher.h"
#include "engine/testsupport/scriptrun.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"

namespace ostrel {
namespace {

using testing::runtestscript;

// Runs the script under the name with its source cached, as the console runs a script: the
// result text, or "<error> " and the full text of an uncaught error.
std::string runcached(const std::string& name, const std::string& script) {
    // Caching the source matters for __CODE__ and __CODEPOS__, which then return the whole source
    // line rather than the text of the call alone.
    return runtestscript(script, {.name = name, .cachesource = true}).result;
}

void expectcached(std::initializer_list<testing::NamedScriptCase> cases) {
    // The name in a row is part of the test: __FILE__, __FOLDER__ and __CODEPOS__ build their
    // results from it.
    testing::expectscripts(cases, {.cachesource = true});
}

TEST(InspectionFunctions, SuiteCodePositionCases) {
    expectcached({
        {"sysfunclinenr", "1;\n2;\n3;\n4; __LINE__()", "4"},
        {"sysfunclinenr", "1;{}\n2;\n3;{{{\n4; __LINE__(0); }}}", "4"},
        {"sysfunclinenr",
         "var line = 0; 1;\n2;\nfunction callsub() { line = __LINE__(1);\nreturn 3;\n}\n"
         "6;callsub();\n7;\n8;line; ",
         "6"},
        {"sysfuncpos1", "1;\n2;\n3;\n4; __POS__()", "L4C4"},
        {"sysfuncpos2", "1;{}\n2;\n3;{{{\n4; __POS__(0); }}}", "L4C4"},
        {"sysfuncpos3",
         "var line = 0; 1;\n2;\nfunction callsub() { line = __POS__(1);\nreturn 3;\n}\n"
         "6;callsub();\n7;\n8;line; ",
         "L6C3"},
        {"sysfuncfile1", "1;\n2;\n3;\n4; __FILE__()", "sysfuncfile1"},
        {"sysfuncfile2", "1;{}\n2;\n3;{{{\n4; __FILE__(0); }}}", "sysfuncfile2"},
        {"sysfuncfile3",
         "var line = 0; 1;\n2;\nfunction callsub() { line = __FILE__(1);\nreturn 3;\n}\n"
         "6;callsub();\n7;\n8;line; ",
         "sysfuncfile3"},
        {"sysfuncfolder1", "1;\n2;\n3;\n4; __FOLDER__()", ""},
        {"c:\\source\\folder\\sysfuncfolder2", "1;\n2;\n3;\n4; __FOLDER__()",
         "c:\\source\\folder\\"},
        {"sysfunccode1", "1;\n2;\n3;\n4; __CODE__()", "4; __CODE__()"},
        {"sysfunccode2", "1;{}\n2;\n3;{{{\n4; __CODE__(0); }}}", "4; __CODE__(0); }}}"},
        {"sysfunccode3",
         "var line = 0; 1;\n2;\nfunction callsub() { line = __CODE__(1);\nreturn 3;\n}\n"
         "6;callsub();\n7;\n8;line; ",
         "6;callsub();"},
        {"sysfunccodepos1", "1;\n2;\n3;\n4; __CODEPOS__()",
         "sysfunccodepos1 L4C4: 4; __CODEPOS__()"},
        {"sysfunccodepos2", "1;{}\n2;\n3;{{{\n4; __CODEPOS__(0); }}}",
         "sysfunccodepos2 L4C4: 4; __CODEPOS__(0); }}}"},
        {"sysfunccodepos3",
         "var line = 0; 1;\n2;\nfunction callsub() { line = __CODEPOS__(1);\nreturn 3;\n}\n"
         "6;callsub();\n7;\n8;line; ",
         "sysfunccodepos3 L6C3: 6;callsub();"},
    });
}

TEST(InspectionFunctions, CallStackLevels) {
    expectcached({
        {"t",
         "function inner() { return __LINE__(0) + ',' + __LINE__(1) + ',' + __LINE__(2); }\n"
         "function outer() {\n return inner();\n}\nouter();",
         "1,3,5"},
        {"t", "function f() { return __LINE__(3); }\nf();",
         "<error> t Line 1 Col 23 current function not found on callstack"},
        {"t", "__LINE__(1)", "<error> t Line 1 Col 1 current function not found on callstack"},
        // A negative level is level 0.
        {"t", "\n  __POS__(-3)", "L2C3"},
        {"t", "__LINE__('x')", "<error> t Line 1 Col 1 long value expected"},
        // Level 0 is the call itself, not the statement that holds it; blocks are no levels.
        {"t", "function f(x) { return x; }\n{ { f(\n__LINE__()); } }", "3"},
        // The line is taken whole from the cache: indentation stays, trailing blanks go.
        {"t", "var a = 1;\n    a = __CODE__();   \na", "    a = __CODE__();"},
        {"/no/such/dir/prog.ostrel", "\n  __CODEPOS__()", "prog.ostrel L2C3:   __CODEPOS__()"},
    });
    // Without the source in the cache the node's own text stands in for the line.
    EXPECT_EQ(runtestscript("1;\n2;\n3;\n4; __CODE__()").result, "__CODE__()");
    // The column still counts the two leading blanks, but the text does not show them, since the
    // node's text begins at the call.
    EXPECT_EQ(runtestscript("  __CODEPOS__()").result, "t L1C3: __CODEPOS__()");
}

TEST(InspectionFunctions, RefusedDuringEval) {
    OstrelContextBase context;
    // Sets the state of a running eval by hand, so the refusal can be tested without a script that
    // calls eval.
    context.evaldepth = 1;
    for (const char* name :
         {"__LINE__", "__POS__", "__FILE__", "__FOLDER__", "__CODE__", "__CODEPOS__"}) {
        // The refusal must not depend on the argument count, so every name is tried both without a
        // level and with level 0.
        for (OstrelObjectList arguments :
             {OstrelObjectList{}, OstrelObjectList{makelongobject(0)}}) {
            OstrelObjectPtr result;
            // Declared anew for each call: both argument lists expect the same message, so a text
            // left from the first call could hide a second call that set none.
            std::string error;
            EXPECT_FALSE(callsystemfunction(name, arguments, result, error, context, nullptr));
            // The dispatcher hands back the bare message; the script name, line and column seen in
            // the script tests are not part of it.
            EXPECT_EQ(error, std::string(name) + "() is not allowed during eval");
        }
    }
}

TEST(InspectionFunctions, FileThatExistsIsMadeAbsolute) {
    testing::ScratchFolder scratch;
    // Stops the test before anything is written to paths built from an empty folder name.
    ASSERT_FALSE(scratch.folder.empty());
    scratch.write("prog.ostrel", "");
    // This file is there to create the folder sub; without it the path sub/../prog.ostrel would
    // not resolve on POSIX systems and prog.ostrel would not be found through it.
    scratch.write("sub/other.ostrel", "");
    const std::string name = scratch.path("sub/../prog.ostrel");
    // The expected path has lost its "sub/.." part, so the name is normalized and not just checked
    // for existence.
    EXPECT_EQ(runcached(name, "__FILE__()"), scratch.path("prog.ostrel"));
    // __FOLDER__ keeps the final slash, which scratch.folder does not have here.
    EXPECT_EQ(runcached(name, "__FOLDER__()"), scratch.folder + "/");
    // A name that is no file stays as it is.
    EXPECT_EQ(runcached(scratch.path("sub/../none.ostrel"), "__FILE__()"),
              scratch.path("sub/../none.ostrel"));
}

TEST(InspectionFunctions, SuiteValueCases) {
    // A number is dumped as its text: 13.5 gives the four bytes 31 33 2E 35. Rows hold 16 bytes
    // behind a hexadecimal offset, and bytes such as 0D and 0A show as dots. The 41 bytes of the
    // long text make rows of 16, 16 and 9; the last is padded so that its bar lines up, while a
    // dump of a single short row is not. The duplicate cases change the copy in one row and the
    // original in the next, because shared data could show up from either side.
    testing::expectscripts({
        {"sysfuncgettype1", "var s; s.gettype()", "null"},
        {"sysfuncgettype2", "var s = 3; s.gettype()", "long"},
        {"sysfuncgettype3", "var s = 3/2; s.gettype()", "double"},
        {"sysfuncgettype4", "var s = 3.13; s.gettype()", "double"},
        {"sysfuncgettype5", "var s = 'a'; s.gettype()", "string"},
        {"sysfuncgettype6", "var s = ['a']; s.gettype()", "vector"},
        {"sysfuncgettype7", "var s = { element: 'a' }; s.gettype()", "structure"},
        {"sysfuncgettype8", "var s = (string) [1,3,5]; s.gettype()", "string"},
        {"sysfunchexdump1", "hexdump(13.5)", "0000: 31 33 2E 35 | 13.5\n"},
        {"sysfunchexdump2", "hexdump('hello')", "0000: 68 65 6C 6C 6F | hello\n"},
        {"sysfunchexdump3", "hexdump('hello world out there!\\r\\nIs there anybody?')",
         "0000: 68 65 6C 6C 6F 20 77 6F 72 6C 64 20 6F 75 74 20 | hello world out \n"
         "0010: 74 68 65 72 65 21 0D 0A 49 73 20 74 68 65 72 65 | there!..Is there\n"
         "0020: 20 61 6E 79 62 6F 64 79 3F                      |  anybody?\n"},
        {"userfunctionduplicateparam",
         "function f(&refparam) { refparam = 3; }; var x = 17; f(x.duplicate()); x;", "17"},
        {"duplicatestructure1",
         "var st = { A: 0x41, B: 0x42, C: 0x43}; var std = st.duplicate(); std.B = 'new'; "
         "st.tostring() + ','+std.tostring()",
         "{A: 65, B: 66, C: 67},{A: 65, B: 'new', C: 67}"},
        {"duplicatestructure2",
         "var st = { A: 0x41, B: 0x42, C: 0x43}; var std = st.duplicate(); st.B = 'new'; "
         "st.tostring() + ','+std.tostring()",
         "{A: 65, B: 'new', C: 67},{A: 65, B: 66, C: 67}"},
        {"duplicatevector1",
         "var v = [ 'A','B','C']; var vd= v.duplicate(); vd[1] = 'X'; v.tostring() + "
         "','+vd.tostring()",
         "['A','B','C'],['A','X','C']"},
        {"duplicatevector2",
         "var v = [ 'A','B','C']; var vd= v.duplicate(); v[1] = 'X'; v.tostring() + "
         "','+vd.tostring()",
         "['A','X','C'],['A','B','C']"},
        {"duplicatestring1", "var v = 'hello'; var vd= v.duplicate(); vd += 'XXX'; v + ','+vd",
         "hello,helloXXX"},
        {"duplicatestring2", "var v = 'hello'; var vd= v.duplicate(); v += 'XXX'; v + ','+vd",
         "helloXXX,hello"},
    });
}

TEST(InspectionFunctions, ValueTextsAndCopies) {
    // gettype gives null for both the empty pointer and the null value, but tostring, getdebuginfo
    // and duplicate accept the null value and refuse the empty pointer. Column 18 in those errors
    // is the call after the 17 characters of "function f() { } ". The address in the getdebuginfo
    // text changes from run to run, so the script replaces it with 0x0 before the comparison.
    testing::expectscripts({
        // f() gives no value at all: an empty pointer, unlike null.
        {"t", "function f() { } hexdump(f())", "<null>"},
        {"t", "hexdump(null)", "<empty>"},
        {"t", "hexdump('')", "<empty>"},
        {"t", "hexdump('a\\tb')", "0000: 61 09 62 | a.b\n"},
        {"t", "function f() { } gettype(f())", "null"},
        {"t", "gettype(null)", "null"},
        {"t", "function f() { }\ntostring(f())",
         "<error> t Line 2 Col 1 function tostring expects an object parameter"},
        {"t", "function f() { } getdebuginfo(f())",
         "<error> t Line 1 Col 18 function getdebuginfo expects an object parameter"},
        {"t", "function f() { } duplicate(f())",
         "<error> t Line 1 Col 18 function duplicate(obj) requires an object as parameter"},
        {"t", "tostring(null)", ""},
        {"t", "tostring([1,'a',{b: 2}])", "[1,'a',{b: 2}]"},
        {"t", "var v = [1,2]; getdebuginfo(v).substitute('0x[0-9A-Fa-f]+','0x0')",
         "OBJECT TYPE=vector L-VALUE NAME=v data=0x0 SIZE=2"},
        // The copy is deep: nested collections are copied too.
        {"t", "var v = [[1], {a: [2]}]; var d = v.duplicate(); d[0][0] = 9; d[1].a[0] = 8; v",
         "[[1],{a: [2]}]"},
        {"t", "var v = [[1]]; var d = v.duplicate(); v[0][0] = 9; d", "[[1]]"},
        {"t", "duplicate(null).gettype()", "null"},
    });
}

}  // namespace
}  // namespace ostrel
