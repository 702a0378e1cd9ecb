#include "utility/regexadapter.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace vivuzaderez {
namespace {

using Texts = std::vector<std::string>;

std::string repeated(const std::string& part, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += part;
    return text;
}

TEST(RegexAdapter, EveryFailureHasTheOneText) {
    const std::string refused[] = {
        "a(",
        "(",
        ")",
        "[a",
        "a{2,1}",
        "*a",
        "\\",
        "(?<x>a)",
        // A "\x" escape above 7F, also inside a set; lower- and upper-case digits alike.
        "\\xc3\\x84",
        "\\x80",
        "[\\xFF]",
        "a\\xA4",
        // Groups nested deeper than the limit.
        repeated("(", maxregexnesting + 1) + "a" + repeated(")", maxregexnesting + 1),
    };
    for (const std::string& pattern : refused) {
        Texts groups;
        try {
            regexsearchfirst("abc", pattern, false, groups);
            ADD_FAILURE() << pattern << " was accepted by the search";
        } catch (const RegexError& e) {
            EXPECT_STREQ(e.what(), "regular expression error") << pattern;
        }
        try {
            regexreplaceformat("abc", pattern, "x", false, true);
            ADD_FAILURE() << pattern << " was accepted by the replace";
        } catch (const std::regex_error& e) {  // RegexError is the library's error type too
            EXPECT_STREQ(e.what(), "regular expression error") << pattern;
        }
    }
}

TEST(RegexAdapter, AcceptedEscapesAndNesting) {
    struct {
        std::string pattern, text;
        bool found;
    } const cases[] = {
        {"\\x7F", "\x7F", true},
        {"\\x41\\x61", "Aa", true},
        {"\\\\xc3", "\\xc3", true},  // an escaped backslash, then plain text
        {"[\\]\\x41]", "A", true},
        {"\\u0041", "A", true},
        {"a{3}", "aaa", true},
        {"[(]{2}", "((", true},  // parentheses in a set do not nest
        {repeated("(", maxregexnesting) + "a" + repeated(")", maxregexnesting), "a", true},
        {repeated("(?:", 300) + "a" + repeated(")", 300), "b", false},
    };
    for (const auto& testcase : cases) {
        Texts groups;
        EXPECT_EQ(regexsearchfirst(testcase.text, testcase.pattern, false, groups), testcase.found)
            << testcase.pattern;
    }
}

TEST(RegexAdapter, CaseIsAscii) {
    Texts groups;
    EXPECT_TRUE(regexsearchfirst("HeLLo", "hello", true, groups));
    EXPECT_FALSE(regexsearchfirst("HeLLo", "hello", false, groups));
    EXPECT_FALSE(regexsearchfirst("\xC4", "\xE4", true, groups));
    EXPECT_TRUE(regexsearchfirst("a_1", "^\\w+$", false, groups));
    EXPECT_FALSE(regexsearchfirst("\xE4", "^\\w$", false, groups));
    EXPECT_TRUE(regexsearchfirst("x\xE4", "x\\b", false, groups));
}

TEST(RegexAdapter, ReplaceFormat) {
    struct {
        std::string text, pattern, format;
        bool ignorecase, all;
        std::string result;
    } const cases[] = {
        {"hello", "e", "a", false, false, "hallo"},
        {"hello", "a", "E", false, false, "hello"},
        {"hello", "l", "L", false, false, "heLlo"},
        {"hello Lord", "l", "L", true, true, "heLLo Lord"},
        {"all about abcforabc", "(abc)(.*)", "$2", false, false, "all about forabc"},
        {"hello hello", "llo$", "lp!", false, false, "hello help!"},
        {"hello", "h([el]+)(o+)", "h$1...$2", false, false, "hell...o"},
        {"a\nb\nc\n", "\n", "\n\n", false, true, "a\n\nb\n\nc\n\n"},
        {"abc", "b", "[$&$$]", false, true, "a[b$]c"},
        {"aaa", "", "-", false, true, "-a-a-a-"},
        {std::string("a\0a", 3), "a", "b", false, true, std::string("b\0b", 3)},
    };
    for (const auto& testcase : cases) {
        EXPECT_EQ(regexreplaceformat(testcase.text, testcase.pattern, testcase.format,
                                     testcase.ignorecase, testcase.all),
                  testcase.result)
            << testcase.pattern << " in " << testcase.text;
    }
}

// libstdc++ backtracks recursively, several frames per subject byte. Long subjects must neither
// crash the process nor be refused while the helper's stack holds them.
TEST(RegexAdapter, LongSubjectsDoNotExhaustTheStack) {
    const std::string text = std::string(5000, 'a') + "b";
    Texts groups;
    ASSERT_TRUE(regexsearchfirst(text, "^(a|b)*$", false, groups));
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].size(), text.size());
    EXPECT_EQ(groups[1], "b");

    EXPECT_EQ(regexreplaceformat(text, "(.)*", "<$1>", false, false), "<b>");

    // The same from a thread with a small stack: the work moves to the helper.
    std::string fromsmallstack;
    std::thread worker([&] {
        try {
            fromsmallstack = regexreplaceformat(text, "a.*", "x", false, true);
        } catch (const std::exception& e) {
            fromsmallstack = e.what();
        }
    });
    worker.join();
    EXPECT_EQ(fromsmallstack, "x");
}

// Backtracking without bound, exponential or rescanning a long subject from every position,
// ends with the one error text after a bounded number of steps.
TEST(RegexAdapter, RunawayBacktrackingIsAnError) {
    struct {
        std::string text, pattern;
    } const cases[] = {
        {std::string(28, 'a'), "(a*)*b"},
        {std::string(32, 'x'), "x++y"},
        {"llo", ".??????++T"},
        {"", "(|){40}x"},  // never reads a byte, only compares positions
        {std::string(16384, 'a'), "(a|b)*c"},
        {std::string(16384, 'a'), "a*b"},
    };
    for (const auto& c : cases) {
        Texts groups;
        try {
            regexsearchfirst(c.text, c.pattern, false, groups);
            ADD_FAILURE() << c.pattern << " ran to the end in the search";
        } catch (const RegexError& e) {
            EXPECT_STREQ(e.what(), "regular expression error") << c.pattern;
        }
        EXPECT_TRUE(groups.empty());
    }
    EXPECT_THROW(regexreplaceformat(std::string(28, 'a'), "(a*)*b", "-", false, true), RegexError);
}

// The budget grows with the subject: work in proportion to a long subject is no runaway.
TEST(RegexAdapter, LinearWorkOnLongSubjectsIsWithinBudget) {
    // Well beyond the fixed part of the budget at three steps per byte.
    const std::string text = std::string(4 << 20, 'a') + "b";
    Texts groups;
    EXPECT_TRUE(regexsearchfirst(text, "[b-z]", false, groups));
    // Short alternations at every position of a text with many matches.
    const std::string words = repeated("one two three four ", 20000);
    EXPECT_EQ(regexreplaceformat(words, "(two|four|six) ", "", false, true),
              repeated("one three ", 20000));
}

TEST(RegexAdapter, SubjectBeyondTheHelperStackIsAnError) {
    // Far more frames than the helper has: an error, not a crash.
    const std::string text(8000000, 'a');
    Texts groups;
    EXPECT_THROW(regexsearchfirst(text, "^((((((a|b))))))*$", false, groups), RegexError);
    EXPECT_TRUE(groups.empty());
}

}  // namespace
}  // namespace vivuzaderez
