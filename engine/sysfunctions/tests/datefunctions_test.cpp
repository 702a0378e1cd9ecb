// Calendar-date functions: the two text forms and the choice between them, two-digit years,
// validity that never fails, day counts both ways, order, weekdays far from 2000, and the
// messages of malformed date arguments.
#include <gtest/gtest.h>

#include "engine/testsupport/scriptrun.h"

namespace ostrel {
namespace {

TEST(DateFunctions, TextsAndArithmetic) {
    // The separator decides the order: dots mean day, month, year and slashes mean month, day,
    // year, so 27.2.2024 and 2/27/2024 are one day. The day count is signed, second date minus
    // first, and is 366 across 2024 because of its 29 February. Weekdays run from 0 for Sunday to
    // 6 for Saturday, and stay in that range for negative years.
    testing::expectscripts({
        {"t", "dategerman('27.2.2024')", "27.2.2024"},
        {"t", "dateenglish('27.2.2024')", "2/27/2024"},
        {"t", "dategerman('2/27/2024')", "27.2.2024"},
        {"t", "dategerman({day: 5, month: 1, year: 2024})", "5.1.2024"},
        {"t", "parsedate('29.2.2024')", "{day: 29, month: 2, year: 2024}"},
        {"t", "parsedate('29.2.2023')",
         "<error> t Line 1 Col 1 invalid date string (should be 17.3.2024 or 3/17/2024)"},
        {"t", "parsedate('1.3.24').year", "2024"},
        {"t", "parsedate('3/1/24').year", "2024"},
        // Two characters that are not two digits stay as written.
        {"t", "parsedate('1.3.-5').year", "-5"},
        {"t", "parsedate(' 1. 3.2024 ')", "{day: 1, month: 3, year: 2024}"},
        {"t", "parsedate('1.3.2024 x')",
         "<error> t Line 1 Col 1 invalid date string (should be 17.3.2024 or 3/17/2024)"},
        {"t",
         "isvaliddate('31.4.2024') + '|' + isvaliddate('30.4.2024') + '|' + "
         "isvaliddate('hello') + '|' + isvaliddate({day: 1})",
         "0|1|0|0"},
        {"t", "daysbetweendates('1.1.2024', '1.1.2025')", "366"},
        {"t", "daysbetweendates('1.1.2025', '1.1.2024')", "-366"},
        {"t", "daysbetweendates('1.1.2024', '1/1/2024')", "0"},
        {"t",
         "isdatebefore('1.1.2024', '2.1.2024') + '|' + isdatebefore('2.1.2024', "
         "'1.1.2024') + '|' + isdatebefore('1.1.2024', '1.1.2024')",
         "1|0|0"},
        {"t", "isdatebefore('31.12.2023', '1.1.2024')", "1"},
        {"t",
         "dateweekday('14.7.2024') + '|' + dateweekday('14.5.1967') + '|' + "
         "dateweekday('1.1.2000')",
         "0|0|6"},
        {"t", "dateweekday('1.1.-3000') + '|' + dateweekday('31.12.3000')", "3|3"},
    });
}

TEST(DateFunctions, MalformedDates) {
    // The message depends on the form of the argument: a complete structure with an impossible
    // day, a structure lacking a key, and a text that is no date each have their own. The last row
    // shows that the second argument is checked too.
    testing::expectscripts({
        {"t", "dategerman({day: 31, month: 4, year: 2024})",
         "<error> t Line 1 Col 1 invalid date used"},
        {"t", "dateenglish({day: 1, month: 2})",
         "<error> t Line 1 Col 1 date structure expected (must contain keys day, month, year"},
        {"t", "dateweekday('hello')",
         "<error> t Line 1 Col 1 existing date string expected (e.g. 17.3.2024 or 3/17/2024)"},
        {"t", "daysbetweendates('1.1.2024', '32.1.2024')",
         "<error> t Line 1 Col 1 existing date string expected (e.g. 17.3.2024 or 3/17/2024)"},
    });
}

TEST(DateFunctions, Today) {
    // The two functions read the clock separately, so midnight may pass between them. The days may
    // then differ, but the later reading has hour 0, which the script accepts. During that hour
    // the day comparison therefore decides nothing, and only the validity of the date is tested.
    const testing::ScriptRun run = testing::runtestscript(
        "var t = datetoday(); var d = getdatetime(); isvaliddate(t) && (t.day == d.day || "
        "d.hour == 0)");
    EXPECT_EQ(run.result, "1");
}

}  // namespace
}  // namespace ostrel
