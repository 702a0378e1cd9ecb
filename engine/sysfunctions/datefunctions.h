// The calendar-date functions of scripts: today's date, reading date texts in the German
// ("17.3.2024") and English ("3/17/2024") forms, writing both forms, the weekday, validity,
// day counts and order. Dates come as structures {day, month, year} or as texts.
#pragma once

#include <span>

namespace ostrel {

struct SystemFunctionRow;

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> datefunctionrows();

}  // namespace ostrel
