// The evaluation shortcuts taken while nothing is instrumented (constant operands read from one
// kept value, conditions read without making their value, fresh arguments taken over as
// parameters, numbers held without their text) against the plain path that the profiler's
// instrumented evaluation takes: on generated scripts, both must give the same result, output
// and error texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

#include "engine/testsupport/scriptrun.h"

namespace ostrel {
namespace {

using testing::CapturingContext;
using testing::runtestscript;
using testing::ScriptRunOptions;

std::string runwith(const std::string& script, bool instrumented) {
    CapturingContext context;
    ScriptRunOptions options;
    options.setup = [instrumented](OstrelContextBase& run) { run.setprofiling(instrumented); };
    const testing::ScriptRun run = runtestscript(context, script, options);
    return run.text() + " | " + run.output;
}

// The script gives the expected text with and without the hooks (the fast paths and the plain
// path); the message names the case.
void expectalikeonbothpaths(const std::string& script, const std::string& expected,
                            const std::string& shown) {
    for (const bool instrumented : {false, true}) {
        EXPECT_EQ(runwith(script, instrumented), expected)
            << shown << (instrumented ? " (instrumented)" : "");
    }
}

// The expression printed after the prologue (an error as "<message>") gives the expected line
// on both paths.
void expectprintedalike(const std::string& prologue, const char* expression, const char* expected) {
    const std::string script = prologue + "try { println(" + expression +
                               "); } catch (var e) { println('<' + e.what + '>'); }";
    expectalikeonbothpaths(script, std::string("1 | ") + expected + "\n", expression);
}

class ExpressionGenerator {
public:
    explicit ExpressionGenerator(uint32_t seed) : random(seed) {}

    // Constants in and out of canonical form, doubles, the extremes, texts that are numbers
    // and texts that are not.
    std::string constant() {
        static const char* const constants[] = {"0",
                                                "1",
                                                "2",
                                                "7",
                                                "007",
                                                "-0",
                                                "1.50",
                                                "3.0",
                                                "0.5",
                                                "-3",
                                                "4096",
                                                "'abc'",
                                                "'10'",
                                                "\"5\"",
                                                "''",
                                                "48271",
                                                "1e3",
                                                "(-1)",
                                                "9223372036854775807"};
        return constants[random() % std::size(constants)];
    }

    std::string operand(int depth) {
        switch (random() % 4) {
        case 0: return constant();
        case 1: return std::string(1, "abc"[random() % 3]);
        default: return depth > 0 ? "(" + expression(depth - 1) + ")" : constant();
        }
    }

    std::string expression(int depth) {
        static const char* const operators[] = {"+",  "-",  "*",  "/",  "%",  "<",  ">",
                                                "<=", ">=", "==", "!=", "&&", "||", "&"};
        return operand(depth) + " " + operators[random() % std::size(operators)] + " " +
               operand(depth);
    }

    // Each statement is wrapped in try/catch so that one error does not hide the rest.
    std::string script() {
        std::string text =
            "var a = " + constant() + "; var b = " + constant() + "; var c = " + constant() + ";\n";
        // The function changes its parameters: a caller's variable passed by value must not
        // see that.
        text += "function f(x, y) { x++; y = y + 1; return x + '/' + y; }\n";
        // Returns its own variable: the caller must get what a copy would have been.
        text += "function g(x) { var y = x; if (y == x) return y; return x; }\n";
        text += "var out = '';\n";
        for (int i = 0; i < 6; ++i) {
            std::string statement;
            const std::string n = std::to_string(i);
            switch (random() % 7) {
            case 0: statement = "out += (" + expression(2) + ") + ',';"; break;
            case 1: statement = "if (" + expression(1) + ") out += 't'; else out += 'f';"; break;
            case 2:
                statement = "for (var i = 0; i < 3 && (" + expression(1) + "); i++) out += i;";
                break;
            case 3:
                statement = "out += f(" + operand(1) + ", " + std::string(1, "abc"[random() % 3]) +
                            ") + g(" + operand(1) + ") + ',';";
                break;
            case 4:
                // Loop bodies that are one postfix step, taken at once when the target holds
                // a plain text, queued when it is null or anything else.
                statement = "var s" + n + " = {}; foreach (var w in [" + operand(0) + ", a, " +
                            operand(0) + ", a]) s" + n + "[w]++; var n" + n + " = " + operand(0) +
                            "; while (n" + n + " < 3) n" + n + "++; out += s" + n + " + n" + n +
                            " + ',';";
                break;
            case 5: {
                // Compound assignments, which step a variable holding a number in place.
                static const char* const compound[] = {"+=", "-=", "*="};
                const std::string target(1, "abc"[random() % 3]);
                statement = target + " " + compound[random() % std::size(compound)] + " " +
                            operand(1) + "; out += " + target + " + ',';";
                break;
            }
            default:
                statement = std::string(1, "abc"[random() % 3]) + " = " + expression(1) + ";";
                break;
            }
            text += "try { " + statement + " } catch (var e) { out += '<' + e.what + '>'; }\n";
        }
        text += "println(out, ' ', a, ' ', b, ' ', c); out;\n";
        return text;
    }

private:
    std::mt19937 random;
};

TEST(EvaluationFastPaths, GeneratedScriptsGiveTheSameAsThePlainPath) {
    if (const char* shown = std::getenv("SHOWSCRIPT")) {
        const std::string script = ExpressionGenerator(std::atoi(shown)).script();
        std::cout << script << "\n=> " << runwith(script, false) << "\n";
    }
    int32_t completed = 0;
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        const std::string script = ExpressionGenerator(seed).script();
        const std::string fast = runwith(script, false);
        ASSERT_EQ(fast, runwith(script, true)) << "seed " << seed << ":\n" << script;
        if (fast.find("<error>") == std::string::npos) ++completed;
    }
    // Most scripts run to their end, so the comparison covers whole runs.
    EXPECT_GT(completed, 300);
}

TEST(EvaluationFastPaths, ConstantsKeepTheirTextAndArgumentsStayTheCallers) {
    const char* const script =
        "var a = 007; var b = a + 0; var c = 1.50; var d = c * 1;"
        "function g(x) { x += 5; return x; }"
        "var e = 10; var r = g(e) + g(e + 1) + g(3);"
        "a + ' ' + b + ' ' + c + ' ' + d + ' ' + e + ' ' + r";
    expectalikeonbothpaths(script, "7 7 1.5 1.500000 10 39 | ", script);
}

// Integer results written into an inner operation's fresh result: the limits of each
// operator, where the general path turns to doubles or errors, and operands that others hold
// (variables, a function's local, a text tagged as such) left as they were.
TEST(EvaluationFastPaths, ChainedIntegerOperationsGiveWhatFreshValuesWould) {
    const std::string prologue =
        "function f(n) { return n * 3; } function g() { var local = 41; return local; }"
        "var x = 5; var big = 9223372036854775807; var least = -9223372036854775807 - 1; var y = "
        "007; var z = 3.0;";
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"(x * 48271 % 2147483647) + ' ' + x", "241355 5"},
        {"(x + 1) * (x + 2)", "42"},
        {"(big - 1) + 2", "9223372036854775808.000000"},
        {"(big - 0) * 2", "18446744073709551616.000000"},
        {"(least + 0) / -1", "9223372036854775808.000000"},
        {"(x * 2) / 4", "2.500000"},
        {"(x * 2) / 5", "2"},
        {"(least + 0) % -1", "0"},
        {"(x - 12) % 5", "3"},
        {"(x + 2) % -5", "-3"},
        {"(x + 0) << 64", "0"},
        {"(least + 0) >> 70", "-1"},
        {"((x | 8) & 12) + ' ' + ((x + 1) ^ 3)", "12 5"},
        {"f(2) + f(3)", "15"},
        {"(g() + 1) + ' ' + g() + ' ' + (f(x) - x) + ' ' + x", "42 41 10 5"},
        {"((string)(x + 1)) + 1", "61"},
        {"(x + 0.5) * 2", "11"},
        {"(y * (-1)) + ' ' + y", "-7 7"},
        {"(x * 2) % (x - 5)", "<division by 0>"},
    };
    for (const auto& entry : cases) expectprintedalike(prologue, entry.expression, entry.expected);
    // A dividend written as a double makes a division by a fresh zero fatal: no catch runs.
    const std::string fatal =
        prologue + "try { println(z / (x - 5)); } catch (var e) { println('caught'); }";
    for (const bool instrumented : {false, true}) {
        const std::string run = runwith(fatal, instrumented);
        EXPECT_NE(run.find("division by 0 | "), std::string::npos) << run;
        EXPECT_TRUE(run.ends_with(" | ")) << run;
    }
}

// Comparisons of two whole numbers held as such: each operator at the extremes and at equality,
// and the answer as a value of its own (stepped, taken over by a later operator, kept in a
// vector), beside operands the general path decides (texts, a null, "007").
TEST(EvaluationFastPaths, ComparedWholeNumbersGiveWhatThePlainPathGives) {
    const std::string prologue =
        "var big = 9223372036854775807; var least = -9223372036854775807 - 1; var x = 5; "
        "var y = 007; var t = 'abc'; var n; function stepped() { var r = x < 6; r++; "
        "var v = [x > 1, x < 1]; v[0]++; return r + ' ' + v; }";
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"(least < big) + ' ' + (big < least) + ' ' + (big > least) + ' ' + (least > big)",
         "1 0 1 0"},
        {"(x <= 5) + ' ' + (x <= 4) + ' ' + (x >= 5) + ' ' + (x >= 6)", "1 0 1 0"},
        {"(big == big) + ' ' + (big != big) + ' ' + (least == big) + ' ' + (x != 4)", "1 0 0 1"},
        {"((x + 1) < (x + 2)) + ((x * 2) > 9) + (x < 6)", "3"},
        {"(x < y) + ' ' + (y == 7) + ' ' + (y < 8) + ' ' + y", "1 1 1 007"},
        {"(x < t) + ' ' + (t == 'abc') + ' ' + (n == x) + ' ' + (n != 0)", "1 1 0 1"},
        {"(x < 4.5) + ' ' + (x == 5.0) + ' ' + ('5' == x)", "0 1 1"},
        {"stepped() + ' ' + stepped()", "2 [2,0] 2 [2,0]"},
        {"n < 1", "<value is undefined>"},
    };
    for (const auto& entry : cases) expectprintedalike(prologue, entry.expression, entry.expected);
}

// A vector indexed by a number that an operation made (held without its text): the element,
// growth and the errors as a text index would give them.
TEST(EvaluationFastPaths, HeldNumbersIndexVectorsAsTheirTextsWould) {
    const std::string prologue = "var v = [10, 20, 30]; var i = 1; var w = [];";
    const struct {
        const char* script;
        const char* expected;
    } cases[] = {
        {"v[i + 1] + v[i * 0] + v['1']", "60"},
        {"v[i + 3] = 5; v", "[10,20,30,,5]"},
        {"w[i - 1] = 'a'; w[i] = 'b'; w", "['a','b']"},
        {"v[i - 2]", "t Line 1 Col 47 vector index must be a positive number"},
        {"v[i + 99999999]", "t Line 1 Col 47 vector index too large"},
    };
    for (const auto& entry : cases) {
        expectalikeonbothpaths(prologue + entry.script, std::string(entry.expected) + " | ",
                               entry.script);
    }
}

// Members and elements that an operator only reads are read where they are, the owner of a
// member in a variable without a value of its own, and without the name a read gives them:
// values, errors and the names that later reads see (isdefined tells a named value from a
// text that names a variable) as the plain path gives them. Also where the owner goes or
// changes while the operator runs, and where the part cannot be read in place.
TEST(EvaluationFastPaths, OperatorsReadMembersAndElementsAsThePlainPathDoes) {
    const struct {
        const char* script;
        const char* expected;
    } cases[] = {
        {"var s = {x: 'nosuchvariable'}; (s.x < 'z') + ' ' + isdefined(s.x)", "1 1 | "},
        {"var s = {n: 5}; var t = s; (t.n + 1) + ' ' + (t.n < s.n) + ' ' + s.n + ' ' + t.n",
         "6 0 5 5 | "},
        {"function f() { return {n: 5}; } (f().n + 1) + ' ' + (f().n * f().n)", "6 25 | "},
        {"var s = {n: 5}; function g() { s = 0; return 1; } (s.n + g()) + ' ' + s", "6 0 | "},
        {"var s = {n: 5}; function g() { s.n = 9; return 1; } (s.n + g()) + ' ' + s.n", "10 9 | "},
        {"var v = [3, 1]; (v[0] < v[1]) + ' ' + (v[0] + v[1]) + ' ' + v", "0 4 [3,1] | "},
        {"var s = {x: '007'}; (s.x < 8) + ' ' + s.x + ' ' + (s.x + 1) + ' ' + s.x", "1 007 8 7 | "},
        {"var n; (n.x == null) + ' ' + n", "1 {} | "},
        {"var n; n.x < 1", "t Line 1 Col 8 value is undefined | "},
        {"pi.x < 1", "t Line 1 Col 1 structure variable expected | "},
        {"var s = 'text'; s.x < 1", "t Line 1 Col 17 structure variable expected | "},
        {"var s = {a: {b: 2}}; (s.a.b < 3) + ' ' + s{'a'}.b * 2", "1 4 | "},
        {"function f(&r) { r = r + 1; } var s = {x: 1}; s.x < 5; f(s.x); s.x", "2 | "},
        {"var s = {x: 1}; var k = 'x'; (s{k} < 2) + ' ' + (s[k] + 1)", "1 2 | "},
        {"var s = {x: 2}; function h(a, b) { return a.x * b.x; } h(s, {x: 3}) + h(s, s)", "10 | "},
    };
    for (const auto& entry : cases) {
        expectalikeonbothpaths(entry.script, entry.expected, entry.script);
    }
}

// A member of a vector's element that an operator only reads (v[i].name) is read where it is
// when both v and i are variables: values, errors, growth and the names later reads see as the
// plain path gives them, also where the element is missing, null, not a structure or shared
// with a copy, and where the vector goes or changes while the operator runs.
TEST(EvaluationFastPaths, OperatorsReadMembersOfElementsAsThePlainPathDoes) {
    const std::string prologue = "var v = [{n: 5}, {n: 7, x: 'nosuchvariable'}]; var i = 1; ";
    const struct {
        const char* script;
        const char* expected;
    } cases[] = {
        {"(v[i].n + 1) + ' ' + (v[i].n < v[0].n) + ' ' + v",
         "8 0 [{n: 5},{n: 7, x: 'nosuchvariable'}] | "},
        {"(v[i].x < 'z') + ' ' + isdefined(v[i].x)", "1 1 | "},
        {"(v[i].m == null) + ' ' + v", "1 [{n: 5},{n: 7, x: 'nosuchvariable'}] | "},
        {"i = 3; (v[i].n == null) + ' ' + v", "1 [{n: 5},{n: 7, x: 'nosuchvariable'},,{}] | "},
        {"i = 5; (v[i].n == null) + ' ' + v", "1 [{n: 5},{n: 7, x: 'nosuchvariable'},,,,{}] | "},
        {"v[3] = {n: 1}; i = 2; (v[i].n == null) + ' ' + v",
         "1 [{n: 5},{n: 7, x: 'nosuchvariable'},{},{n: 1}] | "},
        {"v[0] = 'a'; i = 0; v[i].n < 1", "t Line 1 Col 78 structure variable expected | "},
        {"i = -1; v[i].n < 1", "t Line 1 Col 69 vector index must be a positive number | "},
        {"i = '1'; (v[i].n + 1) + ' ' + (v['0'].n + 1)", "8 6 | "},
        {"i = 1.0; v[i].n + 1", "8 | "},
        {"var w = v; w[i].n = 6; (v[i].n + 1) + ' ' + (w[i].n + 1) + ' ' + v[i].n", "8 7 7 | "},
        {"function g() { v = 0; return 1; } (v[i].n + g()) + ' ' + v", "8 0 | "},
        {"function g() { v[1].n = 9; return 1; } (v[i].n + g()) + ' ' + v[i].n", "10 9 | "},
        {"v[i].n = '007'; (v[i].n < 8) + ' ' + v[i].n + ' ' + (v[i].n + 1) + ' ' + v[i].n",
         "1 007 8 7 | "},
        {"function h(a, k) { return a[k].n * 2; } h(v, i) + h(v, 0) + ' ' + v",
         "24 [{n: 5},{n: 7, x: 'nosuchvariable'}] | "},
        {"var u = [[{n: 1}]]; i = 0; u[i][i].n + v[i + 1].n", "8 | "},
    };
    for (const auto& entry : cases) {
        expectalikeonbothpaths(prologue + entry.script, entry.expected, entry.script);
    }
}

// A function returning one of its own variables hands out the variable itself instead of a
// copy: it must be a copy in all but cost. Values shared with the caller (by reference, through
// a foreach variable) or changed after the return by a queued step must still be copied.
TEST(EvaluationFastPaths, ReturnedLocalsGiveWhatTheirCopiesWould) {
    const struct {
        const char* script;
        const char* expected;
    } cases[] = {
        {"function f(x) { return x; } var a = 5; var b = f(a); b++; a + ' ' + b", "5 6"},
        {"function f(&x) { return x; } var a = 5; var b = f(a); b++; f(a) + 1; a + ' ' + b", "5 6"},
        {"function f(v) { foreach (var e in v) return e; } var w = [1, 2]; var z = f(w); z = 9; "
         "w + ' ' + z",
         "[1,2] 9"},
        {"function f() { var y = 007; return y; } f() + ' ' + (f() + 1)", "007 8"},
        {"function f() { for (var i = 0; i < 5; i++) if (i == 3) return i; } f() * 2", "6"},
        {"function f() { var i = 1; return i++; } f()", "1"},
        {"var g = 4; function f() { return g; } var r = f(); r++; g + ' ' + r", "4 5"},
        {"function f() { var y = 'a'; return y; } var v = [f(), f()]; v[0] = 'b'; v", "['b','a']"},
    };
    for (const auto& entry : cases) {
        expectalikeonbothpaths(entry.script, std::string(entry.expected) + " | ", entry.script);
    }
}

// An if statement that runs no branch gives 0, which the plain path makes only where a reader
// may see it: not before another statement, which replaces it.
TEST(EvaluationFastPaths, AnIfWithoutItsBranchGivesZeroWhereTheValueIsRead) {
    const struct {
        const char* script;
        const char* expected;
    } cases[] = {
        {"function f() { if (0) 1; } function g(n) { if (n) 1; var a = 2; }"
         " function k() { if (0) 1; ; } f() + ' ' + g(0) + ' ' + k()",
         "0 2 0"},
        {"var s = 0; for (var i = 0; i < 3; i++) if (i == 1) s += 5; s", "5"},
        {"var s = 'a'; if (s == 'b') s = 'c'; ;", "0"},
        {"var s = 'a'; if (s == 'b') s = 'c'; s", "a"},
    };
    for (const auto& entry : cases) {
        expectalikeonbothpaths(entry.script, std::string(entry.expected) + " | ", entry.script);
    }
}

}  // namespace
}  // namespace ostrel
