// The number aggregates and integer functions: abs, min, max, sum, average, odd, round, div.
// Integers stay exact 64-bit integers (wrapping around, never trapping) for as long as every
// operand is one; the first other number turns the computation to doubles.
#pragma once

#include <span>
#include <string>

#include "engine/values/datahandler.h"

namespace ostrel {

struct SystemFunctionRow;

bool abshandler(const OstrelObjectPtr& value, OstrelObjectPtr& result, std::string& error);
// The winning argument itself (for a vector argument, the winning element); the first of
// equal candidates wins.
bool minhandler(const OstrelObjectList& arguments, OstrelObjectPtr& result, std::string& error);
bool maxhandler(const OstrelObjectList& arguments, OstrelObjectPtr& result, std::string& error);
bool sumhandler(const OstrelObjectList& arguments, OstrelObjectPtr& result, std::string& error);
bool averagehandler(const OstrelObjectList& arguments, OstrelObjectPtr& result, std::string& error);
bool oddhandler(const OstrelObjectPtr& value, OstrelObjectPtr& result, std::string& error);
// An empty digits pointer means no digits were given.
bool roundhandler(const OstrelObjectPtr& value, const OstrelObjectPtr& digits,
                  OstrelObjectPtr& result, std::string& error);
bool divhandler(const OstrelObjectPtr& dividend, const OstrelObjectPtr& divisor,
                OstrelObjectPtr& result, std::string& error);

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> integerfunctionrows();

}  // namespace ostrel
