// Date and time values: structure members in their fixed order and ranges,
// texts in either date form, and the messages a script sees.
#include <gtest/gtest.h>

#include "engine/values/datetimevalues.h"
#include "engine/values/tests/testhandlers.h"

namespace ostrel {
namespace {

using vivuzaderez::DateValue;
using vivuzaderez::TimeValue;

// Checks the conversions between script values and the plain time and date records, in both
// directions for dates. The tables pair an input with the returned flag, the exact error text and
// the record left behind, because a failed read can leave a partly filled record that shows how
// far it got. The two helpers build the inputs: an untagged text, or a structure whose members are
// given as texts, so number parsing is exercised too. The last tests turn a record into a
// structure and read it back.
OstrelObjectPtr text(const char* t) {
    return makestringobject(t, typetagnone);
}

// The map sorts its keys, so the order in which a case lists its members has no influence on the
// order in which they are read.
OstrelObjectPtr record(const std::map<std::string, std::string>& members) {
    return makestringstructureobject(members);
}

TEST(TimeValues, StructuresAndTexts) {
    struct Case {
        const char* what;
        OstrelObjectPtr value;
        bool ok;
        TimeValue time;  // also what a failed read leaves
        const char* message;
    };
    // Members are stored one at a time as hour, minute, second, and reading stops at the first bad
    // one: hour 1 with minute 60 leaves {1, 0, 0}, and a bad second leaves {1, 2, 0}. A missing
    // member is noticed before anything is stored, so hour 1 and minute 2 without a second leave
    // {0, 0, 0}. Members with other names, such as x, are ignored. A text that parses but is out
    // of range keeps its parsed numbers, as 25:00:00 does.
    const Case cases[] = {
        {"full structure",
         record({{"hour", "13"}, {"minute", "15"}, {"second", "22"}, {"x", "y"}}),
         true,
         {13, 15, 22},
         ""},
        {"hour 24",
         record({{"hour", "24"}, {"minute", "0"}, {"second", "0"}}),
         true,
         {24, 0, 0},
         ""},
        {"minute 60",
         record({{"hour", "1"}, {"minute", "60"}, {"second", "0"}}),
         false,
         {1, 0, 0},
         "value out of range 0-59"},
        {"hour 25",
         record({{"hour", "25"}, {"minute", "0"}, {"second", "0"}}),
         false,
         {0, 0, 0},
         "value out of range 0-24"},
        {"second not a number",
         record({{"hour", "1"}, {"minute", "2"}, {"second", "x"}}),
         false,
         {1, 2, 0},
         "long value expected"},
        {"no second",
         record({{"hour", "1"}, {"minute", "2"}}),
         false,
         {0, 0, 0},
         "time structure expected (must contain keys hour, minute, second"},
        {"text h:mm:ss", text("13:15:22"), true, {13, 15, 22}, ""},
        {"text mm:ss", text("2:45"), true, {0, 2, 45}, ""},
        {"text out of range",
         text("25:00:00"),
         false,
         {25, 0, 0},
         "existing time string expected (e.g. h:mm:ss or mm:ss)"},
        {"word",
         text("abc"),
         false,
         {0, 0, 0},
         "existing time string expected (e.g. h:mm:ss or mm:ss)"},
        {"null value",
         makenullobject(),
         false,
         {0, 0, 0},
         "existing time string expected (e.g. h:mm:ss or mm:ss)"},
        {"empty pointer", nullptr, false, {0, 0, 0}, "time structure or string expected"},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(testcase.what);
        // The nines and the stale text are markers: zeros in an expected record show that the call
        // resets it, and an empty message on success shows that the error is cleared.
        TimeValue time{9, 9, 9};
        std::string error = "stale";
        EXPECT_EQ(valuetotime(testcase.value, time, error), testcase.ok);
        EXPECT_EQ(error, testcase.message);
        EXPECT_EQ(time, testcase.time);
    }
}

TEST(TimeValues, NullMembersCountAsMissing) {
    OstrelObjectPtr value = record({{"hour", "1"}, {"minute", "2"}});
    OstrelObjectPtr member;
    std::string error;
    // Access creates the missing member, so the key second now exists with a null value. The read
    // must still report a missing key, not "long value expected".
    ASSERT_TRUE(value->accessstructuremember("second", member, error));  // a null member
    TimeValue time;
    EXPECT_FALSE(valuetotime(value, time, error));
    EXPECT_EQ(error, "time structure expected (must contain keys hour, minute, second");
}

TEST(DateValues, StructuresAndTexts) {
    struct Case {
        const char* what;
        OstrelObjectPtr value;
        bool ok;
        DateValue date;
        const char* message;
    };
    // The order is day, month, year, so year -5 leaves {1, 1, 0} and month 13 leaves {1, 0, 0}.
    // Whether the day exists in its month is tested after all three are stored, which is why 31
    // April keeps its numbers. In texts, dots put the day first and slashes the month first. A
    // vector gets the message for texts; just the empty pointer has a message of its own.
    const Case cases[] = {
        {"structure",
         record({{"day", "17"}, {"month", "3"}, {"year", "2024"}}),
         true,
         {17, 3, 2024},
         ""},
        {"German text", text("17.3.2024"), true, {17, 3, 2024}, ""},
        {"English text", text("3/17/2024"), true, {17, 3, 2024}, ""},
        {"year -5",
         record({{"day", "1"}, {"month", "1"}, {"year", "-5"}}),
         false,
         {1, 1, 0},
         "value out of range 0-8000"},
        {"month 13",
         record({{"day", "1"}, {"month", "13"}, {"year", "2024"}}),
         false,
         {1, 0, 0},
         "value out of range 1-12"},
        {"day 0",
         record({{"day", "0"}, {"month", "1"}, {"year", "2024"}}),
         false,
         {0, 0, 0},
         "value out of range 1-31"},
        {"31 April",
         record({{"day", "31"}, {"month", "4"}, {"year", "2024"}}),
         false,
         {31, 4, 2024},
         "invalid date used"},
        {"no year",
         record({{"day", "1"}, {"month", "1"}}),
         false,
         {0, 0, 0},
         "date structure expected (must contain keys day, month, year"},
        {"31.4.2024 as text",
         text("31.4.2024"),
         false,
         {31, 4, 2024},
         "existing date string expected (e.g. 17.3.2024 or 3/17/2024)"},
        {"vector",
         makestringvectorobject({"17", "3", "2024"}),
         false,
         {0, 0, 0},
         "existing date string expected (e.g. 17.3.2024 or 3/17/2024)"},
        {"empty pointer", nullptr, false, {0, 0, 0}, "date structure or string expected"},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(testcase.what);
        DateValue date{9, 9, 9};
        std::string error = "stale";
        EXPECT_EQ(valuetodate(testcase.value, date, error), testcase.ok);
        EXPECT_EQ(error, testcase.message);
        EXPECT_EQ(date, testcase.date);
    }
}

TEST(DateValues, RecordToStructure) {
    struct Case {
        DateValue date;
        const char* text;  // null: invalid
    };
    // Negative years down to -8000 can be written here, although reading a structure accepts 0 to
    // 8000 only, so year -5 does not survive a round trip. 29 February passes for 2024, a leap
    // year, and fails for 2023.
    const Case cases[] = {
        {{13, 5, 2019}, "{day: 13, month: 5, year: 2019}"},
        {{29, 2, 2024}, "{day: 29, month: 2, year: 2024}"},
        {{1, 1, -5}, "{day: 1, month: 1, year: -5}"},
        {{1, 1, -8000}, "{day: 1, month: 1, year: -8000}"},
        {{29, 2, 2023}, nullptr},
        {{1, 1, 8001}, nullptr},
        {{0, 0, 0}, nullptr},
        {{1, 13, 2024}, nullptr},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(::testing::Message() << testcase.date.day << "." << testcase.date.month << "."
                                          << testcase.date.year);
        // Starts as a non-empty pointer, so the nullptr check in the failing branch proves that
        // the call resets it.
        OstrelObjectPtr result = makenullobject();
        std::string error = "stale";
        if (testcase.text) {
            // This has to be an ASSERT because the lines below dereference result. It leaves the
            // whole test, so the remaining cases are not run after a failure.
            ASSERT_TRUE(datetovalue(testcase.date, result, error));
            EXPECT_EQ(error, "");
            EXPECT_EQ(result->tostring(), testcase.text);
            OstrelObjectPtr day;
            ASSERT_TRUE(result->getstructuremember("day", day, error));
            // The members come out tagged as longs, unlike the text members the reading tests use.
            EXPECT_EQ(day->gettypetag(), typetaglong);
        } else {
            EXPECT_FALSE(datetovalue(testcase.date, result, error));
            // One message serves every invalid date, whichever part is wrong.
            EXPECT_EQ(error, "result date is invalid");
            EXPECT_EQ(result, nullptr);
        }
    }
}

TEST(DateValues, RoundTrip) {
    OstrelObjectPtr value;
    std::string error;
    // Feeds the reader the long members the writer makes. The year must lie within 0 to 8000, the
    // range both directions accept.
    ASSERT_TRUE(datetovalue({29, 2, 2024}, value, error));
    DateValue date;
    ASSERT_TRUE(valuetodate(value, date, error));
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(date, (DateValue{29, 2, 2024}));
}

}  // namespace
}  // namespace ostrel
