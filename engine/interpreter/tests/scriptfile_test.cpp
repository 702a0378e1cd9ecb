// Reading plain and scrambled script files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "engine/interpreter/scriptfile.h"
#include "engine/interpreter/tests/testsupport.h"

namespace ostrel {
namespace {

using testing::scramble;

TEST(ScriptFile, ScrambledFilesAreReadAsTheirPlainText) {
    testing::ScratchFolder scratch;
    // The length is given because the zero byte after "a" would end a plain C string; 22 counts
    // the 21 written bytes and the literal's closing zero.
    const std::string binary("a\0b\xFF\x80 println('x');\r\n", 22);
    struct Case {
        std::string content;
        std::string read;
    };
    // One changed marker byte makes the content plain text, so it must come back whole, marker
    // included.
    std::string lowermarker(scrambledscriptmarker);
    lowermarker[1] = 'o';
    const Case cases[] = {
        {"println('plain');\n", "println('plain');\n"},
        {scramble("println('hidden');"), "println('hidden');"},
        {scramble(binary), binary},
        {std::string(scrambledscriptmarker), ""},
        {std::string(scrambledscriptmarker.substr(0, 8)),
         std::string(scrambledscriptmarker.substr(0, 8))},
        {lowermarker + "abc", lowermarker + "abc"},
        {"", ""},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(::testing::PrintToString(testcase.content));
        const std::string path = scratch.write("script.ostrel", testcase.content);
        // Old content shows that a read replaces the text instead of appending to it, even for an
        // empty file.
        std::string text = "stale";
        ASSERT_TRUE(readscriptfile(path, text));
        EXPECT_EQ(text, testcase.read);
        EXPECT_EQ(unscramblescript(testcase.content), testcase.read);
    }
    // Scrambling what was read gives the file's bytes again.
    const std::string file = scramble(binary);
    // This holds because the mask is applied by XOR and the file begins with the exact marker; a
    // plain file would gain a marker.
    EXPECT_EQ(scramble(unscramblescript(file)), file);
    std::string text = "stale";
    // A failed read also empties the text.
    EXPECT_FALSE(readscriptfile(scratch.path("missing.ostrel"), text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(readscriptfile(scratch.folder, text));
}

// What is no regular file is refused at once: a FIFO nobody writes (whose open would wait for a
// writer; one comes after five seconds, to end a wait) and a device.
TEST(ScriptFile, NoRegularFileIsRead) {
    testing::ScratchFolder scratch;
    const std::string fifo = scratch.path("x.ostrel");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> done = false;
    std::thread rescuer([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (std::chrono::steady_clock::now() < end) continue;
            // Without O_NONBLOCK this open would itself wait for a reader. If one is waiting, the
            // open succeeds and the close gives it end of file.
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) ::close(writer);
        }
    });
    const auto start = std::chrono::steady_clock::now();
    std::string text = "stale";
    EXPECT_FALSE(readscriptfile(fifo, text));
    // Four seconds lie below the rescuer's five, so a read that only the rescuer ended fails here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    // Must come before the join, since the rescuer loops until it is set.
    done = true;
    rescuer.join();
    EXPECT_EQ(text, "");
    // Opening this device does not wait and reading it gives no bytes, so the refusal must come
    // from the file's type.
    EXPECT_FALSE(readscriptfile("/dev/null", text));
}

}  // namespace
}  // namespace ostrel
