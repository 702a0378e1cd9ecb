// The windows in memory, the choice of the window system without a display, and the message
// parameters.
#include "platform/windows.h"

#include <gtest/gtest.h>

using namespace ostrel::platform;

TEST(HeadlessWindows, KeepWhatTheProgramSetsAndRefuseUnknownHandles) {
    HeadlessWindows windows;
    const intptr_t first = windows.create("first", {10, 20, 300, 200});
    const intptr_t second = windows.create("", {});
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
    EXPECT_FALSE(shown);  // new windows start hidden

    EXPECT_TRUE(windows.settext(first, "renamed"));
    EXPECT_TRUE(windows.setrect(first, {-5, 0, 1, 1}));
    EXPECT_TRUE(windows.show(first, true));
    EXPECT_TRUE(windows.focus(first));
    windows.text(first, title);
    windows.rect(first, rect);
    windows.visible(first, shown);
    EXPECT_EQ(title, "renamed");
    EXPECT_EQ(rect, (WindowRect{-5, 0, 1, 1}));
    EXPECT_TRUE(shown);

    EXPECT_TRUE(windows.destroy(first));
    title = "kept";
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
    }
    EXPECT_EQ(title, "kept");
    EXPECT_TRUE(windows.exists(second));
    // A handle is not given out again after its window is gone.
    EXPECT_GT(windows.create("third", {}), second);
}

TEST(WindowSystem, WithoutADisplayWindowsLiveInMemoryAndTheQueueStaysHeadless) {
    // The tests run with DISPLAY empty.
    EXPECT_EQ(makefltkwindows(), nullptr);
    MessageQueue& before = messagequeue();
    WindowSystem& windows = windowsystem();
    EXPECT_NE(dynamic_cast<HeadlessWindows*>(&windows), nullptr);
    EXPECT_EQ(&windows, &windowsystem());
    EXPECT_EQ(&messagequeue(), &before);
}

TEST(WindowMessages, PointParamPacksSixteenBitsEach) {
    EXPECT_EQ(pointparam(0, 0), 0);
    EXPECT_EQ(pointparam(20, 30), 30 * 65536 + 20);
    EXPECT_EQ(pointparam(0xFFFF, 0xFFFF), 0xFFFFFFFF);
    // A position left of or above the window keeps its low 16 bits, as signed words.
    EXPECT_EQ(pointparam(-1, 2), 2 * 65536 + 0xFFFF);
    EXPECT_EQ(pointparam(0x12345, 0), 0x2345);
}
