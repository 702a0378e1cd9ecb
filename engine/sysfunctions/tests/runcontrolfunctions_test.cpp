// exit, throwexception, abort, die, sleep, wait and allowmessageprocessing: exit stops every
// statement list and leaves the low 32 bits of its code, the errors are catchable, sleep and
// wait pass their time in slices (wait pumping after each), a pump hands on at most five
// messages, and a quit message ends message processing for good.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "engine/sysfunctions/runcontrolfunctions.h"
#include "engine/sysfunctions/tests/systemcall.h"
#include "engine/testsupport/scriptrun.h"
#include "engine/values/object.h"
#include "platform/messagequeue.h"

namespace ostrel::calltest {
namespace {

TEST(RunControlFunctions, ErrorsAndTheirTexts) {
    testing::expectscripts({
        {"sysfuncdie", "die('abort')", "<error> sysfuncdie Line 1 Col 1 abort"},
        {"sysfuncexit", "exit('-17')", ""},
        {"sysfuncuserexception",
         "var result = 'nothing'; try { throwexception('myexception'); } catch(var e) { "
         "result=e.what; };result;  ",
         "myexception"},
        {"t", "abort()", "<error> t Line 1 Col 1 script aborted"},
        {"t", "die()", "<error> t Line 1 Col 1 script aborted"},
        {"t", "var x = 1;\n  abort('stop ' + x)", "<error> t Line 2 Col 3 stop 1"},
        // An empty message would read as a missing function.
        {"t", "die('')", "<error> t Line 1 Col 1 script aborted"},
        {"t", "throwexception('x')", "<error> t Line 1 Col 1 x"},
        {"t", "throwexception('')", "<error> t Line 1 Col 1 exception occured"},
        // None of them is fatal: try/catch catches each.
        {"t", "var r = ''; try { die('d'); } catch (var e) { r = e.what; } r", "d"},
        {"t", "var r = ''; try { abort(); } catch (var e) { r = e.what; } r", "script aborted"},
        {"t", "var r = 'no'; try { exit('x'); } catch (var e) { r = e.what; } r",
         "long value expected"},
        {"t", "exit(3); 'after'", ""},
        {"t", "function f() { exit(5); return 1; } var x = f(); x = 'after'", ""},
        {"t", "sleep(0); sleep(-5); sleep(1); 'slept'", "slept"},
        {"t", "sleep('x')", "<error> t Line 1 Col 1 long value expected"},
        {"t", "wait('x')", "<error> t Line 1 Col 1 long value expected"},
    });
}

TEST(RunControlFunctions, ExitKeepsTheLow32BitsOfItsCode) {
    struct ExitCase {
        const char* script;
        int32_t code;
    };
    for (const ExitCase& testcase :
         {ExitCase{"exit('-17')", -17}, ExitCase{"exit()", 0}, ExitCase{"exit(4294967297)", 1},
          ExitCase{"exit(2147483648)", INT32_MIN},
          ExitCase{"for (var i = 0; i < 5; i++) { if (i == 2) exit(i); } 9", 2},
          ExitCase{"function f() { while (1) exit(7); } f(); exit(8)", 7}}) {
        const testing::ScriptRun run = testing::runtestscript(testcase.script);
        EXPECT_TRUE(run.exitrequested) << testcase.script;
        EXPECT_EQ(run.exitcode, testcase.code) << testcase.script;
        EXPECT_EQ(run.result, "") << testcase.script;
    }
    EXPECT_FALSE(testing::runtestscript("1").exitrequested);
}

// A message queue that notes what the handlers do with it, instead of waiting.
class RecordingQueue : public platform::MessageQueue {
public:
    RecordingQueue() { platform::setmessagequeue(this); }
    ~RecordingQueue() override { platform::setmessagequeue(nullptr); }
    RecordingQueue(const RecordingQueue&) = delete;
    RecordingQueue& operator=(const RecordingQueue&) = delete;

    void post(const platform::QueuedMessage& message) override { queue.push_back(message); }
    bool peek(platform::QueuedMessage& message) override {
        if (queue.empty()) return false;
        message = queue.front();
        return true;
    }
    bool take(platform::QueuedMessage& message) override {
        if (!peek(message)) return false;
        queue.pop_front();
        return true;
    }
    void dispatch(const platform::QueuedMessage& message) override {
        log.push_back("dispatch " + std::to_string(message.message));
    }
    void wait(int32_t milliseconds) override {
        log.push_back("wait " + std::to_string(milliseconds));
    }

    void postmessages(uint32_t first, uint32_t count) {
        for (uint32_t m = first; m < first + count; ++m) post({1, m, 0, 0});
    }

    std::deque<platform::QueuedMessage> queue;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// A context that notes the slices of sleep and wait instead of letting them pass, and can be
// stopped from outside after so many of them.
class SliceContext : public testing::CapturingContext {
public:
    void sleepslice(int32_t milliseconds) override { noteslice("sleep", milliseconds); }
    void waitslice(int32_t milliseconds) override { noteslice("wait", milliseconds); }

    std::vector<std::string> slices;
    size_t stopafter = SIZE_MAX;

private:
    void noteslice(const char* kind, int32_t milliseconds) {
        slices.push_back(kind + (" " + std::to_string(milliseconds)));
        if (slices.size() >= stopafter) requeststop();
    }
};

TEST(RunControlFunctions, SleepPassesItsTimeInSlices) {
    struct SleepCase {
        OstrelObjectPtr milliseconds;
        std::vector<std::string> slices;
    };
    for (const SleepCase& testcase :
         {SleepCase{number(25000), {"sleep 10000", "sleep 10000", "sleep 5000"}},
          SleepCase{text("10000"), {"sleep 10000"}},
          SleepCase{number(10001), {"sleep 10000", "sleep 1"}}, SleepCase{number(0), {}},
          SleepCase{number(-5), {}}}) {
        SCOPED_TRACE(::testing::Message() << "sleep(" << testcase.milliseconds->toliteral() << ")");
        SliceContext context;
        OstrelObjectPtr result = number(1);
        std::string error = "stale";
        EXPECT_TRUE(sleephandler(testcase.milliseconds, context, result, error));
        EXPECT_EQ(context.slices, testcase.slices);
        EXPECT_EQ(result, nullptr);
        EXPECT_EQ(error, "");
    }
}

// A run stopped from outside while it sleeps or waits ends after that slice, with the fatal
// error no try/catch catches, and nothing queued is dispatched after the stop.
TEST(RunControlFunctions, AStoppedRunEndsSleepAndWaitAtOnce) {
    struct StopCase {
        const char* script;
        size_t stopafter;
        std::vector<std::string> slices;
        const char* result;
    };
    const char* const aborted = "<error> t Line 1 Col 12 aborted by user";
    for (const StopCase& testcase : {
             StopCase{"var x = 1; sleep(100000000); x = 2;", 1, {"sleep 10000"}, aborted},
             StopCase{"var x = 1; sleep(25000);",
                      3,
                      {"sleep 10000", "sleep 10000", "sleep 5000"},
                      aborted},
             StopCase{"var x = 1; try { wait(100000000); } catch (var e) { x = e.what; } x",
                      1,
                      {"wait 250"},
                      "<error> t Line 1 Col 18 aborted by user"},
         }) {
        SCOPED_TRACE(testcase.script);
        RecordingQueue queue;
        queue.postmessages(1, 3);
        SliceContext context;
        context.stopafter = testcase.stopafter;
        const testing::ScriptRun run = testing::runtestscript(context, testcase.script);
        EXPECT_EQ(run.result, testcase.result);
        EXPECT_TRUE(run.fatal);
        EXPECT_EQ(context.slices, testcase.slices);
        EXPECT_TRUE(queue.log.empty());
    }
}

TEST(RunControlFunctions, AllowmessageprocessingDispatchesAtMostFive) {
    RecordingQueue queue;
    queue.postmessages(100, 7);
    EXPECT_EQ(testing::runtestscript("allowmessageprocessing()").result, "");
    EXPECT_EQ(queue.log, (Log{"dispatch 100", "dispatch 101", "dispatch 102", "dispatch 103",
                              "dispatch 104"}));
    EXPECT_EQ(queue.queue.size(), 2u);
    queue.log.clear();
    EXPECT_EQ(testing::runtestscript("allowmessageprocessing(); allowmessageprocessing()").result,
              "");
    EXPECT_EQ(queue.log, (Log{"dispatch 105", "dispatch 106"}));
    EXPECT_TRUE(queue.queue.empty());
}

TEST(RunControlFunctions, WaitPumpsAfterEverySlice) {
    RecordingQueue queue;
    EXPECT_EQ(testing::runtestscript("wait(600); 'done'").result, "done");
    EXPECT_EQ(queue.log, (Log{"wait 250", "wait 250", "wait 100"}));

    queue.log.clear();
    queue.postmessages(1, 12);
    EXPECT_EQ(testing::runtestscript("wait(500)").result, "");
    EXPECT_EQ(queue.log, (Log{"wait 250", "dispatch 1", "dispatch 2", "dispatch 3", "dispatch 4",
                              "dispatch 5", "wait 250", "dispatch 6", "dispatch 7", "dispatch 8",
                              "dispatch 9", "dispatch 10"}));
    EXPECT_EQ(queue.queue.size(), 2u);

    queue.log.clear();
    EXPECT_EQ(testing::runtestscript("wait(0); wait(-3)").result, "");
    EXPECT_TRUE(queue.log.empty());
}

// Posts a message, the quit message and another message, then runs the calls that must see
// the quit; the number of differences, each told on stderr.
int runquitscenario() {
    RecordingQueue queue;
    queue.postmessages(1, 1);
    platform::postquitmessage();
    queue.postmessages(2, 1);
    const std::string ended = "<error> t Line 1 Col 1 message processing ended by a quit message";
    // The call that meets the quit message still succeeds; nothing after it is dispatched.
    const std::vector<std::pair<const char*, std::string>> steps = {
        {"allowmessageprocessing()", ""},
        {"allowmessageprocessing()", ended},
        {"wait(100)", ended},
        {"wait(0)", ""},
    };
    int failures = 0;
    for (const auto& [script, expected] : steps) {
        const std::string result = testing::runtestscript(script).result;
        if (result != expected) {
            std::fprintf(stderr, "%s gave '%s'\n", script, result.c_str());
            ++failures;
        }
    }
    if (queue.log != Log{"dispatch 1", "wait 100"} || queue.queue.size() != 2) {
        std::fprintf(stderr, "dispatched %zu, left %zu\n", queue.log.size(), queue.queue.size());
        ++failures;
    }
    std::fflush(stderr);
    return failures;
}

// The quit flag lives as long as the process, so the quit runs in a child process of its own.
TEST(RunControlFunctionsDeathTest, AQuitMessageEndsMessageProcessingForGood) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(runquitscenario()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace ostrel::calltest
