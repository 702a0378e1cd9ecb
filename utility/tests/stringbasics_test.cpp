/*
 * Checks the basic string helpers, from character classes and searching to trimming, filling,
 * replacing and the bridges to zero-terminated strings. Two concerns run through the tests: bytes
 * from 0x80 up have no case and are no blanks, and positions or counts outside the text have a
 * defined result. Some helpers change their argument in place and others return a new string, so a
 * few tests carry one variable through several steps whose order matters. The tests themselves are
 * independent of each other.
 */
#include "utility/stringbasics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vivuzaderez {
namespace {

using Lines = std::vector<std::string>;

TEST(StringBasics, CharacterClassesAreAsciiOnly) {
    // The counter is an int because a char could never reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        // 9 to 13 are tab, line feed, vertical tab, form feed and carriage return.
        const bool blank = b == ' ' || (b >= 9 && b <= 13);
        EXPECT_EQ(isasciiblank(c), blank) << b;
        const bool alnum =
            (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
        EXPECT_EQ(isasciialnum(c), alnum) << b;
        EXPECT_EQ(isasciiprintable(c), b >= 0x20 && b <= 0x7E) << b;
        if (b >= 0x80) {
            EXPECT_EQ(asciitoupper(c), c);
            EXPECT_EQ(asciitolower(c), c);
        }
    }
    std::string s = "aZ\xE4\xC4_9";
    makeupper(s);
    EXPECT_EQ(s, "AZ\xE4\xC4_9");
    makelower(s);
    EXPECT_EQ(s, "az\xE4\xC4_9");
}

TEST(StringBasics, Comparison) {
    EXPECT_TRUE(isequal("abc", "abc"));
    EXPECT_FALSE(isequal("abc", "ABC"));
    // The texts differ only behind the NUL, so a comparison that stopped there would call them
    // equal.
    EXPECT_FALSE(isequal(std::string("a\0b", 3), std::string("a\0c", 3)));
    EXPECT_TRUE(isequalnocase("", ""));
    EXPECT_TRUE(isequalnocase("ABCDE", "abcde"));
    EXPECT_FALSE(isequalnocase("abcd", "abcde"));
    EXPECT_FALSE(isequalnocase("\xE4", "\xC4"));  // no case beyond ASCII

    // An empty prefix or suffix never matches, not even in an empty text, whereas contains does
    // find an empty part.
    EXPECT_FALSE(startswith("", ""));
    EXPECT_FALSE(endswith("", ""));
    EXPECT_FALSE(startswith("abc", ""));
    EXPECT_TRUE(startswith("abcde", "abc"));
    EXPECT_FALSE(startswith("abcde", "ABC"));
    EXPECT_FALSE(startswith("ab", "abc"));
    EXPECT_TRUE(endswith("c:\\Windows\\", "\\"));
    EXPECT_FALSE(endswith("de", "cde"));
}

// One row drives three searches with the same arguments, because they treat the start differently.
// The index counts from the beginning of the text, not from start: "AB" in "xAbxab" from 2 is
// found at 4. -1 means not found.
struct SearchCase {
    const char* text;
    const char* part;
    int64_t start;
    bool contains;
    bool containsnocase;
    int64_t indexnocase;
};

TEST(StringBasics, SearchTable) {
    const SearchCase cases[] = {
        {"abcde", "", 0, true, true, 0},
        {"abcde", "DE", 0, false, true, 3},
        {"abcde", "ab", 3, false, false, -1},
        {"abcde", "aBCde", 0, false, true, 0},
        {"abcde", "aB", 3, false, false, -1},
        {"abcde", "", 5, true, true, -1},  // index needs a start inside the text
        {"abcde", "", 6, false, false, -1},
        {"abcde", "b", -4, true, true, -1},  // negative start: 0 for contains, -1 for index
        {"", "", 0, true, true, -1},
        {"xAbxab", "AB", 2, false, true, 4},
        {"abc", "abcd", 0, false, false, -1},
    };
    for (const SearchCase& testcase : cases) {
        SCOPED_TRACE(std::string(testcase.text) + " / " + testcase.part + " @" +
                     std::to_string(testcase.start));
        EXPECT_EQ(contains(testcase.text, testcase.part, testcase.start), testcase.contains);
        EXPECT_EQ(containsnocase(testcase.text, testcase.part, testcase.start),
                  testcase.containsnocase);
        EXPECT_EQ(indexnocase(testcase.text, testcase.part, testcase.start), testcase.indexnocase);
    }
}

TEST(StringBasics, ContainsWord) {
    EXPECT_FALSE(containsword("abcde", "bcde"));
    EXPECT_TRUE(containsword("abcd abcde abcd", "abcde"));
    // The underscore counts as part of a word, the hyphen does not.
    EXPECT_FALSE(containsword("abcde_", "abcde"));
    EXPECT_TRUE(containsword("-abcde-", "abcde"));
    // The third argument names further characters that belong to words, so here the hyphens no
    // longer set "abcde" apart.
    EXPECT_FALSE(containsword("-abcde-", "abcde", "-"));
    EXPECT_FALSE(containsword("\xE4word", "word"));   // a German letter joins the word
    EXPECT_TRUE(containsword("\xE9word", "word"));    // other high bytes do not
    EXPECT_TRUE(containsword("xword word", "word"));  // the search goes on after a miss
    // NUL separates words even when it is listed as a word character.
    EXPECT_TRUE(containsword(std::string("\0word", 5), "word", std::string("\0", 1)));
    EXPECT_FALSE(containsword("", "a"));
    EXPECT_FALSE(containsword("a", ""));
}

// Both searches give the first match: the exact one passes over "Beta" and finds 2, the one
// without case stops at 1. A miss leaves the index as it was, which the 99 shows.
TEST(StringBasics, IndexInVector) {
    const std::vector<std::string> v = {"alpha", "Beta", "beta"};
    size_t index = 99;
    EXPECT_TRUE(indexinvector(v, "beta", index));
    EXPECT_EQ(index, 2u);
    EXPECT_TRUE(indexinvectornocase(v, "BETA", index));
    EXPECT_EQ(index, 1u);
    index = 99;
    EXPECT_FALSE(indexinvector(v, "BETA", index));
    EXPECT_FALSE(indexinvectornocase(v, "gamma", index));
    EXPECT_EQ(index, 99u);
}

TEST(StringBasics, IsIdentifier) {
    EXPECT_FALSE(isIdentifier(""));
    EXPECT_FALSE(isIdentifier("21abcde"));
    EXPECT_TRUE(isIdentifier("abcd_e"));
    EXPECT_TRUE(isIdentifier("_9"));
    EXPECT_FALSE(isIdentifier(" "));
    EXPECT_FALSE(isIdentifier("a\xE4"));
}

TEST(StringBasics, Cutting) {
    EXPECT_EQ(left("abcde", 3), "abc");
    EXPECT_EQ(left("abcde", 0), "");
    // A negative count means everything for left and mid, but nothing for right.
    EXPECT_EQ(left("abcde", -1), "abcde");
    EXPECT_EQ(left("abcde", 99), "abcde");
    EXPECT_EQ(mid("abcde", 3, -1), "de");
    EXPECT_EQ(mid("abcde", 3, 1), "d");
    EXPECT_EQ(mid("abcde", 5, 2), "");
    // A negative start is moved to 0 and does not use up the count, so two characters still come
    // back.
    EXPECT_EQ(mid("abcde", -2, 2), "ab");
    // Start plus count would overflow int64_t here, so the count has to be limited without that
    // sum.
    EXPECT_EQ(mid("abcde", 1, INT64_MAX), "bcde");
    EXPECT_EQ(right("abcde", 3), "cde");
    EXPECT_EQ(right("abcde", 0), "");
    EXPECT_EQ(right("abcde", -3), "");
    EXPECT_EQ(right("abcde", 9), "abcde");
    EXPECT_EQ(removelastmatchtillend("filename.mid", "."), "filename");
    EXPECT_EQ(removelastmatchtillend("a.b.c", "."), "a.b");
    EXPECT_EQ(removelastmatchtillend("abc", "."), "abc");
}

// trim takes the whole run of blanks and line breaks at a side, chomp at most one line end. For
// chomp "\r\n" is one end and a lone "\r" is none, so "a\r" stays.
TEST(StringBasics, TrimAndChomp) {
    const std::string messy = " \t\r\n    abc  \t\r\n\r\n";
    struct {
        bool left, right;
        const char* expected;
    } const cases[] = {
        {true, true, "abc"},
        {true, false, "abc  \t\r\n\r\n"},
        {false, true, " \t\r\n    abc"},
        {false, false, " \t\r\n    abc  \t\r\n\r\n"},
    };
    for (const auto& testcase : cases) {
        std::string s = messy;
        trim(s, testcase.left, testcase.right);
        EXPECT_EQ(s, testcase.expected) << testcase.left << testcase.right;
    }
    std::string s = "    abcdef  \t\n\r";
    trim(s);
    EXPECT_EQ(s, "abcdef");
    s = "\xA0 x \xA0";  // a high byte is no blank and stops trimming
    trim(s);
    EXPECT_EQ(s, "\xA0 x \xA0");
    s = std::string(" \0 ", 3);  // nor is NUL
    trim(s);
    EXPECT_EQ(s, std::string("\0", 1));
    // With nothing but blanks, the two sides meet and the text becomes empty.
    s = " \t ";
    trim(s);
    EXPECT_EQ(s, "");

    s = messy;
    chomp(s);
    EXPECT_EQ(s, " \t\r\n    abc  \t\r\n");
    s = "a\r";
    chomp(s);
    EXPECT_EQ(s, "a\r");
    s = "a\n\n";
    chomp(s);
    EXPECT_EQ(s, "a\n");
}

TEST(StringBasics, LinesAndTrimVector) {
    Lines lines = {"stale"};
    // Each line keeps its own line end, so the lines put together give the text again.
    splitintolines("a \r\n b\n c\r\n\r\nd e", lines);
    EXPECT_EQ(lines, (Lines{"a \r\n", " b\n", " c\r\n", "\r\n", "d e"}));
    // With false only the right side is trimmed, which also removes the line ends; the blank
    // before "b" stays until the call with true.
    trimvector(lines, false);
    EXPECT_EQ(lines, (Lines{"a", " b", " c", "", "d e"}));
    trimvector(lines, true);
    EXPECT_EQ(lines, (Lines{"a", "b", "c", "", "d e"}));

    // A line end at the end of the text does not start another, empty line.
    splitintolines("x\n", lines);
    EXPECT_EQ(lines, Lines{"x\n"});
    splitintolines("", lines);
    EXPECT_TRUE(lines.empty());

    // A position behind the end gives false. On success the position moves to the next line's
    // start: from 1 in "ab\ncd" the line is "b\n" and the position becomes 3.
    size_t position = 4;
    std::string line;
    EXPECT_FALSE(nextline("abc", position, line));
    position = 1;
    EXPECT_TRUE(nextline("ab\ncd", position, line));
    EXPECT_EQ(line, "b\n");
    EXPECT_EQ(position, 3u);
}

TEST(StringBasics, ConvertNewlines) {
    // "\r", "\n" and "\r\n" each count as one break, but "\n\r" is two, hence the doubled break at
    // the end.
    EXPECT_EQ(convertnewlines("this line not contains linefeed \r newline \n and both\r\n and "
                              "reverse \n\r",
                              "\r\n"),
              "this line not contains linefeed \r\n newline \r\n and both\r\n and reverse "
              "\r\n\r\n");
    EXPECT_EQ(convertnewlines("a\r\nb", "\n"), "a\nb");
    EXPECT_EQ(convertnewlines("a\r\r\nb", "|"), "a||b");
    // The text ends at the NUL: what follows it is dropped, not converted.
    EXPECT_EQ(convertnewlines(std::string("a\nb\0c\nd", 7), "|"), "a|b");
    EXPECT_EQ(convertnewlines("", "|"), "");
}

// fill overwrites and never lengthens the text. The pattern repeats and is cut where the range
// ends: 5 characters of "XYZ" from position 3 are "XYZXY". A count beyond the end is limited to
// what is left, so 20 becomes 7.
TEST(StringBasics, Fill) {
    struct {
        const char* text;
        int64_t position, count;
        const char* pattern;
        const char* expected;
    } const cases[] = {
        {"abcdefghij", 3, 5, "X", "abcXXXXXij"},
        {"abcdefghij", 3, 5, "XYZ", "abcXYZXYij"},
        {"abcdefghij", 3, 20, "XYZ", "abcXYZXYZX"},
        {"abcdefg", 1, 5, "AB", "aABABAg"},
        {"abcdefg", 1, INT64_MAX, "AB", "aABABAB"},
        // Nothing to fill: the text comes back unchanged.
        {"abcdefg", 1, 5, "", "abcdefg"},
        {"abcdefg", 1, 0, "X", "abcdefg"},
        {"abcdefg", 7, 1, "X", "abcdefg"},
        {"abcdefg", -1, 3, "X", "abcdefg"},
        {"", 0, 3, "X", ""},
    };
    for (const auto& testcase : cases) {
        EXPECT_EQ(fill(testcase.text, testcase.position, testcase.count, testcase.pattern),
                  testcase.expected)
            << testcase.text << " " << testcase.position << " " << testcase.count << " "
            << testcase.pattern;
    }
}

TEST(StringBasics, PadAndRepeat) {
    // The number is the width of the whole result, so five characters are added here; a text that
    // is already longer is not cut.
    EXPECT_EQ(padleft("abcde", 10, '_'), "_____abcde");
    EXPECT_EQ(padleft("abcde", 3, '_'), "abcde");
    EXPECT_EQ(padleft("abcde", -3, '_'), "abcde");
    EXPECT_EQ(padright("", 10, '_'), "__________");
    EXPECT_EQ(padright("ab", 4, '\0'), std::string("ab\0\0", 4));
    EXPECT_EQ(repeatedchar(10, 'x'), "xxxxxxxxxx");
    EXPECT_EQ(repeatedchar(-3, 'x'), "");
    EXPECT_EQ(repeatedchar(0, 'x'), "");
}

TEST(StringBasics, Shorten) {
    const char* alphabet = "abcdefghijklmnopqrstuvwxyz";
    // The limit includes the marker: 10 leaves 7 characters of text and 3 dots.
    EXPECT_EQ(shortcut(alphabet, 10, "..."), "abcdefg...");
    EXPECT_EQ(shortcut("abcdefghijkl", 6, "..."), "abc...");
    EXPECT_EQ(shortcut("abcdefghijkl", 3, "..."), "...");
    // The marker is never cut, so the result can be longer than the limit.
    EXPECT_EQ(shortcut("abcdefghijkl", 0, "..."), "...");
    EXPECT_EQ(shortcut("abcde", 5, "..."), "abcde");
    EXPECT_EQ(shortcut("", 0, "..."), "");
    // The limit leaves 7 characters after the marker, and the odd one goes to the front: 4 before
    // and 3 behind. With 11 it is 4 and 4.
    EXPECT_EQ(shortmiddlecut(alphabet, 10, "..."), "abcd...xyz");
    EXPECT_EQ(shortmiddlecut(alphabet, 11, "..."), "abcd...wxyz");
    EXPECT_EQ(shortmiddlecut(alphabet, 4, "..."), "a...");
    EXPECT_EQ(shortmiddlecut(alphabet, 3, "..."), "...");
    EXPECT_EQ(shortmiddlecut("abcde", 5, "..."), "abcde");
    EXPECT_EQ(shortmiddlecut("", 2, "..."), "");
}

TEST(StringBasics, Replace) {
    // Inserted text is not searched again; otherwise this replacement, which contains its own
    // pattern, would never end.
    EXPECT_EQ(replaceall("abcbcd", "bc", "bcbc"), "abcbcbcbcd");
    EXPECT_EQ(replaceall("abcde", "pat", "repl"), "abcde");
    EXPECT_EQ(replaceall("", "a", "b"), "");
    EXPECT_EQ(replaceall("abc", "", "x"), "abc");
    EXPECT_EQ(replaceall("aaaa", "aa", "a"), "aa");
    // Matches are taken from the left without overlap, so the third "a" remains.
    EXPECT_EQ(replaceall("aaa", "aa", "b"), "ba");
    EXPECT_EQ(replaceall("xax", "x", ""), "a");
    // The second argument is a set of single characters, not a word: each of the four is replaced
    // by the whole replacement.
    EXPECT_EQ(replacecharacters("abcbcd", "bc", "REPL"), "aREPLREPLREPLREPLd");
    EXPECT_EQ(replacecharacters("abcde", "BC", "repl"), "abcde");
    EXPECT_EQ(replacecharacters("abc", "", "x"), "abc");
    // The literal is split because "b" is a hex digit and would be read as part of the escape.
    EXPECT_EQ(replacecharacters("a\xE4"
                                "b",
                                "\xE4", "ae"),
              "aaeb");
}

TEST(StringBasics, ZeroTerminatedBridges) {
    EXPECT_EQ(safestring(nullptr), "");
    EXPECT_EQ(safestring("abc"), "abc");
    EXPECT_EQ(safestringmaxlen(nullptr, 5), "");
    EXPECT_EQ(safestringmaxlen("abcdef", 3), "abc");
    const char buffer[] = {'a', 'b', '\0', 'c'};
    EXPECT_EQ(safestringmaxlen(buffer, 4), "ab");
    // There is no terminator here, so only the limit of 2 ends the reading; in the buffer above,
    // the NUL ends it before the limit.
    const char unterminated[] = {'x', 'y'};
    EXPECT_EQ(safestringmaxlen(unterminated, 2), "xy");

    const std::string empty;
    const std::u16string emptywide;
    // ASSERT ends the test on a null pointer, which the next line would otherwise read through.
    ASSERT_NE(safecstr(empty), nullptr);
    EXPECT_EQ(safecstr(empty)[0], '\0');
    ASSERT_NE(safecstr(emptywide), nullptr);
    EXPECT_EQ(safecstr(emptywide)[0], u'\0');
    const std::string text = "hi";
    // Both sides are pointers, so this compares addresses: the result is the string's own buffer
    // and is valid only as long as that is.
    EXPECT_EQ(safecstr(text), text.c_str());
    const std::u16string wide = u"hi";
    EXPECT_EQ(safecstr(wide), wide.c_str());
}

}  // namespace
}  // namespace vivuzaderez
