// The clock and time-of-day functions of scripts: the tick count and the seconds since 1970,
// the local date and time as texts or a structure, and conversions between seconds, time texts
// ("h:mm:ss" or "mm:ss") and time structures {hour, minute, second}.
#pragma once

#include <cstdint>
#include <span>

namespace ostrel {

struct SystemFunctionRow;

// The largest number of seconds seconds2time accepts: 24:59:59.
inline constexpr int64_t largesttimeofdayseconds = 24 * 3600 + 59 * 60 + 59;

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> clockfunctionrows();

}  // namespace ostrel
