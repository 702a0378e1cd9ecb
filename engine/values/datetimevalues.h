// Dates and times as script values: a structure with the members hour, minute
// and second (day, month, year), or a text ("h:mm:ss", "17.3.2024",
// "3/17/2024"), read into the date and time records, and a date record made
// into a structure value. The date and time system functions read every
// argument through these, so their messages are what a script sees for a
// malformed date or time. A failed read leaves the record partly filled.
#pragma once

#include <string>

#include "engine/values/datahandler.h"
#include "utility/dates.h"

namespace ostrel {

// Hour 0..24, minute and second 0..59 for a structure; then the record must
// be a valid time.
bool valuetotime(const OstrelObjectPtr& value, vivuzaderez::TimeValue& time, std::string& error);
// Day 1..31, month 1..12, year 0..8000 for a structure; a text holding "/" is
// month/day/year, any other day.month.year; then the record must be a valid
// date.
bool valuetodate(const OstrelObjectPtr& value, vivuzaderez::DateValue& date, std::string& error);
// A new structure {day, month, year} of long values; years -8000..8000.
bool datetovalue(const vivuzaderez::DateValue& date, OstrelObjectPtr& result, std::string& error);

}  // namespace ostrel
