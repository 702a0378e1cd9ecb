// The number aggregates and integer functions. Integer arithmetic runs on unsigned 64-bit
// values, so a sum that leaves the range, the absolute value of the most negative integer and
// its quotient by -1 wrap around as two's complement does instead of trapping.
#include "engine/sysfunctions/integerfunctions.h"

#include <cmath>
#include <cstdint>

#include "engine/sysfunctions/dispatcher.h"
#include "engine/sysfunctions/floatfunctions.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/nesting.h"
#include "engine/values/object.h"
#include "utility/translatable.h"

namespace ostrel {

namespace {

using vivuzaderez::TranslatableText;

// Computes in one of two modes: arguments that read as integers stay 64-bit integers, and the
// first one that does not moves the running result to double for the rest of the call. min and max
// share one recursive search, sum and average share one adding loop, and the other functions read
// their operands themselves. Failure is reported by returning false with a message in error. The
// table at the end binds each signature to its handler, and integerfunctionrows hands it out.
std::string translated(const char* phrase) {
    return TranslatableText(phrase, "interpreter").translated();
}

// An integer value, read as one: an integer tag or an integer text.
bool readinteger(const OstrelObjectPtr& value, int64_t& number) {
    // The conversion's message is dropped because a non-integer is no error yet: callers go on to
    // try a double or set a message of their own.
    std::string unused;
    return value && value->islong() && valuetolong(value, number, unused);
}

// Signed overflow is undefined in C++, while unsigned addition is defined modulo 2^64.
// 9223372036854775807 + 1 therefore gives -9223372036854775808.
int64_t wrappedsum(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

// Negating as unsigned gives 5 for -5. The lowest integer, -9223372036854775808, has no positive
// counterpart and comes back unchanged, so the result can still be negative.
int64_t wrappedabs(int64_t n) {
    return n < 0 ? static_cast<int64_t>(0 - static_cast<uint64_t>(n)) : n;
}

// ---- min and max ----

// The best candidate so far. Integers compare as integers until the first other number
// appears; from then on everything compares as a double.
struct ExtremeSearch {
    bool greater = false;  // max rather than min
    // False until a candidate has been taken; until then the best values below are placeholders
    // and must not be compared.
    bool any = false;
    bool doublemode = false;
    // Valid while doublemode is false; after the switch bestdouble holds the value to beat and
    // this one is stale.
    int64_t bestinteger = 0;
    double bestdouble = 0;
    // The winning object itself rather than a number rebuilt from it, so the caller gets back
    // exactly what was passed in.
    OstrelObjectPtr best;

    // The comparison is strict, which is what lets the earlier of two equal candidates stay.
    bool beats(int64_t n) const { return greater ? n > bestinteger : n < bestinteger; }
    // A NaN never beats anything: both comparisons are false.
    bool beats(double d) const { return greater ? d > bestdouble : d < bestdouble; }
};

// Lets one candidate compete and updates the search. For max(3, 2.5, 4), the 3 is kept as an
// integer, 2.5 switches to doubles and loses against 3.0, then 4 is read as a double and wins, so
// the result is the object 4.
bool consider(ExtremeSearch& search, const OstrelObjectPtr& candidate, const char* message,
              std::string& error) {
    int64_t n = 0;
    // Once in double mode integers are no longer tried as such, because bestinteger is not kept up
    // to date any more.
    if (!search.doublemode && readinteger(candidate, n)) {
        if (!search.any || search.beats(n)) {
            search.bestinteger = n;
            search.best = candidate;
        }
        search.any = true;
        return true;
    }
    double d = 0;
    if (!valuetodouble(candidate, d, error)) {
        // The conversion's own message gives way to the one naming the function the script called.
        error = translated(message);
        return false;
    }
    // The first candidate is taken without a comparison. If it is a NaN it stays the winner, since
    // no later number compares as less or greater than it.
    if (!search.any) {
        search.bestdouble = d;
        search.best = candidate;
    } else {
        // Carries the integer best over at the moment of the switch. Beyond 2^53 this rounds:
        // 9007199254740993 competes as 9007199254740992.
        if (!search.doublemode) search.bestdouble = static_cast<double>(search.bestinteger);
        if (search.beats(d)) {
            search.bestdouble = d;
            search.best = candidate;
        }
    }
    search.any = true;
    search.doublemode = true;
    return true;
}

// A vector argument takes part through the winner among its elements, found by the same
// search; nesting is bounded like every other descent into values.
bool searchextreme(const OstrelObjectList& candidates, bool greater, const char* message,
                   OstrelObjectPtr& winner, std::string& error) {
    // Applies to an empty vector argument as well as to an empty argument list, so past this point
    // there is at least one candidate.
    if (candidates.empty()) {
        error = translated(message);
        return false;
    }
    ExtremeSearch search;
    search.greater = greater;
    for (const OstrelObjectPtr& argument : candidates) {
        if (argument && argument->getkind() == kindvector) {
            // The guard has to live through the recursive call below; it is what stops a vector
            // that contains itself.
            const OstrelNestingGuard guard(argument->getdatahandler().get());
            if (!guard.admits(error)) return false;
            OstrelObjectList elements;
            OstrelObjectPtr inner;
            // The inner search has its own mode and hands back an element, not a number. A vector
            // of 1.5 and 9 yields the object 9 for max, so the outer search can still be comparing
            // integers afterwards.
            if (!argument->getvectorelements(elements, error) ||
                !searchextreme(elements, greater, message, inner, error) ||
                !consider(search, inner, message, error))
                return false;
            continue;
        }
        if (!consider(search, argument, message, error)) return false;
    }
    winner = search.best;
    return true;
}

bool extremehandler(const OstrelObjectList& arguments, bool greater, const char* message,
                    OstrelObjectPtr& result, std::string& error) {
    error.clear();
    result.reset();
    // The winner is written at the very end of a successful search, so after a failure the result
    // stays empty.
    if (!searchextreme(arguments, greater, message, result, error)) return false;
    error.clear();
    return true;
}

// ---- sum and average ----

struct NumberSum {
    // Tells which of the two fields holds the sum. In sum(1, 2, 0.5) the integer reaches 3, then
    // real becomes 3.0 + 0.5 = 3.5 and the integer is no longer used.
    bool doublemode = false;
    int64_t integer = 0;
    double real = 0;
};

// Adds the arguments into a fresh NumberSum. An empty list succeeds and leaves the integer 0, so
// callers that need at least one argument must check for that themselves.
bool addup(const OstrelObjectList& arguments, NumberSum& sum, std::string& error) {
    bool first = true;
    for (const OstrelObjectPtr& argument : arguments) {
        int64_t n = 0;
        if (!sum.doublemode && readinteger(argument, n)) {
            sum.integer = first ? n : wrappedsum(sum.integer, n);
        } else {
            double d = 0;
            if (!valuetodouble(argument, d, error)) {
                error = translated("function sum requires a number argument");
                return false;
            }
            // Starting from the number itself instead of adding it to 0 keeps the sign of a
            // negative zero.
            if (first) {
                sum.real = d;
            } else {
                if (!sum.doublemode) sum.real = static_cast<double>(sum.integer);
                sum.real += d;
            }
            sum.doublemode = true;
        }
        first = false;
    }
    return true;
}

OstrelObjectPtr sumobject(const NumberSum& sum) {
    return sum.doublemode ? makedoubleobject(withplainnan(sum.real)) : makelongobject(sum.integer);
}

}  // namespace

// The integer reading comes first so that large integers do not pass through a double and lose
// digits. A null value fits neither branch and gets the message; on failure the result is left as
// it was.
bool abshandler(const OstrelObjectPtr& value, OstrelObjectPtr& result, std::string& error) {
    int64_t n = 0;
    if (readinteger(value, n)) {
        result = makelongobject(wrappedabs(n));
    } else if (value && value->isdouble()) {
        double d = 0;
        if (!valuetodouble(value, d, error)) return false;
        result = makedoubleobject(withplainnan(std::fabs(d)));
    } else {
        error = translated("function abs requires a number argument");
        return false;
    }
    error.clear();
    return true;
}

bool minhandler(const OstrelObjectList& arguments, OstrelObjectPtr& result, std::string& error) {
    return extremehandler(arguments, false, "function min requires a number argument", result,
                          error);
}

bool maxhandler(const OstrelObjectList& arguments, OstrelObjectPtr& result, std::string& error) {
    return extremehandler(arguments, true, "function max requires a number argument", result,
                          error);
}

bool sumhandler(const OstrelObjectList& arguments, OstrelObjectPtr& result, std::string& error) {
    error.clear();
    result.reset();
    NumberSum sum;
    if (!addup(arguments, sum, error)) return false;
    result = sumobject(sum);
    return true;
}

bool averagehandler(const OstrelObjectList& arguments, OstrelObjectPtr& result,
                    std::string& error) {
    error.clear();
    result.reset();
    NumberSum sum;
    if (!addup(arguments, sum, error)) return false;
    const auto count = static_cast<int64_t>(arguments.size());
    // Must come before the remainder and division below, which would otherwise divide by zero.
    if (count == 0) {
        error = translated("function sum requires a number argument");
        return false;
    }
    // Integers are summed again in 128 bits: the wrapped 64-bit sum would make the average of
    // large numbers wrong, while their true average always fits.
    __int128 wide = 0;
    if (!sum.doublemode) {
        for (const OstrelObjectPtr& argument : arguments) {
            int64_t n = 0;
            // The return value can be ignored: the sum stayed in integer mode, so each argument
            // has already been read as an integer once.
            readinteger(argument, n);
            wide += n;
        }
        // A whole quotient stays an integer: average(2, 4) gives the integer 3, while average(1,
        // 2) has remainder 1 and goes on to the double 1.5.
        if (wide % count == 0) {
            result = makelongobject(static_cast<int64_t>(wide / count));
            return true;
        }
    }
    // A double sum is divided as the number it reads as, six decimals; an infinite or NaN sum
    // has no such text and is divided as it is.
    double total = sum.doublemode ? sum.real : static_cast<double>(wide);
    if (sum.doublemode && std::isfinite(total) && !valuetodouble(sumobject(sum), total, error)) {
        return false;
    }
    result = makedoubleobject(withplainnan(total / static_cast<double>(count)));
    error.clear();
    return true;
}

bool oddhandler(const OstrelObjectPtr& value, OstrelObjectPtr& result, std::string& error) {
    int64_t n = 0;
    if (!readinteger(value, n)) {
        error = TranslatableText("function", "interpreter") + " odd($) " +
                TranslatableText("requires an integer number argument", "interpreter");
        return false;
    }
    // The remainder takes the sign of the dividend, -3 % 2 being -1, so the test is against 0 and
    // not against 1.
    result = makelongobject(n % 2 != 0 ? 1 : 0);
    error.clear();
    return true;
}

bool roundhandler(const OstrelObjectPtr& value, const OstrelObjectPtr& digits,
                  OstrelObjectPtr& result, std::string& error) {
    int64_t places = 0;
    if (digits) {
        if (!valuetolong(digits, places, error)) return false;
        // The range also bounds the two scaling loops below. Digits are checked before the value,
        // so a bad second argument is reported even if the first is bad too.
        if (places < 0 || places > 10) {
            error = TranslatableText("function", "interpreter") + " round($$) " +
                    TranslatableText("requires an integer number", "interpreter") + " 0-10 " +
                    TranslatableText("as second argument", "interpreter");
            return false;
        }
    }
    double x = 0;
    if (!valuetodouble(value, x, error)) {
        error = TranslatableText("function", "interpreter") + " round($) " +
                TranslatableText("requires a number as first argument", "interpreter");
        return false;
    }
    // Shifts the wanted digits in front of the point, rounds there and shifts back. round(2.25, 1)
    // goes 22.5, 23, 2.3, and round(-2.25, 1) goes -22.5, -22, -2.2.
    for (int64_t i = 0; i < places; ++i) x *= 10;
    // Half up for every sign: -2.5 gives -2, -2.6 gives -3.
    x = std::floor(x + 0.5);
    for (int64_t i = 0; i < places; ++i) x /= 10;
    result = makenumberobject(x);
    error.clear();
    return true;
}

bool divhandler(const OstrelObjectPtr& dividend, const OstrelObjectPtr& divisor,
                OstrelObjectPtr& result, std::string& error) {
    int64_t a = 0;
    int64_t b = 0;
    std::string unused;
    // One operand that cannot be read as an integer is enough to pass the whole call, with the
    // original objects, to the general two-argument handler, which then also sets result and
    // error.
    if (!valuetolong(dividend, a, unused) || !valuetolong(divisor, b, unused))
        return twoargumentmathhandler("div($$)", dividend, divisor, result, error);
    // Integer division by zero is undefined in C++, so it has to be caught before the quotient is
    // formed.
    if (b == 0) {
        error = TranslatableText("division by", "interpreter") + " 0";
        return false;
    }
    // The one quotient that leaves the range wraps to itself.
    result = makelongobject(b == -1 ? static_cast<int64_t>(0 - static_cast<uint64_t>(a)) : a / b);
    error.clear();
    return true;
}

namespace {

// Serves both the single-vector and the list signature, because the search opens vector arguments
// by itself.
constexpr SystemFunctionEntry minentry = [](SystemFunctionCall& call) {
    return minhandler(call.arguments, call.result, call.error);
};
constexpr SystemFunctionEntry maxentry = [](SystemFunctionCall& call) {
    return maxhandler(call.arguments, call.result, call.error);
};
// "round(value)" hands over the left-out digits as an empty pointer.
constexpr SystemFunctionEntry roundentry = [](SystemFunctionCall& call) {
    return roundhandler(call.argument(0), call.argument(1), call.result, call.error);
};

// A fixed parameter list and an open-ended one are separate signatures, so min, max and round each
// have two rows that share one entry.
constexpr SystemFunctionRow rows[] = {
    {"odd(value)",
     [](SystemFunctionCall& call) {
         return oddhandler(call.argument(0), call.result, call.error);
     }},
    {"round(value)", roundentry},
    {"round(value,digits)", roundentry},
    {"abs(x)",
     [](SystemFunctionCall& call) {
         return abshandler(call.argument(0), call.result, call.error);
     }},
    {"min(vector)", minentry},
    {"min(x,y,...)", minentry},
    {"max(vector)", maxentry},
    {"max(x,y,...)", maxentry},
    {"sum(x,y,...)",
     [](SystemFunctionCall& call) { return sumhandler(call.arguments, call.result, call.error); }},
    {"average(x,y,...)",
     [](SystemFunctionCall& call) {
         return averagehandler(call.arguments, call.result, call.error);
     }},
    {"div(x,y)",
     [](SystemFunctionCall& call) {
         return divhandler(call.argument(0), call.argument(1), call.result, call.error);
     }},
};

}  // namespace

// The span points into a constant array with static lifetime, so callers may keep it.
std::span<const SystemFunctionRow> integerfunctionrows() {
    return rows;
}

}  // namespace ostrel
