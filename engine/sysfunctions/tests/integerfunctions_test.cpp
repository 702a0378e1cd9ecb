// abs, min, max, sum, average, odd, round and div through the dispatcher: integers stay exact
// and wrap instead of trapping, the first other number turns everything to doubles, and min
// and max hand back the winning argument itself.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/sysfunctions/tests/systemcall.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"

namespace ostrel::calltest {
namespace {

// Checks the integer built-ins at the edges where integer and double arithmetic part. Tables given
// to expectcalls pass argument objects by name and compare the printed result, with a final true
// for an expected error; callbuiltin is used where the returned object itself matters, and
// expectscripts repeats common cases as script text. The messages here are shared by several rows.
const char* const minmessage = "function min requires a number argument";
const char* const maxmessage = "function max requires a number argument";
// average reports this text too, so its failing row expects the name sum in the message.
const char* const summessage = "function sum requires a number argument";

TEST(IntegerFunctions, AbsAndOdd) {
    // INT64_MIN has no positive counterpart: 9223372036854775808 is one above the largest 64-bit
    // integer, so abs gives the argument back unchanged. odd(-3) must be 1 although -3 % 2 is -1
    // in C++, so a test for a remainder equal to 1 would miss negative numbers. odd refuses 2.5,
    // while abs takes it and answers with a double.
    expectcalls({
        {"abs", {number(-5)}, "5"},
        {"abs", {text("-2.5")}, "2.500000"},
        {"abs", {real(-3.5)}, "3.500000"},
        {"abs", {text(" 7")}, "7"},
        // Wraps as two's complement does.
        {"abs", {number(INT64_MIN)}, "-9223372036854775808"},
        {"abs", {text("word")}, "function abs requires a number argument", true},
        {"abs", {missing()}, "function abs requires a number argument", true},
        {"abs", {list({number(1)})}, "function abs requires a number argument", true},
        {"odd", {number(3)}, "1"},
        {"odd", {number(-3)}, "1"},
        {"odd", {number(4)}, "0"},
        {"odd", {number(INT64_MIN)}, "0"},
        {"odd", {text("2.5")}, "function odd($) requires an integer number argument", true},
        {"odd", {missing()}, "function odd($) requires an integer number argument", true},
    });
}

TEST(IntegerFunctions, MinAndMax) {
    // Texts are compared as numbers: "10" beats "9", which an alphabetical comparison would
    // reverse. 9007199254740993 is 2^53 + 1, which a double cannot hold; converted, both arguments
    // would be equal and the difference lost. An empty vector is an error even when nested beside
    // a valid number, and a structure is refused although its member is a number.
    expectcalls({
        {"min", {number(3), number(1), number(2)}, "1"},
        {"max", {number(3), number(1), number(2)}, "3"},
        {"max", {text("10"), text("9")}, "10"},
        {"max", {list({number(-3), text("3.5"), number(2)})}, "3.5"},
        // Vectors are searched recursively; the winning element takes part.
        {"min", {list({number(3), list({number(1), text("0.5")})}), number(2)}, "0.5"},
        {"max", {list({list({list({number(9)})})}), number(2)}, "9"},
        // Integers compare exactly until a double appears.
        {"max", {number(9007199254740993), number(9007199254740992)}, "9007199254740993"},
        {"min", {list({})}, minmessage, true},
        {"min", {list({number(1), list({})})}, minmessage, true},
        {"max", {number(1), text("word")}, maxmessage, true},
        {"max", {number(1), missing()}, maxmessage, true},
        {"min", {number(1), record({{"a", number(0)}})}, minmessage, true},
    });
}

TEST(IntegerFunctions, MinAndMaxGiveTheWinningArgumentItself) {
    // Ties go to the first argument: min(2, 2.0) is the 2.
    const OstrelObjectPtr two = number(2);
    const OstrelObjectPtr twopointzero = text("2.0");
    // Compares the returned pointer, not the text, so an equal but newly made object would fail.
    // The next check swaps the order and expects the 2.0, which shows that position decides a tie,
    // not the type.
    EXPECT_EQ(callbuiltin("min", {two, twopointzero}).value, two);
    EXPECT_EQ(callbuiltin("max", {twopointzero, two}).value, twopointzero);
    // A number that came as a text stays that text.
    const OstrelObjectPtr ten = makestringobject("10", typetagstring);
    // ten is typed as string and still counts as a number for max, unlike for sqrt, which refuses
    // such a text.
    const CallOutcome outcome = callbuiltin("max", {ten, text("9")});
    EXPECT_EQ(outcome.value, ten);
    const OstrelObjectPtr element = text("-4");
    EXPECT_EQ(callbuiltin("min", {list({number(1)}), number(0)}).text, "0");
    const OstrelObjectPtr vector = makevectorobject({number(5), element}, true);
    // Compares the data handlers and not the object pointers, so the check needs the result to
    // share the element's data, not to be the same object.
    EXPECT_EQ(callbuiltin("min", {vector}).value->getdatahandler(), element->getdatahandler());
}

TEST(IntegerFunctions, MinOfAVectorHoldingItselfFails) {
    const OstrelObjectPtr vector = list({number(1)});
    std::string error;
    // The vector now contains itself, so a recursive search without a limit would never reach an
    // end.
    ASSERT_TRUE(vector->pushvectorelement(vector, true, error));
    const CallOutcome outcome = callbuiltin("min", {vector});
    EXPECT_FALSE(outcome.ok);
    // The test asks for some message and leaves its wording open.
    EXPECT_FALSE(outcome.text.empty());
    OstrelObjectPtr popped;
    ASSERT_TRUE(vector->popvectorelement(popped, error));  // breaks the cycle
}

TEST(IntegerFunctions, SumAndAverage) {
    // sum does not look into vectors, unlike min and max. INT64_MAX + 1 wraps to the smallest
    // integer in sum, but average keeps the full total: (INT64_MAX + 1) / 2 is 2^62 =
    // 4611686018427387904. INT64_MAX and INT64_MIN add up to -1, so their average is -0.5. A whole
    // average such as (-3 + 1) / 2 prints as the integer -1.
    expectcalls({
        {"sum", {number(1), number(2), number(3)}, "6"},
        {"sum", {number(1), text("2.5")}, "3.500000"},
        {"sum", {text("2.5"), number(1), number(1)}, "4.500000"},
        {"sum", {number(INT64_MAX), number(1)}, "-9223372036854775808"},
        {"sum", {list({number(1), number(2)}), number(3)}, summessage, true},
        {"sum", {number(1), text("word")}, summessage, true},
        {"average", {number(1), number(2), number(3)}, "2"},
        {"average", {number(1), number(2)}, "1.500000"},
        {"average", {number(-3), number(1)}, "-1"},
        {"average",
         {number(1), number(2), number(3), number(4), number(5), number(6), number(7), number(8),
          number(9), number(10)},
         "5.500000"},
        {"average", {number(1), text("0.5")}, "0.750000"},
        // The sum of large integers does not wrap before the division.
        {"average", {number(INT64_MAX), number(INT64_MAX)}, "9223372036854775807"},
        {"average", {number(INT64_MAX), number(1)}, "4611686018427387904"},
        {"average",
         {number(INT64_MIN), number(INT64_MIN), number(INT64_MIN)},
         "-9223372036854775808"},
        {"average", {number(INT64_MAX), number(INT64_MIN)}, "-0.500000"},
        {"average", {number(1), text("word")}, summessage, true},
    });
}

TEST(IntegerFunctions, Round) {
    // This message is for a number outside the range, such as 11 or -1; a second argument that is
    // no number at all gives "long value expected" instead.
    const char* const digitsmessage =
        "function round($$) requires an integer number 0-10 as second argument";
    const char* const valuemessage = "function round($) requires a number as first argument";
    // Halves go towards plus infinity, as floor(x + 0.5) does: -2.5 gives floor(-2.0) = -2. With
    // one digit, -3.75 is scaled to -37.5, which becomes -37 and then -3.7, while 3.75 becomes 38
    // and then 3.8. The C library's round would give -3 and -3.8 for the negative cases.
    expectcalls({
        {"round", {text("2.5")}, "3"},
        {"round", {text("2.4")}, "2"},
        // Half up for every sign.
        {"round", {text("-2.5")}, "-2"},
        {"round", {text("-2.6")}, "-3"},
        {"round", {text("-3.9")}, "-4"},
        {"round", {text("3.14159"), number(2)}, "3.140000"},
        {"round", {text("3.75"), number(1)}, "3.800000"},
        {"round", {text("-3.75"), number(1)}, "-3.700000"},
        {"round", {number(5), number(10)}, "5"},
        {"round", {number(5), text("1.9")}, "5"},
        {"round", {number(5), number(11)}, digitsmessage, true},
        {"round", {number(5), number(-1)}, digitsmessage, true},
        {"round", {number(5), text("x")}, "long value expected", true},
        {"round", {text("word")}, valuemessage, true},
        {"round", {text("word"), number(2)}, valuemessage, true},
        {"round", {missing()}, valuemessage, true},
    });
}

TEST(IntegerFunctions, Div) {
    // The quotient is cut towards zero: -7 / 2 is -3.5 and gives -3, not -4. INT64_MIN / -1 would
    // be 2^63, which does not fit; plain C++ division is undefined there and traps on some
    // processors, so the wrapped value is expected. 1.0e30 / 1.0e10 is 1e20, above the integer
    // limit of about 9.2e18, and so prints as a double. A zero divisor is an error on that path
    // too, not inf.
    expectcalls({
        {"div", {number(7), number(2)}, "3"},
        {"div", {number(-7), number(2)}, "-3"},
        {"div", {text("7.9"), number(2)}, "3"},
        {"div", {text("16.5"), text("3.2")}, "5"},
        {"div", {number(INT64_MIN), number(-1)}, "-9223372036854775808"},
        {"div", {number(1), number(0)}, "division by 0", true},
        {"div", {number(16), text("0.000")}, "division by 0", true},
        {"div", {text("word"), number(1)}, "function div($$) requires two number arguments", true},
        {"div", {number(1), missing()}, "function div($$) requires two number arguments", true},
        // Beyond the 64-bit range the floating-point division takes over.
        {"div", {text("1.0e30"), text("1.0e10")}, "100000000000000000000.000000"},
        {"div", {text("1.0e19"), number(1)}, "10000000000000000000.000000"},
        {"div", {text("1.0e30"), number(0)}, "division by 0", true},
    });
}

TEST(IntegerFunctions, Scripts) {
    // max(a) prints 3.5 as it was written because the winning element itself comes back, whereas
    // sum computes a new double and prints 0.500000. In round('13a', 2) the text starts with
    // digits but is no number as a whole, so it is refused rather than read as 13.
    expectscripts({
        {"abs(-3)", "3"},
        {"abs(-3.5)", "3.500000"},
        {"min(0, -3, 2)", "-3"},
        {"min(-3, 3.5, 2)", "-3"},
        {"var a = [-3, 3.5, 2]; min(a);", "-3"},
        {"max(0, -3, 2)", "2"},
        {"max(-3, 1.5, 2)", "2"},
        {"var a = [-3, 3.5, 2]; max(a);", "3.5"},
        {"sum(0, -3, 2)", "-1"},
        {"sum(-3, 1.5, 2)", "0.500000"},
        {"average(1,2,3,4,5,6,7,8,9,10)", "5.500000"},
        {"average(1, 2, 3)", "2"},
        {"div(16,3)", "5"},
        {"div(16.5,3.2)", "5"},
        {"div(16,0.000)", "t Line 1 Col 1 division by 0"},
        {"odd(65)", "1"},
        {"odd(65+1)", "0"},
        {"odd(3.7)", "t Line 1 Col 1 function odd($) requires an integer number argument"},
        {"round(3.1)", "3"},
        {"round(3.5)", "4"},
        {"round(-3.9)", "-4"},
        {"round(3.75, 1)", "3.800000"},
        {"round(3.753211, 2)", "3.750000"},
        {"round('13a', 2)", "t Line 1 Col 1 function round($) requires a number as first argument"},
        {"round(3.753211, 17)",
         "t Line 1 Col 1 function round($$) requires an integer number 0-10 as second "
         "argument"},
        {"sum([1,2], 3)", "t Line 1 Col 1 function sum requires a number argument"},
        {"min([])", "t Line 1 Col 1 function min requires a number argument"},
    });
}

}  // namespace
}  // namespace ostrel::calltest
