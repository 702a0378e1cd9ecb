// The debugger's dialogs without their toolkit: texts by mode, the quick-evaluate start text, OK
// in both modes on a context that ran a script, the breakpoint dialog's commands and messages,
// and placing a dialog beside the debugger window; then the tooltip's areas, placement and
// timing on a fake screen.
#include <gtest/gtest.h>

#include <string>

#include "engine/debugger/debuggerdialogs.h"
#include "engine/debugger/debuggertooltip.h"
#include "engine/interpreter/contextbase.h"
#include "engine/testsupport/scriptrun.h"

namespace ostrel {
namespace {

TEST(DebuggerDialogs, TextsByMode) {
    AskDebuggerTexts texts;
    ASSERT_TRUE(askdebuggertexts(askmode_executecommand, texts));
    EXPECT_EQ(texts.caption, "Execute a command");
    EXPECT_EQ(texts.inputlabel, "Enter a command:  (e.g. c 37)");
    EXPECT_TRUE(texts.showlistbuttons);
    ASSERT_TRUE(askdebuggertexts(askmode_quickevaluate, texts));
    EXPECT_EQ(texts.caption, "Quick expression eval");
    EXPECT_EQ(texts.inputlabel, "Enter an expression: (e.g. 2*r*pi)");
    EXPECT_EQ(texts.resultlabel, "Result:");
    EXPECT_FALSE(texts.showlistbuttons);
    // Mode 2 is neither of the two dialog modes, so the lookup must report failure by its return
    // value.
    EXPECT_FALSE(askdebuggertexts(2, texts));
}

TEST(DebuggerDialogs, QuickEvaluateStartsFromTheCleanedSelection) {
    // The cleaning drops brackets, commas, semicolons and operators one character at a time rather
    // than replacing them with spaces. In the third case removing "+" leaves the blanks from both
    // sides of it, hence two spaces between y and z, while the blanks at the ends are trimmed.
    EXPECT_EQ(quickevaluatetext("sqr(15)"), "sqr15");
    EXPECT_EQ(quickevaluatetext("a-b"), "ab");
    EXPECT_EQ(quickevaluatetext(" (x[1], y + z); "), "x1 y  z");
    EXPECT_EQ(quickevaluatetext(""), "");
}

class AskDialog : public ::testing::Test {
protected:
    void SetUp() override {
        const testing::ScriptRun run = testing::runtestscript(
            context, "var x = 6;\nx = x * 7;\n", {.name = "q.ostrel", .cachesource = true});
        ASSERT_FALSE(run.failed) << run.error;
    }
    OstrelContextBase context;
    DebuggerCommandResult last;
    std::string shown;
};

TEST_F(AskDialog, QuickEvaluationStaysAndShowsTheValueOrTheError) {
    // The return value tells whether the dialog ends. An evaluation keeps it open on success and
    // on error alike, so both calls expect false.
    EXPECT_FALSE(askdebuggerok(context, askmode_quickevaluate, "x + 1", last, shown));
    EXPECT_EQ(last.action, action_stay);
    EXPECT_EQ(shown, "43");
    EXPECT_FALSE(askdebuggerok(context, askmode_quickevaluate, "x +", last, shown));
    EXPECT_EQ(last.action, action_stay);
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(shown, last.errortext);
}

TEST_F(AskDialog, CommandsRunWithoutPrintingAndEndTheDialogWhenTheyLeaveThePrompt) {
    // The rows run in order on one context and reuse last and shown, so each call has to replace
    // what the previous one left there.
    const struct {
        const char* command;
        bool ends;
        const char* shown;  // null: the error text
    } cases[] = {
        {"b 2", false, "command successfully executed"},
        {"p x", false, "42"},
        {"bogus", false, nullptr},
        {"s", true, "command successfully executed"},
        {"q", true, "command successfully executed"},
    };
    for (const auto& testcase : cases) {
        SCOPED_TRACE(testcase.command);
        EXPECT_EQ(askdebuggerok(context, askmode_executecommand, testcase.command, last, shown),
                  testcase.ends);
        // The wording of the error is left open; the test only requires that there is one and that
        // the dialog shows the same text.
        if (testcase.shown == nullptr) {
            EXPECT_FALSE(last.errortext.empty());
            EXPECT_EQ(shown, last.errortext);
        } else {
            EXPECT_EQ(shown, testcase.shown);
        }
    }
}

TEST_F(AskDialog, TheBreakpointDialogBuildsItsCommand) {
    // With the first flag true the line and condition are used, otherwise the variable name. The
    // second flag puts "-" before the command. An empty condition or name still leaves the blank
    // after the line or letter, as in "-b 2 " and "-v ". The "0" in the variable row raises no
    // error because the line is not checked there.
    const struct {
        BreakpointDialogData data;
        int32_t outcome;
        const char* command;
    } cases[] = {
        {{" 2 ", "x > 3", "", true, false}, breakpoint_command, "b 2 x > 3"},
        {{"2", "", "", true, true}, breakpoint_command, "-b 2 "},
        {{"", "", "", true, false}, breakpoint_nothing, "old"},
        {{"0", "", "", true, false}, breakpoint_invalidline, "old"},
        {{"2a", "", "", true, false}, breakpoint_invalidline, "old"},
        {{"-2", "", "", true, false}, breakpoint_invalidline, "old"},
        {{"9", "", "", true, false}, breakpoint_cannotbreak, "old"},
        {{"0", "", " total ", false, false}, breakpoint_command, "v total"},
        {{"", "", "", false, true}, breakpoint_command, "-v "},
    };
    for (const auto& testcase : cases) {
        // The marker shows that the command is written only for breakpoint_command; with the other
        // outcomes the caller's text must survive.
        std::string command = "old";
        EXPECT_EQ(breakpointdialogcommand(context, testcase.data, command), testcase.outcome)
            << testcase.command;
        EXPECT_EQ(command, testcase.command);
    }
    EXPECT_STREQ(breakpointdialogmessage(breakpoint_invalidline), "Invalid line number");
    EXPECT_STREQ(breakpointdialogmessage(breakpoint_cannotbreak), "Cannot break at this line");
}

TEST(DebuggerDialogs, PlacesADialogBesideTheDebuggerWindow) {
    const DialogRectangle work{0, 0, 1000, 800};
    const DialogRectangle dialog{100, 100, 400, 300};  // 300 x 200
    // The sides are tried in the order right, left, below, against the work area grown by 50 px.
    // In the third row 750 + 300 = 1050 just fits. In the fourth the right would need 1300, so the
    // left gives 360 - 300 = 60. In the fifth the right needs 1200 and the left -100, so the
    // dialog goes below, from 250 to 450.
    const struct {
        const char* what;
        DialogRectangle main;
        DialogRectangle placed;
    } cases[] = {
        {"no overlap stays", {500, 400, 900, 700}, {100, 100, 400, 300}},
        {"room on the right", {50, 50, 700, 250}, {700, 100, 1000, 300}},
        {"the grown area counts", {50, 50, 750, 250}, {750, 100, 1050, 300}},
        {"room on the left", {360, 50, 1000, 250}, {60, 100, 360, 300}},
        {"no room either side, then below", {200, 50, 900, 250}, {200, 250, 500, 450}},
        {"nowhere: the middle", {-50, -50, 1050, 850}, {200, 200, 500, 400}},
    };
    for (const auto& testcase : cases) {
        // A fresh map for each row, because a rectangle remembered from the row before would be
        // used instead of a newly computed place.
        DialogRectangles remembered;
        EXPECT_EQ(placedialog(remembered, "askdebugger", dialog, testcase.main, work),
                  testcase.placed)
            << testcase.what;
        // The chosen place is also stored under the dialog's name, even when the dialog did not
        // have to move.
        EXPECT_EQ(remembered["askdebugger"], testcase.placed) << testcase.what;
    }
    // A remembered rectangle is used only when both sides exceed 100 px.
    DialogRectangles remembered{{"breakpoints", {10, 10, 111, 111}}};
    // This window overlaps neither the dialog nor the remembered rectangle, so the result depends
    // only on whether the remembered one is accepted. 10 to 111 is 101 px and passes; 10 to 110 is
    // 100 px and fails although the height is 490.
    const DialogRectangle far{0, 700, 10, 710};
    EXPECT_EQ(placedialog(remembered, "breakpoints", dialog, far, work),
              (DialogRectangle{10, 10, 111, 111}));
    remembered["breakpoints"] = {10, 10, 110, 500};
    EXPECT_EQ(placedialog(remembered, "breakpoints", dialog, far, work), dialog);
}

// A screen of 1000 x 800 with one anchor and a clock and cursor the test moves.
class FakeScreen : public TooltipSurface {
public:
    int32_t cursorx = 0, cursory = 0;
    int64_t now = 0;
    std::string shown;  // "text@x,y wxh" or empty when hidden
    // The anchor's number is ignored. Its left edge at 100 shifts the areas, so one with offset 30
    // starts at 130 on the screen.
    DialogRectangle anchorrectangle(int32_t) const override { return {100, 0, 500, 40}; }
    int32_t screenwidth() const override { return 1000; }
    int32_t screenheight() const override { return 800; }
    void cursor(int32_t& x, int32_t& y) const override {
        x = cursorx;
        y = cursory;
    }
    void measure(const std::string& text, int32_t& width, int32_t& height) const override {
        // Ten pixels a character make the expected sizes easy to work out: "Step" measures 40 x 10
        // and is shown as 62 x 32, so the tooltip adds 22 to each side.
        width = static_cast<int32_t>(text.size()) * 10;
        height = 10;
    }
    void show(const std::string& text, int32_t x, int32_t y, int32_t width,
              int32_t height) override {
        shown = text + "@" + std::to_string(x) + "," + std::to_string(y) + " " +
                std::to_string(width) + "x" + std::to_string(height);
    }
    void hide() override { shown.clear(); }
    int64_t milliseconds() const override { return now; }
};

TEST(DebuggerTooltip, AreasAndPlacement) {
    // A fixed size counts from the offset position: 100 + 5 = 105 and 105 + 20 = 125.
    EXPECT_EQ(arearectangle({0, 5, 6, 20, 10, 0, 0, ""}, {100, 50, 300, 90}),
              (DialogRectangle{105, 56, 125, 66}));
    // A size of -1 stretches the area to the anchor's far edge, moved by the last two numbers: 300
    // - 10 = 290 and 90 + 3 = 93.
    EXPECT_EQ(arearectangle({0, 5, 6, -1, -1, -10, 3, ""}, {100, 50, 300, 90}),
              (DialogRectangle{105, 56, 290, 93}));
    int32_t x = 0, y = 0;
    // The tip normally sits 5 px above the area: 300 - 32 - 5 = 263.
    placetip({100, 300, 130, 320}, 80, 32, 1000, 800, x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 263);
    // Both limits apply here. 980 + 80 passes the right edge, so x becomes 1000 - 80 = 920; 20 -
    // 32 - 5 is negative, so the tip goes below, at 40 + 5 = 45.
    placetip({980, 20, 1000, 40}, 80, 32, 1000, 800, x, y);
    EXPECT_EQ(x, 920);
    EXPECT_EQ(y, 45);
    // The area lies under the screen's end, so y is held at 800 - 32 = 768.
    placetip({0, 900, 10, 910}, 80, 32, 1000, 800, x, y);
    EXPECT_EQ(y, 768);
}

TEST(DebuggerTooltip, FollowsTheCursorAndTimesOut) {
    FakeScreen screen;
    DebuggerTooltip tooltip(screen);
    tooltip.addtool({0, 0, 0, 30, 30, 0, 0, "Step"});
    tooltip.addtool({0, 30, 0, 30, 30, 0, 0, "Continue"});
    screen.cursorx = 110;
    screen.cursory = 10;
    tooltip.checkcursor();
    EXPECT_EQ(screen.shown, "Step@100,35 62x32");  // at the top: below the area
    // The cursor moves straight from one area into the next, so the tip has to change without a
    // check in between that finds no area.
    screen.cursorx = 140;
    screen.now = 500;
    tooltip.checkcursor();
    EXPECT_EQ(screen.shown, "Continue@130,35 102x32");
    EXPECT_EQ(tooltip.currentarea(), 1);
    // After the timeout the tip hides and stays hidden while the cursor stays.
    screen.now = 60500;
    tooltip.checkcursor();
    EXPECT_EQ(screen.shown, "Continue@130,35 102x32");
    screen.now = 60501;
    tooltip.checkcursor();
    EXPECT_EQ(screen.shown, "");
    screen.now = 61000;
    tooltip.checkcursor();
    EXPECT_EQ(screen.shown, "");
    // Leaving every area and coming back shows it again.
    screen.cursory = 400;
    // This check is needed for the tooltip to notice that the cursor left; without it the
    // timed-out tip would stay hidden.
    tooltip.checkcursor();
    screen.cursory = 10;
    tooltip.checkcursor();
    EXPECT_EQ(screen.shown, "Continue@130,35 102x32");
    tooltip.enabled = false;
    // Switching the tooltip off takes effect at the next check, which hides the tip and resets the
    // current area to -1 although the cursor is still over a button.
    tooltip.checkcursor();
    EXPECT_EQ(screen.shown, "");
    EXPECT_EQ(tooltip.currentarea(), -1);
}

}  // namespace
}  // namespace ostrel
