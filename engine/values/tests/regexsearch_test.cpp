/*
 * Runs one table of texts, patterns and option letters through both regexsearch and regexmatches,
 * then checks how the two fail on malformed patterns. Both hand the outcome back through out
 * parameters and return true whenever the search ran, matched or not, so the return value and
 * found are checked apart. regexsearch also fills the groups, while regexmatches gives only the
 * yes or no.
 */
#include "engine/values/regexsearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utility/regexadapter.h"

namespace ostrel {
namespace {

using Texts = std::vector<std::string>;

TEST(RegexSearch, FoundAndGroups) {
    struct {
        std::string text, pattern, options;
        bool found;
        // The whole match comes first, then one entry for each capture group. A group that took no
        // part keeps its place as an empty text, so (a)|(b) on "b" gives "b", "", "b". Without a
        // match the list is empty.
        Texts groups;
    } const cases[] = {
        {"hello", "^h[el]+o$", "", true, {"hello"}},
        {"hello", "^h[al]+o$", "", false, {}},
        {"hello", "ll", "", true, {"ll"}},
        {"hello", "E", "", false, {}},
        {"hello", "E", "i", true, {"e"}},
        {"hello", "E", "I", false, {}},        // option letters are lower case only
        {"hello", "E", "xyzig", true, {"e"}},  // anywhere in the options, others ignored
        {"hello", "^h([el]+)o$", "", true, {"hello", "ell"}},
        {"hello", "^h([el]*)(o+)$", "", true, {"hello", "ell", "o"}},
        {"hello world", "ell", "w", false, {}},
        {"hello world", "hello", "w", true, {"hello"}},
        {"hello world", "wor", "w", false, {}},
        // "w" adds no group: in 'ab|xyz' only the first branch's start and the last branch's
        // end are bounded.
        {"cab xyzd", "ab|xyz", "w", false, {}},
        {"ab xyzd", "ab|xyz", "w", true, {"ab"}},
        {"a", "(a)|(b)", "", true, {"a", "a", ""}},
        {"b", "(a)|(b)", "", true, {"b", "", "b"}},
        {"abab", "(ab)+", "", true, {"abab", "ab"}},  // the first match only, greedy
        {"line1\nline2", "^line2$", "", false, {}},   // ^ and $ bind to the text's ends
        {std::string("a\0b", 3), "a.b", "", true, {std::string("a\0b", 3)}},
        {"\xC4rger", "\xE4rger", "i", false, {}},  // case is ASCII only
        {"", "x*", "", true, {""}},
    };
    for (const auto& testcase : cases) {
        SCOPED_TRACE(::testing::Message() << "/" << testcase.pattern << "/" << testcase.options
                                          << " on " << ::testing::PrintToString(testcase.text));
        // Starts as the opposite of the expected result, so a call that never sets it fails. The
        // stale group and error text likewise prove that both are overwritten, even when nothing
        // matches.
        bool found = !testcase.found;
        Texts groups{"stale"};
        std::string error = "stale";
        EXPECT_TRUE(
            regexsearch(testcase.text, testcase.pattern, testcase.options, found, groups, error));
        EXPECT_EQ(found, testcase.found) << testcase.pattern << " in " << testcase.text;
        EXPECT_EQ(groups, testcase.groups) << testcase.pattern << " in " << testcase.text;
        EXPECT_EQ(error, "");

        // Flipped again, since the first call has already left the expected value here.
        found = !testcase.found;
        EXPECT_TRUE(regexmatches(testcase.text, testcase.pattern, testcase.options, found, error));
        EXPECT_EQ(found, testcase.found) << testcase.pattern << " in " << testcase.text;
    }
}

TEST(RegexSearch, InvalidPatternThrowsToTheCaller) {
    // The last pattern reaches the engine as four characters, a backslash followed by xc3, and not
    // as one byte.
    for (const char* pattern : {"(", "a)", "[a", "\\xc3"}) {
        bool found = true;
        Texts groups{"stale"};
        std::string error;
        try {
            regexsearch("abc", pattern, "", found, groups, error);
            ADD_FAILURE() << pattern << " was accepted";
        } catch (const std::exception& e) {
            // The message is the same fixed text for all four patterns and doesn't say what is
            // wrong with them.
            EXPECT_STREQ(e.what(), "regular expression error") << pattern;
        }
        // The groups are emptied although the call throws, so a caller that catches the error
        // finds no results of an earlier search.
        EXPECT_TRUE(groups.empty());
    }
    bool found = false;
    std::string error;
    EXPECT_THROW(regexmatches("abc", "(", "w", found, error), vivuzaderez::RegexError);
}

}  // namespace
}  // namespace ostrel
