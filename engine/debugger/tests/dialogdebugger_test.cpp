// The dialog front end of the debugger over a fake window: capture and release of the script's
// streams, waiting for a command and the closed window, printing, redraws after breakpoint
// changes and listings; then whole sessions driven by scripted window actions; and the source
// view's rendering, number-column clicks and scrolling.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <sstream>
#include <string>

#include "engine/debugger/dialogdebugger.h"
#include "engine/debugger/sourceview.h"
#include "engine/interpreter/contextbase.h"
#include "engine/testsupport/scriptrun.h"

namespace ostrel {
namespace {

// Records what the front end asks of it; every pump runs the next scripted user action.
class FakeWindow : public DebuggerWindow {
public:
    std::string calls;
    std::string outputbox;
    std::deque<std::function<void(FakeWindow&)>> actions;
    bool cancreate = true;
    bool quitmessage = false;
    bool made = false;
    int32_t pumps = 0;

    bool created() const override { return made; }
    bool create() override {
        calls += "create;";
        made = cancreate;
        return made;
    }
    void show() override { calls += "show;"; }
    void hide() override { calls += "hide;"; }
    void showsourceposition(const ScriptPosition& position, OstrelContextBase&) override {
        shownposition = position;
        calls += "position " + position.filename + ":" + std::to_string(position.line) + ";";
    }
    void scrolltoline(int32_t line) override { calls += "scroll " + std::to_string(line) + ";"; }
    void appendoutput(const std::string& text) override { outputbox += text; }
    bool pump() override {
        ++pumps;
        if (quitmessage) return false;
        if (!actions.empty()) {
            auto action = actions.front();
            actions.pop_front();
            action(*this);
        }
        return true;
    }
};

// A user action: a toolbar button or dialog that stores a command and ends the wait.
std::function<void(FakeWindow&)> hand(const std::string& command) {
    return [command](FakeWindow& window) {
        window.pendingcommand = command;
        window.waiting = false;
    };
}

struct Fixture {
    FakeWindow* window;
    std::ostringstream output, error;
    OstrelContextBase context;
    OstrelWin32Debugger* debugger;
    explicit Fixture(bool useconsole = false) {
        auto made = std::make_unique<FakeWindow>();
        window = made.get();
        debugger = new OstrelWin32Debugger(std::move(made), useconsole, output, error);
        context.setdebugger(debugger, context);
    }
};

TEST(DialogDebugger, CapturesTheScriptsStreamsUntilDetached) {
    Fixture fixture;
    fixture.context.getoutputstream() << "out1 ";
    fixture.context.geterrorstream() << "err1 ";
    fixture.context.getoutputstream() << "out2 ";
    EXPECT_EQ(fixture.output.str(), "");
    fixture.window->actions.push_back(hand("s"));
    std::string command;
    fixture.debugger->readcommand(command, fixture.context);
    EXPECT_EQ(command, "s");
    // Output before errors, both in the one box.
    EXPECT_EQ(fixture.window->outputbox, "out1 out2 err1 ");
    EXPECT_EQ(fixture.window->context, &fixture.context);
    // What comes after the last stop goes to the standard streams when the front end goes, as
    // the window is hidden and never shown again.
    fixture.context.getoutputstream() << "late";
    fixture.context.geterrorstream() << "failed";
    fixture.window->calls.clear();
    fixture.debugger->detach(fixture.context);
    EXPECT_EQ(fixture.window->outputbox, "out1 out2 err1 ");
    EXPECT_EQ(fixture.output.str(), "late");
    EXPECT_EQ(fixture.error.str(), "failed");
    EXPECT_EQ(fixture.window->calls, "hide;");
    EXPECT_EQ(&fixture.context.getoutputstream(), &std::cout);
    EXPECT_EQ(&fixture.context.geterrorstream(), &std::cerr);
}

TEST(DialogDebugger, WithoutAWindowTheRestGoesToTheStandardStreams) {
    Fixture fixture;
    fixture.context.getoutputstream() << "printed";
    fixture.context.geterrorstream() << "failed";
    fixture.context.setdebugger(nullptr, fixture.context);
    EXPECT_EQ(fixture.output.str(), "printed");
    EXPECT_EQ(fixture.error.str(), "failed");
}

TEST(DialogDebugger, TheConsoleFlagLeavesTheStreamsAndPrintsOnStandardOutput) {
    Fixture fixture(true);
    EXPECT_EQ(&fixture.context.getoutputstream(), &std::cout);
    fixture.debugger->printtext("one");
    fixture.debugger->printtext("two\n");
    fixture.debugger->printtext("");
    EXPECT_EQ(fixture.output.str(), "one\ntwo\n");
    EXPECT_EQ(fixture.window->outputbox, "");
}

TEST(DialogDebugger, PrintsIntoTheOutputBoxAfterTheCaptures) {
    Fixture fixture;
    fixture.context.getoutputstream() << "script ";
    fixture.debugger->printtext("message");
    fixture.debugger->printtext("done\n");
    fixture.debugger->printtext("");
    EXPECT_EQ(fixture.window->outputbox, "script message\ndone\n");
}

TEST(DialogDebugger, WaitsUntilACommandIsHandedOverOrTheWindowCloses) {
    Fixture fixture;
    FakeWindow& window = *fixture.window;
    std::string command;
    // A command stored while nobody waits is not handed over by itself: the wait sets the flag.
    window.pendingcommand = "n";
    window.actions = {[](FakeWindow&) {}, hand("c 7")};
    fixture.debugger->readcommand(command, fixture.context);
    EXPECT_EQ(command, "c 7");
    EXPECT_EQ(window.pumps, 2);
    // The OK button hands the pending command over again.
    window.actions = {[](FakeWindow& w) { w.waiting = false; }};
    fixture.debugger->readcommand(command, fixture.context);
    EXPECT_EQ(command, "c 7");
    // A quit message ends the wait with "q" and clears the flag.
    window.quitmessage = true;
    fixture.debugger->readcommand(command, fixture.context);
    EXPECT_EQ(command, "q");
    EXPECT_FALSE(window.waiting);
    window.quitmessage = false;
    // Closing ends this wait and every later one at once.
    window.actions = {[](FakeWindow& w) {
        w.waiting = false;
        w.closed = true;
    }};
    fixture.debugger->readcommand(command, fixture.context);
    EXPECT_EQ(command, "q");
    const int32_t pumps = window.pumps;
    window.actions = {hand("s")};
    fixture.debugger->readcommand(command, fixture.context);
    EXPECT_EQ(command, "q");
    EXPECT_EQ(window.pumps, pumps);
}

TEST(DialogDebugger, AWindowThatCannotBeMadeQuits) {
    Fixture fixture;
    fixture.window->cancreate = false;
    std::string command;
    fixture.debugger->readcommand(command, fixture.context);
    EXPECT_EQ(command, "q");
    fixture.debugger->printtext("note");
    EXPECT_EQ(fixture.output.str(), "note\n");
}

TEST(DialogDebugger, ShowsPositionsAndRedrawsOnlyForTheShownFile) {
    Fixture fixture;
    FakeWindow& window = *fixture.window;
    fixture.debugger->showposition({4, 2, 30, "a.ostrel"}, "x", fixture.context);
    EXPECT_EQ(window.calls, "create;show;position a.ostrel:4;scroll 4;");
    window.calls.clear();
    fixture.debugger->showposition({0, 1, 0, "a.ostrel"}, "x", fixture.context);
    EXPECT_EQ(window.calls, "show;position a.ostrel:0;");
    fixture.debugger->showposition({4, 2, 30, "a.ostrel"}, "x", fixture.context);
    window.calls.clear();
    // File names compare exactly.
    fixture.debugger->breakpointschanged({9, 1, 0, "A.ostrel"}, fixture.context);
    EXPECT_EQ(window.calls, "");
    fixture.debugger->breakpointschanged({9, 1, 0, "a.ostrel"}, fixture.context);
    EXPECT_EQ(window.calls, "position a.ostrel:4;scroll 9;");
    window.calls.clear();
    // A listing marks its first line and does not scroll.
    fixture.debugger->listsource("b.ostrel", 5, 20, fixture.context);
    EXPECT_EQ(window.calls, "show;position b.ostrel:5;");
    window.calls.clear();
    fixture.debugger->listsource("b.ostrel", 0, 20, fixture.context);
    EXPECT_EQ(window.calls, "");
}

TEST(DialogDebugSession, RunsCommandsHandedOverByTheWindow) {
    Fixture fixture;
    FakeWindow& window = *fixture.window;
    window.actions = {hand("s"), hand("s"), hand("c")};
    fixture.context.setrunmode(runmode_stepinto);
    const testing::ScriptRun run =
        testing::runtestscript(fixture.context, "print(\"a\");\nprint(\"b\");\nprint(\"c\");\n",
                               {.name = "d.ostrel", .cachesource = true});
    EXPECT_FALSE(run.failed) << run.error;
    fixture.debugger->detach(fixture.context);
    // Each print reached the box at the next stop, the last one the console when the front end
    // left.
    EXPECT_EQ(window.outputbox, "ab");
    EXPECT_EQ(fixture.output.str(), "c");
    EXPECT_NE(window.calls.find("position d.ostrel:3;"), std::string::npos);
}

TEST(DialogDebugSession, ClosingTheWindowAbortsTheRun) {
    Fixture fixture;
    fixture.window->actions = {[](FakeWindow& w) { w.closed = true; }};
    fixture.context.setrunmode(runmode_stepinto);
    const testing::ScriptRun run = testing::runtestscript(
        fixture.context, "var x = 1;\nx = 2;\n", {.name = "d.ostrel", .cachesource = true});
    EXPECT_TRUE(run.failed);
    EXPECT_NE(run.error.find("aborted by user"), std::string::npos) << run.error;
}

TEST(SourceView, RendersMarksAndNumberColumns) {
    std::string twelve;
    for (int32_t line = 1; line <= 12; ++line) twelve += "l" + std::to_string(line) + "\n";
    const RenderedSource rendered = rendersource(twelve, {7}, 7);
    EXPECT_EQ(rendered.numbercolumnwidth, 4);
    EXPECT_NE(rendered.text.find("B>7  l7\n"), std::string::npos);
    EXPECT_EQ(rendered.text.substr(0, 7), "  1  l1");
    const struct {
        size_t lines;
        int32_t width;
    } widths[] = {{0, 3}, {1, 3}, {9, 3}, {10, 4}, {99, 4}, {100, 5}, {100000, 8}};
    for (const auto& testcase : widths) {
        std::string text;
        for (size_t line = 0; line < testcase.lines; ++line) text += "x\n";
        EXPECT_EQ(rendersource(text, {}, 0).numbercolumnwidth, testcase.width) << testcase.lines;
    }
    // LF line ends stay as they are; a last line without one keeps none.
    EXPECT_EQ(rendersource("a\r\nb", {2}, 1).text, " >1 a\r\nB 2 b");
}

TEST(SourceView, ClicksAndScrolling) {
    EXPECT_TRUE(isnumbercolumnclick(0, 4));
    EXPECT_TRUE(isnumbercolumnclick(3, 4));
    EXPECT_FALSE(isnumbercolumnclick(4, 4));
    // First visible index 10 shows lines 11 to 20 without scrolling.
    EXPECT_EQ(scrollamount(11, 10, 1), 0);
    EXPECT_EQ(scrollamount(20, 10, 1), 0);
    EXPECT_EQ(scrollamount(21, 10, 15), 6);
    EXPECT_EQ(scrollamount(10, 10, 15), -5);
    EXPECT_EQ(scrollamount(-3, 5, 4), -3);
}

TEST(SourceView, ReadsTheFileAndItsBreakpointsFromTheContext) {
    OstrelContextBase context;
    testing::runtestscript(context, "var a = 1;\nvar b = 2;\n",
                           {.name = "v.ostrel", .cachesource = true});
    int32_t index = -1;
    ASSERT_TRUE(context.findbreakablenodeatline(index, 2, "v.ostrel"));
    EXPECT_EQ(sourceviewtext({1, 1, 0, "v.ostrel"}, context).text,
              " >1 var a = 1;\n  2 var b = 2;\n");
    EXPECT_EQ(sourceviewtext({1, 1, 0, "w.ostrel"}, context).text, "");
}

}  // namespace
}  // namespace ostrel
