// The program's globals go in the reverse order of their making: the log file outlives every
// other global, so a destructor that runs at the very end of the process may still log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "console/tests/programrun.h"
#include "engine/values/allocation.h"
#include "engine/values/simplevalues.h"
#include "utility/logfile.h"

namespace ostrel::testing {
namespace {

// A value that logs when it is released.
class LoggingHandler final : public OstrelObjectStringHandlerAbstractBase {
public:
    ~LoggingHandler() override { vivuzaderez::logline("released at exit", false); }
    OstrelObjectPtr duplicate() override { return nullptr; }
    bool getstring(std::string& value, std::string& error) override {
        value.clear();
        error.clear();
        return true;
    }
    bool setstring(const std::string& /*value*/, std::string& error) override {
        error.clear();
        return true;
    }
};

TEST(ProgramGlobals, LogLineFromLateDestructorReachesTheFile) {
    ScratchFolder folder;
    const std::string logpath = folder.path() + "/late.log";
    // The allocation registry is destroyed after main, releasing the handlers it remembers; the
    // log file must still be there to take their lines.
    EXPECT_EXIT(
        {
            vivuzaderez::setlogfilename(logpath);
            rememberdatahandler(std::make_shared<LoggingHandler>());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_NE(folder.readfile("late.log").find("released at exit"), std::string::npos)
        << folder.readfile("late.log");
}

}  // namespace
}  // namespace ostrel::testing
