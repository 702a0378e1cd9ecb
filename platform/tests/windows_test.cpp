// The windows in memory, the choice of the window system without a display, and the message
// parameters.
#include "platform/windows.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace ostrel::platform;

namespace {

// Headless windows with one registered class whose procedure notes every message it gets and
// leaves it to the default handling.
struct WindowsFixture : ::testing::Test {
    WindowsFixture() {
        windows.registerclass("Frame", [this](const QueuedMessage& message) {
            seen.push_back({message.window, message.message});
            return windows.defaultprocedure(message);
        });
    }
    intptr_t frame(uint32_t style = 0) { return windows.create({"frame", "", style, {}, 0}); }

    HeadlessWindows windows;
    std::vector<std::pair<intptr_t, uint32_t>> seen;
};

}  // namespace

TEST_F(WindowsFixture, KeepWhatTheProgramSetsAndRefuseUnknownHandles) {
    const intptr_t first = windows.create({"FRAME", "first", 0, {10, 20, 300, 200}, 0});
    const intptr_t second = frame();
    EXPECT_NE(first, 0);
    EXPECT_NE(second, first);

    std::string title;
    WindowRect rect;
    bool shown = true;
    ASSERT_TRUE(windows.text(first, title));
    EXPECT_EQ(title, "first");
    ASSERT_TRUE(windows.rect(first, rect));
    EXPECT_EQ(rect, (WindowRect{10, 20, 300, 200}));
    ASSERT_TRUE(windows.visible(first, shown));
    EXPECT_FALSE(shown);  // without the visible bit a window starts hidden

    EXPECT_TRUE(windows.settext(first, "renamed"));
    EXPECT_TRUE(windows.setrect(first, {-5, 0, 1, 1}));
    EXPECT_TRUE(windows.show(first, true));
    windows.text(first, title);
    windows.rect(first, rect);
    windows.visible(first, shown);
    EXPECT_EQ(title, "renamed");
    EXPECT_EQ(rect, (WindowRect{-5, 0, 1, 1}));
    EXPECT_TRUE(shown);

    EXPECT_TRUE(windows.destroy(first));
    title = "kept";
    uint32_t style = 7;
    int32_t id = 7;
    for (intptr_t gone : {first, intptr_t{0}, intptr_t{-1}, second + 1}) {
        SCOPED_TRACE(gone);
        EXPECT_FALSE(windows.exists(gone));
        EXPECT_FALSE(windows.destroy(gone));
        EXPECT_FALSE(windows.settext(gone, "x"));
        EXPECT_FALSE(windows.text(gone, title));
        EXPECT_FALSE(windows.setrect(gone, {}));
        EXPECT_FALSE(windows.rect(gone, rect));
        EXPECT_FALSE(windows.show(gone, true));
        EXPECT_FALSE(windows.visible(gone, shown));
        EXPECT_FALSE(windows.focus(gone));
        EXPECT_FALSE(windows.minimize(gone));
        EXPECT_FALSE(windows.style(gone, style));
        EXPECT_FALSE(windows.setstyle(gone, 1));
        EXPECT_FALSE(windows.controlid(gone, id));
        EXPECT_FALSE(windows.setcontrolid(gone, 1));
        EXPECT_FALSE(windows.press(gone));
    }
    EXPECT_EQ(title, "kept");
    EXPECT_EQ(style, 7u);
    EXPECT_TRUE(windows.exists(second));
    // A handle is not given out again after its window is gone.
    EXPECT_GT(frame(), second);
}

TEST_F(WindowsFixture, OnlyKnownClassesAndControlsInsideAWindowAreMade) {
    const intptr_t parent = frame();
    struct Case {
        WindowRequest request;
        bool made;
    };
    const Case cases[] = {
        {{"nosuchclass", "", 0, {}, 0}, false},
        {{"", "", 0, {}, 0}, false},
        {{"BUTTON", "", 0, {}, parent}, false},       // a control must be a child
        {{"button", "", style_child, {}, 0}, false},  // and have a parent
        {{"button", "", style_child, {}, parent + 99}, false},
        {{"button", "", style_child, {}, parent}, true},
        {{"Edit", "", style_child, {}, parent}, true},
        {{"frame", "", style_child, {}, parent}, true},  // an own class as a child
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.classname);
        EXPECT_EQ(windows.create(c.request) != 0, c.made);
    }
    // System classes and names taken are not registered again.
    EXPECT_FALSE(windows.registerclass("BUTTON", {}));
    EXPECT_FALSE(windows.registerclass("FRAME", {}));
    EXPECT_FALSE(windows.registerclass("", {}));
    EXPECT_TRUE(windows.isclassregistered("fRaMe"));
}

TEST_F(WindowsFixture, StyleBitsFollowVisibilityAndMinimising) {
    const intptr_t window = frame(style_visible | 0x00CF0000);
    uint32_t style = 0;
    ASSERT_TRUE(windows.style(window, style));
    EXPECT_EQ(style, style_visible | 0x00CF0000u);

    EXPECT_TRUE(windows.minimize(window));
    windows.style(window, style);
    EXPECT_EQ(style, style_visible | style_minimized | 0x00CF0000u);
    EXPECT_TRUE(windows.show(window, false));  // showing or hiding restores
    windows.style(window, style);
    EXPECT_EQ(style, 0x00CF0000u);

    // Stored as given, but the two state bits come from the window.
    EXPECT_TRUE(windows.setstyle(window, 0x80000000u | style_visible | style_minimized));
    windows.style(window, style);
    EXPECT_EQ(style, 0x80000000u);
}

TEST_F(WindowsFixture, DestroyingAWindowTakesItsControlsAndTellsEachProcedureOnce) {
    const intptr_t parent = frame();
    const intptr_t inner = windows.create({"frame", "", style_child, {}, parent});
    const intptr_t button = windows.create({"button", "", style_child, {}, inner});
    const intptr_t other = frame();
    ASSERT_TRUE(windows.destroy(parent));
    EXPECT_FALSE(windows.exists(inner));
    EXPECT_FALSE(windows.exists(button));
    EXPECT_TRUE(windows.exists(other));
    // Parents first; the button's class has no procedure here.
    using Seen = std::vector<std::pair<intptr_t, uint32_t>>;
    EXPECT_EQ(seen, (Seen{{parent, message_destroy}, {inner, message_destroy}}));

    // A procedure that destroys its own window again while it is told is safe.
    seen.clear();
    windows.registerclass("selfdestroy", [this](const QueuedMessage& message) {
        seen.push_back({message.window, message.message});
        windows.destroy(message.window);
        return intptr_t{0};
    });
    const intptr_t self = windows.create({"selfdestroy", "", 0, {}, 0});
    EXPECT_TRUE(windows.destroy(self));
    EXPECT_FALSE(windows.exists(self));
    EXPECT_EQ(seen, (Seen{{self, message_destroy}}));
}

TEST_F(WindowsFixture, DispatchReachesTheClassProcedureAndClosingDestroys) {
    const intptr_t window = frame();
    const intptr_t edit = windows.create({"edit", "typed", style_child, {}, window});
    EXPECT_EQ(windows.dispatch({window, message_leftbuttondown, 0, 0}), 0);
    EXPECT_EQ(windows.dispatch({window + 100, message_close, 0, 0}), 0);
    // A control without procedure only goes with the default handling.
    windows.dispatch({edit, message_close, 0, 0});
    EXPECT_FALSE(windows.exists(edit));
    windows.dispatch({window, message_close, 0, 0});
    EXPECT_FALSE(windows.exists(window));
    using Seen = std::vector<std::pair<intptr_t, uint32_t>>;
    EXPECT_EQ(seen, (Seen{{window, message_leftbuttondown},
                          {window, message_close},
                          {window, message_destroy}}));
}

TEST_F(WindowsFixture, APressedButtonSendsItsIdAndHandleToItsParent) {
    HeadlessMessageQueue queue;
    setmessagequeue(&queue);
    const intptr_t window = frame();
    const intptr_t button = windows.create({"button", "OK", style_child, {}, window});
    const intptr_t edit = windows.create({"edit", "", style_child, {}, window});
    ASSERT_TRUE(windows.setcontrolid(button, 0x10007));
    EXPECT_TRUE(windows.press(button));
    EXPECT_FALSE(windows.press(edit));
    EXPECT_FALSE(windows.press(window));
    QueuedMessage message;
    ASSERT_TRUE(queue.take(message));
    EXPECT_EQ(message.window, window);
    EXPECT_EQ(message.message, message_command);
    EXPECT_EQ(message.wparam, 7u);  // the low word of the id, clicked (0) above it
    EXPECT_EQ(message.lparam, button);
    EXPECT_FALSE(queue.take(message));
    setmessagequeue(nullptr);
}

// Between a script's runs the program dispatches what waits: a close box clicked meanwhile
// still closes the window, and a quit meant for an ended loop neither stops that nor stays.
TEST_F(WindowsFixture, WaitingMessagesReachTheirWindowsAndAQuitIsDropped) {
    HeadlessMessageQueue queue;
    queue.handler = [this](const QueuedMessage& message) { windows.dispatch(message); };
    setmessagequeue(&queue);
    const intptr_t window = frame();
    const intptr_t other = frame();
    queue.post({window, message_close, 0, 0});
    postquitmessage();
    queue.post({other, message_leftbuttondown, 0, 0});
    dispatchwaitingmessages();
    EXPECT_FALSE(windows.exists(window));
    EXPECT_TRUE(windows.exists(other));
    using Seen = std::vector<std::pair<intptr_t, uint32_t>>;
    EXPECT_EQ(seen, (Seen{{window, message_close},
                          {window, message_destroy},
                          {other, message_leftbuttondown}}));
    QueuedMessage left;
    EXPECT_FALSE(queue.take(left));
    setmessagequeue(nullptr);
}

TEST_F(WindowsFixture, TheFocusIsOneWindowAndGoesWithIt) {
    EXPECT_EQ(windows.focused(), 0);
    const intptr_t first = frame();
    const intptr_t second = frame();
    EXPECT_TRUE(windows.focus(first));
    EXPECT_EQ(windows.focused(), first);
    EXPECT_TRUE(windows.focus(second));
    EXPECT_EQ(windows.focused(), second);
    windows.destroy(second);
    EXPECT_EQ(windows.focused(), 0);
}

TEST(WindowSystem, WithoutADisplayWindowsLiveInMemoryAndTheQueueStaysHeadless) {
    // The tests run with DISPLAY empty.
    EXPECT_EQ(makefltkwindows(), nullptr);
    MessageQueue& before = messagequeue();
    WindowSystem& windows = windowsystem();
    EXPECT_NE(dynamic_cast<HeadlessWindows*>(&windows), nullptr);
    EXPECT_EQ(&windows, &windowsystem());
    EXPECT_EQ(&messagequeue(), &before);

    // The queue's messages now reach the windows' procedures.
    std::vector<uint32_t> seen;
    windows.registerclass("dispatchtest", [&](const QueuedMessage& message) {
        seen.push_back(message.message);
        return intptr_t{0};
    });
    const intptr_t window = windows.create({"dispatchtest", "", 0, {}, 0});
    messagequeue().post({window, message_leftbuttondown, 0, 0});
    QueuedMessage message;
    ASSERT_TRUE(messagequeue().take(message));
    messagequeue().dispatch(message);
    windows.destroy(window);
    EXPECT_EQ(seen, (std::vector<uint32_t>{message_leftbuttondown, message_destroy}));
}

TEST(WindowMessages, PointParamPacksSixteenBitsEach) {
    EXPECT_EQ(pointparam(0, 0), 0);
    EXPECT_EQ(pointparam(20, 30), 30 * 65536 + 20);
    EXPECT_EQ(pointparam(0xFFFF, 0xFFFF), 0xFFFFFFFF);
    // A position left of or above the window keeps its low 16 bits, as signed words.
    EXPECT_EQ(pointparam(-1, 2), 2 * 65536 + 0xFFFF);
    EXPECT_EQ(pointparam(0x12345, 0), 0x2345);
}
