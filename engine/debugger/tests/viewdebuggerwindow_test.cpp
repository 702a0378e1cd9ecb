// The debugger window's rules over a fake toolkit view: the toolbar's commands with the caret's
// line for "run to cursor", OK re-sending the trimmed pending command or beeping, Abort closing,
// the rendered source with its marks, scrolling by the caret, and clicks into the number column
// setting and removing a breakpoint without handing a command over; the dialogs, where they
// open and what they hand over; the toolbar's tooltip; and a debugging session through the
// window's buttons.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/debugger/dialogdebugger.h"
#include "engine/debugger/viewdebuggerwindow.h"
#include "engine/interpreter/contextbase.h"
#include "engine/testsupport/scriptrun.h"

namespace ostrel {
namespace {

using platform::ScreenRectangle;

// A window at 300,100 of 400 x 400 on a screen of 1024 x 768 whose work area leaves out a panel
// at the top, with three toolbar buttons, the last without a help text.
class FakeView : public platform::DebuggerView {
public:
    platform::DebuggerViewEvents handlers;
    std::string source, events, output;
    int32_t caret = 1, firstvisible = 0;
    void show() override {}
    void hide() override {}
    void setsource(const std::string& text, int32_t) override { source = text; }
    void appendoutput(const std::string& text) override { output += text; }
    int32_t caretline() const override { return caret; }
    int32_t firstvisibleindex() const override { return firstvisible; }
    void scrollby(int32_t lines) override { events += "scroll " + std::to_string(lines) + ";"; }
    void beep() override { events += "beep;"; }
    // The tip while a message box is open, after a tick of the timer.
    std::string tipovermessage = "none";
    void message(const std::string& text) override {
        events += text + ";";
        handlers.timer();
        tipovermessage = tip;
    }
    // Each pump is one user action.
    std::deque<std::function<void(FakeView&)>> actions;
    bool pump() override {
        if (!actions.empty()) {
            const auto action = actions.front();
            actions.pop_front();
            action(*this);
        }
        return true;
    }

    ScreenRectangle windowrectangle() const override { return {300, 100, 700, 500}; }
    ScreenRectangle workarea() const override { return {0, 30, 1024, 768}; }
    std::vector<platform::ToolbarButtonPlace> toolbarbuttons() const override {
        return {{"c", {6, 6, 66, 32}}, {"s", {68, 6, 104, 32}}, {"spare", {106, 6, 142, 32}}};
    }
    int32_t screenwidth() const override { return 1024; }
    int32_t screenheight() const override { return 768; }
    int32_t cursorx = 0, cursory = 0;
    void cursor(int32_t& x, int32_t& y) const override {
        x = cursorx;
        y = cursory;
    }
    int64_t now = 0;
    int64_t milliseconds() const override { return now; }
    void measuretip(const std::string& text, int32_t& width, int32_t& height) const override {
        width = static_cast<int32_t>(text.size());
        height = 10;
    }
    std::string tip;  // "text@x,y wxh", empty while hidden
    void showtip(const std::string& text, int32_t x, int32_t y, int32_t width,
                 int32_t height) override {
        tip = text + "@" + std::to_string(x) + "," + std::to_string(y) + " " +
              std::to_string(width) + "x" + std::to_string(height);
    }
    void hidetip() override { tip.clear(); }

    // Where the dialogs open: each asks from a rectangle of 300 x 200 centred over the window,
    // and the close box, when the answer asks for it, leaves the given rectangle.
    std::vector<ScreenRectangle> placed;
    std::optional<ScreenRectangle> closedat;
    // The tip while the dialog is open, after a tick of the timer.
    std::string tipoverdialog = "none";
    void opendialog(const platform::DialogPlacement& placement) {
        handlers.timer();
        tipoverdialog = tip;
        placed.push_back(placement.place({350, 200, 650, 400}));
        if (closedat) placement.closebox(*closedat);
    }
    std::string selection;
    std::string getselectedtext() override { return selection; }
    // The dialog's user: each entry is typed and OK pressed until the dialog ends; then Cancel
    // unless the last entry is "!ok" (the dialog ended by itself).
    std::vector<std::string> typed;
    // The breakpoint dialog's answer; nothing: Cancel.
    std::optional<platform::BreakpointDialogRequest> breakpointanswer;
    std::string breakpointstart;
    bool breakpointdialog(platform::BreakpointDialogRequest& request) override {
        opendialog(request.placement);
        breakpointstart = request.line;
        if (!breakpointanswer) return false;
        request = *breakpointanswer;
        return true;
    }
    std::string startedwith, shown;
    bool askdialog(platform::AskDialogRequest& request, const platform::AskDialogOk& ok) override {
        opendialog(request.placement);
        startedwith = request.expression;
        events += request.caption + ";";
        for (const std::string& text : typed) {
            request.expression = text;
            if (ok(text, shown)) return true;
        }
        return false;
    }
};

struct Fixture {
    FakeView* view = nullptr;
    ViewDebuggerWindow window{[this](bool, platform::DebuggerViewEvents events) {
        auto made = std::make_unique<FakeView>();
        made->handlers = std::move(events);
        view = made.get();
        return made;
    }};
    // A context that ran a two-line script, for the dialogs to work on.
    OstrelContextBase ranscript;
    Fixture() {
        window.create();
        testing::runtestscript(ranscript, "var x = 6;\nx = x * 7;\n",
                               {.name = "w.ostrel", .cachesource = true});
    }
};

TEST(ViewDebuggerWindow, ToolbarOkAndAbort) {
    Fixture fixture;
    fixture.view->caret = 12;
    const struct {
        const char* button;
        const char* command;
    } cases[] = {{"c", "c"}, {"s", "s"}, {"n", "n"}, {"r", "r"}, {"cursor", "c 12"}};
    for (const auto& testcase : cases) {
        fixture.window.waiting = true;
        fixture.window.toolbar(testcase.button);
        EXPECT_FALSE(fixture.window.waiting);
        EXPECT_EQ(fixture.window.pendingcommand, testcase.command);
    }
    fixture.window.waiting = true;
    fixture.window.pendingcommand = " n ";
    fixture.window.ok();
    EXPECT_FALSE(fixture.window.waiting);
    EXPECT_EQ(fixture.window.pendingcommand, "n");
    fixture.window.waiting = true;
    fixture.window.pendingcommand = "  ";
    fixture.window.ok();
    EXPECT_TRUE(fixture.window.waiting);
    EXPECT_EQ(fixture.view->events, "beep;");
    fixture.window.cancel();
    EXPECT_FALSE(fixture.window.waiting);
    EXPECT_TRUE(fixture.window.closed);
}

TEST(ViewDebuggerWindow, ClicksInTheNumberColumnToggleBreakpoints) {
    Fixture fixture;
    OstrelContextBase context;
    testing::runtestscript(context, "var a = 1;\n\nvar b = 2;\n",
                           {.name = "w.ostrel", .cachesource = true});
    // Without a debugged context a click does nothing.
    fixture.window.togglebreakpointatline(3);
    fixture.window.context = &context;
    fixture.window.showsourceposition({1, 1, 0, "w.ostrel"}, context);
    EXPECT_EQ(fixture.view->source, " >1 var a = 1;\n  2 \n  3 var b = 2;\n");
    fixture.window.waiting = true;
    fixture.window.togglebreakpointatline(3);
    std::string condition;
    EXPECT_TRUE(context.getbreakpointcondition("w.ostrel", 3, condition));
    fixture.window.togglebreakpointatline(2);
    EXPECT_EQ(fixture.view->events, "Cannot break at this line;");
    fixture.window.togglebreakpointatline(3);
    EXPECT_FALSE(context.getbreakpointcondition("w.ostrel", 3, condition));
    EXPECT_TRUE(fixture.window.waiting);
    EXPECT_EQ(fixture.window.pendingcommand, "");
    // Below the last line is no line: no message and no breakpoint.
    fixture.view->events.clear();
    fixture.window.togglebreakpointatline(4);
    EXPECT_EQ(fixture.view->events, "");
}

// The tip of the button under the cursor would stay over the message box.
TEST(ViewDebuggerWindow, MessagesHideTheTooltip) {
    Fixture fixture;
    FakeView& view = *fixture.view;
    OstrelContextBase context;
    testing::runtestscript(context, "var a = 1;\n\nvar b = 2;\n",
                           {.name = "w.ostrel", .cachesource = true});
    fixture.window.context = &context;
    fixture.window.showsourceposition({1, 1, 0, "w.ostrel"}, context);
    view.cursorx = 310;
    view.cursory = 110;
    view.handlers.timer();
    ASSERT_NE(view.tip, "");
    fixture.window.togglebreakpointatline(2);
    EXPECT_EQ(view.events, "Cannot break at this line;");
    EXPECT_EQ(view.tipovermessage, "");
    view.breakpointanswer = platform::BreakpointDialogRequest{"0", "", "", true, false, {}};
    view.tipovermessage = "none";
    view.handlers.timer();
    fixture.window.toolbar("breakpoints");
    EXPECT_EQ(view.events, "Cannot break at this line;Invalid line number;");
    EXPECT_EQ(view.tipovermessage, "");
}

TEST(ViewDebuggerWindow, ScrollsOnlyForLinesOutOfView) {
    Fixture fixture;
    fixture.view->firstvisible = 10;
    fixture.view->caret = 15;
    fixture.window.scrolltoline(20);
    EXPECT_EQ(fixture.view->events, "");
    fixture.window.scrolltoline(30);
    EXPECT_EQ(fixture.view->events, "scroll 15;");
}

TEST(ViewDebuggerWindow, AskDialogsHandOverOnlyCommandsThatLeaveThePrompt) {
    Fixture fixture;
    FakeView& view = *fixture.view;
    OstrelContextBase& context = fixture.ranscript;
    // Without a debugged context no dialog opens.
    fixture.window.toolbar("quickevaluate");
    EXPECT_EQ(view.events, "");
    fixture.window.context = &context;
    fixture.window.waiting = true;
    view.selection = "sqr(x)";
    view.typed = {"x + 1", "s"};
    fixture.window.toolbar("quickevaluate");
    EXPECT_EQ(view.events, "Quick expression eval;");
    EXPECT_EQ(view.startedwith, "sqrx");
    EXPECT_NE(view.shown.find("variable not defined: s"), std::string::npos) << view.shown;
    EXPECT_TRUE(fixture.window.waiting);
    // A command that stays keeps the dialog open; one that steps ends it and is handed over.
    view.typed = {"b 2", "s"};
    fixture.window.toolbar("execute");
    EXPECT_FALSE(fixture.window.waiting);
    EXPECT_EQ(fixture.window.pendingcommand, "s");
    EXPECT_EQ(fixture.window.lastcommand, "s");
    // Cancelled: nothing is handed over and the last command stays.
    fixture.window.waiting = true;
    view.typed = {"p x"};
    fixture.window.toolbar("execute");
    EXPECT_EQ(view.startedwith, "s");
    EXPECT_EQ(view.shown, "42");
    EXPECT_TRUE(fixture.window.waiting);
    EXPECT_EQ(fixture.window.lastcommand, "s");
}

TEST(ViewDebuggerWindow, TheBreakpointDialogHandsOverItsCommand) {
    Fixture fixture;
    FakeView& view = *fixture.view;
    OstrelContextBase& context = fixture.ranscript;
    fixture.window.context = &context;
    view.caret = 2;
    fixture.window.waiting = true;
    fixture.window.toolbar("breakpoints");
    EXPECT_EQ(view.breakpointstart, "2");
    EXPECT_TRUE(fixture.window.waiting);
    view.breakpointanswer = platform::BreakpointDialogRequest{"9", "", "", true, false, {}};
    fixture.window.toolbar("breakpoints");
    EXPECT_EQ(view.events, "Cannot break at this line;");
    EXPECT_TRUE(fixture.window.waiting);
    view.breakpointanswer = platform::BreakpointDialogRequest{"2", "", "", true, true, {}};
    fixture.window.toolbar("breakpoints");
    EXPECT_FALSE(fixture.window.waiting);
    EXPECT_EQ(fixture.window.pendingcommand, "-b 2 ");
}

TEST(ViewDebuggerWindow, DialogsOpenBesideTheWindowWhereTheyWereLast) {
    Fixture fixture;
    FakeView& view = *fixture.view;
    fixture.window.context = &fixture.ranscript;
    // Room on the right of the window, in the work area grown by 50 px.
    fixture.window.toolbar("breakpoints");
    EXPECT_EQ(view.placed.back(), (ScreenRectangle{700, 200, 1000, 400}));
    // The close box leaves a rectangle off the window: the next dialog of that name opens there,
    // the other dialog keeps its own.
    view.closedat = ScreenRectangle{20, 500, 320, 700};
    fixture.window.toolbar("breakpoints");
    view.closedat.reset();
    fixture.window.toolbar("breakpoints");
    EXPECT_EQ(view.placed.back(), (ScreenRectangle{20, 500, 320, 700}));
    fixture.window.toolbar("quickevaluate");
    EXPECT_EQ(view.placed.back(), (ScreenRectangle{700, 200, 1000, 400}));
    EXPECT_EQ(fixture.window.dialogrectangles.size(), 2U);
}

TEST(ViewDebuggerWindow, TheTooltipShowsTheButtonUnderTheCursor) {
    Fixture fixture;
    FakeView& view = *fixture.view;
    const auto tick = [&](int32_t x, int32_t y) {
        view.cursorx = x;
        view.cursory = y;
        view.handlers.timer();
        return view.tip;
    };
    // The button "s" lies at 368,106 on the screen: its tip 5 px above it.
    EXPECT_EQ(tick(370, 110), "Step over next statement but step into function@368,69 69x32");
    EXPECT_EQ(tick(310, 110), "Continue till next break@306,69 46x32");
    EXPECT_EQ(tick(410, 110), "");  // a button without a help text
    EXPECT_EQ(tick(310, 140), "");
    // No tip over an open dialog; the next tick after it shows the tip again.
    fixture.window.context = &fixture.ranscript;
    tick(310, 110);
    fixture.window.toolbar("breakpoints");
    EXPECT_EQ(view.tipoverdialog, "");
    EXPECT_EQ(tick(310, 110), "Continue till next break@306,69 46x32");
}

// A debugger window whose view, once made, plays the actions; view is set to that view.
std::unique_ptr<ViewDebuggerWindow> playingwindow(
    FakeView*& view, std::deque<std::function<void(FakeView&)>> actions) {
    return std::make_unique<ViewDebuggerWindow>(
        [&view, actions](bool, platform::DebuggerViewEvents events) {
            auto made = std::make_unique<FakeView>();
            made->handlers = std::move(events);
            made->actions = actions;
            view = made.get();
            return made;
        });
}

// A run of the script, stepping into it, under a debugger window whose view plays the actions;
// the view lives as long as the run.
struct PlayedRun {
    PlayedRun(std::deque<std::function<void(FakeView&)>> actions, const std::string& script,
              const std::string& name) {
        context.setdebugger(
            new OstrelWin32Debugger(playingwindow(view, std::move(actions)), false, output, error),
            context);
        context.setrunmode(runmode_stepinto);
        run = testing::runtestscript(context, script, {.name = name, .cachesource = true});
    }

    std::ostringstream output, error;
    FakeView* view = nullptr;
    OstrelContextBase context;
    testing::ScriptRun run;
};

// Variables lists at once and keeps the pending command for OK; Quit ends the run.
TEST(ViewDebugSession, ListingsAndQuitFromTheToolbar) {
    const auto press = [](const std::string& button) {
        return [button](FakeView& v) { v.handlers.toolbar(button); };
    };
    const PlayedRun played(
        {press("s"), press("variables"), [](FakeView& v) { v.handlers.ok(); }, press("q")},
        "var total = 5;\ntotal = total + 1;\ntotal = total * 2;\n", "t.ostrel");
    const testing::ScriptRun& run = played.run;
    FakeView* const view = played.view;
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(run.failed);
    EXPECT_NE(run.error.find("aborted by user"), std::string::npos) << run.error;
    EXPECT_NE(view->output.find("total"), std::string::npos) << view->output;
    EXPECT_NE(view->source.find(">3 total = total * 2;"), std::string::npos) << view->source;
}

// The boxes end a text at a NUL: what the script printed, a variable listed, an Evaluate result
// and the source show each NUL as its symbol, and all that follows it.
TEST(ViewDebugSession, NulsAreShownAsTheirSymbolWithWhatFollows) {
    using namespace std::string_literals;
    const PlayedRun played(
        {[](FakeView& v) { v.handlers.toolbar("n"); },
         [](FakeView& v) { v.handlers.toolbar("variables"); },
         [](FakeView& v) {
             v.typed = {"nul"};
             v.handlers.toolbar("quickevaluate");
         },
         [](FakeView& v) { v.handlers.toolbar("q"); }},
        "print('A\\x00B\\nC\\n'); var nul = 'x\\x00y'; // a\0b\nvar done = 1;\n"s, "n.ostrel");
    const testing::ScriptRun& run = played.run;
    FakeView* const view = played.view;
    ASSERT_NE(view, nullptr) << run.text();
    const std::string symbol = "\u2400";
    EXPECT_EQ(view->output.find("A" + symbol + "B\nC\n"), 0U) << view->output;
    EXPECT_NE(view->output.find("NAME=nul"), std::string::npos) << view->output;
    EXPECT_NE(view->output.find("x" + symbol + "y"), std::string::npos) << view->output;
    EXPECT_EQ(view->output.find('\0'), std::string::npos);
    EXPECT_EQ(view->shown, "x" + symbol + "y");
    EXPECT_NE(view->source.find("// a" + symbol + "b\n >2 var done = 1;"), std::string::npos)
        << view->source;
}

// The boxes show a text as the dialogs do: as it is when valid UTF-8, else read as Windows-1252;
// each text the script printed between two stops, the source shown and each Evaluate result is
// read on its own.
TEST(ViewDebugSession, TextsThatAreNotUtf8AreReadAsWindows1252) {
    const auto over = [](FakeView& v) { v.handlers.toolbar("n"); };
    const PlayedRun played({over, over, over,
                            [](FakeView& v) {
                                v.typed = {"latin"};
                                v.handlers.toolbar("quickevaluate");
                            },
                            [](FakeView& v) { v.handlers.toolbar("q"); }},
                           "print('caf\\xE9 \\x80\\n'); // na\xEFve\n"
                           "print('\\xC3\\xA9t\\xC3\\xA9\\n');\n"
                           "var latin = 'na\\xEFve';\nvar done = 1;\n",
                           "w.ostrel");
    const testing::ScriptRun& run = played.run;
    FakeView* const view = played.view;
    ASSERT_NE(view, nullptr) << run.text();
    EXPECT_EQ(view->output, "caf\u00E9 \u20AC\n\u00E9t\u00E9\n");
    EXPECT_EQ(view->shown, "na\u00EFve");
    EXPECT_NE(view->source.find("// na\u00EFve\n"), std::string::npos) << view->source;
}

// An unknown function is reported before the first statement runs; the window still shows
// where it is called.
TEST(ViewDebugSession, AnErrorBeforeTheRunShowsItsLine) {
    const PlayedRun played({[](FakeView& v) { v.handlers.toolbar("q"); }},
                           "var a = 1;\nnosuchfunction(a);\n", "u.ostrel");
    const testing::ScriptRun& run = played.run;
    FakeView* const view = played.view;
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(run.failed);
    EXPECT_NE(view->source.find(">2 nosuchfunction(a);"), std::string::npos) << view->source;
}

}  // namespace
}  // namespace ostrel
