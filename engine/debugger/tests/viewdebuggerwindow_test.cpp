// The debugger window's rules over a fake toolkit view: the toolbar's commands with the caret's
// line for "run to cursor", OK re-sending the trimmed pending command or beeping, Abort closing,
// the rendered source with its marks, scrolling by the caret, and clicks into the number column
// setting and removing a breakpoint without handing a command over.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/debugger/viewdebuggerwindow.h"
#include "engine/interpreter/contextbase.h"
#include "engine/testsupport/scriptrun.h"

namespace ostrel {
namespace {

class FakeView : public platform::DebuggerView {
public:
    std::string source, events;
    int32_t caret = 1, firstvisible = 0;
    void show() override {}
    void hide() override {}
    void setsource(const std::string& text, int32_t) override { source = text; }
    void appendoutput(const std::string&) override {}
    int32_t caretline() const override { return caret; }
    int32_t firstvisibleindex() const override { return firstvisible; }
    void scrollby(int32_t lines) override { events += "scroll " + std::to_string(lines) + ";"; }
    void beep() override { events += "beep;"; }
    void message(const std::string& text) override { events += text + ";"; }
    bool pump() override { return true; }
    std::string selection;
    std::string selectedtext() override { return selection; }
    // The dialog's user: each entry is typed and OK pressed until the dialog ends; then Cancel
    // unless the last entry is "!ok" (the dialog ended by itself).
    std::vector<std::string> typed;
    // The breakpoint dialog's answer; nothing: Cancel.
    std::optional<platform::BreakpointDialogRequest> breakpointanswer;
    std::string breakpointstart;
    bool breakpointdialog(platform::BreakpointDialogRequest& request) override {
        breakpointstart = request.line;
        if (!breakpointanswer) return false;
        request = *breakpointanswer;
        return true;
    }
    std::string startedwith, shown;
    bool askdialog(platform::AskDialogRequest& request, const platform::AskDialogOk& ok) override {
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
    ViewDebuggerWindow window{[this](bool, platform::DebuggerViewEvents) {
        auto made = std::make_unique<FakeView>();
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
    view.breakpointanswer = platform::BreakpointDialogRequest{"9", "", "", true, false};
    fixture.window.toolbar("breakpoints");
    EXPECT_EQ(view.events, "Cannot break at this line;");
    EXPECT_TRUE(fixture.window.waiting);
    view.breakpointanswer = platform::BreakpointDialogRequest{"2", "", "", true, true};
    fixture.window.toolbar("breakpoints");
    EXPECT_FALSE(fixture.window.waiting);
    EXPECT_EQ(fixture.window.pendingcommand, "-b 2 ");
}

}  // namespace
}  // namespace ostrel
