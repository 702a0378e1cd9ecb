// Date and time values: reading the three members of a structure in a fixed
// order with range checks, or a text through the date and time readers.
#include "engine/values/datetimevalues.h"

#include <cstdint>
#include <map>

#include "engine/values/casts.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/numbertexts.h"
#include "engine/values/object.h"

namespace ostrel {

namespace {

using vivuzaderez::DateValue;
using vivuzaderez::TimeValue;

// Turns script values into date and time records, and a date record back into a structure value. A
// structure is read by readrecordfields from a table of member names and bounds; a value of
// another kind is made into text and split or parsed. Both routes end in one validity check of the
// whole record, because bounds on single members cannot tell whether the members fit together.
// Results come back through reference parameters, with false and an error text on failure and a
// cleared error on success.
struct RecordField {
    const char* name;
    int32_t minimum;
    int32_t maximum;
};

using MemberTexts = std::map<std::string, std::string>;

// The three members of a date or time structure, checked for presence first
// and then converted in order; each field is written as soon as it is read.
bool readrecordfields(const OstrelObjectPtr& value, const RecordField (&fields)[3],
                      int32_t* const (&targets)[3], const char* missing, std::string& error) {
    MemberTexts texts;
    if (!valuetostringmap(value, texts, error)) return false;
    // Since this loop finishes before a conversion starts, a structure with hour 99 and no minute
    // is reported as lacking keys, not as out of range. Members with other names are ignored.
    for (const RecordField& field : fields) {
        if (!texts.contains(field.name)) {
            error = missing;
            return false;
        }
    }
    // The index pairs fields[i] with targets[i], so a caller must list both in the same order.
    // With hour 7 and minute 75, hour is already stored when minute fails, and second keeps what
    // the caller's reset gave it.
    for (size_t i = 0; i < 3; ++i)
        if (!texttointinrange(texts[fields[i].name], fields[i].minimum, fields[i].maximum,
                              *targets[i], error))
            return false;
    return true;
}

}  // namespace

bool valuetotime(const OstrelObjectPtr& value, TimeValue& time, std::string& error) {
    // Resetting first keeps values of an earlier read out of the record, whichever way this call
    // ends.
    time = TimeValue{};
    error.clear();
    if (!value) {
        error = "time structure or string expected";
        return false;
    }
    if (value->getkind() == kindstructure) {
        static constexpr RecordField fields[3] = {
            {"hour", 0, 24}, {"minute", 0, 59}, {"second", 0, 59}};
        if (!readrecordfields(value, fields, {&time.hour, &time.minute, &time.second},
                              "time structure expected (must contain keys hour, minute, second",
                              error))
            return false;
    } else {
        std::string text;
        if (!valuetostring(value, text, error)) return false;
        if (!vivuzaderez::splittime(text, time)) {
            error = "existing time string expected (e.g. h:mm:ss or mm:ss)";
            return false;
        }
    }
    // Needed after both routes: hour 24 with minute 30 passes the table above, so only this check
    // can judge the combination.
    if (!vivuzaderez::istimevalid(time)) {
        error = "invalid time used";
        return false;
    }
    error.clear();
    return true;
}

bool valuetodate(const OstrelObjectPtr& value, DateValue& date, std::string& error) {
    date = DateValue{};
    error.clear();
    if (!value) {
        error = "date structure or string expected";
        return false;
    }
    if (value->getkind() == kindstructure) {
        // The day limit is the same for every month, so day 31 with month 2 gets through here and
        // is left to isdatevalid.
        static constexpr RecordField fields[3] = {
            {"day", 1, 31}, {"month", 1, 12}, {"year", 0, 8000}};
        if (!readrecordfields(value, fields, {&date.day, &date.month, &date.year},
                              "date structure expected (must contain keys day, month, year", error))
            return false;
    } else {
        std::string text;
        if (!valuetostring(value, text, error)) return false;
        // The slash alone picks the reader, and there is no second try with the other one:
        // "3/17/2024" is read month first, "17.3.2024" day first.
        const bool read = text.find('/') != std::string::npos
                              ? vivuzaderez::parsedateenglish(text, date)
                              : vivuzaderez::parsedategerman(text, date);
        if (!read) {
            error = "existing date string expected (e.g. 17.3.2024 or 3/17/2024)";
            return false;
        }
    }
    if (!vivuzaderez::isdatevalid(date)) {
        error = "invalid date used";
        return false;
    }
    error.clear();
    return true;
}

bool datetovalue(const DateValue& date, OstrelObjectPtr& result, std::string& error) {
    result.reset();
    // Validity allows years -8000..8000, wider than a structure read accepts.
    if (!vivuzaderez::isdatevalid(date)) {
        error = "result date is invalid";
        return false;
    }
    // Such a structure need not be readable again: year -44 can be written here, but valuetodate
    // refuses it for its minimum of 0.
    result = makestructureobject({{"day", makelongobject(date.day)},
                                  {"month", makelongobject(date.month)},
                                  {"year", makelongobject(date.year)}});
    error.clear();
    return true;
}

}  // namespace ostrel
