// Character tests, case, character codes and like: ASCII-only classes, the null case of the
// tests, the code range of chr, and the wildcard switches that like sets for itself.
#include "engine/sysfunctions/charfunctions.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/sysfunctions/tests/systemcall.h"
#include "utility/wildcard.h"

using namespace ostrel;
using namespace ostrel::calltest;

namespace {

// A null value or a missing argument gives 0 here instead of an error, unlike toupper or ord. An
// empty text is 0 as well: no test passes just because there is no byte to object to.
TEST(CharFunctions, Tests) {
    // Hexadecimal digits may have either letter case, but a sign, a point or a leading x is
    // refused. A number is tested through its text, so -13 is not alphanumeric because of its
    // minus sign. Bytes above 127, such as \xE4 and \xA0, belong to no class. The NUL byte is
    // built with an explicit length, because as a literal it would be an empty text and the row
    // would test something else.
    expectcalls({
        {"isnumber", {number(-13)}, "1"},
        {"isnumber", {real(13.76)}, "1"},
        {"isnumber", {text("-13")}, "1"},
        {"isnumber", {text("13.76")}, "1"},
        // Without a point the text must read as a whole integer (a decimal exponent is
        // part of the integer syntax).
        {"isnumber", {text("1e5")}, "1"},
        {"isnumber", {text("1.5e3")}, "1"},
        {"isnumber", {text("2.5.1")}, "0"},
        {"isnumber", {text("12a")}, "0"},
        {"isnumber", {text("")}, "0"},
        {"isnumber", {nullvalue()}, "0"},
        {"isnumber", {missing()}, "0"},
        {"isnumber", {list({number(1)})}, "0"},
        {"ishexnumber", {text("-13")}, "0"},
        {"ishexnumber", {text("")}, "0"},
        {"ishexnumber", {text("x13")}, "0"},
        {"ishexnumber", {text("13.76")}, "0"},
        {"ishexnumber", {text("3abcdef")}, "1"},
        {"ishexnumber", {text("d30")}, "1"},
        {"ishexnumber", {text("D3F")}, "1"},
        {"ishexnumber", {nullvalue()}, "0"},
        {"isalpha", {number(-13)}, "0"},
        {"isalpha", {text("abcdef")}, "1"},
        {"isalpha", {text("")}, "0"},
        {"isalpha", {text("x3")}, "0"},
        {"isalpha", {text("\xE4")}, "0"},
        {"isalpha", {nullvalue()}, "0"},
        {"isalphanumeric", {text("x3")}, "1"},
        {"isalphanumeric", {number(-13)}, "0"},
        {"isalphanumeric", {text("a_b")}, "0"},
        {"isalphanumeric", {missing()}, "0"},
        {"iswhitespace", {text(" \t\r\n")}, "1"},
        {"iswhitespace", {text("\x0b\x0c")}, "1"},
        {"iswhitespace", {text("abcdef")}, "0"},
        {"iswhitespace", {text("")}, "0"},
        {"iswhitespace", {nullvalue()}, "0"},
        {"iswhitespace", {text("\xA0")}, "0"},
        {"iswhitespace", {text(std::string(1, '\0'))}, "0"},
    });
}

TEST(CharFunctions, CaseAndCodes) {
    // The two messages are shared by several rows, which must fail with exactly the same text
    // whatever made the argument invalid.
    const char* const ordlength = "function ord(text) requires a string with length 1 as argument";
    const char* const chrrange = "function chr(value) expects a number between 0 and 255";
    // ord takes the text of a number, so 7 gives 55, the code of its digit, and \xFF gives 255
    // rather than -1. For chr the range must be checked on the full 64-bit value: 256 and the
    // smallest 64-bit number both have a low byte of 0 and would otherwise turn into NUL.
    expectcalls({
        {"toupper", {text("abcDEF1_")}, "ABCDEF1_"},
        {"tolower", {text("abcDEF1_")}, "abcdef1_"},
        {"toupper", {text("\xE4z\xFF")}, "\xE4Z\xFF"},
        {"tolower", {text("\xC4Z")}, "\xC4z"},
        {"toupper", {missing()}, "string expected", true},
        {"ord", {text("A")}, "65"},
        {"ord", {text("\xFF")}, "255"},
        {"ord", {number(7)}, "55"},
        {"ord", {text(std::string(1, '\0'))}, "0"},
        {"ord", {text("")}, ordlength, true},
        {"ord", {text("AB")}, ordlength, true},
        {"ord", {missing()}, "string expected", true},
        {"chr", {number(65)}, "A"},
        {"chr", {text("43")}, "+"},
        {"chr", {number(255)}, "\xFF"},
        {"chr", {number(0)}, std::string(1, '\0')},
        {"chr", {number(256)}, chrrange, true},
        {"chr", {number(-1)}, chrrange, true},
        {"chr", {text("-9223372036854775808")}, chrrange, true},
        {"chr", {text("x")}, "long value expected", true},
    });
}

TEST(CharFunctions, Like) {
    // The pattern must cover the whole text, so 'abc' does not match 'abcd'. In '*ello*h*h***' two
    // h are needed after the first 'ello', and 'hellohello' has only one. '#' stands for one
    // digit, and '[0-9]+' for a digit followed by a plus sign, which is why 17 fails and '7+'
    // matches. Wildcard characters in the first argument are ordinary text.
    expectcalls({
        {"like", {text("hellohello"), text("*ello*h*")}, "1"},
        {"like", {text("* hellohello [1-9] ?"), text("*ello*h*")}, "1"},
        {"like", {text("hello3hello"), text("h[ae]llo#h[ae]llo")}, "1"},
        {"like", {text("hellohello"), text("*ello*h*h***")}, "0"},
        {"like", {text("abc"), text("a?c")}, "1"},
        {"like", {text("ac"), text("a?c")}, "0"},
        {"like", {text("abcd"), text("abc")}, "0"},
        // '+' is an ordinary byte.
        {"like", {number(17), text("[0-9]+")}, "0"},
        {"like", {text("7+"), text("[0-9]+")}, "1"},
        {"like", {text("Hello"), text("hello")}, "0"},
        // An empty pattern stands for "|".
        {"like", {text(""), text("")}, "0"},
        {"like", {text("|"), text("")}, "1"},
        // A '-' that joins no two members is a member itself.
        {"like", {text("a-b"), text("a[-]b")}, "1"},
        {"like", {text("-"), text("[a-]")}, "1"},
        {"like", {text("x"), missing()}, "string expected", true},
    });
}

TEST(CharFunctions, LikeSetsTheMatcherSwitchesItself) {
    // The switches are globals of the matcher, so their values are kept and put back at the end
    // for the tests that follow.
    const bool casesensitive = vivuzaderez::wildcardcasesensitive;
    const bool digits = vivuzaderez::wildcarddigits;
    const bool sets = vivuzaderez::wildcardsets;
    // All three are set against what like needs. If it relied on them, 'Hello' would match
    // 'hello', and '#' and '[abc]' would no longer stand for a digit and a set.
    vivuzaderez::wildcardcasesensitive = false;
    vivuzaderez::wildcarddigits = false;
    vivuzaderez::wildcardsets = false;
    expectcalls({
        {"like", {text("Hello"), text("hello")}, "0"},
        {"like", {text("7"), text("#")}, "1"},
        {"like", {text("b"), text("[abc]")}, "1"},
    });
    vivuzaderez::wildcardcasesensitive = casesensitive;
    vivuzaderez::wildcarddigits = digits;
    vivuzaderez::wildcardsets = sets;
}

TEST(CharFunctions, LikeWithManyStarsStaysFast) {
    // A backtracking matcher would take exponential time here.
    const std::string many(20000, 'a');
    // The text has no b, so the match can fail only at the end of the pattern, after a naive
    // matcher has tried every way to share the letters among the stars. No time is measured: a
    // slow matcher shows up as a test that does not finish.
    expectcalls({{"like", {text(many), text("*a*a*a*a*a*a*a*a*a*a*b")}, "0"}});
}

TEST(CharFunctions, Scripts) {
    // These rows hold only a script and its expected text; an error appears with source name and
    // position but without the "<error> " mark. The raw string passes the backslashes on, so the
    // script's own scanner decodes them. ord(chr(255)) and ord(chr(0)) check that both ends of the
    // code range survive the way through a script value.
    expectscripts({
        {"isnumber(-13)", "1"},
        {"isnumber('')", "0"},
        {"isnumber(null)", "0"},
        {"isnumber(13.76)", "1"},
        {"ishexnumber('3abcdef')", "1"},
        {"ishexnumber('x13')", "0"},
        {"isalpha('x3')", "0"},
        {"isalphanumeric('x3')", "1"},
        {R"(iswhitespace(' \t\r\n'))", "1"},
        {"iswhitespace(null)", "0"},
        {"toupper('abcDEF1_')", "ABCDEF1_"},
        {"tolower('abcDEF1_')", "abcdef1_"},
        {"'abc'.toupper()", "ABC"},
        {"ord('A')", "65"},
        {"ord(chr(255))", "255"},
        {"ord(chr(0))", "0"},
        {"ord('AB')",
         "t Line 1 Col 1 function ord(text) requires a string with length 1 as argument"},
        {"chr(65)", "A"},
        {"chr(43)", "+"},
        {"chr(256)", "t Line 1 Col 1 function chr(value) expects a number between 0 and 255"},
        {"chr(-1)", "t Line 1 Col 1 function chr(value) expects a number between 0 and 255"},
        {"var x = 'hellohello'; var pattern= '*ello*h*'; like(x, pattern) ? 'true' : 'false'",
         "true"},
        {"var x = 'hello3hello'; var pattern= 'h[ae]llo#h[ae]llo'; like(x, pattern)", "1"},
        {"var x = 'hellohello'; var pattern= '*ello*h*h***'; like(x, pattern)", "0"},
        {"like(17, '[0-9]+') ? 'true' : 'false'", "false"},
        {"like('Hello', 'hello')", "0"},
        {"like('', '')", "0"},
    });
}

}  // namespace
