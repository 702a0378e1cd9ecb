// Calendar dates and times of day: readers, writers, validity and day arithmetic.
#include "utility/dates.h"

#include <ctime>
#include <vector>

#include "utility/numbertext.h"
#include "utility/splitjoin.h"
#include "utility/stringbasics.h"

namespace vivuzaderez {

namespace {

const int32_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Days from 1 March of year 0 shifted so that 1.1.1970 is 0. Counting in 400-year
// eras keeps it exact for negative years; it equals a day-by-day walk over the
// same calendar, but costs the same for any distance.
int64_t daynumber(const DateValue& date) {
    const int64_t year = int64_t{date.year} - (date.month <= 2 ? 1 : 0);
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearofera = year - era * 400;
    const int64_t month = date.month;
    const int64_t dayofyear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
    const int64_t dayofera = yearofera * 365 + yearofera / 4 - yearofera / 100 + dayofyear;
    return era * 146097 + dayofera - 719468;
}

// The cursor is at the end of the text, not merely at a NUL inside it.
bool atend(const char* cursor, const std::string& text) {
    return cursor == text.c_str() + text.size();
}

// Reads "number separator" as used for the first two date fields; the number must
// lie in 1..maximum and the scan must stop on the separator, which is consumed.
bool scandatefield(const char*& cursor, char separator, int32_t maximum, int32_t& field) {
    if (!scanunsigned(cursor, field)) return false;
    if (field < 1 || field > maximum || *cursor != separator) return false;
    ++cursor;
    return true;
}

// The two written date forms differ in field order, separator and year range;
// the German one also takes a signed year.
struct DateForm {
    char separator;
    bool dayfirst;
    bool signedyear;
    int32_t minimumyear;
    int32_t maximumyear;
};

bool parsedateform(const std::string& text, const DateForm& form, DateValue& date) {
    date = DateValue{};
    if (text.empty()) return false;
    const char* cursor = skipblanks(text.c_str());
    int32_t& first = form.dayfirst ? date.day : date.month;
    int32_t& second = form.dayfirst ? date.month : date.day;
    if (!scandatefield(cursor, form.separator, form.dayfirst ? 31 : 12, first)) return false;
    if (!scandatefield(cursor, form.separator, form.dayfirst ? 12 : 31, second)) return false;
    const char* yearstart = cursor;
    const bool scanned =
        form.signedyear ? scansignedint(cursor, date.year) : scanunsigned(cursor, date.year);
    if (!scanned || date.year < form.minimumyear || date.year > form.maximumyear) return false;
    // A year written with exactly two digits means one of 2000..2099; " 24" and
    // "-24" take three characters, and "-5" is a sign and a digit: all stay as written.
    if (cursor - yearstart == 2 && isasciidigit(yearstart[0]) && isasciidigit(yearstart[1])) {
        date.year += 2000;
    }
    return atend(skipblanks(cursor), text) && isdatevalid(date);
}

}  // namespace

bool isleapyear(int32_t year) {
    if (year % 400 == 0) return true;
    if (year % 100 == 0) return false;
    return year % 4 == 0;
}

int32_t monthdays(int32_t month, int32_t year) {
    if (month < 1 || month > 12) return 0;
    if (month == 2) return isleapyear(year) ? 29 : 28;
    return kMonthDays[month - 1];
}

bool isdatevalid(const DateValue& date) {
    return date.month >= 1 && date.month <= 12 && date.year >= -8000 && date.year <= 8000 &&
           date.day >= 1 && date.day <= monthdays(date.month, date.year);
}

bool istimevalid(const TimeValue& time) {
    return time.hour >= 0 && time.hour <= 24 && time.minute >= 0 && time.minute <= 60 &&
           time.second >= 0 && time.second <= 60;
}

bool parsedategerman(const std::string& text, DateValue& date) {
    return parsedateform(text, DateForm{'.', true, true, -3000, 3000}, date);
}

bool parsedateenglish(const std::string& text, DateValue& date) {
    return parsedateform(text, DateForm{'/', false, false, 1, 3000}, date);
}

DateValue parsedatetext(const std::string& text) {
    DateValue date;
    const bool ok = text.find('/') != std::string::npos ? parsedateenglish(text, date)
                                                        : parsedategerman(text, date);
    if (!ok || !isdatevalid(date)) return DateValue{};
    return date;
}

bool splittime(const std::string& text, TimeValue& time) {
    time = TimeValue{};
    std::vector<std::string> parts;
    split(text, ":", parts);
    if (parts.size() < 2 || parts.size() > 3) return false;
    int32_t fields[3] = {0, 0, 0};
    // Two fields are minutes and seconds, so they fill the record from the back.
    const size_t first = 3 - parts.size();
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part.empty()) return false;
        const char* cursor = part.c_str();
        if (!scanunsigned(cursor, fields[first + i])) return false;
        if (!atend(skipblanks(cursor), part)) return false;
    }
    time.hour = fields[0];
    time.minute = fields[1];
    time.second = fields[2];
    return istimevalid(time);
}

TimeValue parsetimetext(const std::string& text) {
    TimeValue time;
    if (!splittime(text, time)) return TimeValue{};
    return time;
}

std::string dategerman(const DateValue& date) {
    return val2str(date.day) + "." + val2str(date.month) + "." + val2str(date.year);
}

std::string dateenglish(const DateValue& date) {
    return val2str(date.month) + "/" + val2str(date.day) + "/" + val2str(date.year);
}

std::string twodigits(int32_t value) {
    return padleft(val2str(value), 2, '0');
}

std::string timetext(const TimeValue& time) {
    return twodigits(time.hour) + ":" + twodigits(time.minute) + ":" + twodigits(time.second);
}

int32_t secondsofday(const TimeValue& time) {
    if (!istimevalid(time)) return -1;
    return time.hour * 3600 + time.minute * 60 + time.second;
}

bool isdatebefore(const DateValue& a, const DateValue& b) {
    if (a.year != b.year) return a.year < b.year;
    if (a.month != b.month) return a.month < b.month;
    return a.day < b.day;
}

DateValue nextday(const DateValue& date) {
    DateValue next = date;
    advanceday(next);
    return next;
}

void advanceday(DateValue& date) {
    // The input is not validated, so the steps are written to roll over instead of
    // overflowing: a day at or past the month's end starts the next month.
    if (date.day < monthdays(date.month, date.year)) {
        ++date.day;
        return;
    }
    date.day = 1;
    if (date.month < 12) {
        ++date.month;
        return;
    }
    date.month = 1;
    date.year = static_cast<int32_t>(static_cast<uint32_t>(date.year) + 1u);
}

int32_t daysbetween(const DateValue& from, const DateValue& to) {
    if (!isdatevalid(from) || !isdatevalid(to)) return 0;
    return static_cast<int32_t>(daynumber(to) - daynumber(from));
}

int32_t weekday(const DateValue& date) {
    const int32_t days = daysbetween(DateValue{1, 1, 2000}, date);
    // 1.1.2000 was a Saturday (6); the remainder is taken non-negative.
    return ((days % 7) + 7 + 6) % 7;
}

LocalDateTime localtimeof(int64_t seconds) {
    const auto moment = static_cast<std::time_t>(seconds);
    std::tm parts{};
    localtime_r(&moment, &parts);
    return {DateValue{parts.tm_mday, parts.tm_mon + 1, parts.tm_year + 1900},
            TimeValue{parts.tm_hour, parts.tm_min, parts.tm_sec}};
}

}  // namespace vivuzaderez
