// Splitting and joining: empty fields and words, line ends, the separator rule of join and
// concat, missing values against null values, and the string tag of joined texts.
#include "engine/sysfunctions/textsplitfunctions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sysfunctions/tests/systemcall.h"
#include "engine/values/object.h"

using namespace ostrel;
using namespace ostrel::calltest;

namespace {

using Texts = std::vector<std::string>;

// A table row for functions that return a vector: the name passed to callbuiltin, its arguments,
// and the element texts wanted in order.
struct SplitCase {
    const char* function;
    // Needs at least one entry, because the failure text in expectsplits reads arguments[0]. That
    // entry may itself be a null pointer, which prints as nothing.
    OstrelObjectList arguments;
    Texts expected;
};

// The elements' texts; every element must be a text whose type follows from its text.
Texts elementsof(const OstrelObjectPtr& vector) {
    Texts texts;
    OstrelObjectList elements;
    std::string error;
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which does not compile in a
    // function returning Texts.
    EXPECT_TRUE(vector->getvectorelements(elements, error)) << error;
    for (const OstrelObjectPtr& element : elements) {
        // Split parts carry no string tag, so the 12 cut from a number stays free to act as a
        // number. Joined texts differ, see JoinedTextsStayTexts.
        EXPECT_EQ(element->gettypetag(), typetagnone);
        texts.push_back(element->tostring());
    }
    return texts;
}

// The ASSERT lines leave only this helper: a failed call skips the remaining rows of its table,
// while the calling test goes on with its next statement.
void expectsplits(std::initializer_list<SplitCase> cases) {
    for (const SplitCase& testcase : cases) {
        // Puts the function name on failures raised inside elementsof, which does not know the row
        // it is checking.
        SCOPED_TRACE(testcase.function);
        const CallOutcome outcome = callbuiltin(testcase.function, testcase.arguments);
        ASSERT_TRUE(outcome.ok) << testcase.function << ": " << outcome.text;
        ASSERT_EQ(outcome.value->getkind(), kindvector);
        EXPECT_EQ(elementsof(outcome.value), testcase.expected)
            << testcase.function << "("
            << (testcase.arguments[0] ? testcase.arguments[0]->toliteral() : "") << ")";
    }
}

TEST(TextSplitFunctions, Split) {
    // A text with n separators gives n + 1 fields, so "a," gives "a" and "". The empty text is the
    // exception and gives no field at all. A longer separator is matched whole: "--" cuts "a--b-c"
    // once and leaves the single "-" in "b-c".
    expectsplits({
        {"split", {text("a,b,c,d,e")}, {"a", "b", "c", "d", "e"}},
        {"split", {text("a,,b")}, {"a", "", "b"}},
        {"split", {text("a,")}, {"a", ""}},
        {"split", {text(",a")}, {"", "a"}},
        {"split", {text("")}, {}},
        {"split", {text("abc")}, {"abc"}},
        {"split", {text("a--b-c"), text("--")}, {"a", "b-c"}},
        {"split", {text("13.05.2024"), text(".")}, {"13", "05", "2024"}},
        // An empty or missing separator splits at ",", a null one too.
        {"split", {text("a,b"), text("")}, {"a", "b"}},
        {"split", {text("a;b,c"), nullvalue()}, {"a;b", "c"}},
        {"split", {number(12), text("")}, {"12"}},
    });
    // Only the separator may be left out; a missing text is an error.
    expectcalls({{"split", {missing()}, "string expected", true}});
}

TEST(TextSplitFunctions, SplitWords) {
    // Each character of the second argument separates on its own, and runs of them leave no empty
    // words: ",,," gives nothing here, where split would give four empty fields. A given set
    // replaces the default one, so without a blank in it " c" keeps its blank. The length 3 is
    // needed to carry the NUL into the string, and the literals break after \xA0 because the b
    // that follows would be read as another hex digit.
    expectsplits({
        {"splitwords", {text("a \r\n b\n c,d\r\n\r\nd?e")}, {"a", "b", "c", "d", "d?e"}},
        {"splitwords", {text("a b\n c\r\n\r\nd, e"), text("\t\r\n?,;!")}, {"a b", " c", "d", " e"}},
        {"splitwords", {text(",,,")}, {}},
        {"splitwords", {text("x:y;z"), nullvalue()}, {"x", "y", "z"}},
        // NUL always separates, bytes of 128 or more never do.
        {"splitwords", {text(std::string("a\0b", 3)), text("-")}, {"a", "b"}},
        {"splitwords",
         {text("a\xA0"
               "b c"),
          text("\xA0")},
         {"a\xA0"
          "b c"}},
    });
}

TEST(TextSplitFunctions, SplitLines) {
    // The flag chooses between keeping line ends and dropping them; dropping also takes the blanks
    // before them, so "a \r\n" becomes "a" while the leading blank of " b" stays. A final line end
    // opens no further line: "x\n" is one line and "\n\n" two empty ones.
    expectsplits({
        {"splitlines",
         {text("a \r\n b\n c\r\n\r\nd e"), text("false")},
         {"a \r\n", " b\n", " c\r\n", "\r\n", "d e"}},
        {"splitlines", {text("a \r\n b\n c\r\n\r\nd e"), number(1)}, {"a", " b", " c", "", "d e"}},
        {"splitlines", {text(""), text("true")}, {}},
        {"splitlines", {text("x\n"), number(0)}, {"x\n"}},
        {"splitlines", {text("\n\n"), text("yes")}, {"", ""}},
    });
    // The flag has no default: a missing one fails just like a text that is no boolean.
    expectcalls({
        {"splitlines", {text("a"), text("maybe")}, "boolean value expected", true},
        {"splitlines", {text("a"), missing()}, "boolean value expected", true},
    });
}

TEST(TextSplitFunctions, JoinAndConcat) {
    const OstrelObjectPtr words = list({text("hello"), text("world")});
    OstrelObjectPtr gaps = list({text("a")});
    std::string error;
    // Inserting at 3 into a vector of one element leaves slots 1 and 2 empty, which the gaps row
    // below needs: four slots, three separators, "a,,,d".
    ASSERT_TRUE(gaps->insertvectorelement(3, text("d"), error));
    // Traced for "a", "", "b": the result grows from "a" to "a," to "a,,b", since the test is
    // whether anything was collected so far, not whether the item is empty. Vectors are opened one
    // level only, so an inner [1,2] enters as its literal. A record gives its values in key order,
    // a before b, hence "1-2". A null or missing separator joins with nothing, as concat does.
    expectcalls({
        {"join", {text(" "), words, text("!")}, "hello world !"},
        {"join", {text(" "), words}, "hello world"},
        {"concat", {text("<"), words, text(">")}, "<helloworld>"},
        {"concat", {words}, "helloworld"},
        {"concat", {text("a")}, "a"},
        // The separator goes before an item only after something non-empty.
        {"join", {text(","), text(""), text("a")}, "a"},
        {"join", {text(","), text("a"), text(""), text("b")}, "a,,b"},
        {"join", {text(","), text("a"), text("")}, "a,"},
        // A missing value adds nothing; a null value adds the separator and no text.
        {"join", {text(","), text("a"), missing(), text("b")}, "a,b"},
        {"join", {text(","), text("a"), nullvalue(), text("b")}, "a,,b"},
        // Empty slots of a vector earn their separators too.
        {"join", {text(","), gaps}, "a,,,d"},
        {"join", {text("-"), record({{"b", number(2)}, {"a", number(1)}})}, "1-2"},
        {"join", {text(","), list({list({number(1), number(2)}), number(3)})}, "[1,2],3"},
        {"join", {text(","), list({}), text("x")}, "x"},
        {"join", {nullvalue(), text("a"), text("b")}, "ab"},
        {"join", {missing(), text("a"), text("b")}, "ab"},
        {"join", {text(", "), number(1), real(2.5)}, "1, 2.500000"},
    });
}

TEST(TextSplitFunctions, JoinedTextsStayTexts) {
    // The joined texts are "01" and "71", both of which look like numbers; without the string tag
    // isnumber would be true for them. The second is built from numbers only, so the tag cannot
    // come from the arguments.
    for (const CallOutcome& outcome : {callbuiltin("concat", {text("0"), text("1")}),
                                       callbuiltin("join", {text(""), number(7), number(1)})}) {
        ASSERT_TRUE(outcome.ok);
        EXPECT_EQ(outcome.value->gettypetag(), typetagstring);
        EXPECT_FALSE(outcome.value->isnumber()) << outcome.text;
    }
    // The leading zero would be lost if the result passed through a number.
    EXPECT_EQ(callbuiltin("concat", {text("0"), text("1")}).text, "01");
}

TEST(TextSplitFunctions, Scripts) {
    // The same rules reached through the parser, with vectors compared in their literal form. Raw
    // strings hand the backslashes to the script, which resolves the escapes itself. The last row
    // checks that "01" also survives being stored in a variable.
    expectscripts({
        {"split('a,b,c,d,e')", "['a','b','c','d','e']"},
        {"split('a,,b')", "['a','','b']"},
        {"split('a,')", "['a','']"},
        {"split('')", "[]"},
        {"split('a--b', '--')", "['a','b']"},
        {"split('a,b', '')", "['a','b']"},
        {R"(splitlines('a \r\n b\n c\r\n\r\nd e', false))",
         R"(['a \r\n',' b\n',' c\r\n','\r\n','d e'])"},
        {R"(splitlines('a \r\n b\n c\r\n\r\nd e', true))", "['a',' b',' c','','d e']"},
        {"splitlines('', true)", "[]"},
        {"splitlines('a', 'maybe')", "t Line 1 Col 1 boolean value expected"},
        {R"(splitwords('a \r\n b\n c,d\r\n\r\nd?e'))", "['a','b','c','d','d?e']"},
        {R"(splitwords('a b\n c\r\n\r\nd, e', '\t\r\n?,;!'))", "['a b',' c','d',' e']"},
        {"splitwords(',,,')", "[]"},
        {"var arr; arr[0] = 'hello'; arr[1] = 'world'; join(' ',arr, '!')", "hello world !"},
        {"var arr; arr[0] = 'hello'; arr[1] = 'world'; join(' ', arr)", "hello world"},
        {"var arr; arr[0] = 'hello'; arr[1] = 'world'; concat('<', arr, '>')", "<helloworld>"},
        {"var arr; arr[0] = 'hello'; arr[1] = 'world'; concat(arr)", "helloworld"},
        {"join(',', '', 'a')", "a"},
        {"join(',', 'a', '', 'b')", "a,,b"},
        {"join(',', 'a', '')", "a,"},
        {"join(',', 'a', null, 'b')", "a,,b"},
        {"var s = {b: 2, a: 1}; join('-', s)", "1-2"},
        {"var c = concat('0', '1'); c", "01"},
    });
}

}  // namespace
