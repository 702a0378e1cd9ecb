// Calendar dates and times of day as plain records of three integers, with the
// readers for the German ("27.2.2024") and English ("2/27/2024") date forms, the
// time reader ("h:mm:ss" or "mm:ss"), their text forms, validity, comparison,
// day steps, day counts and the weekday.
//
// The calendar is the Gregorian one extended backwards without change: year 0
// exists and negative years follow the same leap-year rule.
#pragma once

#include <cstdint>
#include <string>

namespace vivuzaderez {

// A date; the all-zero value stands for "no valid date".
struct DateValue {
    int32_t day = 0;
    int32_t month = 0;
    int32_t year = 0;
    bool operator==(const DateValue&) const = default;
};

// A time of day; 24 hours and 60 minutes or seconds are in range.
struct TimeValue {
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    bool operator==(const TimeValue&) const = default;
};

// A moment of the platform's local time: month 1..12, the full year.
struct LocalDateTime {
    DateValue date;
    TimeValue time;
};
// The local date and time of day of a moment given in seconds since 1970.
LocalDateTime localtimeof(int64_t seconds);

bool isleapyear(int32_t year);
int32_t monthdays(int32_t month, int32_t year);
bool isdatevalid(const DateValue& date);
bool istimevalid(const TimeValue& time);

bool parsedategerman(const std::string& text, DateValue& date);
bool parsedateenglish(const std::string& text, DateValue& date);
DateValue parsedatetext(const std::string& text);
bool splittime(const std::string& text, TimeValue& time);
TimeValue parsetimetext(const std::string& text);

std::string dategerman(const DateValue& date);
std::string dateenglish(const DateValue& date);
std::string twodigits(int32_t value);
std::string timetext(const TimeValue& time);
int32_t secondsofday(const TimeValue& time);

bool isdatebefore(const DateValue& a, const DateValue& b);
DateValue nextday(const DateValue& date);
void advanceday(DateValue& date);
int32_t daysbetween(const DateValue& from, const DateValue& to);
int32_t weekday(const DateValue& date);

}  // namespace vivuzaderez
