// Argument conversions: the messages for missing values, containers and
// texts, the range checks and which forms leave their result untouched.
#include <gtest/gtest.h>

#include "engine/values/conversions.h"
#include "engine/values/tests/testhandlers.h"

namespace ostrel {
namespace {

// No tag is given, so the conversions have to work from the characters alone.
OstrelObjectPtr text(const char* t) {
    return makestringobject(t, typetagnone);
}
OstrelObjectPtr vectorof12() {
    return makestringvectorobject({"1", "2"});
}
OstrelObjectPtr structurea1() {
    return makestructureobject({{"a", makelongobject(1)}});
}

// Each value runs through all four conversions, and a failure must both give the right message and
// set the result to zero or false.
TEST(ValueConversions, MessagesByShapeOfTheValue) {
    struct Case {
        const char* what;
        OstrelObjectPtr value;
        const char* longmessage;
        const char* intmessage;
        const char* doublemessage;
        const char* boolmessage;
    };
    // The message does not follow from the name of the function. For an empty pointer valuetolong
    // says "integer value expected" and valuetoint says "long value expected"; for a vector or
    // structure both say "integer value expected"; for an unreadable text both say "long value
    // expected". Code that compares these texts depends on the exact pairing.
    const Case cases[] = {
        {"empty pointer", nullptr, "integer value expected", "long value expected",
         "double value expected", "boolean value expected"},
        {"vector", vectorof12(), "integer value expected", "integer value expected",
         "double value expected", "boolean value expected"},
        {"structure", structurea1(), "integer value expected", "integer value expected",
         "double value expected", "boolean value expected"},
        // A null value has the empty text: the text-level messages.
        {"null value", makenullobject(), "long value expected", "long value expected",
         "double value expected", "boolean value expected"},
        {"word", text("abc"), "long value expected", "long value expected", "double value expected",
         "boolean value expected"},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(testcase.what);
        // The starting values differ from zero and false, so the checks below show that a failed
        // conversion really writes its result.
        int64_t l = 99;
        int32_t i = 99;
        double d = 99;
        bool b = true;
        std::string error;
        EXPECT_FALSE(valuetolong(testcase.value, l, error));
        EXPECT_EQ(error, testcase.longmessage);
        EXPECT_EQ(l, 0);
        EXPECT_FALSE(valuetoint(testcase.value, i, error));
        EXPECT_EQ(error, testcase.intmessage);
        EXPECT_EQ(i, 0);
        EXPECT_FALSE(valuetodouble(testcase.value, d, error));
        EXPECT_EQ(error, testcase.doublemessage);
        EXPECT_EQ(d, 0);
        EXPECT_FALSE(valuetobool(testcase.value, b, error));
        EXPECT_EQ(error, testcase.boolmessage);
        EXPECT_FALSE(b);
    }
}

TEST(ValueConversions, TextsAreReadNormalised) {
    struct Case {
        OstrelObjectPtr value;
        int64_t longvalue;
        int32_t intvalue;
        double doublevalue;
    };
    // Fractions are cut toward zero, so "-3.75" gives -3 and not -4. The last row is 2 to the
    // power of 31, one more than an int32_t can hold: valuetolong keeps it, while valuetoint still
    // returns true and gives INT32_MIN, because just the low 32 bits remain. Callers that must
    // refuse such values use valuetointchecked.
    const Case cases[] = {
        {text("007"), 7, 7, 7},
        {text(" 42 "), 42, 42, 42},
        {text("1e3"), 1000, 1000, 1000},
        {text("-3.75"), -3, -3, -3.75},
        {makedoubleobject(2.5), 2, 2, 2.5},
        {makelongobject(-9), -9, -9, -9},
        {text("2147483648"), 2147483648, INT32_MIN, 2147483648.0},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(testcase.value->tostring());
        int64_t l = 0;
        int32_t i = 0;
        std::string error = "stale";
        EXPECT_TRUE(valuetolong(testcase.value, l, error));
        EXPECT_EQ(error, "");
        EXPECT_EQ(l, testcase.longvalue);
        EXPECT_TRUE(valuetoint(testcase.value, i, error));
        EXPECT_EQ(i, testcase.intvalue);
        double d = 0;
        EXPECT_TRUE(valuetodouble(testcase.value, d, error));
        // Comparing doubles exactly works here because 2.5 and 3.75 have exact binary forms.
        EXPECT_EQ(d, testcase.doublevalue);
    }
    // Hexadecimal is an integer form only.
    int64_t l = 0;
    // It starts at 1 so that the failed reading below can be seen to set it to 0.
    double d = 1;
    std::string error;
    EXPECT_TRUE(valuetolong(text("0x10"), l, error));
    EXPECT_EQ(l, 16);
    EXPECT_FALSE(valuetodouble(text("0x10"), d, error));
    EXPECT_EQ(error, "double value expected");
    EXPECT_EQ(d, 0);
}

// Case and surrounding blanks do not matter, English and German words both count, and a number is
// true unless it is zero, so "7" is true and "0.0" is false. A text with a known word and
// something more is refused.
TEST(ValueConversions, BooleanWords) {
    const char* truths[] = {"yes", " YES ", "1", "7", "ja", "TRUE"};
    const char* falsehoods[] = {"nein", "0", "no", "0.0", "false"};
    std::string error;
    for (const char* t : truths) {
        // Each loop starts from the opposite of the expected answer, so a conversion that returns
        // true without writing its result fails.
        bool b = false;
        EXPECT_TRUE(valuetobool(text(t), b, error)) << t;
        EXPECT_TRUE(b) << t;
    }
    for (const char* t : falsehoods) {
        bool b = true;
        EXPECT_TRUE(valuetobool(text(t), b, error)) << t;
        EXPECT_FALSE(b) << t;
    }
    bool b = true;
    EXPECT_FALSE(valuetobool(text("yes please"), b, error));
    EXPECT_EQ(error, "boolean value expected");
}

// A value held as a number reads as its text would, on both sides of the 0 and 1 a comparison
// gives.
TEST(ValueConversions, BooleansOfNumbersReadAsTheirTexts) {
    const OstrelObjectPtr values[] = {
        makeboolobject(true), makeboolobject(false), makelongobject(0),   makelongobject(1),
        makelongobject(2),    makelongobject(-1),    makedoubleobject(1), makedoubleobject(0.5)};
    for (const OstrelObjectPtr& value : values) {
        SCOPED_TRACE(value->tostring());
        bool expected = false;
        bool b = false;
        std::string error = "stale";
        // The text reading supplies the expectation, so the test demands agreement between both
        // routes without saying which numbers are readable. Should a number be refused as a text,
        // the value must be refused too, with the message below.
        const bool readable = valuetobool(text(value->tostring().c_str()), expected, error);
        EXPECT_EQ(valuetobool(value, b, error), readable);
        EXPECT_EQ(b, expected);
        EXPECT_EQ(error, readable ? "" : "boolean value expected");
    }
}

TEST(ValueConversions, StringOfEveryShape) {
    std::string result = "stale";
    std::string error;
    // The null pointer is the one shape here without a text; a null value succeeds with the empty
    // text.
    EXPECT_FALSE(valuetostring(nullptr, result, error));
    EXPECT_EQ(error, "string expected");
    EXPECT_EQ(result, "");
    EXPECT_TRUE(valuetostring(vectorof12(), result, error));
    EXPECT_EQ(result, "[1,2]");
    EXPECT_TRUE(valuetostring(structurea1(), result, error));
    EXPECT_EQ(result, "{a: 1}");
    EXPECT_TRUE(valuetostring(makenullobject(), result, error));
    EXPECT_EQ(result, "");
    EXPECT_EQ(error, "");
    // A live simple value is read through its handler, not a stored text.
    auto live = std::make_shared<testing::LiveLong>(-5);
    int64_t l = 0;
    EXPECT_TRUE(valuetolong(makeobjectfromhandler(live), l, error));
    EXPECT_EQ(l, -5);
}

// Both bounds belong to the range: with 1 to 5, the values 1 and 5 pass and 7 fails. A value that
// is no number at all keeps its own message, so the range is tested only after the conversion has
// worked.
TEST(ValueConversions, Ranges) {
    struct Case {
        OstrelObjectPtr value;
        int64_t minimum, maximum;
        bool ok;
        int64_t result;
        const char* message;
    };
    // The message joins the bounds with a minus sign, so the range from -5 to 5 reads "-5-5".
    const Case cases[] = {
        {makelongobject(7), 1, 5, false, 0, "value out of range 1-5"},
        {makelongobject(5), 1, 5, true, 5, ""},
        {makelongobject(1), 1, 5, true, 1, ""},
        {makelongobject(-6), -5, 5, false, 0, "value out of range -5-5"},
        {text("x"), 1, 5, false, 0, "long value expected"},
        {nullptr, 1, 5, false, 0, "integer value expected"},
        {vectorof12(), 1, 5, false, 0, "integer value expected"},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(testcase.message);
        int64_t l = 99;
        std::string error;
        EXPECT_EQ(valuetolonginrange(testcase.value, testcase.minimum, testcase.maximum, l, error),
                  testcase.ok)
            << testcase.message;
        EXPECT_EQ(l, testcase.result);
        EXPECT_EQ(error, testcase.message);
        // The 32-bit form reports the same, but writes only on success.
        int32_t i = 99;
        EXPECT_EQ(valuetointinrange(testcase.value, int32_t(testcase.minimum),
                                    int32_t(testcase.maximum), i, error),
                  testcase.ok);
        EXPECT_EQ(error, testcase.message);
        // On failure the 99 must survive, whereas valuetolonginrange has set its result to 0 for
        // the same value.
        EXPECT_EQ(i, testcase.ok ? testcase.result : 99);
    }
}

TEST(ValueConversions, CheckedIntRejectsWhatTheCutWouldWrap) {
    int32_t i = 99;
    std::string error;
    // The cut to 32 bits would turn this into -2147483648, which is itself a valid int32_t, so a
    // test made after the cut could not notice. The range has to be checked on the 64-bit value.
    EXPECT_FALSE(valuetointchecked(text("2147483648"), i, error));
    EXPECT_EQ(error, "value out of range -2147483648-2147483647");
    EXPECT_EQ(i, 99);
    // The lowest int32_t itself must still pass.
    EXPECT_TRUE(valuetointchecked(text("-2147483648"), i, error));
    EXPECT_EQ(i, INT32_MIN);
    EXPECT_EQ(error, "");
}

// valuetodoubleorzero has no way to report a failure: 0 may be the number or an unreadable value.
// isnullvalue accepts an empty pointer and a null value, but not an empty text, although a null
// value also prints as one.
TEST(ValueConversions, DoubleOrZeroAndNullTest) {
    EXPECT_EQ(valuetodoubleorzero(text("2.5")), 2.5);
    EXPECT_EQ(valuetodoubleorzero(text("x")), 0);
    EXPECT_EQ(valuetodoubleorzero(nullptr), 0);
    EXPECT_TRUE(isnullvalue(nullptr));
    EXPECT_TRUE(isnullvalue(makenullobject()));
    EXPECT_FALSE(isnullvalue(text("")));
}

TEST(ValueConversions, TheValueReadIsNotChanged) {
    OstrelObjectPtr value = text("007");
    int64_t l = 0;
    std::string error;
    // Reading "007" as 7 needs a normalised text; that must be a copy, or the value would print as
    // "7" afterwards.
    valuetolong(value, l, error);
    EXPECT_EQ(value->tostring(), "007");
}

}  // namespace
}  // namespace ostrel
