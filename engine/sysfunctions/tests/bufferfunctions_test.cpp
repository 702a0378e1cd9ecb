// Byte buffers and shortening: reads and writes at the buffer's ends, growth with NUL or with
// the fill value, the order of the argument checks, buffers that would grow past the limit,
// writes that reach exactly the values sharing the buffer (and no copy of it), buffers that live
// elsewhere (live values), and the cut points of the two shortenings.
#include "engine/sysfunctions/bufferfunctions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/sysfunctions/tests/systemcall.h"
#include "engine/testsupport/scriptrun.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "engine/values/tests/testhandlers.h"

using namespace ostrel;
using namespace ostrel::calltest;

namespace {

// The three dots count towards the maximum. For a maximum of 6, shortcut keeps 6 - 3 = 3 leading
// characters, giving "abc...". shortmiddlecut splits the same 3 between both ends and gives the
// odd one to the front: "ab" and "l". A maximum of 3 leaves room for the dots alone.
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
    // One object serves the rows and the identity checks at the end, which compare pointers and so
    // need the very value that was passed in.
    const OstrelObjectPtr twelve = text("abcdefghijkl");
    // Maxima 1 and 2 still give all three dots, so the result can be longer than the maximum. With
    // 11 there are 8 characters to keep: shortcut takes "abcdefgh", shortmiddlecut takes 4 from
    // each end. With 4 the single character goes to the front and nothing follows the dots. Zero
    // is refused even for a text that is short. A final true marks a row whose text is the
    // expected error.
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
    // The texts are equal whether or not a new value was made, so only the pointers can tell the
    // two cases apart.
    EXPECT_NE(exact.value, twelve);
    EXPECT_EQ(exact.text, "abcdefghijkl");
}

// A read must hit an existing byte, so position 3 of 'ABC' fails. A write may go to the end or
// beyond it and makes the buffer grow. Negative positions fail for both.
TEST(BufferFunctions, GetAndSetBytes) {
    // Bytes are read unsigned, so \xFC gives 252. A number is read through its text: byte 0 of 5
    // is the digit with code 53. Writing 69 at position 6 of 'ABC' puts NUL into bytes 3 to 5 and
    // makes the length 7. After the refused value 256 the buffer must still be 'ABC', which the
    // try block lets the script check. The call's result is the changed buffer itself, hence
    // length() on it.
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

// Unlike buffersetbyte, which pads with NUL, bufferfillbytes fills the gap before the position
// with the fill value too. A fill of 3 bytes at position 2 of an empty buffer therefore gives five
// 'A'.
TEST(BufferFunctions, FillBytes) {
    // Length 0 can still make the buffer grow: at position 10 it brings 'AAAAA' to ten bytes, the
    // new ones being 66. At position 2 of 'abc' a fill of 3 replaces one byte and adds two. The
    // last row shows that the position is checked before the length is even converted, since 'x'
    // would otherwise give "long value expected". The blank at the end of the length message
    // belongs to the text.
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

// The end of a write is its position plus its length, and both can be the largest 64-bit number,
// so a plain signed sum would overflow. These calls must end in the limit error before such a sum
// decides anything.
TEST(BufferFunctions, HugeBuffersFailInOrder) {
    // The limit is 2 to the power of 31. The rows stay just above it where they can: position
    // 2147483648 with one byte needs 2147483649 bytes.
    const std::string limit = "would make the buffer larger than 2147483648 bytes";
    // The limit message begins with the signature of the function called, so each writer has its
    // own text. buffergetbyte never makes a buffer grow, so a huge position gives its usual
    // position error instead.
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

TEST(BufferFunctions, Boundaries) {
    // In 'ABC' position 2 is the last byte and position 3 the first one past it: a fill of length
    // 0 there changes nothing. "65BB" shows the order of evaluation: the byte is read as 65 before
    // the write makes the buffer 'B'. For numbers, writing 51 at position 1 turns 42 into 43, so b
    // + 1 is 44; 10 becomes 11 and then 21, so b + 1 is 22. Both scripts calculate with b first,
    // so a number remembered from before the write would show as a wrong sum.
    ostrel::testing::expectscripts({
        {"t", "var b = 'ABC'; buffersetbyte(b, 2, 122); b + buffergetbyte(b, 2)", "ABz122"},
        {"t", "var b = 'ABC'; bufferfillbytes(b, 0, 3, 120); b", "xxx"},
        {"t", "var b = 'ABC'; bufferfillbytes(b, 3, 0, 120); b", "ABC"},
        {"t", "var b = 'A'; buffergetbyte(b, 0) + buffersetbyte(b, 0, 66) + b", "65BB"},
        {"t", "var b = 'A'; buffersetbyte(b, 1, 66); b", "AB"},
        {"t", "var b = 'A'; buffergetbyte(b, 1)",
         "<error> t Line 1 Col 14 invalid pos argument in buffergetbyte(&buffer,pos)"},
        {"t", "var b = ''; buffersetbyte(b, 0, 65); b", "A"},
        {"t", "var b = ''; bufferfillbytes(b, 0, 0, 65); b.length()", "0"},
        // A number's text is the buffer; what was known of the number goes with the change.
        {"t", "var b = 42; b + 0; buffersetbyte(b, 1, 51); b + 1", "44"},
        {"t", "var b = 10; b += 1; buffersetbyte(b, 0, 50); b + 1", "22"},
        {"t", "var b = 7; bufferfillbytes(b, 1, 1, 65); b", "7A"},
    });
}

// A plain assignment, a value parameter, a vector element or a copied structure holds its own
// buffer, so a write there leaves the source alone. A reference made with =&, an & parameter or
// pushreference shares the buffer, and a write through either side is seen by the other.
TEST(BufferFunctions, WritesReachSharersButNoCopy) {
    // In the first row x goes from 'ABC' to 'aBC' to 'abC' while b keeps its text. Returning an &
    // parameter and assigning the result gives a copy again. In the loop row a literal that kept
    // its bytes between rounds would give 'AB' in the second round instead of 'BB'.
    ostrel::testing::expectscripts({
        {"t",
         "var b = 'ABC'; function f(x) { buffersetbyte(x, 0, 97); bufferfillbytes(x, 1, 1, 98); "
         "return x; } f(b) + '|' + b",
         "abC|ABC"},
        {"t", "var b = 'ABC'; function f(&x) { buffersetbyte(x, 0, 97); } f(b); b", "aBC"},
        {"t",
         "var b = 'ABC'; function g(&x) { return x; } var c = g(b); buffersetbyte(c, 0, 97); "
         "b + '|' + c",
         "ABC|aBC"},
        {"t", "var b = 'ABC'; var c = b; bufferfillbytes(c, 0, 3, 120); b + '|' + c", "ABC|xxx"},
        {"t", "var b = 'ABC'; var c = b; buffersetbyte(b, 0, 97); b + '|' + c", "aBC|ABC"},
        {"t", "var b = 'ABC'; var r =& b; buffersetbyte(r, 2, 99); b", "ABc"},
        {"t", "var b = 'ABC'; var r =& b; bufferfillbytes(b, 0, 1, 120); r", "xBC"},
        {"t", "var b = 'ABC'; var v = [b]; buffersetbyte(v[0], 0, 97); b + '|' + v[0]", "ABC|aBC"},
        {"t", "var b = 'ABC'; var v = []; v.pushreference(b); buffersetbyte(v[0], 0, 97); b",
         "aBC"},
        {"t", "var v = ['ABC']; var w = v; buffersetbyte(w[0], 0, 97); v[0] + '|' + w[0]",
         "ABC|aBC"},
        {"t", "var s = {x: 'ABC'}; var t = s; buffersetbyte(t.x, 0, 97); s.x + '|' + t.x",
         "ABC|aBC"},
        // The loop variable shares the element's data.
        {"t", "var v = ['ABC', 'DEF']; foreach (var e in v) buffersetbyte(e, 0, 120); v",
         "['xBC','xEF']"},
        // A literal and a constant give a fresh value each time they are read.
        {"t",
         "var r = ''; for (var i = 0; i < 3; i++) r += bufferfillbytes('', i, 1, 65 + i) + ','; r",
         "A,BB,CCC,"},
        {"t", "buffersetbyte(pi, 0, 52) + '|' + pi", "4.141593|3.141593"},
    });
}

// A buffer whose text is kept elsewhere: an extension's live variable over a plain text, which
// the extension reads through its own value, and handlers that read and write a copy.
TEST(BufferFunctions, BuffersThatLiveElsewhere) {
    const OstrelObjectPtr held = makestringobject("ABC", typetagnone);
    // A second object over the same data handler: whatever is written through one must be readable
    // through the other.
    const auto shared = std::make_shared<OstrelObject>(held->getdatahandler());
    // The function returns the very object it was given, not a copy, so the pointers are compared.
    EXPECT_EQ(callbuiltin("buffersetbyte", {shared, number(1), number(97)}).value, shared);
    EXPECT_EQ(callbuiltin("bufferfillbytes", {shared, number(3), number(1), number(68)}).text,
              "AaCD");
    // Both writes, 'a' at position 1 and the appended 'D', are visible through the first object.
    // They went into the common handler and did not put a new one in its place.
    EXPECT_EQ(held->tostring(), "AaCD");

    // The raw pointer is kept to look at the handler's own text and to switch its state; the
    // object made from it is what the calls receive.
    auto* live = new ostrel::testing::LiveText("ABC");
    // From here on this variable hides the helper function text() in the rest of the test, so no
    // argument below can be made with it.
    const OstrelObjectPtr text = makeobjectfromrawhandler(live);
    // Position 4 is one past the end of 'ABC', so byte 3 becomes NUL and the text grows to five
    // bytes.
    EXPECT_EQ(callbuiltin("buffersetbyte", {text, number(4), number(69)}).value, text);
    // The length is given explicitly because a literal without it would end at the NUL and compare
    // as 'ABC'.
    EXPECT_EQ(live->text, std::string("ABC\0E", 5));
    EXPECT_EQ(callbuiltin("buffergetbyte", {text, number(4)}).text, "69");
    live->gone = true;
    // The read fails before any argument is looked at, and nothing is written.
    expectcalls({
        {"buffersetbyte", {text, number(-1), number(1)}, "text is gone", true},
        {"bufferfillbytes", {text, number(0), number(1), number(65)}, "text is gone", true},
        {"buffergetbyte", {text, number(0)}, "text is gone", true},
    });
    // The text is as it was before the three failed calls.
    EXPECT_EQ(live->text, std::string("ABC\0E", 5));

    auto* number42 = new ostrel::testing::LiveLong(42);
    const OstrelObjectPtr longvalue = makeobjectfromrawhandler(number42);
    // The buffer is the number's text "42", where byte 1 is the digit with code 50. Writing 65 at
    // position 0 would give "A2", which is no number, so the handler refuses it. Writing 57 gives
    // "92", which it accepts.
    expectcalls({
        {"buffergetbyte", {longvalue, number(1)}, "50"},
        {"buffersetbyte", {longvalue, number(0), number(65)}, "long value expected", true},
        {"buffersetbyte", {longvalue, number(0), number(57)}, "92"},
    });
    EXPECT_EQ(number42->stored, 92);
    // Only the accepted write counts as a set: the refused text must not have reached the stored
    // number.
    EXPECT_EQ(number42->setcalls, 1);
}

}  // namespace
