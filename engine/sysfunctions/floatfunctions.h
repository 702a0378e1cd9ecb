// The mathematical functions of one and of two numbers (acos ... modf, fmod, pow, atan2) and
// the floating-point division that div falls back to. Each handler picks its function by the
// call pattern ("sqrt($)", "fmod($$)", "div($$)").
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/values/datahandler.h"

namespace ostrel {

struct SystemFunctionRow;

// A NaN of any sign becomes the positive quiet NaN, so that every NaN a script sees prints
// as "nan" (the hardware's default NaN has its sign bit set).
double withplainnan(double value);

bool oneargumentmathhandler(std::string_view pattern, const OstrelObjectPtr& value,
                            OstrelObjectPtr& result, std::string& error);
bool twoargumentmathhandler(std::string_view pattern, const OstrelObjectPtr& first,
                            const OstrelObjectPtr& second, OstrelObjectPtr& result,
                            std::string& error);

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> floatfunctionrows();

}  // namespace ostrel
