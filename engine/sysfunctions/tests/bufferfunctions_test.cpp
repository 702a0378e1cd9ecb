// Byte buffers and shortening: reads and writes at the buffer's ends, growth with NUL or with
// the fill value, the order of the argument checks, buffers that would grow past the limit, and
// the cut points of the two shortenings.
#include "engine/sysfunctions/bufferfunctions.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/sysfunctions/tests/systemcall.h"
#include "engine/testsupport/scriptrun.h"
#include "engine/values/object.h"

using namespace ostrel;
using namespace ostrel::calltest;

namespace {

TEST(BufferFunctions, SuiteCases) {
    ostrel::testing::expectscripts({
        {"sysfuncshortcut1", "shortcut('abcdefghijkl', 6)", "abc..."},
        {"sysfuncshortcut2", "shortcut('abcdefghijkl',20);", "abcdefghijkl"},
        {"sysfuncshortcut3", "shortcut('abcdefghijkl',3);", "..."},
        {"sysfuncshortmiddlecut1", "shortmiddlecut('abcdefghijkl', 6)", "ab...l"},
        {"sysfuncshortmiddlecut2", "shortmiddlecut('abcdefghijkl',20);", "abcdefghijkl"},
        {"sysfuncshortmiddlecut3", "shortmiddlecut('abcdefghijkl',3);", "..."},
    });
}

TEST(BufferFunctions, Shortening) {
    const OstrelObjectPtr twelve = text("abcdefghijkl");
    expectcalls({
        {"shortcut", {twelve, number(2)}, "..."},
        {"shortcut", {twelve, number(4)}, "a..."},
        {"shortcut", {twelve, number(12)}, "abcdefghijkl"},
        {"shortcut", {twelve, number(11)}, "abcdefgh..."},
        {"shortcut",
         {text("abc"), number(0)},
         "shortcut maxlen argument must be a positive number",
         true},
        {"shortcut",
         {text("abc"), number(-1)},
         "shortcut maxlen argument must be a positive number",
         true},
        {"shortmiddlecut", {twelve, number(7)}, "ab...kl"},
        {"shortmiddlecut", {twelve, number(1)}, "..."},
        {"shortmiddlecut", {twelve, number(4)}, "a..."},
        {"shortmiddlecut", {twelve, number(11)}, "abcd...ijkl"},
        {"shortmiddlecut",
         {text("abc"), number(0)},
         "shortmiddlecut maxlen argument must be a positive number",
         true},
        {"shortmiddlecut", {missing(), number(3)}, "string expected", true},
        {"shortcut", {twelve, text("x")}, "long value expected", true},
    });
    // A text that fits comes back as itself; one of exactly the maximum as a new value.
    EXPECT_EQ(callbuiltin("shortcut", {twelve, number(13)}).value, twelve);
    const CallOutcome exact = callbuiltin("shortmiddlecut", {twelve, number(12)});
    EXPECT_NE(exact.value, twelve);
    EXPECT_EQ(exact.text, "abcdefghijkl");
}

TEST(BufferFunctions, GetAndSetBytes) {
    ostrel::testing::expectscripts({
        {"t", "var b = 'ABC'; buffergetbyte(b, 0) + ',' + buffergetbyte(b, 2)", "65,67"},
        {"t", "var b = '\\xFC'; buffergetbyte(b, 0)", "252"},
        {"t", "buffergetbyte(5, 0)", "53"},
        {"t", "buffersetbyte('ABC', 1, 97)", "AaC"},
        {"t", "var b = 'ABC'; buffergetbyte(b, 3)",
         "<error> t Line 1 Col 16 invalid pos argument in buffergetbyte(&buffer,pos)"},
        {"t", "var b = 'ABC'; buffergetbyte(b, -1)",
         "<error> t Line 1 Col 16 invalid pos argument in buffergetbyte(&buffer,pos)"},
        {"t", "var b = ''; buffergetbyte(b, 0)",
         "<error> t Line 1 Col 13 invalid pos argument in buffergetbyte(&buffer,pos)"},
        {"t", "buffergetbyte([1], 0)",
         "<error> t Line 1 Col 1 buffergetbyte(&buffer,pos) requires a reference to a string "
         "buffer as first argument"},
        {"t", "var b = 'ABC'; buffersetbyte(b, 1, 97); b", "AaC"},
        {"t", "var b = 'ABC'; buffersetbyte(b, 3, 68); b", "ABCD"},
        {"t", "var b = 'ABC'; buffersetbyte(b, 6, 69); b.length() + '|' + escapestring(b)",
         "7|ABC\\0\\0\\0E"},
        {"t", "var b = 'ABC'; buffersetbyte(b, 0, 255); buffergetbyte(b, 0)", "255"},
        {"t", "var b = 'ABC'; try { buffersetbyte(b, 0, 256); } catch (var e) { } b", "ABC"},
        {"t", "var b = 'ABC'; buffersetbyte(b, 0, -1)",
         "<error> t Line 1 Col 16 invalid value argument in buffersetbyte(&buffer,pos,value) "
         "should be 0-255"},
        {"t", "var b = 'ABC'; buffersetbyte(b, -1, 1)",
         "<error> t Line 1 Col 16 invalid pos argument in buffersetbyte(&buffer,pos,value)"},
        {"t", "var b = 'ABC'; buffersetbyte(b, 1, 97).length()", "3"},
        {"t", "var s = {x: 'ABC'}; buffersetbyte(s.x, 0, 97); s.x", "aBC"},
        {"t", "buffersetbyte({}, 0, 1)",
         "<error> t Line 1 Col 1 buffersetbyte(&buffer,pos,value) requires a reference to a "
         "string buffer as first argument"},
    });
}

TEST(BufferFunctions, FillBytes) {
    ostrel::testing::expectscripts({
        {"t", "var b = ''; bufferfillbytes(b, 2, 3, 65); b", "AAAAA"},
        {"t", "var b = 'AAAAA'; bufferfillbytes(b, 10, 0, 66); b", "AAAAABBBBB"},
        {"t", "var b = 'abcdef'; bufferfillbytes(b, 1, 2, 48); b", "a00def"},
        {"t", "var b = 'abc'; bufferfillbytes(b, 0, 2, 48).length()", "3"},
        {"t", "var b = 'abc'; bufferfillbytes(b, 2, 3, 48); b", "ab000"},
        {"t", "var b = 'abc'; bufferfillbytes(b, 0, -1, 65)",
         "<error> t Line 1 Col 16 invalid len value argument in "
         "bufferfillbytes(&buffer,pos,len,value) "},
        {"t", "var b = 'abc'; bufferfillbytes(b, -1, 1, 65)",
         "<error> t Line 1 Col 16 invalid pos argument in bufferfillbytes(&buffer,pos,len,value)"},
        {"t", "var b = 'abc'; bufferfillbytes(b, 0, 1, 256)",
         "<error> t Line 1 Col 16 invalid value argument in bufferfillbytes(&buffer,pos,len,value) "
         "should be 0-255"},
        // The value is converted before the length, and the length checked before the value.
        {"t", "var b = 'abc'; bufferfillbytes(b, 0, -1, 'y')",
         "<error> t Line 1 Col 16 long value expected"},
        {"t", "var b = 'abc'; bufferfillbytes(b, 0, 'x', 300)",
         "<error> t Line 1 Col 16 long value expected"},
        {"t", "var b = 'abc'; bufferfillbytes(b, 0, -1, 300)",
         "<error> t Line 1 Col 16 invalid len value argument in "
         "bufferfillbytes(&buffer,pos,len,value) "},
        {"t", "var b = 'abc'; bufferfillbytes(b, -1, 'x', 300)",
         "<error> t Line 1 Col 16 invalid pos argument in bufferfillbytes(&buffer,pos,len,value)"},
    });
}

TEST(BufferFunctions, HugeBuffersFailInOrder) {
    const std::string limit = "would make the buffer larger than 2147483648 bytes";
    expectcalls({
        {"bufferfillbytes",
         {text("abc"), number(9223372036854775807), number(9223372036854775807), number(1)},
         "bufferfillbytes(&buffer,pos,len,value) " + limit,
         true},
        {"bufferfillbytes",
         {text("abc"), number(2147483648), number(1), number(1)},
         "bufferfillbytes(&buffer,pos,len,value) " + limit,
         true},
        {"bufferfillbytes",
         {text("abc"), number(0), number(2147483649), number(1)},
         "bufferfillbytes(&buffer,pos,len,value) " + limit,
         true},
        {"buffersetbyte",
         {text("abc"), number(9223372036854775807), number(1)},
         "buffersetbyte(&buffer,pos,value) " + limit,
         true},
        {"buffersetbyte",
         {text("abc"), number(2147483648), number(1)},
         "buffersetbyte(&buffer,pos,value) " + limit,
         true},
        {"buffergetbyte",
         {text("abc"), number(9223372036854775807)},
         "invalid pos argument in buffergetbyte(&buffer,pos)",
         true},
    });
}

}  // namespace
