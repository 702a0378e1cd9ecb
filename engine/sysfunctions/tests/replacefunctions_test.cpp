// Replace and regular expressions through the dispatcher: literal replacing, the options
// structure, match targets, substitute's letters, and which expression errors come back as
// error texts and which leave the call.
#include "engine/sysfunctions/replacefunctions.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>

#include "engine/sysfunctions/tests/systemcall.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "engine/values/structurehandler.h"

using namespace ostrel;

namespace {

using namespace ostrel::calltest;

// Exercises replace, match, match2, substitute and defaultreplaceoptions by calling them by name
// and comparing the result or error text. Most cases are table rows in which a trailing true marks
// an expected failure. The options structure gets a handler class of its own, which refuses to
// read missing members, to show how defaults and read errors are kept apart. Match targets are
// checked on the values passed in, since the call's result is only "1" or "0". An invalid
// expression is an error text from replace and substitute but an exception from match.
TEST(ReplaceFunctions, PlainReplace) {
    // The search runs from left to right and goes on behind each hit: in "aaa" the first "aa"
    // becomes "b" and the single "a" left over stays, giving "ba". An empty search text changes
    // nothing, and a left-out argument counts as empty text.
    expectcalls({
        {"replace", {text("through the never"), text("e"), text("E")}, "through thE nEvEr"},
        {"replace", {text("through thE nEvEr"), text("ou"), text("OU")}, "thrOUgh thE nEvEr"},
        {"replace", {text("abc"), text(""), text("x")}, "abc"},
        {"replace", {text("aaa"), text("aa"), text("b")}, "ba"},
        // An inserted text is not searched again.
        {"replace", {text("ab"), text("a"), text("aa")}, "aab"},
        {"replace", {missing(), text("a"), text("b")}, ""},
        {"replace", {text("a1"), number(1), missing()}, "a"},
    });
}

TEST(ReplaceFunctions, ReplaceWithOptions) {
    const std::string melody = "sounds like a melody";
    // Options are off unless given, except replaceall, which must be switched off to stop after
    // the first hit. Numbers and texts such as "true" and "yes" serve as booleans, while "maybe"
    // is an error. With encodenotascii a byte outside ASCII is searched for as Q_x, its hex digits
    // and _E, so the bytes C3 84 are found as Q_xC3_EQ_x84_E, and the replacement is turned back
    // into bytes.
    expectcalls({
        {"replace",
         {text("we have the thesis"), text("THE"), text("a"),
          record({{"ignorecase", number(1)}, {"wordsonly", text("true")}})},
         "we have a thesis"},
        {"replace", {text(melody), text("O"), text("-o-"), record({})}, melody},
        {"replace",
         {text(melody), text("O"), text("-o-"), record({{"ignorecase", number(1)}})},
         "s-o-unds like a mel-o-dy"},
        {"replace",
         {text(melody), text("O"), text("-o-"),
          record({{"ignorecase", number(1)}, {"replaceall", number(0)}})},
         "s-o-unds like a melody"},
        {"replace",
         {text(melody), text("[AEIOU]"), text("_"), record({{"regularexpressions", number(1)}})},
         melody},
        {"replace",
         {text(melody), text("[AEIOU]"), text("_"),
          record({{"regularexpressions", number(1)}, {"ignorecase", text("yes")}})},
         "s__nds l_k_ _ m_l_dy"},
        {"replace",
         {text("\xC3\x84nderung"), text("Q_xC3_EQ_x84_E"), text("Q_xC3_EQ_xA4_E"),
          record({{"encodenotascii", number(1)}})},
         "\xC3\xA4nderung"},
        {"replace", {text("abc"), text("abc"), text("x"), record({{"wholeonly", number(1)}})}, "x"},
        // An options value that is no structure keeps the defaults.
        {"replace", {text("aXa"), text("a"), text("b"), text("ignorecase")}, "bXb"},
        {"replace", {text("a"), text("a"), text("b"), missing()}, "b"},
        {"replace",
         {text("a"), text("a"), text("b"), record({{"replaceall", text("maybe")}})},
         "boolean value expected",
         true},
        // The bad member that is read first is the one reported.
        {"replace",
         {text("a"), text("("), text("b"),
          record({{"regularexpressions", number(1)}, {"wordsonly", text("x")}})},
         "boolean value expected",
         true},
        {"replace",
         {text("abc"), text("("), text("x"), record({{"regularexpressions", number(1)}})},
         "regular expression error",
         true},
    });
}

// Options in a structure that refuses to read a member it does not have, as a module's map
// does; one that cannot list its members cannot tell a missing member from a broken one.
class RefusingOptions final : public OstrelObjectStructureHandlerAbstractBase {
public:
    RefusingOptions(OstrelObjectMap members, bool listable)
        : members(std::move(members)), listable(listable) {}
    // There is no copy to be had from this handler, so a case must not depend on duplicating the
    // options.
    OstrelObjectPtr duplicate() override { return nullptr; }
    bool accessstructuremember(const std::string& name, OstrelObjectPtr& result,
                               std::string& error) override {
        // Access follows the same path as a plain read, so asking for a missing member fails and
        // does not create it.
        return getstructuremember(name, result, error);
    }
    // A member listed with no value is one that cannot be read.
    bool getstructuremember(const std::string& name, OstrelObjectPtr& result,
                            std::string& error) override {
        const auto found = members.find(name);
        // A name that is not there and a name stored with a null value end alike: null result, "no
        // member" error, false. Only the list of fields tells the two apart.
        result = found != members.end() ? found->second : nullptr;
        error = result ? "" : "no member " + name;
        return result != nullptr;
    }
    // The names are filled in even when the answer is false, so a caller has to go by the return
    // value and not by the names.
    bool getstructurefields(std::vector<std::string>& names, std::string& error) override {
        names.clear();
        error = listable ? "" : "members cannot be listed";
        for (const auto& member : members) names.push_back(member.first);
        return listable;
    }
    bool removestructuremember(const std::string&, std::string& error) override {
        error = "not allowed";
        return false;
    }

private:
    OstrelObjectMap members;
    // False makes getstructurefields fail, while reading a single member works as before.
    bool listable;
};

OstrelObjectPtr refusing(OstrelObjectMap members, bool listable = true) {
    return makeobjectfromrawhandler(new RefusingOptions(std::move(members), listable));
}

TEST(ReplaceFunctions, OptionsFromAStructureThatRefusesMissingMembers) {
    // A member that is not listed takes its default: the empty structure stays case-sensitive, so
    // "b" is not found in "aBa". If listing fails, the call fails with that error, although
    // ignorecase could have been read. A listed member that cannot be read, here wordsonly, passes
    // its own error on and is not taken as missing.
    expectcalls({
        {"replace", {text("aBa"), text("b"), text("x"), refusing({})}, "aBa"},
        {"replace",
         {text("aBab"), text("b"), text("x"), refusing({{"ignorecase", number(1)}})},
         "axax"},
        {"replace",
         {text("aBab"), text("b"), text("x"), refusing({{"ignorecase", number(1)}}, false)},
         "members cannot be listed",
         true},
        {"replace",
         {text("aBab"), text("b"), text("x"),
          refusing({{"ignorecase", number(1)}, {"wordsonly", nullptr}})},
         "no member wordsonly",
         true},
    });
}

TEST(ReplaceFunctions, DefaultOptions) {
    // These are the values that members left out of an options structure fall back to; replaceall
    // is the one that is on.
    expectcalls({
        {"defaultreplaceoptions",
         {},
         "{encodenotascii: 0, ignorecase: 0, regularexpressions: 0, replaceall: 1, wholeonly: 0, "
         "wordsonly: 0}"},
    });
}

TEST(ReplaceFunctions, MatchAnswers) {
    // The expression may match anywhere in the text unless it is anchored, so "ll" is found in
    // "hello". The third argument of match2 holds option letters: "i" ignores case, and "w" wants
    // whole words, so "wor" is not found in "hello world" but "world" is.
    expectcalls({
        {"match", {text("hello"), text("^h[el]+o$")}, "1"},
        {"match", {text("hello"), text("^h[al]+o$")}, "0"},
        {"match", {text("hello"), text("ll")}, "1"},
        {"match", {text("hello"), text("E")}, "0"},
        {"match", {missing(), text("^$")}, "1"},
        {"match2", {text("hello"), text("E"), text("i")}, "1"},
        {"match2", {text("hello world"), text("wor"), text("w")}, "0"},
        {"match2", {text("hello world"), text("world"), text("wg")}, "1"},
    });
}

TEST(ReplaceFunctions, MatchTargets) {
    // The targets are the caller's own values: the call writes into them.
    auto run = [](const char* name, OstrelObjectList arguments) {
        // Only the text is returned, so an error arrives here as its message and can be compared
        // like a normal answer.
        return callbuiltin(name, std::move(arguments)).text;
    };
    OstrelObjectPtr whole = text("old");
    OstrelObjectPtr group = text("old");
    // The first target receives the whole match and the ones after it the groups in order.
    EXPECT_EQ(run("match", {text("hello"), text("^h([el]+)o$"), whole, group}), "1");
    EXPECT_EQ(whole->tostring(), "hello");
    EXPECT_EQ(group->tostring(), "ell");

    // No match: every present target is null.
    EXPECT_EQ(run("match", {text("hello"), text("^h([al]+)o$"), group}), "0");
    EXPECT_TRUE(group->isnull());

    // A null value takes the whole match; a left-out argument takes no group.
    OstrelObjectPtr a = text("old");
    OstrelObjectPtr b = text("old");
    // The null value uses up the place of the whole match, which leaves "ell" and "o" for a and b.
    EXPECT_EQ(run("match", {text("hello"), text("^h([el]*)(o+)$"), nullvalue(), a, b}), "1");
    EXPECT_EQ(a->tostring() + "|" + b->tostring(), "ell|o");
    // The left-out argument uses up no place, so a gets the whole "hello" and b the first group.
    // In match2 the targets start one argument later, behind the options.
    EXPECT_EQ(run("match2", {text("hello"), text("^h([el]*)(o+)$"), text(""), missing(), a, b}),
              "1");
    EXPECT_EQ(a->tostring() + "|" + b->tostring(), "hello|ell");

    // Targets beyond the groups stay null; a group that took no part is the empty text.
    OstrelObjectPtr extra = text("old");
    OstrelObjectPtr unused = text("old");
    EXPECT_EQ(run("match", {text("ab"), text("a(x)?"), a, unused, extra}), "1");
    EXPECT_EQ(a->tostring(), "a");
    // Null and empty text mean different things here, a target without a group and a group that
    // matched nothing, so both checks are needed.
    EXPECT_FALSE(unused->isnull());
    EXPECT_EQ(unused->tostring(), "");
    EXPECT_TRUE(extra->isnull());

    OstrelObjectPtr constant = text("c");
    constant->setconst(true);
    // The expression does match "ll", so the call fails on writing to the target and not on the
    // search.
    EXPECT_EQ(run("match", {text("hello"), text("l+"), constant}),
              "const object must not be changed");
}

TEST(ReplaceFunctions, InvalidExpressionLeavesMatch) {
    // callbuiltin must let the exception through. If it returned normally, the FAIL line would be
    // reached and would end the test.
    try {
        callbuiltin("match", {text("abc"), text("(")});
        FAIL() << "the expression error was turned into a text";
    } catch (const std::regex_error& e) {
        EXPECT_STREQ(e.what(), "regular expression error");
    }
}

TEST(ReplaceFunctions, Substitute) {
    // Without "g" only the first hit is replaced, so both "g" and the newline pattern matter for
    // doubling each line end.
    std::string lines = "a\nb\nc\nd\n";
    std::string doubled = "a\n\nb\n\nc\n\nd\n\n";
    // $1 and $2 insert groups: "h$1...$2" on "hello" gives "h", "ell", "..." and "o". If "w" had
    // an effect, "concat" would stay as it is; "condog" shows that it has none. A left-out subject
    // is an error here, whereas replace and match take it as empty text.
    expectcalls({
        {"substitute", {text("hello"), text("e"), text("a")}, "hallo"},
        {"substitute", {text("hello"), text("a"), text("E")}, "hello"},
        {"substitute", {text("hello"), text("l"), text("L")}, "heLlo"},
        {"substitute", {text("hello Lord"), text("l"), text("L"), text("gi")}, "heLLo Lord"},
        {"substitute",
         {text("all about abcforabc"), text("(abc)(.*)"), text("$2"), text("")},
         "all about forabc"},
        {"substitute", {text("hello hello"), text("llo$"), text("lp!"), text("")}, "hello help!"},
        {"substitute", {text("hello"), text("h([el]+)(o+)"), text("h$1...$2")}, "hell...o"},
        {"substitute", {text(lines), text("\n"), text("\n\n"), text("gs")}, doubled},
        // "w" belongs to match2 only.
        {"substitute", {text("cat concat"), text("cat"), text("dog"), text("gw")}, "dog condog"},
        {"substitute", {text("abc"), text("("), text("x")}, "regular expression error", true},
        {"substitute", {missing(), text("a"), text("b")}, "string expected", true},
    });
}

}  // namespace
