// Clock and time functions: the suite's cases, the bounds of seconds2time over the whole
// 64-bit value, time texts of two and three fields, the padded and unpadded text forms, the
// member order of the structures, and the context's 64-bit tick count.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "engine/testsupport/scriptrun.h"
#include "platform/tests/scratchfolder.h"

namespace ostrel {
namespace {

using testing::runtestscript;

TEST(ClockFunctions, SuiteCases) {
    testing::expectscripts({
        {"sysfuncgetdatestring", "var date = getdatestring(); length(split(date, '.'))", "3"},
        {"sysfuncgettimestring", "var time = gettimestring(); like(time, '??:??:??')", "1"},
        {"sysfuncgetdatetime", "var datetime = getdatetime(); datetime.year >= 2020", "1"},
        {"sysfunctime2seconds", "time2seconds('1:05')", "65"},
        {"sysfunctime2seconds", "time2seconds('10:11:12')", "36672"},
        {"sysfunctime2seconds", "time2seconds('0:67')",
         "<error> sysfunctime2seconds Line 1 Col 1 existing time string expected (e.g. h:mm:ss "
         "or mm:ss)"},
        {"sysfuncseconds2time", "seconds2time(67)", "{hour: 0, minute: 1, second: 7}"},
    });
}

TEST(ClockFunctions, ConversionsAndTheirBounds) {
    testing::expectscripts({
        {"t", "seconds2time(0)", "{hour: 0, minute: 0, second: 0}"},
        {"t", "seconds2time(89999)", "{hour: 24, minute: 59, second: 59}"},
        {"t", "seconds2time(90000)", "<error> t Line 1 Col 1 result time is invalid"},
        {"t", "seconds2time(-1)", "<error> t Line 1 Col 1 result time is invalid"},
        // Only the low 32 bits of this one would read as 67.
        {"t", "seconds2time(4294967363)", "<error> t Line 1 Col 1 result time is invalid"},
        {"t", "seconds2time('x')", "<error> t Line 1 Col 1 long value expected"},
        {"t", "parsetime('1:2:3')", "{hour: 1, minute: 2, second: 3}"},
        {"t", "parsetime('24:60:60')", "{hour: 24, minute: 60, second: 60}"},
        {"t", "parsetime('5:07 ')", "{hour: 0, minute: 5, second: 7}"},
        {"t", "parsetime('1::3')",
         "<error> t Line 1 Col 1 invalid time string (should be h:mm:ss or mm:ss)"},
        {"t", "parsetime('a:b')",
         "<error> t Line 1 Col 1 invalid time string (should be h:mm:ss or mm:ss)"},
        // A lone number is no time.
        {"t", "parsetime('5')",
         "<error> t Line 1 Col 1 invalid time string (should be h:mm:ss or mm:ss)"},
        {"t", "parsetime('25:00:00')",
         "<error> t Line 1 Col 1 invalid time string (should be h:mm:ss or mm:ss)"},
        {"t", "time2text(parsetime('5:07'))", "00:05:07"},
        {"t", "time2shorttext('5:07')", "00:05:07"},
        {"t", "time2text({hour: 1, minute: 2, second: 3})", "01:02:03"},
        {"t", "time2seconds({hour: 1, minute: 2})",
         "<error> t Line 1 Col 1 time structure expected (must contain keys hour, minute, second"},
        {"t", "time2seconds(seconds2time(36672))", "36672"},
        {"t", "gettimestring(0)", "0:00:00"},
        {"t", "gettimestring(90000)", "25:00:00"},
        {"t", "gettimestring(2147483647)", "596523:14:07"},
        {"t", "gettimestring(-5)", "<error> t Line 1 Col 1 value out of range 0-2147483647"},
        {"t", "gettimestring(2147483648)",
         "<error> t Line 1 Col 1 value out of range 0-2147483647"},
    });
}

TEST(ClockFunctions, LocalTimeForms) {
    const std::string datetime = runtestscript("getdatetime()").result;
    // Members in name order.
    EXPECT_EQ(datetime.find("{day: "), 0u) << datetime;
    for (const char* member : {", hour: ", ", minute: ", ", month: ", ", second: ", ", year: "}) {
        EXPECT_NE(datetime.find(member), std::string::npos) << datetime;
    }
    // The date text is not padded, and agrees with the structure's day.
    EXPECT_EQ(runtestscript("var d = getdatetime(); var s = getdatestring(); "
                            "s == d.day + '.' + d.month + '.' + d.year || d.hour == 23")
                  .result,
              "1");
    const int64_t before = std::time(nullptr);
    const int64_t seconds = std::stoll(runtestscript("timeseconds()").result);
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, before + 5);
}

class FixedClock : public testing::CapturingContext {
public:
    int64_t currentticks() override { return 5000000000123; }
};

TEST(ClockFunctions, TickCountKeepsAll64Bits) {
    FixedClock context;
    EXPECT_EQ(runtestscript(context, "timemilliseconds()").result, "5000000000123");
}

// A context that fixes its clock (as the fuzz targets' does) fixes every reading of it: none of
// the functions may look at the system's clock past it.
class StoppedClock : public testing::CapturingContext {
public:
    int64_t currentticks() override { return 42; }
    // Sunday, 17 March 2024, 09:05:07 UTC: one-digit hour, minute, second and month.
    int64_t currentseconds() override { return 1710666307; }
};

TEST(ClockFunctions, EveryReadingOfTheClockIsTheContexts) {
    {
        ostrel::testing::EnvironmentScope zone("TZ", "UTC0");
        ::tzset();
        const struct {
            const char* script;
            const char* expected;
        } cases[] = {
            {"timemilliseconds()", "42"},
            {"timeseconds()", "1710666307"},
            {"gettimestring()", "09:05:07"},
            {"getdatestring()", "17.3.2024"},
            {"getdatetime()", "{day: 17, hour: 9, minute: 5, month: 3, second: 7, year: 2024}"},
            {"datetoday()", "{day: 17, month: 3, year: 2024}"},
        };
        for (const auto& c : cases) {
            StoppedClock context;
            EXPECT_EQ(runtestscript(context, c.script).result, c.expected) << c.script;
        }
    }
    ::tzset();
}

}  // namespace
}  // namespace ostrel
