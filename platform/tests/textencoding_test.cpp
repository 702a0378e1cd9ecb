// How a script's text becomes desktop text: well-formed UTF-8 stays, anything else is read as
// Windows-1252, at the edges of what UTF-8 allows.
#include <gtest/gtest.h>

#include <string>

#include "platform/textencoding.h"

using namespace ostrel::platform;

namespace {

struct Case {
    const char* name;
    std::string text;
    std::string shown;
};

TEST(TextEncoding, DesktopTextKeepsUtf8AndReadsAnythingElseAsWindows1252) {
    const Case cases[] = {
        {"empty", "", ""},
        {"ascii", "plain 7-bit text\t~", "plain 7-bit text\t~"},
        {"utf8", "\xC3\x84rger", "\xC3\x84rger"},
        {"smallest two bytes", "\xC2\x80", "\xC2\x80"},
        {"largest three bytes", "\xEF\xBF\xBF", "\xEF\xBF\xBF"},
        {"before surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"},
        {"after surrogates", "\xEE\x80\x80", "\xEE\x80\x80"},
        {"largest character", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"windows1252", "\xC4rger \x80", "\xC3\x84rger \xE2\x82\xAC"},
        {"undefined byte", "\x81", "\xC2\x81"},
        {"overlong two bytes", "\xC1\xBF", "\xC3\x81\xC2\xBF"},
        {"overlong three bytes", "\xE0\x9F\xBF", "\xC3\xA0\xC5\xB8\xC2\xBF"},
        {"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"above largest", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
        {"cut at the end", "ab\xE2\x82", "ab\xC3\xA2\xE2\x80\x9A"},
        {"lone continuation", "\xBF", "\xC2\xBF"},
        // One stray byte makes the whole text Windows-1252, its UTF-8 part too.
        {"mixed", "\xC3\x84\xFF", "\xC3\x83\xE2\x80\x9E\xC3\xBF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(desktoptext(c.text), c.shown) << c.name;
        EXPECT_EQ(iswellformedutf8(c.text), c.text == c.shown) << c.name;
    }
}

// A text box's buffer ends a text at a NUL: each is shown as its symbol and the rest follows.
TEST(TextEncoding, BoxTextShowsEachNulAsItsSymbolAndWhatFollows) {
    using namespace std::string_literals;
    const Case cases[] = {
        {"none", "A\nB", "A\nB"},
        {"only a nul", "\0"s, "\xE2\x90\x80"},
        {"between lines", "A\0B\nC\n"s,
         "A\xE2\x90\x80"
         "B\nC\n"},
        {"two at the end", "x\0\0"s, "x\xE2\x90\x80\xE2\x90\x80"},
        {"windows1252", "\xC4\0\x80"s, "\xC3\x84\xE2\x90\x80\xE2\x82\xAC"},
    };
    for (const Case& c : cases) EXPECT_EQ(desktopboxtext(c.text), c.shown) << c.name;
}

TEST(TextEncoding, DesktopCharactersAreWholeCharacters) {
    EXPECT_EQ(desktopcharacters("\xF0\x9F\x98\x80"), U"\U0001F600");
    EXPECT_EQ(desktopcharacters("a\xC4 \x80"), U"a\u00C4 \u20AC");
    EXPECT_EQ(desktopcharacters(""), U"");
}

TEST(TextEncoding, IllFormedPiecesAreAsLongAsTheyCouldStillHaveBeenRight) {
    EXPECT_EQ(readutf8("\xE2\x82x", 0).length, 2u);
    EXPECT_FALSE(readutf8("\xE2\x82x", 0).wellformed);
    EXPECT_EQ(readutf8("\xE0\x80", 0).length, 1u);
    EXPECT_EQ(readutf8("\xF0\x9F\x98", 0).length, 3u);
    EXPECT_EQ(readutf8("\xF0\x9F\x98\x80", 0).length, 4u);
    EXPECT_EQ(readutf8("x\xF0\x9F\x98\x80", 1).character, U'\U0001F600');
}

// A cut never falls inside a character: it backs up to the character's start, at the boundaries
// of one to four bytes; bytes that are not UTF-8 are cut where the limit falls.
TEST(TextEncoding, CutsFallBetweenCharacters) {
    const struct {
        std::string text;
        size_t limit;
        size_t kept;
    } cases[] = {
        {"abc", 10, 3},
        {"abc", 3, 3},
        {"abc", 2, 2},
        {"abc", 0, 0},
        {"", 5, 0},
        {"a\xC3\xA9", 2, 1},
        {"a\xC3\xA9", 3, 3},
        {"\xE2\x82\xAC\xE2\x82\xAC", 5, 3},
        {"\xE2\x82\xAC\xE2\x82\xAC", 4, 3},
        {"\xE2\x82\xAC\xE2\x82\xAC", 6, 6},
        {"x\xF0\x9F\x98\x80", 4, 1},
        {"x\xF0\x9F\x98\x80", 5, 5},
        {"\xE9\xE9\xE9", 2, 2},        // Windows-1252, one byte a character
        {"\xA9\xA9\xA9", 1, 1},        // continuation bytes on their own
        {"a\xE2\x82x\xC3\xA9", 3, 3},  // a sequence cut short is a piece of its own
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8cut(c.text, c.limit), c.kept) << c.text << " at " << c.limit;
    }
}

}  // namespace
