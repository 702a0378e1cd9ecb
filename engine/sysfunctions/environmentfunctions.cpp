// Environment variables and random numbers. A seed gives the same numbers on every platform,
// since the generator is the engine's own. Ranges above one draw's span are a sum of draws,
// so a seed keeps giving the numbers scripts were written against; that sum is bounded, since
// a range of 2^62 would take hours of draws.
#include "engine/sysfunctions/environmentfunctions.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/sysfunctions/dispatcher.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/numbertexts.h"
#include "engine/values/object.h"
#include "utility/randomgenerator.h"

namespace ostrel {

namespace {

using vivuzaderez::drawrandom;
using vivuzaderez::randommaximum;

// The largest range that random still draws for.
constexpr int64_t largestrandomrange = int64_t{1} << 32;

// A sum of draws below the range: whole chunks of one draw's span, then the rest.
int64_t chunkedrandom(int64_t range) {
    int64_t rest = range;
    int64_t sum = 0;
    do {
        sum += drawrandom() % randommaximum;
        rest -= randommaximum;
    } while (rest >= randommaximum);
    if (rest > 1) sum += drawrandom() % rest;
    return sum;
}

bool getenvhandler(const OstrelObjectPtr& name, OstrelObjectPtr& result, std::string& error) {
    std::string variable;
    if (!valuetostring(name, variable, error)) return false;
    const char* value = std::getenv(variable.c_str());
    result = makestringobject(value != nullptr ? value : "", typetagnone);
    error.clear();
    return true;
}

// An empty value sets the variable to the empty text; it does not remove it.
bool setenvhandler(const OstrelObjectPtr& name, const OstrelObjectPtr& value,
                   OstrelObjectPtr& result, std::string& error) {
    std::string variable;
    std::string text;
    if (!valuetostring(name, variable, error) || !valuetostring(value, text, error)) return false;
    const bool set = variable.find('\0') == std::string::npos &&
                     text.find('\0') == std::string::npos &&
                     ::setenv(variable.c_str(), text.c_str(), 1) == 0;
    result = makeboolobject(set);
    error.clear();
    return true;
}

// The seed is the low 32 bits of the number, a negative one's two's complement included.
// Without a value it fails as every integer argument does.
bool startrandomhandler(const OstrelObjectPtr& seed, std::string& error) {
    int64_t number = 0;
    if (!seed) return valuetolong(seed, number, error);
    if (!texttolong(seed->tostring(), number, error)) return false;
    vivuzaderez::seedrandom(static_cast<uint32_t>(static_cast<uint64_t>(number)));
    error.clear();
    return true;
}

bool randomhandler(const OstrelObjectPtr& maximum, OstrelObjectPtr& result, std::string& error) {
    if (!maximum) {
        result = makedoubleobject(static_cast<double>(chunkedrandom(65536)) / 65536.0);
        error.clear();
        return true;
    }
    int64_t range = 0;
    if (!texttolong(maximum->tostring(), range, error)) return false;
    if (range > largestrandomrange) {
        error = "value out of range";
        return false;
    }
    int64_t value = 0;
    if (range > randommaximum)
        value = chunkedrandom(range);
    else if (range > 1)
        value = drawrandom() % range;
    result = makelongobject(value);
    error.clear();
    return true;
}

constexpr SystemFunctionEntry randomentry = [](SystemFunctionCall& call) {
    return randomhandler(call.argument(0), call.result, call.error);
};

constexpr SystemFunctionRow rows[] = {
    {"startrandom(initrandom)",
     [](SystemFunctionCall& call) { return startrandomhandler(call.argument(0), call.error); }},
    {"random(maxvalue)", randomentry},
    {"random()", randomentry},
    {"getenv(varname)",
     [](SystemFunctionCall& call) {
         return getenvhandler(call.argument(0), call.result, call.error);
     }},
    {"setenv(varname,value)",
     [](SystemFunctionCall& call) {
         return setenvhandler(call.argument(0), call.argument(1), call.result, call.error);
     }},
};

}  // namespace

std::span<const SystemFunctionRow> environmentfunctionrows() {
    return rows;
}

}  // namespace ostrel
