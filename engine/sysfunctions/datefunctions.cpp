// Calendar-date functions. Every date argument is read with valuetodate, whose messages are
// what a script sees for a malformed date; the arithmetic is the date routines'.
#include "engine/sysfunctions/datefunctions.h"

#include <string>

#include "engine/interpreter/contextbase.h"
#include "engine/sysfunctions/dispatcher.h"
#include "engine/values/conversions.h"
#include "engine/values/datetimevalues.h"
#include "engine/values/factories.h"
#include "utility/dates.h"

namespace ostrel {

namespace {

using vivuzaderez::DateValue;

// Date arguments are read into DateValue objects, handed to a small function that makes the result
// object, and stored here with the error cleared. The two entry templates do the reading, so a
// maker such as germantext never sees an unreadable argument. parsedate and datetoday go the other
// way: they start from a DateValue and let datetovalue build the script's value.
bool given(SystemFunctionCall& call, OstrelObjectPtr value) {
    call.result = std::move(value);
    call.error.clear();
    return true;
}

// A function of one date argument.
template <OstrelObjectPtr (*make)(const DateValue&)>
bool onedateentry(SystemFunctionCall& call) {
    // The maker is a template argument rather than a parameter, which gives each date function its
    // own plain entry without a captured state.
    DateValue date;
    if (!valuetodate(call.argument(0), date, call.error)) return false;
    return given(call, make(date));
}

// A function of two date arguments.
template <OstrelObjectPtr (*make)(const DateValue&, const DateValue&)>
bool twodatesentry(SystemFunctionCall& call) {
    DateValue first;
    DateValue second;
    // The first date is read first and a failure ends the reading, so two malformed dates produce
    // only the message for date1.
    if (!valuetodate(call.argument(0), first, call.error) ||
        !valuetodate(call.argument(1), second, call.error))
        return false;
    return given(call, make(first, second));
}

OstrelObjectPtr germantext(const DateValue& date) {
    return makestringobject(vivuzaderez::dategerman(date), typetagnone);
}

OstrelObjectPtr englishtext(const DateValue& date) {
    return makestringobject(vivuzaderez::dateenglish(date), typetagnone);
}

OstrelObjectPtr weekdayvalue(const DateValue& date) {
    return makelongobject(vivuzaderez::weekday(date));
}

// The order of the arguments carries meaning: date1 of the script call is the start and date2 the
// end.
OstrelObjectPtr daysbetweenvalue(const DateValue& from, const DateValue& to) {
    return makelongobject(vivuzaderez::daysbetween(from, to));
}

OstrelObjectPtr isbeforevalue(const DateValue& first, const DateValue& second) {
    return makeboolobject(vivuzaderez::isdatebefore(first, second));
}

bool parsedateentry(SystemFunctionCall& call) {
    std::string text;
    if (!valuetostring(call.argument(0), text, call.error)) return false;
    DateValue date;
    // A single slash anywhere selects the English reader, which takes the month first: "3/17/2024"
    // goes there, "17.3.2024" to the German one. Any text without a slash, the empty one included,
    // is tried as German.
    const bool read = text.find('/') != std::string::npos
                          ? vivuzaderez::parsedateenglish(text, date)
                          : vivuzaderez::parsedategerman(text, date);
    if (!read) {
        // Both readers report only success or failure, so the message is set here and shows both
        // accepted forms.
        call.error = "invalid date string (should be 17.3.2024 or 3/17/2024)";
        return false;
    }
    // datetovalue fills the result or the error itself, so its outcome is passed on directly
    // instead of through given.
    return datetovalue(date, call.result, call.error);
}

constexpr SystemFunctionRow rows[] = {
    {"datetoday()",
     [](SystemFunctionCall& call) {
         // Today comes from the context's local time, so the context decides which day a script
         // sees.
         return datetovalue(call.context.localnow().date, call.result, call.error);
     }},
    {"parsedate(text)", parsedateentry},
    {"dategerman(date)", onedateentry<germantext>},
    {"dateenglish(date)", onedateentry<englishtext>},
    {"dateweekday(date)", onedateentry<weekdayvalue>},
    {"isvaliddate(date)",
     [](SystemFunctionCall& call) {
         // Never an error: whatever does not read as a valid date is 0.
         DateValue date;
         std::string ignored;
         // The conversion's message goes into a local text and its outcome becomes the value, so
         // the entry returns true for unreadable dates too.
         return given(call, makeboolobject(valuetodate(call.argument(0), date, ignored)));
     }},
    {"daysbetweendates(date1,date2)", twodatesentry<daysbetweenvalue>},
    {"isdatebefore(date1,date2)", twodatesentry<isbeforevalue>},
};

}  // namespace

// The span refers to an array with static storage, so it stays valid after the function returns.
std::span<const SystemFunctionRow> datefunctionrows() {
    return rows;
}

}  // namespace ostrel
