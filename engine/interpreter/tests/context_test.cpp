// The context's options and limits, script parameters, permissions, streams, exit request and
// MIDI handle.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/tests/testsupport.h"
#include "engine/values/object.h"
#include "platform/midiout.h"
#include "utility/paths.h"
#include "utility/randomgenerator.h"

namespace ostrel {
namespace {

// Builds contexts directly in C++ and checks what their calls return and leave behind, without
// running a script. Where a failure has a reason, the call returns false or 0 and fills an error
// string. The option and file access tests walk tables of cases, and the option test takes a new
// context for each row so that no limit carries over. The random generator and the MIDI backend
// belong to the process rather than to a context, so the tests that use them set them up
// themselves.
TEST(Context, AFreshContextHasTheDefaults) {
    OstrelContextBase context;
    EXPECT_EQ(context.maxloopcount, 10000);
    EXPECT_EQ(context.maxrecursions, 100);
    EXPECT_EQ(&context.getoutputstream(), &std::cout);
    EXPECT_EQ(&context.geterrorstream(), &std::cerr);
    EXPECT_EQ(OstrelContextBase::getversion(), "1.5");
    std::ostringstream captured;
    context.setoutputstream(&captured);
    EXPECT_EQ(&context.getoutputstream(), &captured);
    // A null stream brings back std::cout, so the context does not keep pointing at captured.
    context.setoutputstream(nullptr);
    EXPECT_EQ(&context.getoutputstream(), &std::cout);
    std::string error = "stale";
    // The call only records the request and the code in the context and returns, and it empties an
    // error text left from earlier.
    EXPECT_TRUE(context.exitscript(3, error));
    EXPECT_EQ(error, "");
    EXPECT_TRUE(context.exitrequested);
    EXPECT_EQ(context.exitcode, 3);
}

TEST(Context, OnlyTheFirstContextOfTheProcessSeedsTheRandomGenerator) {
    { OstrelContextBase first; }
    // The block above has used up the one seeding, whether or not an earlier test already had.
    // Seed 5 therefore has to survive the construction of second; seeding again there would change
    // the number drawn below.
    vivuzaderez::seedrandom(5);
    OstrelContextBase second;
    EXPECT_EQ(vivuzaderez::drawrandom() % 100, 54);
}

TEST(Context, LimitOptionsAcceptOnlyTheirNumbers) {
    struct Case {
        const char* option;
        const char* value;
        const char* error;  // empty when accepted
        int64_t limit;      // the limit afterwards
    };
    // Loop counts run from 1 to INT64_MAX and recursions from 1 to 65534. Spaces around a number
    // are accepted, and an empty value is accepted but leaves the default. Exponent form counts
    // only for recursions: "1e2" gives 100, which is also the default, so it is the empty error
    // that shows it was accepted.
    const Case cases[] = {
        {"maxloopcount", "0", "invalid number for option -maxloopcount", 10000},
        {"maxloopcount", "-5", "invalid number for option -maxloopcount", 10000},
        {"maxloopcount", "12x", "invalid number for option -maxloopcount", 10000},
        {"maxloopcount", "1e3", "invalid number for option -maxloopcount", 10000},
        {"maxloopcount", "99999999999999999999", "invalid number for option -maxloopcount", 10000},
        {"maxloopcount", "9223372036854775808", "invalid number for option -maxloopcount", 10000},
        {"maxloopcount", "9223372036854775807", "", INT64_MAX},
        {"maxloopcount", "  500  ", "", 500},
        {"maxloopcount", "", "", 10000},
        {"maxrecursions", "0", "invalid number for option -maxrecursioncount", 100},
        {"maxrecursions", "65535", "invalid number for option -maxrecursioncount", 100},
        {"maxrecursions", "12x", "invalid number for option -maxrecursioncount", 100},
        {"maxrecursions", "65534", "", 65534},
        {"maxrecursions", "1e2", "", 100},
        {"maxrecursions", " 7 ", "", 7},
        {"maxrecursions", "", "", 100},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(::testing::Message() << testcase.option << "=" << testcase.value);
        OstrelContextBase context;
        // Starting from a non-empty text proves that an accepted option clears the error.
        std::string error = "stale";
        const bool accepted = context.applyoptions({{testcase.option, testcase.value}}, error);
        EXPECT_EQ(accepted, testcase.error[0] == '\0') << testcase.option << "=" << testcase.value;
        EXPECT_EQ(error, testcase.error) << testcase.option << "=" << testcase.value;
        const int64_t limit = std::string(testcase.option) == "maxloopcount"
                                  ? context.maxloopcount
                                  : context.maxrecursions;
        EXPECT_EQ(limit, testcase.limit) << testcase.option << "=" << testcase.value;
        // The option stays listed even when its value was refused.
        EXPECT_EQ(context.getoptions().size(), 1u);
    }
}

TEST(Context, OtherOptionsAndParametersBecomeVariables) {
    OstrelContextBase context;
    std::string error;
    // Visited in name order: "a" is defined before "maxrecursions" fails, and stays.
    EXPECT_FALSE(context.applyoptions({{"a", "1"}, {"maxrecursions", "0"}, {"z", "2"}}, error));
    EXPECT_EQ(context.findvariable("a", true)->tostring(), "1");
    // The failure at "maxrecursions" ends the pass, so "z" is never defined.
    EXPECT_FALSE(context.findvariable("z", true));
    ASSERT_TRUE(context.applyoptions({{"scriptfilename", "x"}}, error));
    // The first parameter defines scriptfilename, which the option above has already taken.
    EXPECT_FALSE(context.setscriptparameters({"main.ostrel", "5"}, error));
    EXPECT_EQ(error, "variable is defined multiple: scriptfilename");

    OstrelContextBase fresh;
    // The parameters after the script name are numbered from 1, and their text decides the type:
    // "5" becomes a number, "six" stays text.
    ASSERT_TRUE(fresh.setscriptparameters({"main.ostrel", "5", "six"}, error)) << error;
    EXPECT_EQ(fresh.findvariable("scriptfilename", true)->tostring(), "main.ostrel");
    EXPECT_EQ(fresh.findvariable("param1", true)->tostring(), "5");
    EXPECT_TRUE(fresh.findvariable("param1", true)->isnumber());
    EXPECT_EQ(fresh.findvariable("param2", true)->tostring(), "six");
    EXPECT_EQ(fresh.getscriptparameters().size(), 3u);
    // An empty list defines nothing, so it cannot clash with the variables from the call before.
    EXPECT_TRUE(fresh.setscriptparameters({}, error));
}

TEST(Context, WritesAreAllowedOnlyInsideTheTemporaryFolder) {
    testing::ScratchFolder scratch;
    ASSERT_FALSE(scratch.folder.empty());
    OstrelContextBase context;
    const std::string temp = vivuzaderez::gettemppath("");
    // Dropping the last character of temp removes its separator: "/tmp/" would give
    // "/tmpsibling/x", which begins like the folder's name but lies outside it. A plain prefix
    // comparison without the separator would let it through.
    const std::string sibling = temp.substr(0, temp.size() - 1) + "sibling/x";
    const std::string link = scratch.path("escape");
    // Through this link to the root, link + "/etc/passwd" reaches /etc/passwd, so the check has to
    // follow links and not just compare text.
    std::filesystem::create_directory_symlink("/", link);
    // Built by length, because a "\0" literal would convert to an empty string and the NUL cases
    // would test nothing.
    const std::string nul(1, '\0');
    struct Case {
        std::string path;
        char mode;
        bool allowed;
    };
    // Modes 'w' and 'a' are confined to the folder, while 'r' and 'i' may also go outside. The
    // folder itself and an empty path are refused for writing, and ".." is resolved before the
    // decision: "a/../file.txt" stays inside, "../escaped.txt" does not.
    const Case cases[] = {
        {temp + "file.txt", 'w', true},
        {temp + "new/folder/file.txt", 'a', true},
        {temp + "a/../file.txt", 'w', true},
        {temp + "../escaped.txt", 'w', false},
        {sibling, 'w', false},
        {link + "/etc/passwd", 'w', false},
        {"/etc/passwd", 'w', false},
        {"/etc/passwd", 'r', true},
        {"/etc/passwd", 'i', true},
        {temp, 'w', false},
        {"", 'w', false},
        // The system would stop at the NUL byte: inside the folder by the whole text, outside
        // by what the system gets, or anywhere.
        {"/etc/outside.txt" + nul + "/../../.." + temp + "y", 'w', false},
        {temp + "file.txt" + nul + "x", 'w', false},
        {temp + "file.txt" + nul + "x", 'r', false},
        {"/etc/passwd" + nul, 'i', false},
    };
    for (const Case& testcase : cases) {
        EXPECT_EQ(context.checkfileaccess(testcase.path, testcase.mode), testcase.allowed)
            << testcase.path << " " << testcase.mode;
    }
    std::string error;
    // The plain context refuses the command and quotes it in full in the error.
    EXPECT_FALSE(context.checkexecutecommand("ls -l", error));
    EXPECT_EQ(error, "no permission to execute command ls -l");
}

TEST(Context, MidiOutputOpensDeviceOneThenZeroAndClosesWithTheContext) {
    auto recorder = std::make_unique<platform::RecordingMidiOut>();
    // The reference is taken before the move hands the recorder over, as the test still has to
    // read its events.
    platform::RecordingMidiOut& recording = *recorder;
    platform::setmidioutbackend(std::move(recorder));
    {
        OstrelContextBase context;
        std::string error;
        const int64_t first = context.openmidioutput(error);
        EXPECT_NE(first, 0);
        EXPECT_EQ(context.midioutputhandle, first);
        // Opening again first closes the handle the context holds, then opens the device anew
        // under a different handle.
        const int64_t second = context.openmidioutput(error);
        EXPECT_NE(second, first);
    }
    // The number after "open" is the device, the one after "close" the handle. "close 2" comes
    // from the context's destruction at the end of the block, so the events are read only after
    // it.
    EXPECT_EQ(recording.events,
              (std::vector<std::string>{"open 1", "close 1", "open 1", "close 2"}));
    // Replacing the backend gives up the recorder, so recording must not be used from here on.
    platform::setmidioutbackend(std::make_unique<platform::NullMidiOut>());
    OstrelContextBase context;
    std::string error;
    EXPECT_EQ(context.openmidioutput(error), 0);
    EXPECT_EQ(error, "opening multimedia failed (error code: 2)");
    // The backend would otherwise stay in place for later tests in the same process.
    platform::setmidioutbackend(nullptr);
}

}  // namespace
}  // namespace ostrel
