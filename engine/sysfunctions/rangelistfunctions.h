// Integer range lists: parseintrangelist turns a list such as "1,3-5 9" into a vector of long
// values in the order written.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/values/datahandler.h"

namespace ostrel {

struct SystemFunctionRow;

// More numbers than this fail with "range list too large": a short text such as
// "1-2000000000" must not be able to exhaust memory. Each number becomes a value of about 200
// bytes, so this is the cap of the number ranges in vector initialisers.
inline constexpr size_t maxrangelistcount = size_t(1) << 20;

bool parseintrangelisthandler(const OstrelObjectPtr& text, OstrelObjectPtr& result,
                              std::string& error);

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> rangelistfunctionrows();

}  // namespace ostrel
