// The FLTK windows on a real X server (scripts/gui-windows-test runs this under a virtual one;
// without a display it is skipped): a window is found by its title, clicked, typed into and
// resized from outside with xdotool and closed with the close box, and each of these arrives in
// the message queue.
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/windows.h"

using namespace ostrel::platform;

namespace {

using clock = std::chrono::steady_clock;
// Generous: the machine may be busy with builds.
constexpr std::chrono::seconds patience{30};

// What the command printed on its first line.
std::string firstline(const std::string& command) {
    std::string line;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return line;
    for (int c = std::fgetc(pipe); c != EOF && c != '\n'; c = std::fgetc(pipe)) {
        line += static_cast<char>(c);
    }
    pclose(pipe);
    return line;
}

// The X window with this title, looked for while the toolkit runs; empty when it never shows.
std::string findwindow(const std::string& title) {
    for (clock::time_point end = clock::now() + patience; clock::now() < end;) {
        messagequeue().wait(100);
        std::string found = firstline("xdotool search --name '^" + title + "$' 2>/dev/null");
        if (!found.empty()) return found;
    }
    return "";
}

// Takes messages until one with this number comes; false when none does in time.
bool awaitmessage(uint32_t wanted, QueuedMessage& message) {
    for (clock::time_point end = clock::now() + patience; clock::now() < end;) {
        while (messagequeue().take(message)) {
            if (message.message == wanted) return true;
        }
        messagequeue().wait(50);
    }
    return false;
}

bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

}  // namespace

TEST(FltkWindows, ClicksKeysAndSizesFromTheServerArriveAsMessages) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no display";
    std::setlocale(LC_ALL, "");
    messagequeue().post({0, 0x0400, 5, 6});
    std::unique_ptr<WindowSystem> windows = makefltkwindows();
    ASSERT_NE(windows, nullptr) << "the toolkit did not start on " << display;
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");

    // The message posted before the start is still the first.
    QueuedMessage message;
    ASSERT_TRUE(messagequeue().take(message));
    EXPECT_EQ(message.message, 0x0400u);
    EXPECT_EQ(message.lparam, 6);

    ASSERT_TRUE(windows->registerclass("testwindow", [&](const QueuedMessage& message) {
        return windows->defaultprocedure(message);
    }));
    const intptr_t window = windows->create(
        {.classname = "testwindow", .text = "ostrel window test", .rect = {50, 60, 200, 150}});
    ASSERT_NE(window, 0);
    ASSERT_TRUE(windows->show(window, true));
    const std::string xid = findwindow("ostrel window test");
    ASSERT_FALSE(xid.empty()) << "no window with the title";
    bool shown = false;
    EXPECT_TRUE(windows->visible(window, shown) && shown);

    ASSERT_TRUE(run("xdotool mousemove --window " + xid + " 20 30 click 1"));
    ASSERT_TRUE(awaitmessage(message_leftbuttondown, message));
    EXPECT_EQ(message.window, window);
    EXPECT_EQ(message.lparam, pointparam(20, 30));
    EXPECT_TRUE(message.wparam & mouse_left);
    ASSERT_TRUE(awaitmessage(message_leftbuttonup, message));
    EXPECT_FALSE(message.wparam & mouse_left);

    ASSERT_TRUE(windows->focus(window));
    messagequeue().wait(100);
    ASSERT_TRUE(run("xdotool key a"));
    ASSERT_TRUE(awaitmessage(message_keydown, message));
    EXPECT_EQ(message.window, window);
    EXPECT_EQ(message.wparam, uintptr_t{'A'});
    ASSERT_TRUE(awaitmessage(message_char, message));
    EXPECT_EQ(message.wparam, uintptr_t{'a'});

    ASSERT_TRUE(run("xdotool windowsize " + xid + " 240 180"));
    ASSERT_TRUE(awaitmessage(message_size, message));
    EXPECT_EQ(message.lparam, pointparam(240, 180));
    WindowRect rect;
    ASSERT_TRUE(windows->rect(window, rect));
    EXPECT_EQ(rect.width, 240);
    EXPECT_EQ(rect.height, 180);

    // The close box asks and the window stays; the program decides.
    const char* closewindow = std::getenv("OSTREL_TEST_CLOSEWINDOW");
    ASSERT_NE(closewindow, nullptr) << "scripts/gui-windows-test names the close box tool";
    ASSERT_TRUE(run(std::string(closewindow) + " " + xid));
    ASSERT_TRUE(awaitmessage(message_close, message));
    EXPECT_EQ(message.window, window);
    EXPECT_TRUE(windows->exists(window));
    EXPECT_TRUE(windows->visible(window, shown) && shown);

    // Gone from the screen with its handle; the queue goes back to the headless one.
    ASSERT_TRUE(windows->destroy(window));
    EXPECT_FALSE(windows->exists(window));
    MessageQueue* fltkqueue = &messagequeue();
    windows.reset();
    EXPECT_NE(&messagequeue(), fltkqueue);
}
