// Tests of the code-page conversions and the wide-text functions.
#include "utility/textconversions.h"

#include <gtest/gtest.h>

#include <string>

using namespace vivuzaderez;

namespace {

// Converts text between narrow bytes, in the ANSI code page or UTF-8, and UTF-16 units, then
// checks how trimming, slicing and hex listing behave at their edges. The three constants hold one
// text in three encodings, so each conversion can be compared with another's input. Malformed
// input yields replacement characters instead of an error, and the tables fix how many.
const std::string ansimuerbel =
    "M\xFCrbel \xD6"
    "fengru\xDF";
// The literal is split after \xD6 because the f that follows is a hex digit and would be read as
// part of the escape. The u prefix covers the joined literal.
const std::u16string widemuerbel =
    u"M\xFCrbel \xD6"
    "fengru\xDF";
const std::string utf8muerbel =
    "M\xC3\xBCrbel \xC3\x96"
    "fengru\xC3\x9F";

}  // namespace

TEST(TextConversions, AnsiAndUtf8OfTheSameText) {
    EXPECT_EQ(wstring2hexstr(ansi2wstring(ansimuerbel)),
              "4D FC 72 62 65 6C 20 D6 66 65 6E 67 72 75 DF");
    EXPECT_EQ(ansi2wstring(ansimuerbel), widemuerbel);
    EXPECT_EQ(wstring2ansi(widemuerbel), ansimuerbel);
    EXPECT_EQ(utf82wstring(utf8muerbel), widemuerbel);
    // U+00FC needs eight bits, so UTF-8 splits it into 110 00011 and 10 111100, giving C3 BC.
    EXPECT_EQ(string2hexstr(wstring2utf8(widemuerbel)),
              "4D C3 BC 72 62 65 6C 20 C3 96 66 65 6E 67 72 75 C3 9F");
}

TEST(TextConversions, Windows1252Table) {
    // Every byte but NUL survives the trip through wide text.
    std::string allbytes;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop. It starts at 1 because conversion stops at a NUL.
    for (int byte = 1; byte < 256; ++byte) allbytes += static_cast<char>(byte);
    std::u16string wide = ansi2wstring(allbytes);
    ASSERT_EQ(wide.size(), 255u);
    EXPECT_EQ(wstring2ansi(wide), allbytes);

    struct Case {
        char byte;
        char16_t unit;
    };
    // The bytes 81, 8D, 8F, 90 and 9D have no character of their own and keep their number as the
    // unit, which lets them make the round trip. From A0 up, byte and unit are equal.
    const Case cases[] = {
        {'\x80', 0x20AC}, {'\x81', 0x0081}, {'\x8A', 0x0160}, {'\x8D', 0x008D},
        {'\x8F', 0x008F}, {'\x90', 0x0090}, {'\x99', 0x2122}, {'\x9D', 0x009D},
        {'\x9F', 0x0178}, {'\xA0', 0x00A0}, {'\xFF', 0x00FF}, {'A', u'A'},
    };
    for (const Case& testcase : cases) {
        EXPECT_EQ(ansi2wstring(std::string(1, testcase.byte)), std::u16string(1, testcase.unit));
        EXPECT_EQ(wstring2ansi(std::u16string(1, testcase.unit)), std::string(1, testcase.byte));
    }
    // Characters the code page lacks become '?', a surrogate pair as one character.
    EXPECT_EQ(wstring2ansi(u"a\x0100\x0080\x4E2D\xD83D\xDE00\xDC00z"), "a?????z");
}

TEST(TextConversions, Utf8Decoding) {
    struct Case {
        std::string utf8;
        std::u16string wide;
    };
    // A sequence that starts correctly but is cut short gives one U+FFFD for all its bytes. Where
    // the second byte is already out of range, as in E0 80 AF, each byte gives its own, here
    // three.
    const Case cases[] = {
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},  // four bytes: a surrogate pair
        {"\xE2\x82\xAC", u"\x20AC"},
        {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},              // U+10FFFF
        {"\xC0\x80", u"\xFFFD\xFFFD"},                      // overlong NUL
        {"\xE0\x80\xAF", u"\xFFFD\xFFFD\xFFFD"},            // overlong three bytes
        {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},            // encoded surrogate
        {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},  // above U+10FFFF
        {"\xE2\x82x", u"\xFFFDx"},                          // cut short: one U+FFFD
        {"\xF0\x9F\x98", u"\xFFFD"},                        // cut at the end
        {"a\x80\xBF"
         "b",
         u"a\xFFFD\xFFFD"
         "b"},  // stray continuation bytes
        {"\xFE\xFF", u"\xFFFD\xFFFD"},
    };
    for (const Case& testcase : cases)
        EXPECT_EQ(utf82wstring(testcase.utf8), testcase.wide) << string2hexstr(testcase.utf8);
}

TEST(TextConversions, Utf8Encoding) {
    struct Case {
        std::u16string wide;
        std::string utf8;
    };
    // The first row sits on the length limits: 7F takes one byte, 80 and 7FF two, 800 and FFFF
    // three. An unpaired surrogate becomes EF BF BD, the encoding of U+FFFD.
    const Case cases[] = {
        {u"\x7F\x80\x7FF\x800\xFFFF", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
        {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {u"\xD83D"
         "a",
         "\xEF\xBF\xBD"
         "a"},                                          // high surrogate alone
        {u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // pair in the wrong order
    };
    for (const Case& testcase : cases)
        EXPECT_EQ(wstring2utf8(testcase.wide), testcase.utf8) << wstring2hexstr(testcase.wide);
}

TEST(TextConversions, EmptyNulAndUnknownCodePage) {
    // Both outputs start filled, so the empty results below prove that the call clears old
    // content.
    std::u16string wide = u"stale";
    std::string narrow = "stale";
    EXPECT_TRUE(multibyte2wstring("", codepageutf8, wide));
    EXPECT_EQ(wide, u"");
    EXPECT_TRUE(wstring2multibyte(u"", codepageansi, narrow));
    EXPECT_EQ(narrow, "");

    // Only what stands before the first NUL is converted.
    EXPECT_EQ(ansi2wstring(std::string("ab\0cd", 5)), u"ab");
    // The length is passed because construction from a bare pointer would stop at the NUL and
    // leave nothing to test.
    EXPECT_EQ(utf82wstring(std::string("\0cd", 3)), u"");
    EXPECT_EQ(wstring2utf8(std::u16string(u"ab\0cd", 5)), "ab");
    EXPECT_EQ(wstring2ansi(std::u16string(u"\0cd", 3)), "");

    // A code page the engine does not know converts nothing; only one direction says so.
    EXPECT_TRUE(multibyte2wstring("abc", 1250, wide));
    EXPECT_EQ(wide, u"");
    EXPECT_FALSE(wstring2multibyte(u"abc", 1250, narrow));
    EXPECT_EQ(narrow, "");
}

TEST(WideText, Trim) {
    struct Case {
        std::u16string text;
        bool trimstart;
        std::u16string expected;
    };
    // The flag adds the start to what is trimmed; the end is trimmed either way.
    const Case cases[] = {
        {u" \t\r\n    abc  \t\r\n\r\n", true, u"abc"},
        {u" \t\r\n    abc  \t\r\n\r\n", false, u" \t\r\n    abc"},
        {u"\v\f abc", true, u"abc"},
        {u" \t ", true, u""},
        {u" \t ", false, u""},
        {u"\xA0"
         "a\x85",
         true,
         u"\xA0"
         "a\x85"},  // units of 128 and above are not blanks
        {u"\x3000x", true, u"\x3000x"},
        {u"", true, u""},
    };
    for (const Case& testcase : cases) {
        std::u16string text = testcase.text;
        trim(text, testcase.trimstart);
        EXPECT_EQ(text, testcase.expected) << wstring2hexstr(testcase.text);
    }
}

TEST(WideText, LeftMidRight) {
    const std::u16string abcde = u"abcde";
    EXPECT_EQ(left(u"", 3), u"");
    EXPECT_EQ(left(abcde, 3), u"abc");
    EXPECT_EQ(left(abcde, 0), u"");
    EXPECT_EQ(left(abcde, 9), abcde);
    // A negative count means the whole text for left and the rest of the text for mid, but nothing
    // for right.
    EXPECT_EQ(left(abcde, -1), abcde);

    EXPECT_EQ(mid(u"", 3, -1), u"");
    EXPECT_EQ(mid(abcde, 3, -1), u"de");
    EXPECT_EQ(mid(abcde, 0, -1), abcde);
    EXPECT_EQ(mid(u"", 3, 1), u"");
    EXPECT_EQ(mid(abcde, 3, 1), u"d");
    EXPECT_EQ(mid(abcde, 5, 2), u"");
    EXPECT_EQ(mid(abcde, 3, 9), u"de");
    EXPECT_EQ(mid(abcde, -1, 2), u"");  // the narrow mid would start at 0

    EXPECT_EQ(right(u"", 3), u"");
    EXPECT_EQ(right(abcde, 3), u"cde");
    EXPECT_EQ(right(abcde, 0), u"");
    EXPECT_EQ(right(abcde, -2), u"");
    EXPECT_EQ(right(abcde, 9), abcde);
}

TEST(WideText, HexListings) {
    EXPECT_EQ(wstring2hexstr(u"abc"), "61 62 63");
    EXPECT_EQ(string2hexstr("abc"), "61 62 63");
    EXPECT_EQ(wstring2hexstr(u"\x20AC"), "20AC");
    EXPECT_EQ(wstring2hexstr(u"\xFFFF\x01"), "FFFF 01");
    EXPECT_EQ(string2hexstr("\x0A"), "0A");
    // A char may be signed, so FF must be listed as one byte and not widened to FFFFFFFF.
    EXPECT_EQ(string2hexstr("\xFF"), "FF");
    EXPECT_EQ(string2hexstr(""), "");
    EXPECT_EQ(wstring2hexstr(u""), "");
}
