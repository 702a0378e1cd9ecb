// Tests of the date and time records, their readers, writers and day arithmetic.
#include "utility/dates.h"

#include <gtest/gtest.h>

namespace vivuzaderez {
namespace {

// Fields go in as day, month, year and are not checked, so tests can also build impossible dates
// such as d(30, 2, 2024).
DateValue d(int32_t day, int32_t month, int32_t year) {
    return DateValue{day, month, year};
}

TEST(Dates, LeapYearsAndMonthLengths) {
    struct Case {
        int32_t year;
        bool leap;
    };
    // The rule runs on unchanged below year 1: 0 and -400 are divisible by 400 and leap, -4 is
    // divisible by 4 and leap, while -100 is a century like 1900 and is not.
    for (const Case& testcase :
         {Case{2000, true}, Case{1900, false}, Case{2024, true}, Case{2023, false}, Case{0, true},
          Case{-4, true}, Case{-100, false}, Case{-400, true}, Case{-1, false}}) {
        EXPECT_EQ(isleapyear(testcase.year), testcase.leap) << testcase.year;
    }
    EXPECT_EQ(monthdays(2, 1900), 28);
    EXPECT_EQ(monthdays(2, 2000), 29);
    EXPECT_EQ(monthdays(4, 2024), 30);
    // A month outside 1..12 has 0 days; there is no other sign of the error.
    EXPECT_EQ(monthdays(13, 2024), 0);
    EXPECT_EQ(monthdays(0, 2024), 0);
}

TEST(Dates, Validity) {
    EXPECT_TRUE(isdatevalid(d(29, 2, 2024)));
    EXPECT_FALSE(isdatevalid(d(29, 2, 2023)));
    EXPECT_FALSE(isdatevalid(d(31, 4, 2024)));
    // Records may hold years from -8000 to 8000, both ends included. That is wider than what the
    // text reader takes, which already refuses 3001 and -3001.
    EXPECT_TRUE(isdatevalid(d(1, 1, -8000)));
    EXPECT_TRUE(isdatevalid(d(31, 12, 8000)));
    EXPECT_FALSE(isdatevalid(d(1, 1, 8001)));
    // A default record is all zeros and never a valid date, which is why the readers can return it
    // to mean "no date".
    EXPECT_FALSE(isdatevalid(DateValue{}));
    // The upper limits are inclusive and may all occur together, so the largest valid time is
    // 24:60:60.
    EXPECT_TRUE(istimevalid(TimeValue{24, 60, 60}));
    EXPECT_FALSE(istimevalid(TimeValue{25, 0, 0}));
    EXPECT_FALSE(istimevalid(TimeValue{0, -1, 0}));
}

TEST(Dates, ParseDateText) {
    struct Case {
        const char* text;
        DateValue expected;
    };
    // Dots mean day first, slashes month first. The century rule looks at the characters of the
    // year field and not at its value: "24" becomes 2024, while " 24" with its blank has three
    // characters and stays year 24.
    const Case cases[] = {
        {"27.2.2024", d(27, 2, 2024)},
        {" 1.1.2024 ", d(1, 1, 2024)},
        {"1. 3.2024", d(1, 3, 2024)},  // the field scans skip blanks
        {"1.1.24", d(1, 1, 2024)},     // two characters: 2000 added
        {"1.1.99", d(1, 1, 2099)},
        {"1.1.00", d(1, 1, 2000)},
        {"1.1. 24", d(1, 1, 24)},  // three characters: taken as written
        {"1.1.-24", d(1, 1, -24)},
        {"1.1.- 5", d(1, 1, -5)},
        {"1.1.-5", d(1, 1, -5)},  // two characters, but not two digits
        {"1.1.+5", d(1, 1, 5)},
        {"1.1.+2024", d(1, 1, 2024)},
        {"1.1.0001", d(1, 1, 1)},
        {"1.1.0000", d(1, 1, 0)},
        {"1.1.-3000", d(1, 1, -3000)},
        {"1e1.1.2024", d(10, 1, 2024)},  // exponents are numbers too
        {"2/27/2024", d(27, 2, 2024)},
        {"2/27/24", d(27, 2, 2024)},
        {" 12/31/3000 ", d(31, 12, 3000)},
        // The all-zero date for everything that is no valid date.
        {"31.4.2024", {}},
        {"0.1.2024", {}},
        {"1.13.2024", {}},
        {"1.1.", {}},
        {"1.1.2024 x", {}},
        {"1.1.3001", {}},
        {"1.1.-3001", {}},
        {"29.2.2023", {}},
        {"1,1.2024", {}},
        {"", {}},
        {"27/2/2024", {}},  // 27 is no month
        {"1/1/0", {}},      // the English reader starts at year 1
        {"1/1/-5", {}},
        {"1/1/2024/", {}},
    };
    for (const Case& testcase : cases) {
        EXPECT_EQ(parsedatetext(testcase.text), testcase.expected) << "'" << testcase.text << "'";
    }
    // A NUL inside the text is not its end.
    EXPECT_EQ(parsedatetext(std::string("1.1.2024\0x", 10)), DateValue{});
}

TEST(Dates, ReadersChooseTheirForm) {
    DateValue date;
    // Each reader refuses the other's form, so parsedatetext's choice between them cannot turn on
    // a text that both accept.
    EXPECT_FALSE(parsedategerman("2/27/2024", date));
    EXPECT_FALSE(parsedateenglish("27.2.2024", date));
    EXPECT_TRUE(parsedategerman("27.2.2024", date));
    EXPECT_EQ(date, d(27, 2, 2024));
    // The record still holds 27.2.2024 when these two reads fail, so the final check shows that a
    // failed read clears it and leaves no earlier date behind.
    EXPECT_FALSE(parsedategerman("31.4.2024", date));  // fields read, but no date
    EXPECT_FALSE(parsedategerman("", date));
    EXPECT_EQ(date, DateValue{});
}

TEST(Dates, DateTexts) {
    EXPECT_EQ(dategerman(parsedatetext("27.2.2024")), "27.2.2024");
    EXPECT_EQ(dateenglish(parsedatetext("27.2.2024")), "2/27/2024");
    EXPECT_EQ(dategerman(d(13, 2, 666)), "13.2.666");
    EXPECT_EQ(dategerman(d(1, 1, 0)), "1.1.0");
    EXPECT_EQ(dategerman(d(1, 1, -44)), "1.1.-44");
    EXPECT_EQ(twodigits(0), "00");
    EXPECT_EQ(twodigits(7), "07");
    // Two digits are a minimum width: longer numbers are not cut.
    EXPECT_EQ(twodigits(123), "123");
    // Times pad every field to two digits, dates pad none.
    EXPECT_EQ(timetext(TimeValue{13, 15, 22}), "13:15:22");
    EXPECT_EQ(timetext(TimeValue{0, 2, 45}), "00:02:45");
}

TEST(Dates, SplitTime) {
    struct Case {
        const char* text;
        bool ok;
        TimeValue fields;
    };
    const Case cases[] = {
        {"13:15:22", true, {13, 15, 22}},
        {"2:45", true, {0, 2, 45}},  // two fields: minutes and seconds
        {" 1 : 2 : 3 ", true, {1, 2, 3}},
        {"24:60:60", true, {24, 60, 60}},
        {"25:00:00", false, {25, 0, 0}},  // out of range, fields still written
        {"0:61", false, {0, 0, 61}},
        {"12", false, {}},
        {"12::30", false, {}},
        {"1:2:3:4", false, {}},
        {"", false, {}},
        {"1:x", false, {}},
        {"1:2x", false, {}},
        {"1:-2", false, {}},
        {"1e1:0", true, {0, 10, 0}},
    };
    for (const Case& testcase : cases) {
        // Starting from 9:9:9 shows what a failure writes. A malformed text such as "12" clears
        // the fields, while a well-formed one out of range, such as "25:00:00", leaves {25, 0, 0}
        // and still returns false.
        TimeValue time{9, 9, 9};
        EXPECT_EQ(splittime(testcase.text, time), testcase.ok) << testcase.text;
        EXPECT_EQ(time, testcase.fields) << testcase.text;
    }
    // Here the out-of-range fields are dropped too, so a result of 0:0:0 may be midnight or a
    // failure; a caller who must tell them apart needs splittime.
    EXPECT_EQ(parsetimetext("25:00:00"), TimeValue{});
    EXPECT_EQ(parsetimetext("nonsense"), TimeValue{});
    EXPECT_EQ(secondsofday(parsetimetext("2:45")), 165);
    // 13 * 3600 + 15 * 60 + 22 = 47722.
    EXPECT_EQ(secondsofday(parsetimetext("13:15:22")), 47722);
    EXPECT_EQ(secondsofday(TimeValue{24, 60, 60}), 90060);
    // Invalid times give -1 because 0 is a real count, that of midnight.
    EXPECT_EQ(secondsofday(TimeValue{1, 61, 0}), -1);
    EXPECT_EQ(secondsofday(TimeValue{-1, 0, 0}), -1);
}

TEST(Dates, OrderAndNextDay) {
    EXPECT_TRUE(isdatebefore(d(29, 2, 2024), d(1, 3, 2024)));
    EXPECT_FALSE(isdatebefore(d(1, 3, 2024), d(29, 2, 2024)));
    EXPECT_FALSE(isdatebefore(d(1, 3, 2024), d(1, 3, 2024)));
    // Year 0 exists, so the last day of year -1 comes right before 1.1.0.
    EXPECT_TRUE(isdatebefore(d(31, 12, -1), d(1, 1, 0)));
    EXPECT_EQ(nextday(d(29, 2, 2024)), d(1, 3, 2024));
    EXPECT_EQ(nextday(d(28, 2, 2023)), d(1, 3, 2023));
    EXPECT_EQ(nextday(d(31, 12, 2024)), d(1, 1, 2025));
    EXPECT_EQ(nextday(d(31, 12, -1)), d(1, 1, 0));
    EXPECT_EQ(nextday(d(5, 13, 2024)), d(1, 1, 2025));  // a month outside 1..12 rolls over
    // The largest 32-bit day must be compared with the month's length before it is raised; adding
    // 1 first would overflow.
    EXPECT_EQ(nextday(d(2147483647, 1, 1)), d(1, 2, 1));
    DateValue date = d(30, 4, 2024);
    advanceday(date);
    EXPECT_EQ(date, d(1, 5, 2024));
}

TEST(Dates, DaysBetween) {
    struct Case {
        DateValue from, to;
        int32_t days;
    };
    // The count is the number of day steps, negative when going back. From 1.3.2024 to 1.3.2025 is
    // 365, since 29.2.2024 lies before the start; year 0 is leap and has 366. An invalid date on
    // either side gives 0, the same as two equal dates.
    const Case cases[] = {
        {d(1, 3, 2024), d(1, 3, 2025), 365},      {d(1, 1, 2022), d(1, 3, 2024), 790},
        {d(13, 2, 666), d(27, 11, 2024), 496287}, {d(1, 1, 0), d(1, 1, 1), 366},
        {d(1, 3, 2025), d(1, 3, 2024), -365},     {d(1, 3, 2024), d(1, 3, 2024), 0},
        {d(30, 2, 2024), d(1, 3, 2024), 0},       {d(1, 3, 2024), d(30, 2, 2024), 0},
        {d(29, 2, 2024), d(1, 3, 2028), 1462},    {d(1, 1, -8000), d(31, 12, 8000), 5844245},
    };
    for (const Case& testcase : cases) {
        EXPECT_EQ(daysbetween(testcase.from, testcase.to), testcase.days)
            << dategerman(testcase.from) << " .. " << dategerman(testcase.to);
    }
}

// Every day step across year 0, negative leap years and century rules adds
// exactly one day to the count from a fixed start.
TEST(Dates, DaysBetweenFollowsTheDayWalk) {
    const DateValue start = d(29, 2, -404);
    DateValue date = start;
    // 900 * 366 = 329400 steps, almost 902 years of 365.2425 days, which take the walk from -404
    // across the leap centuries -400, 0 and 400 and the common ones between them.
    for (int32_t walked = 0; walked < 900 * 366; ++walked) {
        // ASSERT stops at the first wrong day; EXPECT would go on to report hundreds of thousands.
        ASSERT_EQ(daysbetween(start, date), walked) << dategerman(date);
        ASSERT_EQ(daysbetween(date, start), -walked) << dategerman(date);
        advanceday(date);
    }
    EXPECT_GT(date.year, 490);
}

TEST(Dates, Weekday) {
    // Days count from Sunday = 0 to Saturday = 6.
    EXPECT_EQ(weekday(d(14, 7, 2024)), 0);
    EXPECT_EQ(weekday(d(14, 5, 1967)), 0);
    EXPECT_EQ(weekday(d(31, 12, 1999)), 5);
    EXPECT_EQ(weekday(d(1, 1, 2000)), 6);
    EXPECT_EQ(weekday(d(1, 1, 1)), 1);  // a Monday in the extended calendar
    // An invalid date also gives 6, which looks like a Saturday, so callers need isdatevalid
    // first. It is not rolled over either: 1.3.2024 was a Friday, 5.
    EXPECT_EQ(weekday(d(30, 2, 2024)), 6);
}

}  // namespace
}  // namespace vivuzaderez
