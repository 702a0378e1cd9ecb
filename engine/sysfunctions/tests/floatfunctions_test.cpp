// The mathematical functions through the dispatcher: integral results read as integers,
// arguments must be numbers by tag or text, and infinities and NaN come out as values.
#include <gtest/gtest.h>

#include "engine/sysfunctions/tests/systemcall.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"

namespace ostrel::calltest {
namespace {

// Checks the floating-point built-ins in two ways: expectcalls passes argument objects to a
// function by name, and expectscripts runs script text, where errors also carry the name and
// position. A row holds the function, its arguments and the expected text, and a final true marks
// an expected error. Whole results print without decimals, others with six. So sqrt of -0.0 prints
// 0, while sin(3.141593), about -0.00000035, is not whole and prints -0.000000.
TEST(FloatFunctions, OneArgument) {
    expectcalls({
        {"sqrt", {number(4)}, "2"},
        {"sqrt", {number(2)}, "1.414214"},
        {"sqrt", {number(0)}, "0"},
        {"sqrt", {text("-0.0")}, "0"},
        {"sqrt", {number(-1)}, "function sqrt requires a positive number argument", true},
        {"floor", {text("2.7")}, "2"},
        {"floor", {text("-2.7")}, "-3"},
        {"ceil", {text("2.1")}, "3"},
        {"fract", {text("2.75")}, "0.750000"},
        {"fract", {text("-2.75")}, "-0.750000"},
        {"modf", {text("-2.75")}, "-2"},
        {"sqr", {number(3)}, "9"},
        {"exp", {number(0)}, "1"},
        {"log", {number(1)}, "0"},
        {"log10", {number(1000)}, "3"},
        {"cosh", {number(0)}, "1"},
        {"sinh", {number(0)}, "0"},
        {"tanh", {number(0)}, "0"},
        {"acos", {number(1)}, "0"},
        {"asin", {number(1)}, "1.570796"},
        {"atan", {number(1)}, "0.785398"},
        {"tan", {number(0)}, "0"},
        {"sin", {text("3.141593")}, "-0.000000"},
        {"cos", {text("3.141593")}, "-1.000000"},
        {"cos", {real(0)}, "1"},
        {"sin", {text("word")}, "function sin($) requires a number argument", true},
        {"sin", {missing()}, "function sin($) requires a number argument", true},
        {"log", {list({number(1)})}, "function log($) requires a number argument", true},
        // A text typed as string is no number here.
        {"sqrt",
         {makestringobject("4", typetagstring)},
         "function sqrt($) requires a number argument",
         true},
    });
}

TEST(FloatFunctions, TwoArguments) {
    // fmod takes the sign of the dividend: -7 = -2 * 3 - 1, hence -1. A zero divisor is an error
    // here, not the NaN that the C library's fmod returns. pow(2, -1) shows that two integer
    // arguments can still give a fraction.
    expectcalls({
        {"fmod", {number(7), number(3)}, "1"},
        {"fmod", {number(-7), number(3)}, "-1"},
        {"fmod", {text("7.5"), number(2)}, "1.500000"},
        {"fmod", {number(7), number(0)}, "division by 0", true},
        {"fmod",
         {text("word"), number(1)},
         "function fmod($$) requires two number arguments",
         true},
        {"fmod", {number(1), missing()}, "function fmod($$) requires two number arguments", true},
        {"pow", {number(2), number(10)}, "1024"},
        {"pow", {number(2), text("0.5")}, "1.414214"},
        {"pow", {number(2), number(-1)}, "0.500000"},
        {"atan2", {number(1), number(1)}, "0.785398"},
        // The first argument is the ordinate.
        {"atan2", {number(1), number(-1)}, "2.356194"},
        {"atan2", {number(0), number(-1)}, "3.141593"},
    });
}

TEST(FloatFunctions, InfinitiesAndNanAreValues) {
    // Overflow is no error: sqr(1.0e200) would be 1e400, beyond the largest double of about
    // 1.8e308, so it becomes inf. Arguments outside the domain of log, acos and pow give nan,
    // whereas sqrt(-1) in the one-argument table is refused with a message.
    expectcalls({
        {"log", {number(0)}, "-inf"},
        {"exp", {number(1000)}, "inf"},
        {"pow", {number(10), number(400)}, "inf"},
        // The hardware's NaN carries a sign bit; every NaN prints the same.
        {"log", {number(-1)}, "nan"},
        {"acos", {number(2)}, "nan"},
        {"pow", {number(-8), text("0.5")}, "nan"},
        {"sqr", {text("1.0e200")}, "inf"},
    });
    // The printed text alone would not show the type; an infinity must stay a double and not be
    // read as an integer.
    const CallOutcome infinite = callbuiltin("exp", {number(1000)});
    EXPECT_EQ(infinite.value->gettypetag(), typetagdouble);
}

TEST(FloatFunctions, Scripts) {
    // The minus sign of sin(pi) shows that sin receives a value slightly above pi; the double
    // nearest to pi lies below it and would give a tiny positive sine. pow(16,-2) is 1/256 =
    // 0.00390625, cut to six decimals in print. Each error starts at column 1 because the failing
    // call opens the script.
    expectscripts({
        {"pow(2.0,4.0)", "16"},
        {"pow(16,-2)", "0.003906"},
        {"sin(pi)", "-0.000000"},
        {"cos(pi)", "-1.000000"},
        {"sqr(sqrt(16))", "16"},
        {"sqrt(-16)", "t Line 1 Col 1 function sqrt requires a positive number argument"},
        {"ceil(3.2)", "4"},
        {"ceil(-3.2)", "-3"},
        {"floor(3.14)", "3"},
        {"floor(-3.14)", "-4"},
        {"fract(3.14)", "0.140000"},
        {"fract(-3.14)", "-0.140000"},
        {"modf(3.14)", "3"},
        {"fmod(5.1, 3)", "2.100000"},
        {"fmod(5.1, 0)", "t Line 1 Col 1 division by 0"},
        {"atan2(1,-1)", "2.356194"},
        {"log(0)", "-inf"},
        {"log(-1)", "nan"},
        {"sin('x')", "t Line 1 Col 1 function sin($) requires a number argument"},
        {"pow('x', 2)", "t Line 1 Col 1 function pow($$) requires two number arguments"},
    });
}

}  // namespace
}  // namespace ostrel::calltest
