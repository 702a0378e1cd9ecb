// The "win32::" functions on windows in memory: every function's result and error texts, the
// message loop with script callbacks for events the test puts into the queue, and the keys a
// script sends.
#include "engine/extensions/win32extension.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/testsupport/scriptrun.h"
#include "platform/sendkeys.h"
#include "platform/windows.h"

namespace ostrel {
namespace {

using testing::CapturingContext;
using testing::expectscripts;
using testing::runtestscript;
using testing::ScriptRunOptions;

// Runs small scripts against an in-memory window system and checks the text they produce. One
// large table covers results and error messages; the other tests create windows in one script, put
// messages into the shared queue from C++, and let win32::MessageLoop() in a later script deliver
// them to script functions. That works because the fixture keeps a single context per test, so
// variables and functions survive from one run to the next. Queue, windows and key sink belong to
// the platform layer and outlive a test, which is why the fixture drains the queue and the key
// test counts from where the recorder stood.
void registerwin32(OstrelContextBase& context) {
    context.registerextension(std::make_unique<Win32UserExtension>());
}

// Hands the registration to expectscripts as its setup hook; the fixture calls the same function
// on its own context instead.
const ScriptRunOptions withwin32{.setup = registerwin32};

// Every test starts from an empty queue: a destroyed window of an earlier one leaves its quit
// message behind.
struct Win32Fixture : ::testing::Test {
    Win32Fixture() { drain(); }
    // Drained on the way out as well, so messages a test leaves on purpose, such as the second
    // click after exit(5), do not reach whatever uses the queue next.
    ~Win32Fixture() override { drain(); }
    static void drain() {
        platform::QueuedMessage message;
        // The empty body is enough: take removes one message per call and returns false once the
        // queue is empty.
        while (platform::messagequeue().take(message)) {}
    }
    static platform::HeadlessWindows& windows() {
        // The cast is to a reference, so a window system of another type throws std::bad_cast here
        // instead of giving a null pointer. The headless type is needed for press, which plays the
        // user's click.
        return dynamic_cast<platform::HeadlessWindows&>(platform::windowsystem());
    }
    // Runs a script in the test's context, which keeps its variables and functions between
    // runs, so that the test can act on the windows between two scripts.
    std::string run(const std::string& script) { return runtestscript(context, script).text(); }
    // Evaluates an expression in the test's context and returns it as an integer, mostly to fetch
    // window handles for messages. The check on the text does not stop the test: an error text is
    // reported with its expression, and atoll then yields 0 for it.
    int64_t number(const std::string& expression) {
        const std::string text = run(expression);
        EXPECT_FALSE(text.empty() || text.find_first_not_of("-0123456789") != std::string::npos)
            << expression << ": " << text;
        return std::atoll(text.c_str());
    }

    CapturingContext context;

    // Scripts name their click function with clicks(name): an option name holding "::" cannot
    // be written as a field name.
    void SetUp() override {
        // The extension has to be in the context before the first script runs, since the test
        // bodies call win32:: functions straight away.
        registerwin32(context);
        run("function clicks(f) { var o = {}; o['win32::onLButtonDown'] = f; return o; }");
    }
};

// A created window, its button and its edit field, as the scripts below use them.
constexpr const char* windowwithcontrols =
    "var w = win32::CreateWindow({name: 'main', x: 10, y: 20, width: 300, height: 200}); "
    "var b = win32::CreateWindow({classname: 'BUTTON', name: 'OK', style: win32::WS_CHILD | "
    "win32::WS_VISIBLE, parent: w.handle, id: 7, x: 5, y: 6, width: 80, height: 24}); "
    "var e = win32::CreateWindow({classname: 'EDIT', style: win32::WS_CHILD, parent: w.handle, "
    "id: 8}); ";

TEST_F(Win32Fixture, EveryFunctionWithItsResultAndErrors) {
    // This prefix is 33 characters long, so the statement after it starts at column 34, the column
    // named in the "not implemented" rows.
    const std::string create = "var w = win32::CreateWindow({}); ";
    // Adds 25 characters to the 33 of the creation, which puts the next statement at column 59.
    // The variable w still exists in the script; what is gone is the window behind it.
    const std::string gone = create + "win32::DestroyWindow(w); ";
    // Some expected numbers are derived. The default style 282001408 is WS_OVERLAPPEDWINDOW,
    // 13565952, plus WS_VISIBLE, 268435456. Show and hide return whether the window was visible
    // before the call, so show, hide, hide, show on a new window gives 1,1,0,0. CloseWindow
    // minimizes and keeps the window, hence the bit 536870912, which is 0x20000000. Coordinates
    // given as text are converted: 'abc' to 0, '0x10' to 16 and '12.9' to 12.
    expectscripts(
        {
            {"box", "win32::MessageBox(null)", "1"},
            {"box", "win32::MessageBox([1, 2])", "1"},
            {"box", "win32::MessageBox({text: 'hi', caption: 'there'})", "1"},
            {"box", "win32::MessageBox('abc')",
             "<error> box Line 1 Col 1 cannot cast value to structure"},
            {"create", (create + "[w.x, w.y, w.width, w.height, w.style, w.handle > 0]").c_str(),
             "[0,0,640,480,282001408,1]"},
            {"create",
             "var w = win32::CreateWindow({x: 'abc', y: '0x10', width: '12.9'}); "
             "[w.x, w.y, w.width]",
             "[0,16,12]"},
            {"create", "win32::CreateWindow({classname: 'nosuch'})",
             "<error> create Line 1 Col 1 creating window failed"},
            {"create", "win32::CreateWindow({classname: 'BUTTON', style: win32::WS_CHILD})",
             "<error> create Line 1 Col 1 creating window failed"},
            {"create", "win32::CreateWindow('abc')",
             "<error> create Line 1 Col 1 cannot cast value to structure"},
            // A parent that is no window is no parent: the window is made top-level.
            {"create", "var w = win32::CreateWindow({parent: 'x', id: 3}); w.width", "640"},
            {"use", (create + "var u = win32::UseWindow(w.handle); u.handle == w.handle").c_str(),
             "1"},
            {"use", "win32::UseWindow(99999)",
             "<error> use Line 1 Col 1 window handle is not existing"},
            {"use", "win32::UseWindow('abc')", "<error> use Line 1 Col 1 long value expected"},
            {"show",
             (create + "[win32::ShowWindow(w), win32::HideWindow(w), "
                       "win32::HideWindow(w), win32::ShowWindow(w)]")
                 .c_str(),
             "[1,1,0,0]"},
            {"show", "win32::ShowWindow(1)", "<error> show Line 1 Col 1 Win32Window expected"},
            {"show", "win32::HideWindow(null)",
             "<error> show Line 1 Col 1 Win32Window handler expected"},
            {"show", (gone + "win32::ShowWindow(w)").c_str(),
             "<error> show Line 1 Col 59 Window is not anymore existing"},
            {"focus",
             (create + "var v = win32::CreateWindow({}); win32::SetFocusWindow(w); "
                       "win32::SetFocusWindow(v)")
                 .c_str(),
             "1"},
            {"focus", "win32::SetFocusWindow({})",
             "<error> focus Line 1 Col 1 Win32Window expected"},
            {"close", (create + "[win32::CloseWindow(w), w.style & win32::WS_MINIMIZE]").c_str(),
             "[1,536870912]"},
            {"close", (gone + "win32::CloseWindow(w)").c_str(),
             "<error> close Line 1 Col 59 Window is not anymore existing"},
            {"destroy", (create + "var done = win32::DestroyWindow(w); [done, w.handle]").c_str(),
             "<error> destroy Line 1 Col 70 Win32WindowAttributeLong::getstring()   window does "
             "not exist"},
            {"destroy", (gone + "win32::DestroyWindow(w)").c_str(),
             "<error> destroy Line 1 Col 59 Window is not anymore existing"},
            {"keys", "win32::SendKeys('ab')", ""},
            {"keys", "win32::SendKeys('{CTRL C}')", ""},
            {"keys", "win32::SendKeys([1])", ""},
            {"loop", "win32::MessageLoop()", "1"},
            {"on", (create + "win32::onLButtonDown(w, 'f')").c_str(),
             "<error> on Line 1 Col 34 not implemented"},
            {"on", "win32::onLButtonDown(1, 'f')", "<error> on Line 1 Col 1 Win32Window expected"},
            {"on", (create + "win32::onClose(w, 'f')").c_str(),
             "<error> on Line 1 Col 34 not implemented"},
            {"on", (gone + "win32::onClose(w, 'f')").c_str(),
             "<error> on Line 1 Col 59 Window is not anymore existing"},
            {"button", "win32::CreateButton({})", "<error> button Line 1 Col 1 not implemented"},
            {"constant", "[win32::IDYES, win32::WS_POPUP, win32::WS_OVERLAPPEDWINDOW]",
             "[6,-2147483648,13565952]"},
            {"constant", "win32::IDYESX",
             "<error> constant Line 1 Col 1 variable not defined: win32::IDYESX"},
        },
        withwin32);
}

TEST_F(Win32Fixture, ControlsTakeTheirClassStyleParentAndId) {
    run(windowwithcontrols);
    // The name option 'OK' turns up as the caption. The style is exactly the two bits asked for:
    // 0x40000000 + 0x10000000 = 1342177280, with no top-level default mixed in.
    EXPECT_EQ(run("[b.caption, b.x, b.y, b.width, b.height, b.style]"),
              "['OK',5,6,80,24,1342177280]");
    EXPECT_EQ(run("e.caption = 'typed'; e.caption"), "typed");
    int32_t id = 0;
    platform::windowsystem().controlid(number("b.handle"), id);
    EXPECT_EQ(id, 7);
    // Without a parent the id is not the control id.
    run("var top = win32::CreateWindow({id: 9});");
    // The variable still holds 7 from the button, so the 0 expected next shows that the call
    // overwrote it.
    platform::windowsystem().controlid(number("top.handle"), id);
    EXPECT_EQ(id, 0);
    // The controls go with their window.
    EXPECT_EQ(run("win32::DestroyWindow(w); [tostring(b), tostring(e)]"),
              "['{caption: \\'\\', handle: 0, name: \\'\\'}','{caption: \\'\\', handle: 0, name: "
              "\\'\\'}']");
}

// Follows a button press to the script function named win32::onCommand, which is found by its name
// and not through an option of the window. The event carries the button's handle and its id 7,
// although the function belongs to no particular window.
TEST_F(Win32Fixture, AButtonClickReachesTheCommandCallbackAndACloseEndsTheLoop) {
    run(windowwithcontrols + std::string("var got = []; "
                                         "function win32::onCommand(event) { got.push(event); }"));
    // Kept as text, and read before the loop: handles are not fixed numbers, and after the close b
    // no longer has one.
    const std::string button = run("b.handle");
    ASSERT_TRUE(windows().press(number("b.handle")));
    ASSERT_TRUE(windows().press(number("b.handle")));
    // Has to come after the presses. Handling the close destroys w and its button with it, so an
    // earlier close would leave the commands without a window.
    platform::messagequeue().post({number("w.handle"), platform::message_close, 0, 0});
    EXPECT_EQ(run("win32::MessageLoop()"), "1");
    EXPECT_EQ(run("got"),
              "[{cmd: 0, handle: " + button + ", id: 7},{cmd: 0, handle: " + button + ", id: 7}]");
    EXPECT_EQ(run("tostring(w)"), "{caption: '', handle: 0, name: ''}");
    // The loop took the quit message of the destroyed window.
    platform::QueuedMessage left;
    EXPECT_FALSE(platform::messagequeue().take(left));
}

// Checks that the callback's parameter count decides the call: one(p) receives a structure with x
// and y, none() is called without an argument, and a window with no click function ignores the
// click. No close is posted, so the loop returns because the queue has run empty.
TEST_F(Win32Fixture, ClicksCallTheLeftButtonFunctionWithOrWithoutThePosition) {
    run("var got = []; function one(p) { got.push(p); } function none() { got.push('none'); } "
        "var w1 = win32::CreateWindow(clicks('one')); "
        "var w0 = win32::CreateWindow(clicks('none')); "
        "var wx = win32::CreateWindow({});");
    platform::MessageQueue& queue = platform::messagequeue();
    // The position is packed into two signed 16-bit halves. -3 fits and comes back unchanged,
    // while 40000 is beyond 32767 and reads as 40000 - 65536 = -25536.
    queue.post({number("w1.handle"), platform::message_leftbuttondown, 1,
                platform::pointparam(-3, 40000)});
    queue.post({number("w0.handle"), platform::message_leftbuttondown, 1, 0});
    queue.post({number("wx.handle"), platform::message_leftbuttondown, 1, 0});
    // Without a command function of one parameter a button does nothing.
    queue.post(platform::buttoncommand(number("w1.handle"), 1, 0));
    run("win32::MessageLoop()");
    EXPECT_EQ(run("got"), "[{x: -3, y: -25536},'none']");
}

TEST_F(Win32Fixture, AFailingCallbackEndsTheLoopWithItsErrorAndASelfDestroyIsSafe) {
    // The line breaks are there for the error position: the division stands on the third line of
    // this script, and its divisor 0 is at column 15.
    run("var w = win32::CreateWindow(clicks('fail'));\n"
        "function fail(p) {\n  var x = 1 / 0;\n}");
    platform::messagequeue().post({number("w.handle"), platform::message_leftbuttondown, 0, 0});
    platform::messagequeue().post({number("w.handle"), platform::message_close, 0, 0});
    // Calls runtestscript directly because run() keeps just the text, and here the failure flag
    // and message are needed. The reported position lies in the earlier script that defined the
    // callback, not in this one-line script.
    const testing::ScriptRun failed = runtestscript(context, "win32::MessageLoop()");
    EXPECT_TRUE(failed.failed);
    EXPECT_EQ(failed.error, "t Line 3 Col 15 division by 0");
    // The close still waits; a second loop gets it.
    EXPECT_EQ(run("win32::MessageLoop(); tostring(w)"), "{caption: '', handle: 0, name: ''}");

    // The callback destroys the window whose click is being handled, so the loop must not depend
    // on that window once the callback returns.
    run("var n = 0; var v = win32::CreateWindow(clicks('selfdestroy'));\n"
        "function selfdestroy() { n++; return win32::DestroyWindow(v); }");
    platform::messagequeue().post({number("v.handle"), platform::message_leftbuttondown, 0, 0});
    // A second click for a window that the first one destroys. It must be dropped without a call,
    // which is why n ends at 1.
    platform::messagequeue().post({number("v.handle"), platform::message_leftbuttondown, 0, 0});
    EXPECT_EQ(run("win32::MessageLoop(); [n, tostring(v)]"),
              "[1,'{caption: \\'\\', handle: 0, name: \\'\\'}']");
}

// An exit inside a callback has to pass through the loop and end the calling script too, with code
// 5. The empty output proves that println after the loop was not reached.
TEST_F(Win32Fixture, ACallbackThatExitsEndsTheLoopAndTheScript) {
    run("var n = 0; var w = win32::CreateWindow(clicks('leave'));\n"
        "function leave() { n++; exit(5); }");
    platform::messagequeue().post({number("w.handle"), platform::message_leftbuttondown, 0, 0});
    platform::messagequeue().post({number("w.handle"), platform::message_leftbuttondown, 0, 0});
    const testing::ScriptRun ended =
        runtestscript(context, "win32::MessageLoop(); println('after loop');");
    EXPECT_TRUE(ended.exitrequested);
    EXPECT_EQ(ended.exitcode, 5);
    EXPECT_EQ(ended.output, "");
    platform::QueuedMessage second;
    // The second click is still queued, so the loop stopped right after the callback that exited
    // and took nothing further.
    EXPECT_TRUE(platform::messagequeue().take(second));
}

// UseWindow on an existing handle makes a new value without a click function, and that value takes
// over the window's callbacks. The click is therefore consumed without calling one, and got stays
// empty even though w is still in scope.
TEST_F(Win32Fixture, UsingAWindowAgainReplacesItsCallbacks) {
    run("var got = []; function one(p) { got.push('one'); } "
        "var w = win32::CreateWindow(clicks('one')); "
        "var u = win32::UseWindow(w.handle);");
    platform::messagequeue().post({number("w.handle"), platform::message_leftbuttondown, 0, 0});
    run("win32::MessageLoop()");
    EXPECT_EQ(run("got"), "[]");
}

TEST_F(Win32Fixture, SentKeysReachTheSinkOnlyWhenTheWholeTextParses) {
    auto& recorder = dynamic_cast<platform::RecordingKeySink&>(platform::keysink());
    // The sink is shared and may already hold keys from the earlier table, so the test compares
    // against this count instead of zero.
    const size_t before = recorder.events().size();
    // The closing brace is missing. The count must not move, so parsing has to finish before the
    // first key is sent.
    run("win32::SendKeys('{ENTER')");
    EXPECT_EQ(recorder.events().size(), before);
    run("win32::SendKeys('A')");
    const std::vector<std::string> sent(recorder.events().begin() + before,
                                        recorder.events().end());
    // A capital letter takes two keys, nested: 10 goes down first and up last, around 41. A wait
    // entry w25 follows each of the four key events, giving eight entries.
    EXPECT_EQ(sent,
              (std::vector<std::string>{"+10", "w25", "+41", "w25", "-41", "w25", "-10", "w25"}));
}

}  // namespace
}  // namespace ostrel
