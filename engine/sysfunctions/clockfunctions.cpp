// Clock and time functions. The tick count is the context's 64-bit monotonic clock, so it never
// wraps; the seconds and the local time are the context's clock too, read once per call.
#include "engine/sysfunctions/clockfunctions.h"

#include <cstdint>
#include <string>

#include "engine/interpreter/contextbase.h"
#include "engine/sysfunctions/dispatcher.h"
#include "engine/values/conversions.h"
#include "engine/values/datetimevalues.h"
#include "engine/values/factories.h"
#include "utility/dates.h"
#include "utility/numbertext.h"

namespace ostrel {

namespace {

using vivuzaderez::TimeValue;

// Ends an entry successfully with a text. It returns true so that an entry can return this call
// directly, and it clears error so that no earlier message stays beside a good result.
bool giventext(SystemFunctionCall& call, const std::string& text) {
    call.result = makestringobject(text, typetagnone);
    call.error.clear();
    return true;
}

// The same ending for a finished object, which is taken by value and moved into the result.
bool givenvalue(SystemFunctionCall& call, OstrelObjectPtr value) {
    call.result = std::move(value);
    call.error.clear();
    return true;
}

// Members in name order: hour, minute, second.
OstrelObjectPtr timestructure(const TimeValue& time) {
    return makestructureobject({{"hour", makelongobject(time.hour)},
                                {"minute", makelongobject(time.minute)},
                                {"second", makelongobject(time.second)}});
}

// Splits a number of seconds into a time structure. The range check has to run on the 64-bit
// value, before the cast to int32_t.
bool seconds2timeentry(SystemFunctionCall& call) {
    int64_t seconds = 0;
    if (!valuetolong(call.argument(0), seconds, call.error)) return false;
    // The whole value counts: 4294967363 must not pass as 67.
    if (seconds < 0 || seconds > largesttimeofdayseconds) {
        call.error = "result time is invalid";
        return false;
    }
    const auto value = static_cast<int32_t>(seconds);
    // 3725 gives hour 1, minute 62 % 60 = 2 and second 5. The hour is not reduced by 24, so 86400
    // gives 24:00:00 and the largest accepted value, 89999, gives 24:59:59.
    return givenvalue(call, timestructure(TimeValue{value / 3600, value / 60 % 60, value % 60}));
}

// Two different failures are possible: a value that cannot become text reports the conversion's
// message, a text that splittime rejects reports the expected formats.
bool parsetimeentry(SystemFunctionCall& call) {
    std::string text;
    if (!valuetostring(call.argument(0), text, call.error)) return false;
    TimeValue time;
    if (!vivuzaderez::splittime(text, time)) {
        call.error = "invalid time string (should be h:mm:ss or mm:ss)";
        return false;
    }
    return givenvalue(call, timestructure(time));
}

// Serves both gettimestring rows. An empty argument pointer selects the current local time;
// otherwise the argument is a number of seconds to format.
bool gettimestringentry(SystemFunctionCall& call) {
    if (!call.argument(0)) {
        return giventext(call, vivuzaderez::timetext(call.context.localnow().time));
    }
    int64_t seconds = 0;
    // The upper limit makes the cast below lossless. It is wider than that of seconds2time: 90000
    // is within this range but is refused there.
    if (!valuetolonginrange(call.argument(0), 0, INT32_MAX, seconds, call.error)) return false;
    return giventext(call, vivuzaderez::second2time(static_cast<int32_t>(seconds)));
}

bool getdatetimeentry(SystemFunctionCall& call) {
    // One reading supplies all six members. With separate readings around midnight, the old date
    // could be paired with the new day's 00:00:00.
    const vivuzaderez::LocalDateTime now = call.context.localnow();
    return givenvalue(call, makestructureobject({{"day", makelongobject(now.date.day)},
                                                 {"hour", makelongobject(now.time.hour)},
                                                 {"minute", makelongobject(now.time.minute)},
                                                 {"month", makelongobject(now.date.month)},
                                                 {"second", makelongobject(now.time.second)},
                                                 {"year", makelongobject(now.date.year)}}));
}

// time2text, and time2shorttext, whose short form would drop a leading "0:" hour field that
// a two-digit hour never has: both give the padded text.
bool time2textentry(SystemFunctionCall& call) {
    TimeValue time;
    if (!valuetotime(call.argument(0), time, call.error)) return false;
    return giventext(call, vivuzaderez::timetext(time));
}

// Signatures may share an entry: gettimestring is listed once without and once with its argument,
// and the entry tells the two apart by the argument itself.
constexpr SystemFunctionRow rows[] = {
    {"timemilliseconds()",
     [](SystemFunctionCall& call) {
         return givenvalue(call, makelongobject(call.context.currentticks()));
     }},
    {"timeseconds()",
     [](SystemFunctionCall& call) {
         return givenvalue(call, makelongobject(call.context.currentseconds()));
     }},
    {"getdatestring()",
     [](SystemFunctionCall& call) {
         return giventext(call, vivuzaderez::dategerman(call.context.localnow().date));
     }},
    {"gettimestring()", gettimestringentry},
    {"gettimestring(seconds)", gettimestringentry},
    {"getdatetime()", getdatetimeentry},
    {"parsetime(text)", parsetimeentry},
    {"time2seconds(time)",
     [](SystemFunctionCall& call) {
         TimeValue time;
         // A value that is no valid time ends the call here with the conversion's error, before
         // any seconds are computed.
         if (!valuetotime(call.argument(0), time, call.error)) return false;
         return givenvalue(call, makelongobject(vivuzaderez::secondsofday(time)));
     }},
    {"seconds2time(seconds)", seconds2timeentry},
    {"time2shorttext(time)", time2textentry},
    {"time2text(time)", time2textentry},
};

}  // namespace

// The view refers to the static table above, so nothing is copied and the caller has nothing to
// release.
std::span<const SystemFunctionRow> clockfunctionrows() {
    return rows;
}

}  // namespace ostrel
