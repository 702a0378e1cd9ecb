// The mathematical functions of one and of two numbers, computed in double precision with the
// C library. Results that are integral come back as integers; infinities and NaN stay doubles.
#include "engine/sysfunctions/floatfunctions.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/sysfunctions/dispatcher.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/numbertexts.h"
#include "engine/values/object.h"
#include "utility/translatable.h"

namespace ostrel {

namespace {

using vivuzaderez::TranslatableText;

// Evaluates the script's mathematical calls in double precision. Each table row leads through one
// of two small adapters to the one-argument or the two-argument handler, and there the call
// pattern, not the row, picks the computation. Both handlers follow the same path: check the
// argument types, convert to double, refuse the few inputs treated as errors, compute, and wrap
// the outcome with its NaN normalised. On failure they return false and leave the result object as
// it was.
struct OneArgumentFunction {
    std::string_view pattern;
    // A plain function pointer, which a lambda without captures converts to; the lambda also
    // settles which overload of the library function is meant.
    double (*apply)(double);
};

// In the order of the signature table; the patterns are few and short, so a scan costs less
// than any lookup structure would save.
constexpr OneArgumentFunction oneargumentfunctions[] = {
    {"acos($)", [](double x) { return std::acos(x); }},
    {"asin($)", [](double x) { return std::asin(x); }},
    {"atan($)", [](double x) { return std::atan(x); }},
    {"cos($)", [](double x) { return std::cos(x); }},
    {"cosh($)", [](double x) { return std::cosh(x); }},
    {"exp($)", [](double x) { return std::exp(x); }},
    {"log($)", [](double x) { return std::log(x); }},
    {"log10($)", [](double x) { return std::log10(x); }},
    {"sin($)", [](double x) { return std::sin(x); }},
    {"sinh($)", [](double x) { return std::sinh(x); }},
    {"tan($)", [](double x) { return std::tan(x); }},
    {"tanh($)", [](double x) { return std::tanh(x); }},
    {"sqrt($)", [](double x) { return std::sqrt(x); }},
    {"sqr($)", [](double x) { return x * x; }},
    {"ceil($)", [](double x) { return std::ceil(x); }},
    {"floor($)", [](double x) { return std::floor(x); }},
    {"fract($)", [](double x) { return x - std::trunc(x); }},
    {"modf($)", [](double x) { return std::trunc(x); }},
};

// The quotient cut toward zero as a long. A quotient beyond the 64-bit range (or NaN) has no
// integer to cut to; converting it would be undefined, so it stays a number object.
OstrelObjectPtr truncatedquotient(double quotient) {
    // 2^63 is exact as a double, whereas the largest int64_t, 2^63 - 1, is not and would round up
    // to it.
    constexpr double limit = 9223372036854775808.0;  // 2^63
    const double cut = std::trunc(quotient);
    // The lower bound is included because -2^63 is itself an int64_t, the upper one excluded
    // because 2^63 is one too many. NaN fails both comparisons and an infinity fails one, so
    // neither reaches the cast.
    if (cut >= -limit && cut < limit) return makelongobject(static_cast<int64_t>(cut));
    return makenumberobject(withplainnan(cut));
}

}  // namespace

double withplainnan(double value) {
    // Infinities and negative zero pass through unchanged.
    return std::isnan(value) ? std::numeric_limits<double>::quiet_NaN() : value;
}

bool oneargumentmathhandler(std::string_view pattern, const OstrelObjectPtr& value,
                            OstrelObjectPtr& result, std::string& error) {
    if (!value || !value->isnumber()) {
        error = "function " + std::string(pattern) + " requires a number argument";
        return false;
    }
    double x = 0;
    // The number travels through its text form, so x is no more exact than what tostring writes.
    if (!texttodouble(value->tostring(), x, error)) return false;
    for (const OneArgumentFunction& function : oneargumentfunctions) {
        if (function.pattern != pattern) continue;
        // Only sqrt refuses a value by its range. Zero passes, and so does NaN, since it compares
        // false; acos(2) or log(-1) are not stopped either and come back as NaN.
        if (x < 0 && pattern == "sqrt($)") {
            error =
                TranslatableText("function sqrt requires a positive number argument", "interpreter")
                    .translated();
            return false;
        }
        // For -2.75, fract gives -2.75 - (-2) = -0.75 and modf gives -2, while floor gives -3.
        result = makenumberobject(withplainnan(function.apply(x)));
        error.clear();
        return true;
    }
    // A pattern that is not in the table ends here, with no message of its own.
    return false;
}

bool twoargumentmathhandler(std::string_view pattern, const OstrelObjectPtr& first,
                            const OstrelObjectPtr& second, OstrelObjectPtr& result,
                            std::string& error) {
    if (!first || !second || !first->isnumber() || !second->isnumber()) {
        error = TranslatableText("function", "interpreter") + " " + std::string(pattern) + " " +
                TranslatableText("requires two number arguments", "interpreter");
        return false;
    }
    double x = 0;
    double y = 0;
    // The first conversion that fails ends the test, so the error text describes the leftmost bad
    // argument.
    if (!valuetodouble(first, x, error) || !texttodouble(second->tostring(), y, error))
        return false;
    const bool division = pattern == "div($$)";
    // Negative zero equals 0 and is refused too. Without this test the library would answer with
    // an infinity or NaN; pow and atan2 take a zero second argument as it is.
    if ((division || pattern == "fmod($$)") && y == 0) {
        error = TranslatableText("division by", "interpreter") + " 0";
        return false;
    }
    if (division) {
        // 7 divided by -2 is -3.5 and is cut to -3.
        result = truncatedquotient(x / y);
    } else if (pattern == "fmod($$)") {
        // The remainder takes the sign of the dividend: fmod(-7, 3) is -1.
        result = makenumberobject(withplainnan(std::fmod(x, y)));
    } else if (pattern == "pow($$)") {
        result = makenumberobject(withplainnan(std::pow(x, y)));
    } else if (pattern == "atan2($$)") {
        // The script's first argument is the ordinate, so atan2(1, 0) is a quarter turn, about
        // 1.5708.
        result = makenumberobject(withplainnan(std::atan2(x, y)));
    } else {
        return false;
    }
    error.clear();
    return true;
}

namespace {

constexpr SystemFunctionEntry oneargumententry = [](SystemFunctionCall& call) {
    return oneargumentmathhandler(call.pattern, call.argument(0), call.result, call.error);
};
constexpr SystemFunctionEntry twoargumentsentry = [](SystemFunctionCall& call) {
    return twoargumentmathhandler(call.pattern, call.argument(0), call.argument(1), call.result,
                                  call.error);
};

// A further one-argument function needs its pattern in oneargumentfunctions as well; with a row
// alone the handler finds nothing to apply and fails.
constexpr SystemFunctionRow rows[] = {
    {"acos(x)", oneargumententry},   {"asin(x)", oneargumententry},
    {"atan(x)", oneargumententry},   {"atan2(x,y)", twoargumentsentry},
    {"cos(x)", oneargumententry},    {"cosh(x)", oneargumententry},
    {"exp(x)", oneargumententry},    {"log(x)", oneargumententry},
    {"log10(x)", oneargumententry},  {"sin(x)", oneargumententry},
    {"sinh(x)", oneargumententry},   {"tan(x)", oneargumententry},
    {"tanh(x)", oneargumententry},   {"sqrt(x)", oneargumententry},
    {"sqr(x)", oneargumententry},    {"ceil(x)", oneargumententry},
    {"floor(x)", oneargumententry},  {"fract(x)", oneargumententry},
    {"modf(x)", oneargumententry},   {"fmod(x,y)", twoargumentsentry},
    {"pow(x,y)", twoargumentsentry},
};

}  // namespace

std::span<const SystemFunctionRow> floatfunctionrows() {
    return rows;
}

}  // namespace ostrel
