// Number texts: normalisation, text conversions, comparisons, list tests and
// comparison by operator.
#include <gtest/gtest.h>

#include <random>

#include "engine/values/numbertexts.h"

namespace ostrel {
namespace {

// A leading minus blocks most rewriting: "-007", "-1e3" and "-5.0" come back as they went in,
// while "-5.50" still loses its last zero and becomes "-5.5". A leading blank likewise protects
// the zero in " 07".
TEST(NormalizeNumberText, Table) {
    // Exponents are worked out to six decimals, and the rounding shows: "1.23456789e-3" is
    // 0.00123456789 and becomes "0.001235", and "9999999e-7" is 0.9999999 and becomes "1". "1e30"
    // lies beyond 64 bits, so it gets the full digits of the nearest double and keeps its ".0".
    const std::pair<const char*, const char*> cases[] = {
        // leading zeros, only of whole numbers, only before a digit
        {"007", "7"},
        {"00", "0"},
        {"0", "0"},
        {"00.50", "0.5"},
        {"-007", "-007"},
        {" 07", " 07"},
        {"007x", "007x"},
        // exponents
        {"1e3", "1000"},
        {"1e+3", "1000"},
        {"1E3", "1000"},
        {"-1e3", "-1e3"},
        {"1e-3", "0.001"},
        {"1.5E3", "1500"},
        {"10.01e3", "10010"},
        {"1.23456789e-3", "0.001235"},
        {"9999999e-7", "1"},
        {"-1e-3", "-1e-3"},
        {"1e", "1e"},
        // trailing point, integral decimals, trailing zeros
        {"5.", "5"},
        {"20.00", "20"},
        {"100", "100"},
        {"100.0", "100"},
        {"1500.000000", "1500"},
        {"1.05", "1.05"},
        {"2.50", "2.5"},
        {"1.10", "1.1"},
        {"1.500", "1.5"},
        {"0.001000", "0.001"},
        {"-5.50", "-5.5"},
        {"-5.0", "-5.0"},
        {"-007.0", "-007.0"},
        {"-0.0", "-0.0"},
        {"3.000000", "3"},
        {"2.500000", "2.5"},
        {"-2.500000", "-2.5"},
        // out of the 64-bit range: never integral
        {"99999999999999999999.0", "99999999999999999999.0"},
        {"1e30", "1000000000000000019884624838656.0"},
        // not numbers
        {"0xE", "0xE"},
        {"hello", "hello"},
        {".5", ".5"},
        {"", ""},
        {"1,5", "1,5"},
        {"e5", "e5"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(normalizenumbertext(text), expected) << "'" << text << "'";
        // The marker text proves that the output is written only when the call reports a change;
        // for "100" it must still read "untouched".
        std::string normalized = "untouched";
        const bool changed = normalizenumbertextchanges(text, normalized);
        // One side has to be a std::string, since comparing two const char* would compare
        // addresses and not the characters.
        EXPECT_EQ(changed, std::string(text) != expected) << text;
        EXPECT_EQ(normalized, changed ? expected : "untouched") << text;
    }
}

// Decimals are cut towards zero, so "-3.1415" gives -3. Texts with an exponent are rounded to six
// decimals first, which is why "9999999e-7" gives 1 where cutting 0.9999999 would give 0. Hex
// digits fill the 64 bits as they are, so sixteen F digits read as -1.
TEST(TextToLong, Table) {
    struct Case {
        const char* text;
        bool ok;
        int64_t value;
    };
    // The two ends of the 64-bit range must be read exactly: through a double, 9223372036854775807
    // would round up to 9223372036854775808, which the table expects to fail.
    const Case cases[] = {
        {"007", true, 7},
        {"-007", true, -7},
        {"1e3", true, 1000},
        {"1e+3", true, 1000},
        {"10.01e3", true, 10010},
        {"0xBA", true, 186},
        {"0XBA", true, 186},
        {"0x", false, 0},
        {"0x 1F", false, 0},
        {"-3.1415", true, -3},
        {" 42 ", true, 42},
        {"", false, 0},
        {"9223372036854775807", true, INT64_MAX},
        {"-9223372036854775808", true, INT64_MIN},
        {"0xFFFFFFFFFFFFFFFF", true, -1},
        {"9999999e-7", true, 1},
        {"2.500000", true, 2},
        // beyond the 64-bit range, or not a number at all
        {"9223372036854775808", false, 0},
        {"1e30", false, 0},
        {"-1e30", false, 0},
        {"1e999999", false, 0},
        {"abc", false, 0},
        {"5x", false, 0},
    };
    for (const Case& testcase : cases) {
        // Both outputs start with values no row expects, so each call must write them: a failure
        // sets the value to 0, and a success empties the error.
        int64_t value = 99;
        std::string error = "x";
        EXPECT_EQ(texttolong(testcase.text, value, error), testcase.ok) << testcase.text;
        EXPECT_EQ(value, testcase.value) << testcase.text;
        EXPECT_EQ(error, testcase.ok ? "" : "long value expected") << testcase.text;
    }
}

// A number too big for 32 bits is no error here; its low 32 bits are kept. 4294967297 is 2^32 + 1
// and gives 1, and 3000000000.7 is cut to 3000000000, which less 2^32 is -1294967296.
TEST(TextToInt, LowThirtyTwoBits) {
    const std::pair<const char*, int32_t> cases[] = {
        {"2147483648", INT32_MIN},     {"4294967297", 1}, {"-1", -1}, {"0x1FFFFFFFF", -1},
        {"3000000000.7", -1294967296},
    };
    for (const auto& [text, expected] : cases) {
        int32_t value = 0;
        std::string error;
        EXPECT_TRUE(texttoint(text, value, error)) << text;
        EXPECT_EQ(value, expected) << text;
    }
    // Only a number outside the 64-bit range fails, with the message of the long conversion, and
    // the 5 is overwritten with 0.
    int32_t value = 5;
    std::string error;
    EXPECT_FALSE(texttoint("1e30", value, error));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(error, "long value expected");
}

// "1.23456789e-3" is expected as 0.001235 and not as 0.00123456789, because a text with an
// exponent is rounded to six decimals on its way to a double.
TEST(TextToDouble, Table) {
    const std::pair<const char*, double> good[] = {
        {"1e-3", 0.001}, {".5", 0.5}, {"5.", 5}, {"-2.5", -2.5}, {"1.23456789e-3", 0.001235},
    };
    for (const auto& [text, expected] : good) {
        double value = 0;
        std::string error = "x";
        EXPECT_TRUE(texttodouble(text, value, error)) << text;
        EXPECT_DOUBLE_EQ(value, expected) << text;
        EXPECT_EQ(error, "");
    }
    double value = 7;
    std::string error;
    EXPECT_FALSE(texttodouble("5x", value, error));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(error, "double value expected");
}

// Both bounds belong to the range, so 5 passes for -5 to 5. The message joins the bounds with a
// dash, which makes "-5-5" out of -5 and 5. The long form sets its value to 0 on failure, whereas
// the int form leaves the caller's number alone.
TEST(TextToRange, BoundsAndMessages) {
    int64_t value = 1;
    std::string error;
    EXPECT_FALSE(texttolonginrange("7", -5, 5, value, error));
    EXPECT_EQ(error, "value out of range -5-5");
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(texttolonginrange("5", -5, 5, value, error));
    EXPECT_EQ(value, 5);
    // A text that is no number reports the conversion's message, not the range message.
    EXPECT_FALSE(texttolonginrange("x", -5, 5, value, error));
    EXPECT_EQ(error, "long value expected");

    int32_t small = 3;
    EXPECT_FALSE(texttointinrange("60", 0, 59, small, error));
    EXPECT_EQ(error, "value out of range 0-59");
    EXPECT_EQ(small, 3);  // written only on success
    // The leading zero does not mean octal: "059" is 59, just inside the upper bound.
    EXPECT_TRUE(texttointinrange("059", 0, 59, small, error));
    EXPECT_EQ(small, 59);
    EXPECT_EQ(error, "");
}

// Case and surrounding blanks do not matter, and a number counts as true unless it is zero, so "7"
// is true and "0.0" false. The whole text has to fit: "1abc" and "yes please" fail, and a failure
// sets the value to false.
TEST(TextToBool, Table) {
    const std::pair<const char*, bool> good[] = {
        {"yes", true},   {" YES ", true}, {"1", true},   {"7", true},    {"ja", true},
        {"nein", false}, {"0", false},    {"no", false}, {"0.0", false}, {"FALSE", false},
    };
    for (const auto& [text, expected] : good) {
        // Starting from the opposite answer makes a call that never writes its result fail the
        // row.
        bool value = !expected;
        std::string error = "x";
        EXPECT_TRUE(texttobool(text, value, error)) << text;
        EXPECT_EQ(value, expected) << text;
        EXPECT_EQ(error, "");
    }
    for (const char* text : {"yes please", "", "maybe", "1abc"}) {
        bool value = true;
        std::string error;
        EXPECT_FALSE(texttobool(text, value, error)) << text;
        EXPECT_FALSE(value);
        EXPECT_EQ(error, "boolean value expected");
    }
}

// Conversions skip normalisation for texts without an exponent; that must
// never change a result. Random number-like texts check it against the
// conversion of the normalised text.
TEST(TextConversions, NormalisingFirstChangesNothingWithoutExponent) {
    // The fixed seed yields the same texts on each run, so a failing text can be reproduced.
    // Taking the generator's numbers by remainder keeps this true across standard libraries, whose
    // distributions may differ.
    std::mt19937 random(20240317);
    // There is no "e" here, which keeps exponents out. Repeated characters come up more often: a
    // zero has 4 chances in 19, giving many leading and trailing zeros, and "0x" can still form a
    // hex prefix.
    const std::string alphabet = "0000123456789..-- x";
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        // Lengths run from 1 to 22, past the 19 digits of the largest 64-bit number, so
        // overflowing texts are tried too.
        const int length = 1 + static_cast<int>(random() % 22);
        for (int j = 0; j < length; ++j) text += alphabet[random() % alphabet.size()];
        const std::string normalized = normalizenumbertext(text);
        int64_t a = 0, b = 0;
        std::string ea, eb;
        EXPECT_EQ(texttolong(text, a, ea), texttolong(normalized, b, eb)) << text;
        EXPECT_EQ(a, b) << text;
        double x = 0, y = 0;
        EXPECT_EQ(texttodouble(text, x, ea), texttodouble(normalized, y, eb)) << text;
        EXPECT_EQ(x, y) << text;
        // Normalising twice must give the same text as normalising once.
        EXPECT_EQ(normalizenumbertext(normalized), normalized) << text;
    }
}

// Whole numbers compare by value, but "10" sorts below "9.5" as characters do, and "10" differs
// from "10.0" although "1.50" equals "1.5". Bytes count as unsigned: "\xE4" is 228 and comes after
// "z" at 122, where a signed char would put it first. The rows with the 64-bit limits would catch
// an order worked out by subtraction, which would overflow.
TEST(CompareTextValues, Table) {
    struct Case {
        const char* a;
        const char* b;
        int order;
        // True exactly in the rows whose order is 0, so the equality test and the ordering are
        // held to the same answer.
        bool equal;
    };
    const Case cases[] = {
        {"13", "12", 1, false},
        {"13.333", "000013.3330000", 0, true},
        {"a13", "a14", -1, false},
        {"a13", "a13", 0, true},
        {"10", "9.5", -1, false},
        {"1e3", "999", 1, false},
        {"abc", "ab", 1, false},
        {"ab", "abc", -1, false},
        {"007", "7", 0, true},
        {"1.50", "1.5", 0, true},
        {"10", "10.0", -1, false},
        {"1e3", "1000", 0, true},
        {"abc", "ABC", 1, false},
        {"9223372036854775807", "-1", 1, false},
        {"-9223372036854775808", "1", -1, false},
        {"\xE4", "z", 1, false},
        {"", "", 0, true},
        {"9999999e-7", "1", 0, true},
        {" 5", "5", 0, true},
        {"-0", "0", 0, true},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(::testing::Message() << testcase.a << " against " << testcase.b);
        // 7 is not a possible order, so an unwritten result shows up.
        int order = 7;
        bool equal = !testcase.equal;
        std::string error = "x";
        EXPECT_TRUE(comparetextvalues(testcase.a, testcase.b, order, error));
        EXPECT_EQ(order, testcase.order) << testcase.a << " vs " << testcase.b;
        EXPECT_EQ(error, "");
        EXPECT_TRUE(isequaltext(testcase.a, testcase.b, equal, error));
        EXPECT_EQ(equal, testcase.equal) << testcase.a << " == " << testcase.b;
        bool greater = false;
        EXPECT_TRUE(isgreatertext(testcase.a, testcase.b, greater, error));
        EXPECT_EQ(greater, testcase.order == 1) << testcase.a << " > " << testcase.b;
    }
}

// Items match whole, so "1" is not in "10,11". A range includes both ends, and a reversed one such
// as "5-2" does not hold 3. "05" is not in "5" but is in "5,1-2": with a range in the list, the
// plain item matches by number too. An empty value matches the empty item in "a,,b".
TEST(IsInList, Table) {
    struct Case {
        const char* value;
        const char* list;
        bool in;
    };
    const Case cases[] = {
        {"3", " 3 - 4  ", true},
        {"4", " 3 - 4  ", true},
        {"1", " 3 - 4  ", false},
        {"2", " 3 - 4  ", false},
        {"5", " 3 - 4  ", false},
        {"hello", " hello  ,  world", true},
        {"hello", " hallo  ,  welt  ", false},
        {"5", "[1-3;5]", true},
        {"4", "[1-3;5]", false},
        {"05", "5", false},
        {"05", "5,1-2", true},
        {"3", "5-2", false},
        {"b", "a;b;c", true},
        {"1", "10,11", false},
        {"", "a,,b", true},
        {"x", "[]", false},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "'" << testcase.value << "' in '" << testcase.list << "'");
        bool in = !testcase.in;
        std::string error = "x";
        EXPECT_TRUE(isinlist(testcase.value, testcase.list, in, error));
        EXPECT_EQ(in, testcase.in) << "'" << testcase.value << "' in '" << testcase.list << "'";
        EXPECT_EQ(error, "");
    }
}

// "5" < "10" holds by number, where comparing characters would put "5" last. An empty operator is
// accepted and finds "5" and "5.0" different, and a lone "!" means not equal.
TEST(CompareByOperator, Table) {
    struct Case {
        const char* value;
        const char* op;
        const char* pattern;
        bool result;
    };
    const Case cases[] = {
        {"5", ">=", "5", true},      {"5", "<", "10", true},
        {"5", ">", "10", false},     {"5", "<=", "5", true},
        {"6", "<=", "5", false},     {"5", "", "5.0", false},
        {"5", "==", "005", true},    {"5", "=", "5", true},
        {"5", "!=", "6", true},      {"5", "!", "5", false},
        {"5", "<>", "6", true},      {"3", "in", "1-4", true},
        {"3", "!in", "1-4", false},  {"hello", "=~", "h.*llo", true},
        {"hello", "~", "^e", false}, {"hello", "!~", "h[aEiou]llo", true},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(::testing::Message()
                     << testcase.value << " " << testcase.op << " " << testcase.pattern);
        bool result = !testcase.result;
        std::string error = "x";
        EXPECT_TRUE(comparebyoperator(testcase.value, testcase.op, testcase.pattern, result, error))
            << testcase.op;
        EXPECT_EQ(result, testcase.result)
            << testcase.value << " " << testcase.op << " " << testcase.pattern;
        EXPECT_EQ(error, "");
    }
    // Operators must be spelt exactly, with no other case and no blanks; "==" is the one known
    // operator in this list. An unknown one makes the call fail, names the operator in the error
    // and sets the result to false.
    for (const char* op : {"=>", "IN", " =", "=="}) {
        bool result = true;
        std::string error;
        const bool known = std::string(op) == "==";
        EXPECT_EQ(comparebyoperator("1", op, "1", result, error), known) << op;
        if (!known) {
            EXPECT_EQ(error, std::string("invalid compare operator: ") + op);
            EXPECT_FALSE(result);
        }
    }
}

// The return value tells whether the comparison could be made, and the result whether all pairs
// held. The pattern "o" need only occur somewhere in "color", so the first call holds; in the
// second, "color" == "month" fails, yet the call itself still succeeds.
TEST(OperatorCompareListAnd, AllPairsMustHold) {
    bool result = false;
    std::string error;
    EXPECT_TRUE(operatorcomparelistand({"=~", "!="}, "color", {"o", "month"}, result, error));
    EXPECT_TRUE(result);
    EXPECT_TRUE(operatorcomparelistand({"=~", "=="}, "color", {"o", "month"}, result, error));
    EXPECT_FALSE(result);
    // With no pairs there is nothing to fail, so the result is true.
    EXPECT_TRUE(operatorcomparelistand({}, "x", {}, result, error));
    EXPECT_TRUE(result);
    EXPECT_FALSE(operatorcomparelistand({"=", "="}, "x", {"x"}, result, error));
    EXPECT_EQ(error,
              "error: operatorcomparelistAND compareoperators and patterns count must match");
    EXPECT_FALSE(operatorcomparelistand({"?"}, "x", {"x"}, result, error));
    EXPECT_EQ(error, "invalid compare operator: ?");
}

}  // namespace
}  // namespace ostrel
