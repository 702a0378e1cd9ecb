// Tests of the wildcard matcher, the edit distance and the text similarity.
#include "utility/wildcard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>

using namespace vivuzaderez;

namespace {

// Sets the three switches for one test and restores the initial values afterwards.
struct Switches {
    Switches(bool digits, bool sets, bool casesensitive) {
        wildcarddigits = digits;
        wildcardsets = sets;
        wildcardcasesensitive = casesensitive;
    }
    // This also runs when an ASSERT leaves the test early, so later tests still start from the
    // defaults. It writes fixed values, not the ones found on entry, so two instances must not
    // overlap: the end of an inner one would undo the settings of the outer one.
    ~Switches() {
        wildcarddigits = true;
        wildcardsets = true;
        wildcardcasesensitive = false;
    }
};

// The matcher as first written: recursion at every star trying every rest of the text. It is
// exponential, so it only serves as the oracle on short inputs.
unsigned char up(unsigned char c) {
    // Only the ASCII letters a to z are folded, for example 97 to 65. A byte such as 0xE4 stays as
    // it is.
    return (!wildcardcasesensitive && c >= 'a' && c <= 'z') ? c - 32 : c;
}

// Tells whether the text from ti on matches the pattern from pi on. Both indices move forward
// together, and only a star starts a recursion.
bool oracle(const std::string& t, size_t ti, const std::string& p, size_t pi) {
    while (pi < p.size()) {
        unsigned char c = p[pi];
        // Once the text is used up, only stars can still match, since every other element needs a
        // byte.
        if (ti == t.size()) {
            if (c == '*') {
                ++pi;
                continue;
            }
            return false;
        }
        // With its switch off, "#" falls through to the literal comparison at the end of the
        // chain, and "[" does the same.
        if (c == '#' && wildcarddigits) {
            if (t[ti] < '0' || t[ti] > '9') return false;
            ++ti;
            ++pi;
        } else if (c == '?') {
            ++ti;
            ++pi;
        } else if (c == '[' && wildcardsets) {
            // The text byte is taken before the set is read. The scan below goes on after a hit,
            // because pi must reach the closing bracket for the rest of the pattern to line up.
            unsigned char b = up(t[ti++]);
            ++pi;
            bool hit = false;
            // Holds the last single member, which may still become the start of a range, or -1
            // when there is none. A "-" is a plain member when nothing is remembered or when "]"
            // or the end of the pattern follows.
            int remembered = -1;
            while (pi < p.size() && p[pi] != ']') {
                unsigned char m = p[pi];
                if (m == '-' && remembered >= 0 && pi + 1 < p.size() && p[pi + 1] != ']') {
                    // The start of the range was already tested as a single member, so the
                    // reversed set [b-a] still matches b but not a.
                    if (up(remembered) <= b && b <= up(p[pi + 1])) hit = true;
                    // A finished range cannot start another. In [a-c-e] the second "-" is
                    // therefore a plain member, and so is e: the set matches "-" and "e" but not
                    // "d".
                    remembered = -1;
                    pi += 2;
                    continue;
                }
                if (m == b || up(m) == b) hit = true;
                remembered = m;
                ++pi;
            }
            if (!hit) return false;
            // A set without its closing bracket ends the pattern, so the text must end here too:
            // "[abc" matches "a" but not "ab".
            if (pi == p.size()) return ti == t.size();
            ++pi;
        } else if (c == '*') {
            if (pi + 1 == p.size()) return true;
            // The loop includes t.size(), so that the star may also swallow the whole rest, as
            // later stars in the pattern may still match nothing.
            for (size_t k = ti; k <= t.size(); ++k)
                if (oracle(t, k, p, pi + 1)) return true;
            return false;
        } else {
            if (up(c) != up(t[ti])) return false;
            ++ti;
            ++pi;
        }
    }
    return ti == t.size();
}

bool match(const std::string& text, const std::string& pattern) {
    return wildcardmatch(text, pattern);
}

}  // namespace

TEST(WildcardMatch, CasesWithDefaultSwitches) {
    Switches s(true, true, false);
    struct Case {
        const char* text;
        const char* pattern;
        bool expected;
    };
    // Among the edge rows, the backtick is the byte just before "a" and tests the lower bound of
    // the range, "[]" is an empty set that matches nothing, and 0xE4 against 0xC4 shows that
    // folding stops at ASCII.
    const Case cases[] = {
        {"", "", true},
        {"a", "", false},
        {"", "*", true},
        {"abc", "*", true},
        {"a", "a*", true},
        {"abc", "a*", true},
        {"ba", "a*", false},
        {"x", "?", true},
        {"", "?", false},
        {"xy", "?", false},
        {"7", "#", true},
        {"x", "#", false},
        {"bx", "[a-c]x", true},
        {"Bx", "[a-c]x", true},
        {"dx", "[a-c]x", false},
        {"ax", "[a-c]x", true},
        {"cx", "[a-c]x", true},
        {"`x", "[a-c]x", false},
        {"a", "[abc", true},
        {"ab", "[abc", false},
        {"x", "[abc", false},
        {"", "[abc", false},
        {"ABC", "abc", true},
        {"abc", "A*C", true},
        {"a-", "a[-]", true},
        {"-", "[a-]", true},
        {"b", "[a-]", false},
        {"-", "[-a]", true},
        {"d", "[a-c-e]", false},
        {"-", "[a-c-e]", true},
        {"e", "[a-c-e]", true},
        {"x", "[]x", false},
        {"file.txt", "*.txt", true},
        {"file.txt.bak", "*.txt", false},
        {"a*b", "a[*]b", true},
        {"a", "**", true},
        {"abcabd", "*ab?", true},
        {"ab", "*ab*", true},
        {"aXb", "a[x]b", true},
        {"\xE4", "\xC4", false},
        {"m", "[A-Z]", true},
    };
    for (const Case& testcase : cases)
        EXPECT_EQ(match(testcase.text, testcase.pattern), testcase.expected)
            << testcase.text << " ~ " << testcase.pattern;
    // An embedded NUL is an ordinary byte of the text.
    EXPECT_TRUE(match(std::string("a\0b", 3), "a?b"));
    EXPECT_FALSE(match(std::string("a\0b", 3), "a"));
}

TEST(WildcardMatch, SwitchesChangeMeaning) {
    {
        // Each switch setting lives in its own block, so its destructor has run before the next
        // one is built.
        Switches s(false, true, false);
        EXPECT_TRUE(match("#", "#"));
        EXPECT_FALSE(match("7", "#"));
    }
    {
        Switches s(true, false, false);
        EXPECT_TRUE(match("[a]", "[a]"));
        EXPECT_FALSE(match("a", "[a]"));
    }
    {
        Switches s(true, true, true);
        EXPECT_FALSE(match("ABC", "abc"));
        EXPECT_TRUE(match("abc", "abc"));
        EXPECT_FALSE(match("Bx", "[a-c]x"));
        EXPECT_TRUE(match("\xFC", "[\xE0-\xFF]"));  // bytes compare unsigned
    }
}

// The final b is missing from the text, so plain recursion would try every way of spreading the
// pattern's a's over the forty in the text before giving up. The time limit covers all three
// matches, the one on 200000 bytes included.
TEST(WildcardMatch, StarsDoNotBacktrackExponentially) {
    Switches s(true, true, true);
    const std::string text(40, 'a');
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(match(text, "*a*a*a*a*a*a*a*a*a*a*a*a*b"));
    EXPECT_TRUE(match(text, "*a*a*a*a*a*a*a*a*a*a*a*a*"));
    // A long text against many stars stays cheap as well.
    EXPECT_FALSE(match(std::string(200000, 'a'), "*a*a*a*a*a*a*a*a*a*a*a*a*b"));
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, std::chrono::milliseconds(500));
}

// Random texts and patterns built from pieces full of special bytes and set forms, under every
// switch combination, must give what the exhaustive recursion gives.
TEST(WildcardMatch, AgreesWithExhaustiveSearch) {
    const std::string textbytes = "aAbB1-]z";
    // The star is listed twice to make it twice as likely as any other piece. The unclosed sets
    // can join with a following piece, so "[1" and "]" also form a complete set.
    const char* const patternpieces[] = {
        "a", "A", "b",     "1",    "-",     "[",     "]",       "*",  "*",  "?",
        "#", "z", "[a-b]", "[A-b", "[b-a]", "[-a-]", "[a-b-z]", "[]", "[1", "[z-",
    };
    const size_t piececount = sizeof patternpieces / sizeof patternpieces[0];
    // The fixed seed makes each run try the same inputs, so a mismatch can be repeated.
    std::mt19937 random(12345);
    for (int combination = 0; combination < 8; ++combination) {
        // The three bits of combination are the switches: 5, for example, means digits on, sets
        // off and case-sensitive.
        Switches s(combination & 1, combination & 2, combination & 4);
        for (int round = 0; round < 6000; ++round) {
            std::string text, pattern;
            // Texts have 0 to 6 bytes and patterns 0 to 5 pieces, short enough for the exponential
            // oracle.
            size_t textlength = random() % 7, piecelength = random() % 6;
            for (size_t i = 0; i < textlength; ++i) text += textbytes[random() % textbytes.size()];
            for (size_t i = 0; i < piecelength; ++i)
                pattern += patternpieces[random() % piececount];
            ASSERT_EQ(match(text, pattern), oracle(text, 0, pattern, 0))
                << "text '" << text << "' pattern '" << pattern << "' switches " << combination;
        }
    }
}

TEST(EditDistance, Values) {
    struct Case {
        // These are strings rather than char pointers so that the row with an embedded NUL keeps
        // its full length. Removing that NUL is the one edit expected there.
        std::string a, b;
        uint32_t expected;
    };
    const Case cases[] = {
        {"kitten", "sitting", 3},
        {"", "", 0},
        {"", "abc", 3},
        {"abc", "", 3},
        {"abc", "abc", 0},
        {"flaw", "lawn", 2},
        {"a", "A", 1},
        {std::string("a\0b", 3), "ab", 1},
        {"sitting", "kitten", 3},
    };
    for (const Case& testcase : cases)
        EXPECT_EQ(editdistance(testcase.a.data(), testcase.a.size(), testcase.b.data(),
                               testcase.b.size()),
                  testcase.expected)
            << testcase.a << " / " << testcase.b;
}

TEST(TextSimilarity, Values) {
    struct Case {
        const char* a;
        const char* b;
        int32_t expected;
    };
    // In these rows the first edit is free and each further one costs its share of the length:
    // abcd and abxy differ in two bytes, so one of four is charged and 75 remains; in the ten-byte
    // pair two of ten are charged, leaving 80. Pairs that differ in their first byte, such as ab
    // and ba, score 0 even so.
    const Case cases[] = {
        {"abc", "abc", 100},
        {"abc", "abd", 100},
        {"abcd", "abxy", 75},
        {"abc", "xyz", 0},
        {"", "abc", 0},
        {"", "", 100},
        {"abc", "", 0},
        {"printl", "println", 100},
        {"abcdefghij", "abcdefgxyz", 80},
        {"ab", "ba", 0},
    };
    for (const Case& testcase : cases)
        EXPECT_EQ(textsimilarity(testcase.a, testcase.b), testcase.expected)
            << testcase.a << " / " << testcase.b;
}
