/*
 * Checks the HTML and backslash escapes and the bridge between byte strings and 16-bit strings,
 * with text taken as single bytes. Fixed examples pin the exact output of each direction, then
 * both escape pairs send all 256 byte values there and back. The decoders leave what they cannot
 * read as it stands. NUL is ordinary data throughout, so literals that contain one carry the s
 * suffix, without which they would end there.
 */
#include "utility/escapes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/bstr.h"

namespace vivuzaderez {
namespace {

using namespace std::string_literals;

TEST(Escapes, HtmlEntities) {
    EXPECT_EQ(escapehtmlentities("abc\xE4\xF6\xFC&<tag>\x7F'"),
              "abc&auml;&ouml;&uuml;&amp;&lt;tag&gt;&#127;&apos;");
    // Control bytes and bytes given no name here go out as decimal numbers: tab as 9, 0xE9 as 233,
    // NUL as 0. The blank stays.
    EXPECT_EQ(escapehtmlentities("\"\xC4\xD6\xDC\xDF \t\xE9"s + '\0'),
              "&quot;&Auml;&Ouml;&Uuml;&szlig; &#9;&#233;&#0;");

    // 321 is 256 + 65, so its low byte is 65, "A"; 1e2 is 100, "d". 2147483648 is one more than a
    // signed 32-bit number holds and is left undecoded.
    struct {
        std::string text, decoded;
    } const cases[] = {
        {"abc&quot;&#45;&#x20;&", "abc\"- &"},
        {"&Auml;&AUML;&#65", "\xC4&AUML;&#65"},  // names are case-sensitive; ';' is needed
        {"&#1e2;", "d"},                         // the decimal form takes an exponent
        {"&# 65 ;", "A"},                        // and blanks
        {"&#321;&#X41;", "AA"},                  // the low byte is kept
        {"&#x 41;", "&#x 41;"},                  // no blanks before hexadecimal digits
        {"&#;&#x;&;&unknown;", "&#;&#x;&;&unknown;"},
        {"&amp &lt;", "&amp <"},     // a failed candidate gives back one '&'
        {"a&amp;amp;b", "a&amp;b"},  // decoded once
        {"&#-1;", "&#-1;"},
        {"&#2147483648;", "&#2147483648;"},
    };
    for (const auto& testcase : cases) {
        EXPECT_EQ(unescapehtmlentities(testcase.text), testcase.decoded) << testcase.text;
    }
    // The byte comes back as 223, not as a negative char, so -1 is free to mean "no entity".
    EXPECT_EQ(htmlentityvalue("&szlig;"), 0xDF);
    EXPECT_EQ(htmlentityvalue("&SZLIG;"), -1);
    EXPECT_EQ(htmlentityvalue(static_cast<const char*>(nullptr)), -1);
    EXPECT_EQ(htmlentityvalue(""), -1);

    // Every byte survives the round trip.
    std::string all;
    // The counter is an int because a char could never reach 256 and the loop would not end.
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(unescapehtmlentities(escapehtmlentities(all)), all);
}

TEST(Escapes, ManyAmpersandsStayLinear) {
    // No "&" here ever finds its ";". A decoder that searched to the end of the text for each
    // would take about 2 * 10^12 steps, so a regression shows as a hang.
    const std::string text(2000000, '&');
    EXPECT_EQ(unescapehtmlentities(text), text);
}

TEST(Escapes, BackslashEscapes) {
    const std::string text = "abc\t\r\n \0\xA3\\.'.\".%.012\xE4\xF6\xFC\xDF\xC4\xD6\xDC.\\."s;
    const std::string escaped =
        "abc\\t\\r\\n\\x20\\0\\xA3\\\\.\\'.\\\".\\x25.012\xE4\xF6\xFC\xDF\xC4\xD6\xDC.\\\\.";
    // The second argument names further characters to escape, here "%" and the blank, which become
    // \x25 and \x20.
    EXPECT_EQ(escapestring(text, "% "), escaped);
    EXPECT_EQ(unescapestring(escaped), text);

    struct {
        std::string text, extra, escaped;
    } const cases[] = {
        {"\x7F\x01\xE9", "", "\\x7F\\x01\\xE9"},
        {"\\\"", "\\\"", "\\\\\\\""},  // the fixed escapes win over the extra set
        {"\xE4 a", "\xE4", "\\xE4 a"},
        {"", "", ""},
    };
    for (const auto& testcase : cases) {
        EXPECT_EQ(escapestring(testcase.text, testcase.extra), testcase.escaped) << testcase.text;
    }

    // Decoding goes left to right and never rereads its output: two backslashes and an "n" give a
    // backslash and an "n", not a line feed.
    struct {
        std::string text, decoded;
    } const decodes[] = {
        {"a\\qb\\", "a\\qb\\"}, {"\\x4", "\\x4"},    {"\\x4g", "\\x4g"},  {"\\X4a\\x4A", "JJ"},
        {"\\\\n", "\\n"},       {"\\\\\\n", "\\\n"}, {"\\0\\t", "\0\t"s}, {"\\\\x41", "\\x41"},
    };
    for (const auto& testcase : decodes) {
        EXPECT_EQ(unescapestring(testcase.text), testcase.decoded) << testcase.text;
    }

    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(unescapestring(escapestring(all, "")), all);
}

// The strings must go back through ostrel_bstr_free, not the delete that unique_ptr would use.
struct BstrFree {
    void operator()(char16_t* text) const { ostrel_bstr_free(text); }
};

TEST(Escapes, WideStringBridge) {
    struct {
        std::string text;
    } const cases[] = {{"M\xFCrbel"}, {""}, {"a\0b\0"s}, {"\x80\xFF\x7F"}};
    for (const auto& testcase : cases) {
        ostrel_bstr raw = nullptr;
        ASSERT_TRUE(converttobstring(&raw, testcase.text));
        // Ownership is taken before the next ASSERT, whose early return would otherwise leak the
        // string.
        std::unique_ptr<char16_t, BstrFree> wide(raw);
        ASSERT_NE(wide, nullptr);
        EXPECT_EQ(ostrel_bstr_length(wide.get()), testcase.text.size());
        std::string back = "stale";
        EXPECT_TRUE(convertfrombstring(wide.get(), back));
        EXPECT_EQ(back, testcase.text);
    }

    ostrel_bstr raw = nullptr;
    ASSERT_TRUE(converttobstring(&raw, "A\xFC"));
    std::unique_ptr<char16_t, BstrFree> wide(raw);
    EXPECT_EQ(wide.get()[0], u'A');
    // 0xFC is -4 as a signed byte, hence 0xFFFC; the way back has to reduce that to 0xFC again.
    EXPECT_EQ(wide.get()[1], u'\xFFFC');  // widened as a signed byte

    EXPECT_FALSE(converttobstring(nullptr, "x"));
    std::string text = "stale";
    // A null source fails and also empties the target.
    EXPECT_FALSE(convertfrombstring(nullptr, text));
    EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace vivuzaderez
