// Text slicing and searching: clamping, the asymmetries between left and right and between
// the search functions, the checks of fill, trimming and reservespace.
#include "engine/sysfunctions/textslicefunctions.h"

#include <gtest/gtest.h>

#include "engine/sysfunctions/tests/systemcall.h"
#include "engine/values/object.h"
#include "engine/values/simplevalues.h"

using namespace ostrel;
using namespace ostrel::calltest;

namespace {

// Shared by the index and rindex rows, whose start position has this range whatever the length of
// the text.
const char* const outofrange = "value out of range 0-32767";

// The three functions treat excess differently. mid cuts a length that runs past the end and gives
// the empty text for a position beyond it; left gives all of the text for too great a length;
// right does so only up to the exact length, so 6 of "abcdef" is everything and 7 is nothing. Zero
// is accepted throughout and negative numbers are errors, although the messages speak of positive
// numbers.
TEST(TextSliceFunctions, MidLeftRight) {
    const char* const midpos = "mid position argument must be a positive number";
    const char* const midlen = "mid optional length argument must be a positive number";
    const char* const leftlen = "left optional length position argument must be a positive number";
    const char* const rightlen =
        "right optional length position argument must be a positive number";
    // Positions count from 0. A length of 0 gives the empty text, unlike a length left out, which
    // takes the rest. The rows with 9223372036854775807 guard the clamping: position 2 plus that
    // length would overflow a 64-bit sum, yet "cdef" must come back. Arguments are converted
    // first: 12345 is read as text and "1.9" is cut to 1, so two characters from there are "23". A
    // list is sliced in its text form.
    expectcalls({
        {"mid", {text("abcdef"), number(3)}, "def"},
        {"mid", {text("abcdef"), number(3), number(2)}, "de"},
        {"mid", {text("abcdef"), number(10)}, ""},
        {"mid", {text("abcdef"), number(0), number(100)}, "abcdef"},
        {"mid", {text("abcdef"), number(0), number(0)}, ""},
        {"mid", {text("abcdef"), text("9223372036854775807")}, ""},
        {"mid", {text("abcdef"), number(2), text("9223372036854775807")}, "cdef"},
        {"mid", {number(12345), text("1.9"), number(2)}, "23"},
        {"mid", {list({number(1), number(2)}), number(1), number(3)}, "1,2"},
        // mid alone takes a missing text as the empty text.
        {"mid", {missing(), number(0)}, ""},
        {"mid", {text("abc"), number(-1)}, midpos, true},
        {"mid", {text("abc"), number(1), number(-1)}, midlen, true},
        {"mid", {text("abc"), text("x")}, "long value expected", true},
        {"left", {text("abcdef"), number(3)}, "abc"},
        {"left", {text("abc"), number(0)}, ""},
        {"left", {text("abc"), number(3)}, "abc"},
        {"left", {text("abc"), number(5)}, "abc"},
        {"left", {text("abc"), number(-1)}, leftlen, true},
        {"left", {missing(), number(1)}, "string expected", true},
        {"right", {text("abcdef"), number(3)}, "def"},
        {"right", {text("abcdef"), number(6)}, "abcdef"},
        // Unlike left, a length beyond the text gives the empty text.
        {"right", {text("abcdef"), number(7)}, ""},
        {"right", {text("abc"), number(0)}, ""},
        {"right", {text("abcdef"), number(-3)}, rightlen, true},
    });
}

TEST(TextSliceFunctions, ResultsAreNewTextsExceptALongLeft) {
    // left with a length beyond the text gives the argument itself, with its own type.
    const OstrelObjectPtr numbervalue = number(12);
    CallOutcome outcome = callbuiltin("left", {numbervalue, number(5)});
    // Compares the pointers, so it holds only if left returned the very same object and not an
    // equal copy.
    EXPECT_EQ(outcome.value, numbervalue);
    EXPECT_TRUE(outcome.value->islong());

    const OstrelObjectPtr source = text("abc");
    // Length 3 is exactly the length of "abc", the edge case: left already builds a new object
    // here and returns its argument only for a greater length.
    for (const char* function : {"left", "right"}) {
        outcome = callbuiltin(function, {source, number(3)});
        EXPECT_NE(outcome.value, source) << function;
    }
    // The result's type follows from its text.
    outcome = callbuiltin("mid", {text("a12"), number(1)});
    // The slice is "12": it carries no type tag, yet counts as a number because of what it holds.
    EXPECT_EQ(outcome.value->gettypetag(), typetagnone);
    EXPECT_TRUE(outcome.value->isnumber());
}

TEST(TextSliceFunctions, Searches) {
    // For index the optional number is the first position where a match may begin: "bcd" begins at
    // 1 in "abcdef", so 1 finds it and 2 doesn't. For rindex it is the last such position: in
    // "abab" a limit of 1 rules out the match at 2 and leaves the one at 0. An empty subtext is
    // found at the start position itself, up to and including the text's length, so index gives 3
    // for 3 and -1 for 4 in "abc". rindex pulls a greater number back to the end instead, so 10
    // gives 3.
    expectcalls({
        {"index", {text("abcdef"), text("z")}, "-1"},
        {"index", {text("abcdef"), text("d")}, "3"},
        {"index", {text("abcdef"), text("bcd"), number(1)}, "1"},
        {"index", {text("abcdef"), text("bcd"), number(2)}, "-1"},
        {"index", {text("abcabc"), text("bc"), number(2)}, "4"},
        {"index", {text("abc"), text("")}, "0"},
        {"index", {text("abc"), text(""), number(3)}, "3"},
        {"index", {text("abc"), text(""), number(4)}, "-1"},
        {"index", {text("abc"), text("b"), number(40000)}, outofrange, true},
        {"index", {text("abc"), text("b"), number(-1)}, outofrange, true},
        {"index", {text("abc"), missing()}, "string expected", true},
        {"rindex", {text("abcdef"), text("z")}, "-1"},
        {"rindex", {text("abcdef"), text("d")}, "3"},
        {"rindex", {text("abcdef"), text("bcd"), number(10)}, "1"},
        {"rindex", {text("abcdef"), text("bcd"), number(0)}, "-1"},
        {"rindex", {text("abab"), text("ab")}, "2"},
        {"rindex", {text("abab"), text("ab"), number(1)}, "0"},
        {"rindex", {text("abc"), text("")}, "3"},
        {"rindex", {text("abc"), text(""), number(1)}, "1"},
        {"rindex", {text("abc"), text(""), number(10)}, "3"},
        {"rindex", {text("abc"), text("b"), number(40000)}, outofrange, true},
        {"containstext", {text("abcdef"), text("z")}, "0"},
        {"containstext", {text("abcdef"), text("d")}, "1"},
        {"containstext", {text("abc"), text("")}, "1"},
        {"textcontains", {text("abcdef"), text("ef")}, "1"},
        {"textcontains", {text("abc"), text("abcd")}, "0"},
        {"textstartswith", {text("abcdef"), text("f")}, "0"},
        {"textstartswith", {text("abcdef"), text("a")}, "1"},
        {"textstartswith", {text("abc"), text("")}, "1"},
        {"textstartswith", {text("ab"), text("abc")}, "0"},
        {"textendswith", {text("abcdef"), text("a")}, "0"},
        {"textendswith", {text("abcdef"), text("f")}, "1"},
        {"textendswith", {text("c:\\dir\\"), text("\\")}, "1"},
        // An empty subtext: found by contains and startswith, not by endswith.
        {"textendswith", {text("abc"), text("")}, "0"},
        {"textendswith", {text("bc"), text("abc")}, "0"},
        {"textendswith", {missing(), text("a")}, "string expected", true},
    });
}

TEST(TextSliceFunctions, Fill) {
    const char* const size = "fill size must be a positive number";
    const char* const pos = "fill pos must be a positive number inside text";
    // The size counts characters, not repeats: from position 1 of "abcdefg", five characters of
    // the repeated "AB" are ABABA, and the g stays. The text never grows, so a size of 10 at
    // position 1 of "abc" writes just two. The position must lie on an existing character, which
    // is why the empty text has no valid one. Rows with several bad arguments fix the order of the
    // checks: 9, -2 and "" report the size, 9, 2 and "" the position, and the fill text comes
    // last.
    expectcalls({
        {"fill", {text("abcdefg"), number(1), number(5), text("AB")}, "aABABAg"},
        {"fill", {text("abc"), number(1), number(10), text("x")}, "axx"},
        {"fill", {text("abc"), number(0), number(3), text("xyzw")}, "xyz"},
        {"fill", {text("abc"), number(2), number(1), text("xy")}, "abx"},
        {"fill", {text(""), number(0), number(1), text("x")}, pos, true},
        {"fill", {text("abc"), number(3), number(1), text("x")}, pos, true},
        {"fill", {text("abc"), number(-1), number(1), text("x")}, pos, true},
        // The size is checked first, then the position.
        {"fill", {text("abc"), number(0), number(0), text("x")}, size, true},
        {"fill", {text("abc"), number(9), number(-2), text("")}, size, true},
        {"fill", {text("abc"), number(9), number(2), text("")}, pos, true},
        {"fill",
         {text("abc"), number(0), number(1), text("")},
         "fill text must not be empty",
         true},
        {"fill", {text("abc"), number(0), number(1), missing()}, "string expected", true},
    });
}

TEST(TextSliceFunctions, Trim) {
    // Vertical tab and form feed count as white space too. The rows with high bytes matter because
    // char may be signed, and such a byte then turns negative unless it is converted before it is
    // classified. A null value trims to the empty text, but a missing one is an error.
    expectcalls({
        {"trim", {text("    abcdef  \t\n\r")}, "abcdef"},
        {"trim", {text(".")}, "."},
        {"trim", {text(" \x0b\x0c ")}, ""},
        {"trim", {text("")}, ""},
        {"trimleft", {text("    abcdef    ")}, "abcdef    "},
        {"trimright", {text("    abcdef    ")}, "    abcdef"},
        // Bytes of 128 or more are never white space, 0xA0 included.
        {"trim", {text("\xA0 x \xA0")}, "\xA0 x \xA0"},
        {"trim", {text(" \xE4 ")}, "\xE4"},
        {"trim", {nullvalue()}, ""},
        {"trimright", {missing()}, "string expected", true},
    });
}

TEST(TextSliceFunctions, ReserveSpace) {
    const char* const notpositive = "reservespace length argument must be a positive number";
    // Kept in a variable because reservespace works on the object it is given, and that same
    // object is looked into after the call.
    const OstrelObjectPtr variable = text("abc");
    const CallOutcome outcome = callbuiltin("reservespace", {variable, number(1000)});
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.text, "1");
    EXPECT_EQ(variable->tostring(), "abc");
    const OstrelObjectStringHandler* handler =
        asplainstringhandler(variable->getdatahandler().get());
    // An ASSERT, since the next line follows the pointer.
    ASSERT_NE(handler, nullptr);
    // At least, not exactly: a string may reserve more than it was asked for.
    EXPECT_GE(handler->textref().capacity(), 1000u);

    // A result of 1 doesn't mean that anything grew: "abcdef" with 2 already has the room and
    // still gives 1. Lists, structures and null give 0 without an error, while a missing value, a
    // length below 1 and one that is too large fail.
    expectcalls({
        {"reservespace", {number(5), number(10)}, "1"},
        {"reservespace", {text("abcdef"), number(2)}, "1"},
        {"reservespace", {list({number(1)}), number(10)}, "0"},
        {"reservespace", {record({{"a", number(1)}}), number(10)}, "0"},
        {"reservespace", {nullvalue(), number(10)}, "0"},
        {"reservespace", {text("abc"), number(0)}, notpositive, true},
        {"reservespace", {text("abc"), number(-5)}, notpositive, true},
        {"reservespace",
         {text("abc"), number(67108865)},
         "reservespace length argument too large",
         true},
        {"reservespace", {text("abc"), text("x")}, "long value expected", true},
        {"reservespace", {missing(), number(10)}, "string expected", true},
    });
}

TEST(TextSliceFunctions, Scripts) {
    // Here the calls pass through the interpreter, so errors gain the script's name and place.
    // 'abcdef'.mid(1, 2) hands over the object as the first argument. The 13 shows that the long
    // left kept the number, and <01> that a slice keeps its leading zero. Raw strings leave the
    // backslashes to the script's own parser, so '\\' there is a single one.
    expectscripts({
        {"mid('abcdef', 3)", "def"},
        {"mid('abcdef', 3, 2)", "de"},
        {"'abcdef'.mid(1, 2)", "bc"},
        {"mid('abc', -1)", "t Line 1 Col 1 mid position argument must be a positive number"},
        {"mid('abc', 0, -1)",
         "t Line 1 Col 1 mid optional length argument must be a positive number"},
        {"left('abcdef', 3)", "abc"},
        {"concat('<', left('01234', 2), '>')", "<01>"},
        {"left('abc', 5)", "abc"},
        {"var x = 12; var y = left(x, 5); y + 1", "13"},
        {"right('abcdef', 3)", "def"},
        {"right('abc', 5)", ""},
        {"right('abcdef', -3)",
         "t Line 1 Col 1 right optional length position argument must be a positive number"},
        {"index('abcdef', 'bcd', 1)", "1"},
        {"index('abcdef', 'bcd', 2)", "-1"},
        {"index('abc', 'b', 40000)", "t Line 1 Col 1 value out of range 0-32767"},
        {"rindex('abcdef', 'bcd', 10)", "1"},
        {"rindex('abcdef', 'bcd', 0)", "-1"},
        {"rindex('abc', '')", "3"},
        {"containstext('abc', '')", "1"},
        {"textcontains('abcdef', 'd')", "1"},
        {"textstartswith('abc', '')", "1"},
        {"textendswith('abc', '')", "0"},
        {R"(textendswith('c:\\Windows\\', '\\'))", "1"},
        {"fill('abcdefg', 1,5,'AB')", "aABABAg"},
        {"fill('abc', 1, 10, 'x')", "axx"},
        {"fill('', 0, 1, 'x')", "t Line 1 Col 1 fill pos must be a positive number inside text"},
        {"fill('abc', 0, 0, 'x')", "t Line 1 Col 1 fill size must be a positive number"},
        {"fill('abc', 0, 1, '')", "t Line 1 Col 1 fill text must not be empty"},
        {R"(trim(' a b \t\r\n'))", "a b"},
        {"trim('.')", "."},
        {"trimleft('  ab  ')", "ab  "},
        {"trimright('  ab  ')", "  ab"},
        {"var s = 'abc'; reservespace(s, 1000)", "1"},
        {"var s = 'abc'; reservespace(s, 1000); s", "abc"},
        {"var v = [1]; reservespace(v, 10)", "0"},
        {"reservespace('abc', 0)",
         "t Line 1 Col 1 reservespace length argument must be a positive number"},
    });
}

}  // namespace
