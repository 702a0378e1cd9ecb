/*
 * Checks how text is cut into fields, pairs, words and placeholders, and how fields are joined
 * again. Tables feed each row to the function and compare its complete result, so a new case is
 * usually just a new row. Several output containers start with a "stale" entry, so a function that
 * appended to its output instead of replacing it would fail. The tests share no state and can run
 * in any order.
 */
#include "utility/splitjoin.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vivuzaderez {
namespace {

using Fields = std::vector<std::string>;

// With a separator given, n matches make n + 1 fields: "abc|de||||" has five and gives six. Empty
// text is the exception and gives none. Matches are taken from the left without overlap, so
// "a:::b" at "::" leaves ":b".
TEST(SplitJoin, SplitTable) {
    struct {
        const char* text;
        const char* separator;
        Fields fields;
    } const cases[] = {
        {"abc|de|xx", "|", {"abc", "de", "xx"}},
        {"abc|de||||", "|", {"abc", "de", "", "", "", ""}},
        {"", "|", {}},
        {"abc", "|", {"abc"}},
        {"|", "|", {"", ""}},
        {"a::b::", "::", {"a", "b", ""}},
        {"a:::b", "::", {"a", ":b"}},
        {"abc", "", {"abc"}},  // an empty separator must not loop for ever
    };
    for (const auto& testcase : cases) {
        Fields fields = {"stale"};
        split(testcase.text, testcase.separator, fields);
        EXPECT_EQ(fields, testcase.fields) << testcase.text << " at " << testcase.separator;
        // join puts back every split whose first field is not empty.
        if (!fields.empty() && !fields.front().empty()) {
            EXPECT_EQ(join(fields, testcase.separator), testcase.text) << testcase.text;
        }
    }
    Fields fields;
    // The length 3 keeps the NUL inside the string; built from the bare literal, the text would
    // end after "a".
    splitbychar(std::string("a\0b", 3), '\0', fields);
    EXPECT_EQ(fields, (Fields{"a", "b"}));
}

TEST(SplitJoin, JoinAndPopfront) {
    EXPECT_EQ(join({}, ","), "");
    EXPECT_EQ(join({"a"}, ","), "a");
    EXPECT_EQ(join({"a", "b", "c"}, ","), "a,b,c");
    // Empty fields at the front leave no separator behind, but later ones do: {"a", ""} gives
    // "a,".
    EXPECT_EQ(join({"", "a"}, ","), "a");
    EXPECT_EQ(join({"a", ""}, ","), "a,");
    EXPECT_EQ(join({"", "", "b", "c"}, ", "), "b, c");

    Fields v;
    EXPECT_EQ(popfront(v), "");
    v = {"a"};
    EXPECT_EQ(popfront(v), "a");
    EXPECT_TRUE(v.empty());
    v = {"a", "b"};
    EXPECT_EQ(popfront(v), "a");
    EXPECT_EQ(v, Fields{"b"});
}

TEST(SplitJoin, Pairs) {
    std::string before = "x", after = "y";
    EXPECT_TRUE(splitPair("  \t  3  / \n 4    ", "/", before, after));
    EXPECT_EQ(before, "  \t  3  ");
    EXPECT_EQ(after, " \n 4    ");
    // Only the first separator cuts; later ones stay in the second part.
    EXPECT_TRUE(splitPair("a=b=c", "=", before, after));
    EXPECT_EQ(before, "a");
    EXPECT_EQ(after, "b=c");
    // A failed split clears both parts, so nothing is left from the call before.
    EXPECT_FALSE(splitPair("abc", "/", before, after));
    EXPECT_EQ(before, "");
    EXPECT_EQ(after, "");

    // The numbers are expected on failure too. A part without a number gives -1, which is
    // 4294967295 in the unsigned second. Trailing text fails the call but keeps the number before
    // it: "3 x" gives 3. After a bad first part the second is not stored.
    struct {
        const char* text;
        const char* separator;
        bool ok;
        int32_t first;
        uint32_t second;
    } const cases[] = {
        {"  \t  3  / \n 4    ", "/", true, 3, 4},
        {"640 x 480", "x", true, 640, 480},
        {"3/", "/", false, 3, 4294967295u},
        {"/4", "/", false, -1, 0},
        {"3 x/4", "/", false, 3, 0},
        {"a/4", "/", false, -1, 0},
        {"3/4x", "/", false, 3, 4},
        {"34", "/", false, 7, 0},  // no separator: nothing is touched
    };
    for (const auto& testcase : cases) {
        // The 7 differs from the -1 of a failed parse, so an untouched output can be told from a
        // written one.
        int32_t first = 7;
        uint32_t second = 0;
        EXPECT_EQ(parseIntPair(testcase.text, testcase.separator, first, second), testcase.ok)
            << testcase.text;
        EXPECT_EQ(first, testcase.first) << testcase.text;
        EXPECT_EQ(second, testcase.second) << testcase.text;
    }
}

TEST(SplitJoin, Words) {
    Fields words = {"stale"};
    // An empty list stands for the default separators, which do not include '?'. Unlike split,
    // runs of separators give no empty words.
    EXPECT_TRUE(splitwordlist(words, "a \r\n b\n c,d\r\n\r\nd?e", ""));
    EXPECT_EQ(words, (Fields{"a", "b", "c", "d", "d?e"}));
    // A given list replaces the defaults: the blank is not in it, so it stays inside and in front
    // of words.
    EXPECT_TRUE(splitwordlist(words, "a b\n c\r\n\r\nd, e", "\t\r\n?,;!"));
    EXPECT_EQ(words, (Fields{"a b", " c", "d", " e"}));
    // NUL always separates; a high byte never does, even when it is listed.
    EXPECT_TRUE(splitwordlist(words,
                              std::string("a\0b\xE4"
                                          "c",
                                          5),
                              "\xE4"));
    EXPECT_EQ(words, (Fields{"a",
                             "b\xE4"
                             "c"}));
    EXPECT_TRUE(splitwordlist(words, ",;: ", ""));
    EXPECT_TRUE(words.empty());

    std::set<std::string> set = {"stale"};
    EXPECT_TRUE(splitwordset(set, "b a b", ""));
    EXPECT_EQ(set, (std::set<std::string>{"a", "b"}));
}

// Results keep their delimiters and escapes, in order of first appearance, without repeats. With
// '%' in all three roles, a doubled one is an escaped character: in "100%%%" the first two belong
// to the text and the third closes.
TEST(SplitJoin, Placeholders) {
    struct {
        const char* text;
        char open, close, escape;
        Fields expected;
    } const cases[] = {
        {" \\[left\\\\\\] [placeholder1][placeholder\\[2\\]] \\[middle\\] [placeholderwrong\\]",
         '[',
         ']',
         '\\',
         {"[placeholder1]", "[placeholder\\[2\\]]"}},
        {" %%left%% %option:text=100%%% %param:value=70.5% %%right%% %option:wrong",
         '%',
         '%',
         '%',
         {"%option:text=100%%%", "%param:value=70.5%"}},
        {"[a] [b] [a] [A]", '[', ']', '\\', {"[a]", "[b]", "[A]"}},
        {"[] x", '[', ']', '\\', {"[]"}},
        {"[a", '[', ']', '\\', {}},
        {"[a] [b", '[', ']', '\\', {"[a]"}},
        {"\\", '[', ']', '\\', {}},
    };
    for (const auto& testcase : cases) {
        Fields found = {"stale"};
        parseplaceholders(found, testcase.text, testcase.open, testcase.close, testcase.escape);
        EXPECT_EQ(found, testcase.expected) << testcase.text;
    }
}

}  // namespace
}  // namespace vivuzaderez
