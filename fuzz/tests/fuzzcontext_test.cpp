// The fuzz targets' script context and heap budget: every reading of the clock gives one moment,
// in any time zone and however much time passes, and the budget counts every block a script's
// values take, the large slot arrays of vectors among them, ending the run with an error that
// says so.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <thread>

#include "engine/testsupport/scriptrun.h"
#include "engine/values/slotstorage.h"
#include "fuzzcontext.h"
#include "heapbudget.h"
#include "platform/tests/scratchfolder.h"

namespace ostrel::fuzzing {
namespace {

TEST(FuzzContext, EveryReadingOfTheClockStandsStillInAnyZone) {
    const struct {
        const char* script;
        const char* expected;
    } cases[] = {
        {"timemilliseconds()", "86400000"},
        {"timeseconds()", "1710666307"},
        {"gettimestring()", "09:05:07"},
        {"getdatestring()", "17.3.2024"},
        {"getdatetime()", "{day: 17, hour: 9, minute: 5, month: 3, second: 7, year: 2024}"},
        {"datetoday()", "{day: 17, month: 3, year: 2024}"},
    };
    {
        // A zone whose every field differs from UTC's.
        ostrel::testing::EnvironmentScope zone("TZ", "<+134537ab>-13:45:37");
        ::tzset();
        for (const auto& c : cases) {
            FuzzContext context;
            EXPECT_EQ(ostrel::testing::runtestscript(context, c.script).result, c.expected)
                << c.script;
        }
    }
    ::tzset();
}

TEST(FuzzContext, TheTickCountDoesNotMoveWhileTimePasses) {
    FuzzContext context;
    const std::string first = ostrel::testing::runtestscript(context, "timemilliseconds()").result;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ostrel::testing::runtestscript(context, "timemilliseconds()").result, first);
    EXPECT_EQ(first, std::to_string(FuzzContext::fixedticks));
}

// A vector grown by one index to this one takes an array of its own mapping in a build
// that maps large arrays: five of them fit in the budget, a sixth does not, and no single one
// is refused for its size alone.
constexpr int64_t lastindex = 3000000;
constexpr auto arraybytes = static_cast<size_t>(lastindex + 1) * sizeof(OstrelObjectPtr);
static_assert(arraybytes >= mappedslotbytes && arraybytes <= scriptheapbudget / 4);
static_assert(5 * arraybytes + (size_t{16} << 20) < scriptheapbudget &&
              6 * arraybytes > scriptheapbudget + (size_t{16} << 20));

std::string growvectors(int count, int64_t index) {
    std::string script;
    for (int i = 0; i < count; ++i) {
        const std::string name = "v" + std::to_string(i);
        script += "var " + name + " = [1]; " + name + "[" + std::to_string(index) + "]; ";
    }
    return script + "'done'";
}

TEST(FuzzHeapBudget, LargeSlotArraysOfVectorsCount) {
    if (mapslots)
        GTEST_SKIP() << "large slot arrays bypass the heap in a build without "
                        "sanitizers; the fuzz targets are always built with them";
    // The error stands at the statement that used the budget up.
    const auto exceededat = [](const std::string& script, const std::string& statement) {
        return "fuzz Line 1 Col " + std::to_string(script.find(statement) + 1) +
               " exception occured: heap budget of the fuzzed script used up";
    };
    const struct {
        std::string script;
        std::string laststatement;  // empty where the script runs to its end
    } cases[] = {
        {growvectors(5, lastindex), ""},
        {growvectors(6, lastindex), "v5[3000000]"},
        // One index that asks for half a gigabyte at once, three times over: the first ends it.
        {growvectors(3, 67108000), "v0[67108000]"},
    };
    for (const auto& c : cases) {
        FuzzContext context;
        EXPECT_EQ(runfuzzscript(context, "fuzz", c.script),
                  c.laststatement.empty() ? "" : exceededat(c.script, c.laststatement))
            << c.script;
    }
}

}  // namespace
}  // namespace ostrel::fuzzing
