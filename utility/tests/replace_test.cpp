/*
 * Checks literal and regular-expression replacement, from the whole-text call down to the single
 * step. Table rows go through replaced, which turns Flags into VyReplaceOptions and runs
 * replacetext; literal rows also go through oraclereplace, which repeats replaceonce until the
 * position reaches the end of the text. The random test holds these two against each other, so it
 * proves no more than replaceonce itself gets right, and a separate test pins that step. The
 * remaining tests fix what happens on a bad pattern, the word-boundary rules and the marker
 * encoding offered by the options.
 */
#include "utility/replace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace vivuzaderez {
namespace {

// A plain aggregate, so a table row names just the flags it changes; designated initialisers must
// keep the order of declaration. A row with {} gets a case-sensitive literal run over every match,
// because replaceall alone starts as true.
struct Flags {
    bool ignorecase = false;
    bool regularexpressions = false;
    bool wordsonly = false;
    bool wholeonly = false;
    bool replaceall = true;
    bool encodenotascii = false;
};

VyReplaceOptions makeoptions(const Flags& f) {
    VyReplaceOptions options;
    options.ignorecase = f.ignorecase;
    options.regularexpressions = f.regularexpressions;
    options.wordsonly = f.wordsonly;
    options.wholeonly = f.wholeonly;
    options.replaceall = f.replaceall;
    options.encodenotascii = f.encodenotascii;
    return options;
}

// Both outputs start as "stale", so a run passes only if replacetext overwrites them: error has to
// be emptied on success, and an untouched result shows up in the caller's comparison.
std::string replaced(const std::string& text, const std::string& search,
                     const std::string& replacement, const Flags& flags) {
    std::string result = "stale";
    std::string error = "stale";
    EXPECT_TRUE(replacetext(text, search, replacement, makeoptions(flags), result, error));
    EXPECT_EQ(error, "");
    return result;
}

// The literal engine as it is defined: replaceonce steps over a working text that is rebuilt
// for every replacement. The one-pass engine must give the same results.
std::string oraclereplace(const std::string& text, const std::string& search,
                          const std::string& replacement, const VyReplaceOptions& options) {
    // The search and the replacement are used as given. With encodenotascii set they must already
    // be written with markers to meet the encoded text.
    std::string working = options.encodenotascii ? options.escapenonascii(text) : text;
    if (!search.empty() && !working.empty()) {
        int64_t position = 0;
        // The position goes in and out of replaceonce, which moves it on even when nothing is
        // changed; the loop needs that to end. The size is read again each round because working
        // grows or shrinks with every replacement.
        while (position < static_cast<int64_t>(working.size())) {
            // True means the text was changed, so a first-only run stops at the first change and
            // not at the first match.
            if (replaceonce(search, options, working, replacement, position) &&
                !options.replaceall) {
                break;
            }
        }
    }
    return options.encodenotascii ? options.unescapenonascii(working) : working;
}

// With "aa" by "b", the match in "aaa" takes two bytes and one "a" is left: "ba". In "ab-Ab" the
// first match already equals the replacement, so the first-only run goes on and changes "Ab". With
// wordsonly, the second "the" of the umlaut row stays because the byte before it is a word byte,
// while '-' ends the third one. In "aba" neither "a" stands alone, as "b" touches both.
TEST(Replace, LiteralCases) {
    // The last two rows show both ends of the encoding. A raw \xC4 as search finds nothing, since
    // the text then holds "Q_xC4_E". Decoding runs even without a match and also takes markers
    // that were in the text from the start, so "Q_x41_E" comes back as "A".
    struct {
        std::string text, search, replacement;
        Flags flags;
        std::string result;
    } const cases[] = {
        {"through the never", "e", "E", {}, "through thE nEvEr"},
        {"through thE nEvEr", "ou", "OU", {}, "thrOUgh thE nEvEr"},
        {"we have the thesis",
         "THE",
         "a",
         {.ignorecase = true, .wordsonly = true},
         "we have a thesis"},
        {"sounds like a melody", "O", "-o-", {}, "sounds like a melody"},
        {"sounds like a melody", "O", "-o-", {.ignorecase = true}, "s-o-unds like a mel-o-dy"},
        {"sounds like a melody",
         "O",
         "-o-",
         {.ignorecase = true, .replaceall = false},
         "s-o-unds like a melody"},
        {"aaa", "a", "xyz", {}, "xyzxyzxyz"},
        {"aaa", "a", "", {}, ""},
        {"aaa", "aa", "b", {}, "ba"},
        {"abc", "", "x", {}, "abc"},
        {"", "a", "x", {}, ""},
        {"abc", "abc", "x", {.wholeonly = true}, "x"},
        {"abcabc", "abc", "x", {.wholeonly = true}, "abcabc"},
        {"ABC", "abc", "x", {.ignorecase = true, .wholeonly = true}, "x"},
        // An equal replacement is no change, so a first-only run goes on to the next one.
        {"a-b-a", "a", "a", {.replaceall = false}, "a-b-a"},
        {"ab-ab", "ab", "ab", {.replaceall = false}, "ab-ab"},
        {"ab-Ab", "ab", "ab", {.ignorecase = true, .replaceall = false}, "ab-ab"},
        // Word checks: umlauts and accented letters are word bytes, '-' is not.
        {"the th\xE4the the-x", "the", "X", {.wordsonly = true}, "X th\xE4the X-x"},
        {"\xE9the the", "the", "X", {.wordsonly = true}, "\xE9the X"},
        // The byte in front of a match may come from the replacement just inserted.
        {"aba", "a", "x", {.wordsonly = true}, "aba"},
        {"a a", "a", "b", {.wordsonly = true}, "b b"},
        {"xx", "x", "", {.wordsonly = true}, "xx"},
        // Markers: only the text is encoded.
        {"\xC3\x84nderung",
         "Q_xC3_EQ_x84_E",
         "Q_xC3_EQ_xA4_E",
         {.encodenotascii = true},
         "\xC3\xA4nderung"},
        {"\xC4", "\xC4", "x", {.encodenotascii = true}, "\xC4"},
        {"Q_x41_E", "z", "y", {.encodenotascii = true}, "A"},
    };
    // If one of the two checks fails, that engine differs from the table; if both fail with the
    // same result, look at the row's expectation first.
    for (const auto& testcase : cases) {
        EXPECT_EQ(replaced(testcase.text, testcase.search, testcase.replacement, testcase.flags),
                  testcase.result)
            << testcase.search << " in " << testcase.text;
        EXPECT_EQ(oraclereplace(testcase.text, testcase.search, testcase.replacement,
                                makeoptions(testcase.flags)),
                  testcase.result)
            << testcase.search << " in " << testcase.text << " (oracle)";
    }
}

// The fixed seed and the plain modulo draws give the same rounds on every run, so a failure can be
// repeated. The alphabet is small to make matches frequent, yet it has a case pair, word bytes
// inside and outside ASCII, and two non-word bytes. Lengths start at 0, so empty texts, searches
// and replacements occur too.
TEST(Replace, OnePassAgreesWithTheStepwiseEngine) {
    std::mt19937 random(20240601);
    const std::string alphabet = "aAb _\xE4-";
    auto randomtext = [&](size_t maxlength) {
        std::string text(random() % (maxlength + 1), ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        return text;
    };
    for (int round = 0; round < 4000; ++round) {
        const std::string text = randomtext(14);
        const std::string search = randomtext(3);
        const std::string replacement = randomtext(3);
        const unsigned bits = static_cast<unsigned>(random());
        // Each flag takes its own bit, but wholeonly needs both 4 and 8 and so is set in about a
        // quarter of the rounds. For example, bits 19 is 16 + 2 + 1: replaceall, wordsonly and
        // ignorecase. regularexpressions stays false because the oracle knows literal searches
        // only.
        const Flags flags{.ignorecase = (bits & 1) != 0,
                          .wordsonly = (bits & 2) != 0,
                          .wholeonly = (bits & 12) == 12,
                          .replaceall = (bits & 16) != 0,
                          .encodenotascii = (bits & 32) != 0};
        const VyReplaceOptions options = makeoptions(flags);
        std::string result;
        std::string error;
        // The first disagreement ends the test, and its message holds all inputs and the bits
        // needed to replay that round.
        ASSERT_TRUE(replacetext(text, search, replacement, options, result, error));
        ASSERT_EQ(result, oraclereplace(text, search, replacement, options))
            << "'" << search << "' by '" << replacement << "' in '" << text << "' flags " << bits;
    }
}

TEST(Replace, ManyMatchesInALargeTextStayLinear) {
    std::string text;
    for (int i = 0; i < 200000; ++i) text += "the cat ";
    Flags flags{.ignorecase = true, .wordsonly = true};
    const std::string result = replaced(text, "THE", "a", flags);
    // Each match turns three bytes into one, so 1,600,000 bytes become 1,200,000. No time is
    // measured: an engine that rebuilt the text for each of the 200,000 matches would show as a
    // very long run.
    EXPECT_EQ(result.size(), text.size() - 2 * 200000);
    EXPECT_EQ(result.substr(0, 12), "a cat a cat ");
}

// Word and whole-text checks apply to what the pattern matched: "the" inside "thesis" is passed
// over, and "b" in "abc" is refused under wholeonly while "a.c$" covers the text. Anchors still
// refer to the text, so "^the$" does not match "the thesis" even with wordsonly.
TEST(Replace, RegularExpressions) {
    struct {
        std::string text, pattern, format;
        Flags flags;
        std::string result;
    } const cases[] = {
        {"sounds like a melody",
         "[AEIOU]",
         "_",
         {.ignorecase = true, .regularexpressions = true},
         "s__nds l_k_ _ m_l_dy"},
        {"sounds like a melody",
         "[AEIOU]",
         "_",
         {.regularexpressions = true},
         "sounds like a melody"},
        {"a1 b22 c333", "\\d+", "<$&>", {.regularexpressions = true}, "a<1> b<22> c<333>"},
        {"a1 b22", "\\d+", "#", {.regularexpressions = true, .replaceall = false}, "a# b22"},
        {"the thesis the",
         "the",
         "a",
         {.regularexpressions = true, .wordsonly = true},
         "a thesis a"},
        {"the thesis", "^the$", "a", {.regularexpressions = true, .wordsonly = true}, "the thesis"},
        {"the", "^the$", "a", {.regularexpressions = true, .wordsonly = true}, "a"},
        {"abc", "b", "x", {.regularexpressions = true, .wholeonly = true}, "abc"},
        {"abc", "a.c$", "x", {.regularexpressions = true, .wholeonly = true}, "x"},
        {"\xC3\x84nderung",
         "Q_xC3_EQ_x84_E",
         "Q_xC3_EQ_xA4_E",
         {.regularexpressions = true, .encodenotascii = true},
         "\xC3\xA4nderung"},
    };
    for (const auto& testcase : cases) {
        EXPECT_EQ(replaced(testcase.text, testcase.pattern, testcase.format, testcase.flags),
                  testcase.result)
            << testcase.pattern << " in " << testcase.text;
    }
}

// A refused pattern must give false and the one error text, and leave the caller's result as it
// was. The second pattern is refused for its escapes above 7F, not for its syntax.
TEST(Replace, RegularExpressionErrors) {
    VyReplaceOptions options;
    options.regularexpressions = true;
    for (const char* pattern : {"a(", "\\xc3\\x84"}) {
        std::string result = "kept";
        std::string error;
        EXPECT_FALSE(replacetext("\xC3\x84nderung", pattern, "x", options, result, error));
        EXPECT_EQ(error, "regular expression error") << pattern;
        EXPECT_EQ(result, "kept");
    }
    std::string result = "kept";
    std::string error;
    EXPECT_FALSE(regexsubstitute("x", "gw", "abc", "(", result, error));
    EXPECT_EQ(error, "regular expression error");
    EXPECT_EQ(result, "kept");
    // The arguments are format, flags, text, pattern. With "w" the "a" in "ab" is skipped and the
    // single "a" becomes "<a>". The error still holds the text of the failed call before, so this
    // also shows that success clears it.
    EXPECT_TRUE(regexsubstitute("<$&>", "w", "ab a", "a", result, error));
    EXPECT_EQ(result, "ab <a>");
    EXPECT_EQ(error, "");
}

TEST(Replace, FindTextAndSingleStep) {
    int64_t start = 0;
    int64_t end = 0;
    // A negative start counts as the beginning of the text. The end is exclusive: "bc" at 1 and 2
    // gives 1 and 3.
    EXPECT_TRUE(findtext(start, end, "abcABC", "BC", true, -5));
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 3);
    EXPECT_TRUE(findtext(start, end, "abcABC", "BC", false, 2));
    EXPECT_EQ(start, 4);
    EXPECT_FALSE(findtext(start, end, "abc", "x", false, 0));
    EXPECT_EQ(start, -1);
    EXPECT_EQ(end, -1);

    VyReplaceOptions options;
    std::string working = "abab";
    int64_t position = 0;
    // The match at 1 is replaced by three bytes, so the next search starts at 1 + 3 = 4, behind
    // the inserted text.
    EXPECT_TRUE(replaceonce("b", options, working, "xyz", position));
    EXPECT_EQ(working, "axyzab");
    EXPECT_EQ(position, 4);
    EXPECT_FALSE(replaceonce("q", options, working, "x", position));
    EXPECT_EQ(position, 5);  // moved by the length of the search

    options.wholeonly = true;
    position = 0;
    EXPECT_FALSE(replaceonce("a", options, working, "x", position));
    EXPECT_EQ(position, 6);  // to the end
    options.wholeonly = false;
    options.wordsonly = true;
    position = 0;
    // The only "b" in "axyzab" is at 5, right after a word byte. The position moves one from where
    // the call began, not past the refused match.
    EXPECT_FALSE(replaceonce("b", options, working, "x", position));
    EXPECT_EQ(position, 1);  // one on
}

TEST(Replace, WordCharactersAndMarkers) {
    const VyReplaceOptions options;
    const std::string wordbytes =
        "_\xE4\xF6\xFC\xC4\xD6\xDC\xDF\xE1\xE9\xED\xF3\xFA\xE0\xE8\xEC\xF2\xF9";
    for (int c = 0; c < 256; ++c) {
        const char byte = static_cast<char>(c);
        // The NUL byte is expected to be no word character: find looks at the string's own bytes
        // and not at the terminator.
        const bool expected = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                              (c >= 'a' && c <= 'z') || wordbytes.find(byte) != std::string::npos;
        EXPECT_EQ(options.iswordchar(byte), expected) << c;
    }
    EXPECT_TRUE(options.iswordstart("ab", 0));
    EXPECT_FALSE(options.iswordstart("ab", 1));
    // Positions outside the text are treated differently: they are never a word start here, but a
    // position past the end counts as a word end.
    EXPECT_FALSE(options.iswordstart("ab", -1));
    EXPECT_FALSE(options.iswordstart("ab", 2));
    EXPECT_TRUE(options.iswordend("ab", 1));
    EXPECT_FALSE(options.iswordend("ab", 0));
    EXPECT_TRUE(options.iswordend("", 5));
    EXPECT_FALSE(options.iswordend("a-", 1));

    EXPECT_EQ(options.escapenonascii("\xE4x\x80"), "Q_xE4_ExQ_x80_E");
    // Lower-case digits are accepted, and a broken marker stays as it is. In "QQ_x41_E" the first
    // "Q" starts no marker and must not swallow the second one, which does. The expected "\xE4"
    // and "A" are separate literals because the "A" would otherwise be read as another hex digit.
    struct {
        std::string text, decoded;
    } const markers[] = {
        {"Q_xE4_E", "\xE4"},
        {"Q_xE4", "Q_xE4"},
        {"Q_xe4_EQ_x41_E",
         "\xE4"
         "A"},
        {"Q_xG1_E", "Q_xG1_E"},
        {"Q_x4 _E", "\x04"},  // only blanks may follow the digits
        {"Q_x 4_E", "Q_x 4_E"},
        {"QQ_x41_E", "QA"},
    };
    for (const auto& m : markers) {
        EXPECT_EQ(options.unescapenonascii(m.text), m.decoded) << m.text;
    }
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    // The round trip holds because these 256 bytes contain no marker of their own; a text that
    // already has one is decoded to something else.
    EXPECT_EQ(options.unescapenonascii(options.escapenonascii(all)), all);
}

}  // namespace
}  // namespace vivuzaderez
