// Simple values: the string handler, the long base and the classification tests.
#include <gtest/gtest.h>

#include "engine/values/tests/testhandlers.h"

namespace ostrel {
namespace {

using testing::LiveLong;

// Text and type tag are kept apart: setstring replaces the text and leaves the tag as it was,
// while clear resets both.
TEST(StringHandler, TextTagAndCopies) {
    OstrelObjectStringHandler handler("abc");
    // Starts as another tag, so typetagnone below can only come from the call. The "x" in error
    // serves the same purpose: success must empty it.
    ValueTypeTag tag = typetaglong;
    ASSERT_TRUE(handler.gettypetag(tag));
    EXPECT_EQ(tag, typetagnone);
    std::string text, error = "x";
    ASSERT_TRUE(handler.getstring(text, error));
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(error, "");
    EXPECT_EQ(handler.tostring(), "abc");
    EXPECT_EQ(handler.debuginfo(), "DATA: abc");

    handler.settypetag(typetaglong);
    ASSERT_TRUE(handler.setstring("def", error));
    // The tag stays typetaglong although "def" is no number, so setstring doesn't check the text
    // against the tag.
    ASSERT_TRUE(handler.gettypetag(tag));
    EXPECT_EQ(tag, typetaglong);

    OstrelObjectPtr copy;
    // The copy takes text and tag along but gets a handler of its own. This one lives on the
    // stack, and a value pointing to it would outlast it.
    ASSERT_TRUE(handler.castrvalue(copy, error));
    EXPECT_EQ(copy->tostring(), "def");
    EXPECT_EQ(copy->gettypetag(), typetaglong);
    EXPECT_NE(copy->getdatahandler().get(), &handler);
    OstrelObjectPtr duplicate = handler.duplicate();
    EXPECT_EQ(duplicate->getkind(), kindsimple);
    EXPECT_EQ(duplicate->gettypetag(), typetaglong);

    ASSERT_TRUE(handler.clear(error));
    EXPECT_EQ(handler.tostring(), "");
    ASSERT_TRUE(handler.gettypetag(tag));
    EXPECT_EQ(tag, typetagnone);
}

// Normalizing rewrites a number text in its plain form, "007" as "7", but only while the text has
// no tag. The string tag protects leading zeros, and a text that is no number stays as it is.
TEST(StringHandler, NormalizeOnlyUntaggedTexts) {
    auto untagged = makestringobject("007", typetagnone);
    untagged->normalize();
    EXPECT_EQ(untagged->tostring(), "7");
    auto tagged = makestringobject("007", typetagstring);
    tagged->normalize();
    EXPECT_EQ(tagged->tostring(), "007");
    auto word = makestringobject("hello", typetagnone);
    word->normalize();
    EXPECT_EQ(word->tostring(), "hello");
}

TEST(StringHandler, ReserveSpaceOnlyGrows) {
    OstrelObjectStringHandler handler(std::string(40, 'a'));
    const size_t start = handler.textref().capacity();
    // None of these three requests exceeds the present capacity, so none may change it. Before
    // C++20, std::string::reserve with a smaller size could shrink the buffer, so a plain
    // pass-through would not be enough.
    handler.reservespace(0);
    handler.reservespace(10);
    handler.reservespace(static_cast<int64_t>(start));
    EXPECT_EQ(handler.textref().capacity(), start);
    // The library may round the request up, so only a lower bound is checked. The text itself must
    // survive the move to a larger buffer.
    handler.reservespace(1000);
    EXPECT_GE(handler.textref().capacity(), 1000u);
    EXPECT_EQ(handler.textref(), std::string(40, 'a'));
    // 100 is more than the 40 characters held but less than the capacity reached, so the larger
    // buffer has to stay.
    handler.reservespace(100);
    EXPECT_GE(handler.textref().capacity(), 1000u);
}

// The handler holds only an integer: getstring formats it as decimal text, and setstring parses
// the text and stores the result.
TEST(LongBase, TextOverTheInteger) {
    LiveLong handler(-5);
    std::string text, error;
    ASSERT_TRUE(handler.getstring(text, error));
    EXPECT_EQ(text, "-5");
    // A 0x prefix is read as hexadecimal, so "0x10" stores 16.
    ASSERT_TRUE(handler.setstring("0x10", error));
    EXPECT_EQ(handler.stored, 16);
    // The fraction is cut off toward zero: -3.9 becomes -3, not -4.
    ASSERT_TRUE(handler.setstring("-3.9", error));
    EXPECT_EQ(handler.stored, -3);
    EXPECT_FALSE(handler.setstring("x", error));
    EXPECT_EQ(error, "long value expected");
    // Three texts were given but only two reached the setter. A text that can't be parsed is
    // refused first, so the stored -3 stays for the copy below.
    EXPECT_EQ(handler.setcalls, 2);

    // No tag is kept: the r-value copy is an untagged decimal text.
    OstrelObjectPtr copy;
    ASSERT_TRUE(handler.castrvalue(copy, error));
    EXPECT_EQ(copy->tostring(), "-3");
    EXPECT_EQ(copy->gettypetag(), typetagnone);
    EXPECT_EQ(copy->getdatahandler()->isstring(), true);
}

TEST(Classification, Table) {
    struct Case {
        const char* text;
        // The number test is the widest and takes a leading blank, a plus sign, an exponent or a
        // bare point. The decimal test wants digits on both sides of a point and allows only a
        // minus in front. The hex test wants bare hex digits, so "1F" passes and "0x1F" doesn't.
        // The word test adds the underscore to letters and digits.
        bool number, decimal, hex, alpha, alnum, word, white;
    };
    const Case cases[] = {
        {"12", true, true, true, false, true, true, false},
        {"-3", true, true, false, false, false, false, false},
        {"0.5", true, true, false, false, false, false, false},
        {"-12.50", true, true, false, false, false, false, false},
        {"007", true, true, true, false, true, true, false},
        {" 5", true, false, false, false, false, false, false},
        {"1e5", true, false, true, false, true, true, false},
        {"+1", true, false, false, false, false, false, false},
        {"1.", true, false, false, false, false, false, false},
        {".5", true, false, false, false, false, false, false},
        {"1e3", true, false, true, false, true, true, false},
        {"-", false, false, false, false, false, false, false},
        {"", false, false, false, false, false, false, false},
        {"abc", false, false, true, true, true, true, false},
        {"1,5", false, false, false, false, false, false, false},
        {"1F", false, false, true, false, true, true, false},
        {"0x1F", false, false, false, false, true, true, false},
        {"_a1", false, false, false, false, false, true, false},
        {"1a", false, false, true, false, true, true, false},
        {"a-b", false, false, false, false, false, false, false},
        {"\xE4", false, false, false, false, false, false, false},
        {" \t\r\n\v\f", false, false, false, false, false, false, true},
    };
    // Each text goes through all seven tests because the classes overlap: "1e5" is a number by its
    // exponent and also hex, as e is a hex digit, but it is not decimal. The empty text belongs to
    // no class.
    for (const Case& testcase : cases) {
        const std::string text = testcase.text;
        EXPECT_EQ(isnumbertext(text), testcase.number) << "number " << text;
        EXPECT_EQ(isdecimalnumbertext(text), testcase.decimal) << "decimal " << text;
        EXPECT_EQ(ishexnumbertext(text), testcase.hex) << "hex " << text;
        EXPECT_EQ(isalphatext(text), testcase.alpha) << "alpha " << text;
        EXPECT_EQ(isalphanumerictext(text), testcase.alnum) << "alnum " << text;
        EXPECT_EQ(iswordtext(text), testcase.word) << "word " << text;
        EXPECT_EQ(iswhitespacetext(text), testcase.white) << "white " << text;
    }
    // The value decides, not the spelling: "1e5" is whole and counts as a long despite its
    // exponent. A whole number such as "15" is not a double text.
    EXPECT_TRUE(islongtext("1e5"));
    EXPECT_FALSE(islongtext("1.5"));
    EXPECT_TRUE(isdoubletext("1.5"));
    EXPECT_FALSE(isdoubletext("15"));
}

}  // namespace
}  // namespace ostrel
