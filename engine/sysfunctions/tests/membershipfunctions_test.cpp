// Membership and removal through the dispatcher: keys and values of structures and vectors,
// the substring answer of simple values, and what removal leaves behind.
#include "engine/sysfunctions/membershipfunctions.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/sysfunctions/tests/systemcall.h"
#include "engine/values/object.h"

using namespace ostrel;

namespace {

using namespace ostrel::calltest;

// Runs a builtin that takes a collection and a search value, and keeps the outcome of the latest
// call. The next call overwrites both fields, so a test must check them before calling again.
class MembershipFunctions : public ::testing::Test {
protected:
    // The result's text, or the error text.
    std::string call(const char* name, OstrelObjectPtr collection, OstrelObjectPtr search) {
        const CallOutcome outcome = callbuiltin(name, {std::move(collection), std::move(search)});
        ok = outcome.ok;
        result = outcome.value;
        return outcome.text;
    }

    // The returned object itself, which lets a test check by pointer that the collection was
    // changed in place and handed back.
    OstrelObjectPtr result;
    bool ok = false;
};

// Structure keys and values match with case. For a vector the key is an index, so with three
// elements 3 and -1 are outside and give 0, while a text that is no number is an error.
TEST_F(MembershipFunctions, Contains) {
    const OstrelObjectPtr s = record({{"a", number(1)}, {"b", text("x")}, {"c", text("")}});
    const OstrelObjectPtr v = list({number(10), number(20), list({number(1)})});
    struct Row {
        const char* function;
        OstrelObjectPtr collection;
        OstrelObjectPtr search;
        const char* expected;
    };
    // Values are compared through their text: '[1]' finds the nested list, but '2' does not find
    // 20, because only simple values are searched for a substring.
    const Row rows[] = {
        {"containskey", s, text("a"), "1"},
        {"containskey", s, text("A"), "0"},
        {"containsvalue", s, text("x"), "1"},
        {"containsvalue", s, number(1), "1"},
        {"containsvalue", s, text("X"), "0"},
        // The empty search text is never found, even where a member holds it.
        {"containsvalue", s, text(""), "0"},
        {"containskey", s, missing(), "0"},
        {"containskey", v, number(1), "1"},
        {"containskey", v, text("2"), "1"},
        {"containskey", v, number(3), "0"},
        {"containskey", v, number(-1), "0"},
        // Cut toward zero.
        {"containskey", v, text("1.9"), "1"},
        {"containskey", v, text("x"), "long value expected"},
        {"containsvalue", v, number(20), "1"},
        {"containsvalue", v, text("2"), "0"},
        {"containsvalue", v, text("[1]"), "1"},
        {"containsvalue", text("hello"), text("ell"), "1"},
        {"containsvalue", text("hello"), text("elo"), "0"},
        {"containskey", text("hello"), text("h"), "0"},
        {"containsvalue", nullvalue(), text("a"), "0"},
        {"containsvalue", missing(), text("a"), "0"},
    };
    for (const Row& row : rows) {
        // A missing search value is a null pointer, so it must be tested before its text is taken
        // for the trace.
        SCOPED_TRACE(std::string(row.function) + " " +
                     (row.search ? row.search->tostring() : "<none>"));
        EXPECT_EQ(call(row.function, row.collection, row.search), row.expected);
    }
}

// Unknown and empty keys leave the structure alone and still return it. By the time removevalue
// runs, a is gone; the number 1 then removes b, which holds the text "1".
TEST_F(MembershipFunctions, RemoveFromStructure) {
    OstrelObjectPtr s = record({{"a", number(1)}, {"b", text("1")}, {"c", number(2)}});
    EXPECT_EQ(call("removekey", s, text("a")), "{b: 1, c: 2}");
    EXPECT_EQ(result, s);
    EXPECT_EQ(call("removekey", s, text("zz")), "{b: 1, c: 2}");
    EXPECT_EQ(call("removekey", s, text("")), "{b: 1, c: 2}");
    EXPECT_EQ(call("removevalue", s, number(1)), "{c: 2}");
    EXPECT_EQ(s->tostring(), "{c: 2}");
}

// The value stands at the start, in the middle and at the end, so removal has to cope with gaps
// everywhere and close them.
TEST_F(MembershipFunctions, RemoveFromVector) {
    OstrelObjectPtr v = list({text("a"), text("b"), text("a"), text("c"), text("a")});
    OstrelObjectPtr keep;
    std::string error;
    // Index 3 is 'c', held here before the removal moves it to index 1.
    ASSERT_TRUE(v->getvectorelement(3, keep, error));
    EXPECT_EQ(call("removevalue", v, text("a")), "['b','c']");
    EXPECT_EQ(result, v);
    // The elements that stay are the same objects.
    OstrelObjectPtr moved;
    ASSERT_TRUE(v->getvectorelement(1, moved, error));
    EXPECT_EQ(moved, keep);
    EXPECT_EQ(call("removekey", v, number(0)), "['c']");
    // An index past the end is no error and changes nothing, unlike a key that is not a number.
    EXPECT_EQ(call("removekey", v, number(5)), "['c']");
    EXPECT_EQ(call("removekey", v, text("x")), "long value expected");
    EXPECT_FALSE(ok);
}

TEST_F(MembershipFunctions, RemoveNeedsACollection) {
    EXPECT_EQ(call("removekey", text("abc"), text("a")), "structure or vector expected");
    EXPECT_EQ(call("removevalue", missing(), text("a")), "structure or vector expected");
    EXPECT_FALSE(ok);
    // The empty search text is checked first.
    EXPECT_EQ(call("removevalue", text("abc"), text("")), "abc");
    // With an empty search text the call succeeds and returns its first argument unchanged, even
    // though that is no collection.
    EXPECT_TRUE(ok);
}

}  // namespace
