// Operators and casts: 64-bit integer arithmetic with its double fallbacks, the double rules,
// comparisons, logic, membership, regular-expression matches, unary operators and casts.
#include <gtest/gtest.h>

#include "engine/testsupport/scriptrun.h"

namespace ostrel {
namespace {

using testing::expectscripts;

// Compound assignment and ++/-- of longs write the target's text in place; every other case
// takes the general path, with the same results.
TEST(OperatorEvaluation, CompoundAssignmentAndSteps) {
    // Each row holds a script name, the script and its expected result; the name reappears in
    // error texts, and "<error>" marks an error that no catch took. The first row runs 5 + 2 = 7,
    // 7 - 10 = -3, -3 * -4 = 12, read through the other reference. In "i++ + i++" both steps wait
    // for the end of the statement, so both operands read 0 and i ends at 2. '007' counts as a
    // number, while '0x10' does not and is concatenated.
    expectscripts({
        {"t", "var a = 5; var b =& a; b += 2; b -= 10; b *= -4; a", "12"},
        {"t", "var x = 9223372036854775807; x += 1; x", "9223372036854775808.000000"},
        {"t", "var x = 9223372036854775807; x++; x", "9223372036854775808.000000"},
        {"t", "var x = -9223372036854775807 - 1; x--; x", "-9223372036854775808.000000"},
        {"t", "var x = -9223372036854775807 - 1; x -= 0; x", "-9223372036854775808"},
        {"t", "var s = '007'; s += 1; s", "8"},
        {"t", "var s = '0x10'; s += 1; s", "0x101"},
        {"t", "var d = 1.5; d += 1; d", "2.500000"},
        {"t", "var s = 'ab'; s += 1; s", "ab1"},
        {"t", "var u; u++; u++; u", "2"},
        {"t", "var v = [1]; foreach (var e in v) e += 1;",
         "<error> t Line 1 Col 35 const object must not be changed"},
        {"t", "var i = 0; var j = i++ + i++; [i, j]", "[2,0]"},
        {"t", "9223372036854775807 > 9223372036854775806", "1"},
        {"t", "-9223372036854775807 - 1 < -9223372036854775807", "1"},
        {"t", "00000000000000000000012 == 12", "1"},
        {"t", "function f(x) { return x * 2 + 1; } var r = f(3); r += f(r); r", "22"},
    });
}

// A quotient stays a long only when the division is exact: 6/3 gives 2, but 7/2 gives 3.500000. A
// nonzero remainder takes the sign of the divisor, unlike in C++: -7 % 3 is 2, because -7 = -3 * 3
// + 2. Shift counts wrap at 256, not at 64, so 1 << 64 has lost its bit while 1 << 257 acts like 1
// << 1.
TEST(OperatorEvaluation, IntegerArithmetic) {
    // The smallest long is written as -9223372036854775807 - 1 because its magnitude does not fit
    // a long. Dividing it by -1 gives 2^63, one above the largest long, hence a double; its
    // remainder is 0, although C++ leaves both operations undefined for these operands.
    expectscripts({
        {"t", "1/3", "0.333333"},
        {"t", "6/3", "2"},
        {"t", "7/2", "3.500000"},
        {"t", "-7/1", "-7"},
        {"t", "-7 % 3", "2"},
        {"t", "7 % -3", "-2"},
        {"t", "-7 % -3", "-1"},
        {"t", "7 % 3", "1"},
        {"t", "6 % -3", "0"},
        {"t", "1 << 64", "0"},
        {"t", "1 << 256", "1"},
        {"t", "1 << 257", "2"},
        {"t", "1 << 63", "-9223372036854775808"},
        {"t", "-8 >> 70", "-1"},
        {"t", "8 >> 70", "0"},
        {"t", "-8 >> 1", "-4"},
        {"t", "-1 << 2", "-4"},
        // Leaving the 64-bit range gives a double, never a wrapped or trapped result.
        {"t", "9223372036854775807 + 1", "9223372036854775808.000000"},
        {"t", "-9223372036854775807 - 2", "-9223372036854775808.000000"},
        {"t", "4294967296 * 4294967296", "18446744073709551616.000000"},
        {"t", "var m = -9223372036854775807 - 1; m * -1", "9223372036854775808.000000"},
        {"t", "var m = -9223372036854775807 - 1; m / -1", "9223372036854775808.000000"},
        {"t", "var m = -9223372036854775807 - 1; m % -1", "0"},
        {"t", "var m = -9223372036854775807 - 1; m / 1", "-9223372036854775808"},
        // Division by an integer zero is catchable and stands at the divisor.
        {"t", "5 % 0", "<error> t Line 1 Col 5 division by 0"},
        {"t", "try { 5 / 0; } catch (var e) { e.isfatalerror }", "0"},
    });
}

// A double result that is a whole number within the long range loses its decimals, as in 7.5 /
// 2.5, unless the operands left it fractional. For division by zero the type of the dividend
// decides whether a catch sees the error, so rows that expect "<error>" despite a try prove that
// it is fatal.
TEST(OperatorEvaluation, DoubleArithmetic) {
    // Operand errors stand at the operand that failed: column 1 for 'abc' - 1, column 5 for 1 -
    // 'abc'. The cast in the last row tags the text as a string, so '007' is compared with 7 as
    // text and differs.
    expectscripts({
        {"t", "7.5 / 2.5", "3"},
        {"t", "0.1 + 0.2", "0.300000"},
        {"t", "2.5 * 2", "5"},
        {"t", "2.5 / 1", "2.500000"},
        {"t", "7.5 % 2", "<error> t Line 1 Col 1 operator % requires integer numbers"},
        {"t", "1.5 & 1", "<error> t Line 1 Col 1 operation requires integer numbers"},
        {"t", "1.5 << 1", "<error> t Line 1 Col 1 operation requires integer numbers"},
        // A double dividend divided by zero is fatal at the operator, also one written "5.0"
        // that normalises to a long; a double zero under an integer dividend is not.
        {"t", "try { 5.5 / 0; } catch (var e) { 'caught' }",
         "<error> t Line 1 Col 7 division by 0"},
        {"t", "try { 5.0 / 0; } catch (var e) { 'caught' }",
         "<error> t Line 1 Col 7 division by 0"},
        {"t", "var x = 5.0; try { x /= 0.0; } catch (var e) { 'caught' }",
         "<error> t Line 1 Col 20 division by 0"},
        {"t", "try { 3 / 0.0; } catch (var e) { e.isfatalerror }", "0"},
        {"t", "3 / 0.0", "<error> t Line 1 Col 5 division by 0"},
        {"t", "try { 5.0 % 0; } catch (var e) { e.what }", "division by 0"},
        {"t", "'abc' - 1", "<error> t Line 1 Col 1 double value expected"},
        {"t", "1 - 'abc'", "<error> t Line 1 Col 5 double value expected"},
        {"t", "[1] * 2", "<error> t Line 1 Col 1 double value expected"},
        // Arithmetic normalises an untagged number text in the variable itself.
        {"t", "var a = '007'; a * 1; a", "7"},
        {"t", "var a = (string)'007'; a == 7", "0"},
    });
}

// Null equals only null, not 0, and equality accepts it without an error. Ordering and
// multiplication fail at the null operand, while "+" treats it as empty text.
TEST(OperatorEvaluation, NullOperandsAndConcatenation) {
    // As text, "5" sorts after "10" because '5' is greater than '1', so a < 10 gives 0. The "+="
    // row leaves its result untagged and compares 5 with 10 as numbers.
    expectscripts({
        {"t", "null == null", "1"},
        {"t", "null == 0", "0"},
        {"t", "null != 0", "1"},
        {"t", "null != null", "0"},
        {"t", "null < 1", "<error> t Line 1 Col 1 value is undefined"},
        {"t", "1 * null", "<error> t Line 1 Col 5 value is undefined"},
        {"t", "null + 5", "5"},
        // Concatenation is typed string: it then compares as text.
        {"t", "var a = null + 5; a < 10", "0"},
        {"t", "var a = 5 + ''; a < 10", "0"},
        {"t", "var a = ''; a += 5; a < 10", "1"},
        {"t", "1 + 'a'", "1a"},
        {"t", "[1] + {a: 2}", "[1]{a: 2}"},
    });
}

// Collections can be compared for equality by content but have no order. Two string casts compare
// as text, which puts "10" before "9".
TEST(OperatorEvaluation, Comparisons) {
    // The byte 0xE4 must compare as unsigned; as a signed char it would be negative and sort
    // before 'z'. The last row needs an integer comparison, since both numbers round to the same
    // double, 2^63.
    expectscripts({
        {"t", "10 < 9", "0"},
        {"t", "(string)10 < (string)9", "1"},
        {"t", "[1,2] == [1,2]", "1"},
        {"t", "[1,2] != [1,3]", "1"},
        {"t", "var s = {a: 1}; s < {a: 2}",
         "<error> t Line 1 Col 17 numbers or casted strings expected"},
        {"t", "(string)5 == 5", "1"},
        {"t", "'b' > 'B'", "1"},
        {"t", "'\xE4' > 'z'", "1"},
        {"t", "2.5 > 2", "1"},
        {"t", "3 == 3.0", "1"},
        {"t", "-1 < 0", "1"},
        {"t", "9223372036854775807 > 9223372036854775806", "1"},
    });
}

// The right side is evaluated only when the left one has not settled the result, so f never runs
// and called stays 0. The result is 1 or 0, not the deciding operand: 0 || 'yes' gives 1.
TEST(OperatorEvaluation, Logic) {
    expectscripts({
        // The right side counts as false when it is no truth value; the left side must be one.
        {"t", "1 && 'abc'", "0"},
        {"t", "'abc' && 1", "<error> t Line 1 Col 1 boolean value expected"},
        {"t", "0 || 'yes'", "1"},
        {"t", "var called = 0; function f() { called = 1; return 1; } 0 && f(); 1 || f(); called",
         "0"},
        {"t", "!0", "1"},
        {"t", "!'abc'", "<error> t Line 1 Col 1 boolean value expected"},
        {"t", "!null", "<error> t Line 1 Col 2 number required"},
        {"t", "~0", "-1"},
        {"t", "~'x'", "<error> t Line 1 Col 2 number required"},
    });
}

// What "in" searches depends on the right side: the member names of a structure but not its
// values, the elements of a vector, or the entries of a text such as '1-3;4'. Empty text is not
// found even in a vector that holds one.
TEST(OperatorEvaluation, MembershipAndMatches) {
    // A match may lie anywhere in the text, as 'l+' does inside 'hello', and is case-sensitive.
    expectscripts({
        {"t", "'b' in {a: 1, b: 2}", "1"},
        {"t", "2 in {a: 1, b: 2}", "0"},
        {"t", "2 in [1, 2]", "1"},
        {"t", "'' in ['']", "0"},
        {"t", "4 in '1-3;4'", "1"},
        {"t", "'c' in '[a, b]'", "0"},
        {"t", "'hello' =~ 'l+'", "1"},
        {"t", "'hello' =~ 'L'", "0"},
        {"t", "'hello' !~ 'L'", "1"},
        {"t", "null =~ 'x'", "<error> t Line 1 Col 1 value is undefined"},
    });
}

// Negation keeps the number's own spelling, giving -2.5 where arithmetic would print -2.500000,
// and zero gets no sign, even when it comes from a double sum.
TEST(OperatorEvaluation, UnaryMinus) {
    expectscripts({
        {"t", "-(-5)", "5"},
        {"t", "-0", "0"},
        {"t", "-(0.0 + 0)", "0"},
        {"t", "var a = 2.5; -a", "-2.5"},
        {"t", "-'abc'", "<error> t Line 1 Col 2 number required"},
        {"t", "-[1]", "<error> t Line 1 Col 2 number required"},
    });
}

// Casts to integers cut towards zero: -2.9 becomes -2, where rounding down would give -3. A failed
// cast is reported at the cast itself, column 1, not at its operand.
TEST(OperatorEvaluation, Casts) {
    // One operand typed string is enough to make "+" concatenate, so 3 and 4 give 34 rather than
    // 7. The vector cast yields a separate copy: writing c[0] leaves v at [1].
    expectscripts({
        {"t", "(int)'3.7'", "3"},
        {"t", "(long)-2.9", "-2"},
        {"t", "(double)3", "3"},
        {"t", "(double)3 + 0.5", "3.500000"},
        {"t", "(float)'2.25'", "2.250000"},
        {"t", "(int)'abc'", "<error> t Line 1 Col 1 long value expected"},
        {"t", "(double)[1]", "<error> t Line 1 Col 1 double value expected"},
        {"t", "(int)3 + (string)4", "34"},
        {"t", "(structure)'abc'", "<error> t Line 1 Col 1 cannot cast value to structure"},
        {"t", "(vector)'abc'", "<error> t Line 1 Col 1 cannot cast value to vector"},
        {"t", "var v = [1]; var c = (vector)v; c[0] = 2; v", "[1]"},
    });
}

}  // namespace
}  // namespace ostrel
