// The "win32::" functions over the window system in use, the window procedure of the scripts'
// window class, the message loop and the keys sent.
#include "engine/extensions/win32extension.h"

#include <map>
#include <vector>

#include "engine/extensions/win32constants.h"
#include "engine/interpreter/callresolution.h"
#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/runscript.h"
#include "engine/values/casts.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/numbertexts.h"
#include "engine/values/object.h"
#include "engine/values/scripterror.h"
#include "platform/sendkeys.h"
#include "platform/windows.h"
#include "utility/dialogs.h"

namespace ostrel {

namespace {

namespace platform = ostrel::platform;

// Lets scripts create and drive windows: a call is matched against this table of prototypes, then
// calluserfunction picks the handler by argument count and name. Handlers turn the script's
// argument into options or a Win32Window, act on the platform's window system and leave a value or
// an error text. Windows made or taken over go into one process-wide map by handle. While
// runmessageloop dispatches messages, win32windowproc uses that map and the current context to
// find the script function to call. A window therefore has to pass through remember before its
// callbacks can run.
const char* const win32functionsignatures[] = {
    "win32::MessageBox(options)",    "win32::CreateWindow(options)",
    "win32::UseWindow(handle)",      "win32::CreateButton(options)",
    "win32::ShowWindow(window)",     "win32::HideWindow(window)",
    "win32::SetFocusWindow(window)", "win32::CloseWindow(window)",
    "win32::DestroyWindow(window)",  "win32::MessageLoop()",
    "win32::onClose(window,func)",   "win32::onLButtonDown(window,func)",
    "win32::SendKeys(keys)",         "",
};

constexpr const char* windowclassname = "ostrelwin32class";
constexpr uint32_t defaultstyle = 0x10CF0000;  // visible, overlapped window
// The same bit as "win32::WS_CHILD"; createwindow tests it to decide whether the scripts' window
// class is needed.
constexpr uint32_t childstyle = 0x40000000;
// How long the message loop lets the toolkit wait for the next message.
constexpr int32_t loopwait = 10;

using OptionMap = std::map<std::string, std::string>;
using WindowMap = std::map<int32_t, std::shared_ptr<Win32Window>>;

// The windows scripts made or took over, by handle. Entries stay when the window goes: the
// values refer to it by handle and fail from then on.
WindowMap& win32windows() {
    // Built on the first call and kept until the process ends. Because it shares ownership of the
    // values, a window's callback names survive even when the script drops its own variable.
    static WindowMap windows;
    return windows;
}

// The window value of a script window's handle; null when no script made or took it.
std::shared_ptr<Win32Window> findscriptwindow(int32_t handle) {
    auto found = win32windows().find(handle);
    return found != win32windows().end() ? found->second : nullptr;
}

// Flattens a structure into texts by field name. A null argument succeeds with no options, so
// every option then takes its fallback; any other value has to cast to a structure.
bool optionsmap(const OstrelObjectPtr& argument, OptionMap& options, std::string& error) {
    error.clear();
    options.clear();
    if (isnullvalue(argument)) return true;
    OstrelObjectPtr structure;
    if (!casttostructure(argument, structure, error)) return false;
    if (!structure || structure->getkind() != kindstructure) {
        error = "structure parameter is required";
        return false;
    }
    std::vector<std::string> names;
    if (!structure->getstructurefields(names, error)) return false;
    for (const std::string& membername : names) {
        if (membername.empty()) continue;
        OstrelObjectPtr member;
        std::string ignored;
        // A member that cannot be read does not fail the call: its error is dropped, and if no
        // object came back the option becomes an empty text.
        structure->getstructuremember(membername, member, ignored);
        options[membername] = member ? member->tostring() : "";
    }
    return true;
}

std::string optiontext(const std::string& key, const OptionMap& options,
                       const std::string& fallback) {
    auto found = options.find(key);
    // An option that is present but empty wins over the fallback, which serves missing keys only.
    // That is why createwindow tests the class name for emptiness again.
    return found != options.end() ? found->second : fallback;
}

int32_t optioninteger(const std::string& key, const OptionMap& options, int32_t fallback) {
    auto found = options.find(key);
    int64_t value = 0;
    std::string ignored;
    // A text that is no number counts as missing: a "width" of "abc" gives createwindow its 640.
    if (found == options.end() || !texttolong(found->second, value, ignored)) return fallback;
    return static_cast<int32_t>(value);
}

// 0, with the reason, for a text that is no number or names no window.
int32_t optionwindowhandle(const std::string& key, const OptionMap& options, std::string& error) {
    int64_t value = 0;
    std::string ignored;
    if (!texttolong(optiontext(key, options, ""), value, ignored)) {
        error = "window handle must be a number";
        return 0;
    }
    const auto handle = static_cast<int32_t>(value);
    if (!platform::windowsystem().exists(handle)) {
        error = "window handle does not exist";
        return 0;
    }
    return handle;
}

// Accepts a value only if its data handler is a Win32Window whose window still exists, and names
// the first of these conditions that fails. Callers can use window->handle straight away after
// true.
bool windowargument(std::string& error, std::shared_ptr<Win32Window>& window,
                    const OstrelObjectPtr& argument) {
    if (!argument) {
        error = "Win32Window expected";
        return false;
    }
    const OstrelDataHandlerPtr& handler = argument->getdatahandler();
    if (!handler) {
        error = "Win32Window handler expected";
        return false;
    }
    window = std::dynamic_pointer_cast<Win32Window>(handler);
    if (!window) {
        error = "Win32Window expected";
        return false;
    }
    // A script can hold a value longer than its window lives, so existence is asked on each use
    // rather than remembered in the value.
    if (!platform::windowsystem().exists(window->handle)) {
        error = "Window is not anymore existing";
        return false;
    }
    error.clear();
    return true;
}

// Whether the script can call the function with exactly one argument.
bool takesoneargument(OstrelContextBase& context, const std::string& function) {
    std::vector<int32_t> counts;
    return context.getfunctionarities(function, 1, 1, counts);
}

// Runs a script callback in the running script's context. Its result is dropped; its failure
// ends whatever pumps the messages, with the callback's own error and position.
void runcallback(OstrelContextBase& context, const std::string& function,
                 OstrelObjectList arguments) {
    OstrelObjectPtr result;
    std::string error;
    if (!evaluatefunctioncall(function, arguments, result, error, context, nullptr)) {
        throw OstrelErrorException(error);
    }
}

std::string decimal(int64_t value) {
    return std::to_string(value);
}

// The procedure registered for the scripts' window class. It receives nothing but the message, so
// the window value comes from the map and the script from currentcontext. Either can be null, for
// instance for a message handled inside create, before remember has stored the window; the
// callback is then skipped and the message still counts as handled.
intptr_t win32windowproc(const platform::QueuedMessage& message) {
    const std::shared_ptr<Win32Window> window =
        findscriptwindow(static_cast<int32_t>(message.window));
    OstrelContextBase* context = currentcontext;
    switch (message.message) {
    // The quit message is what ends runmessageloop, so destroying one window of this class ends
    // the loop even if others are still open.
    case platform::message_destroy: platform::postquitmessage(); return 1;
    case platform::message_erasebackground: return 1;
    case platform::message_command:
        // A command is passed on only to a function that can take one argument; without such a
        // function it is dropped silently, since a script need not define one.
        if (window && context != nullptr && !window->commandcallback.empty() &&
            takesoneargument(*context, window->commandcallback)) {
            // The low half of wparam is the control's id and the high half the notification code:
            // 0x00010005 gives id "5" and cmd "1". The fields reach the script as decimal texts.
            const OptionMap command{{"id", decimal(message.wparam & 0xFFFF)},
                                    {"handle", decimal(message.lparam)},
                                    {"cmd", decimal((message.wparam >> 16) & 0xFFFF)}};
            runcallback(*context, window->commandcallback, {makestringstructureobject(command)});
        }
        return 1;
    case platform::message_leftbuttondown:
        if (window && context != nullptr && !window->lbuttoncallback.empty()) {
            OstrelObjectList arguments;
            // Unlike the command case, a function that does not take one argument is still called,
            // with an empty argument list and so without the position.
            if (takesoneargument(*context, window->lbuttoncallback)) {
                // The halves are signed, since a position can lie left of or above the window's
                // origin: 0xFFFF has to become -1, not 65535. An lparam of 0x0014000A gives x 10
                // and y 20.
                const auto x = static_cast<int16_t>(message.lparam & 0xFFFF);
                const auto y = static_cast<int16_t>((message.lparam >> 16) & 0xFFFF);
                arguments.push_back(
                    makestringstructureobject({{"x", decimal(x)}, {"y", decimal(y)}}));
            }
            runcallback(*context, window->lbuttoncallback, std::move(arguments));
        }
        return 1;
    default: return platform::windowsystem().defaultprocedure(message);
    }
}

// The scripts' window class, registered once for the process.
bool registerwin32windowclass(std::string& error) {
    platform::WindowSystem& windows = platform::windowsystem();
    // Asking first lets createwindow call this for each window: only the first call registers, and
    // later ones find the class in place.
    if (windows.isclassregistered(windowclassname) ||
        windows.registerclass(windowclassname, &win32windowproc)) {
        return true;
    }
    error = "registering window class failed";
    return false;
}

// Until the quit message, which it takes. Ends too when the script asked to exit, and when no
// message can come any more: windows in memory get none but the program's own. A run stopped
// from outside ends here with its fatal error.
void runmessageloop() {
    platform::windowsystem();
    platform::MessageQueue& queue = platform::messagequeue();
    platform::QueuedMessage message;
    for (;;) {
        // Checked on every pass, also after a wait without messages, so a stopped run does not
        // hang in an idle loop.
        if (currentcontext != nullptr) currentcontext->endifstopped();
        if (queue.take(message)) {
            if (message.message == platform::quitmessage) return;
            queue.dispatch(message);
            // The dispatched message may have run a callback that asked to exit. The test comes
            // right after it, so no further queued message reaches the script.
            if (currentcontext != nullptr && currentcontext->exitrequested) return;
        } else if (!queue.canreceive()) {
            return;
        } else {
            queue.wait(loopwait);
        }
    }
}

// Makes the window known to win32windowproc and wraps it for the script. A second value for the
// same handle replaces the first in the map, so messages then use the callbacks of the newer one.
OstrelObjectPtr remember(const std::shared_ptr<Win32Window>& window) {
    win32windows()[window->handle] = window;
    return makeobjectfromhandler(window);
}

bool messagebox(const OstrelObjectPtr& argument, OstrelObjectPtr& result, std::string& error) {
    OptionMap options;
    if (!optionsmap(argument, options, error)) return false;
    vivuzaderez::showmessagebox(optiontext("text", options, ""), optiontext("caption", options, ""),
                                0);
    // The answer is 1 whenever the options could be read; it does not tell which button was
    // pressed.
    result = makelongobject(1);
    return true;
}

// Takes over a window by its number. Only the map learns of it: neither its class nor its
// procedure is touched.
bool usewindow(const OstrelObjectPtr& argument, OstrelObjectPtr& result, std::string& error) {
    int64_t handle = 0;
    if (!valuetolong(argument, handle, error)) return false;
    if (!platform::windowsystem().exists(static_cast<int32_t>(handle))) {
        error = "window handle is not existing";
        return false;
    }
    error.clear();
    result = remember(std::make_shared<Win32Window>(static_cast<int32_t>(handle)));
    return true;
}

// Fills a request from the options, registers the class if needed, creates the window, and only
// then builds and remembers its value. An early failure therefore leaves no entry in the map.
bool createwindow(const OstrelObjectPtr& argument, OstrelObjectPtr& result, std::string& error) {
    OptionMap options;
    if (!optionsmap(argument, options, error)) return false;
    std::string ignored;
    platform::WindowRequest request;
    request.text = optiontext("name", options, "");
    request.classname = optiontext("classname", options, "");
    // The reason for a bad parent is dropped: the handle becomes 0, and the window is made without
    // a parent instead of failing the call.
    request.parent = optionwindowhandle("parent", options, ignored);
    const int32_t id = optioninteger("id", options, -1);
    // Styles travel as signed numbers because that is how the constants reach scripts: -2147483648
    // turns back into 0x80000000 here.
    request.style =
        static_cast<uint32_t>(optioninteger("style", options, static_cast<int32_t>(defaultstyle)));
    if (request.classname.empty()) request.classname = windowclassname;
    // The default style 0x10CF0000 lacks the child bit, so the class is registered before create
    // needs it; a child style such as 0x50000000 skips this step.
    if ((request.style & childstyle) == 0 && !registerwin32windowclass(error)) return false;
    request.rect = {optioninteger("x", options, 0), optioninteger("y", options, 0),
                    optioninteger("width", options, 640), optioninteger("height", options, 480)};
    platform::WindowSystem& windows = platform::windowsystem();
    const intptr_t handle = windows.create(request);
    // Success is judged by asking whether the returned handle exists, not by a particular failure
    // value.
    if (!windows.exists(handle)) {
        error = "creating window failed";
        return false;
    }
    // An id makes sense only for a control inside a parent, and the fallback -1 stands for none
    // given. The procedure later reports this id to the script as "id".
    if (request.parent != 0 && id >= 0) windows.setcontrolid(handle, id);
    auto window = std::make_shared<Win32Window>(static_cast<int32_t>(handle));
    window->closecallback = optiontext("win32::onClose", options, "");
    // The option's key is the full name "win32::onLButtonDown", and its text is the name of the
    // script function to call.
    window->lbuttoncallback = optiontext("win32::onLButtonDown", options, "");
    // Not an option: a script receives commands by defining a function of exactly this name that
    // takes one argument.
    window->commandcallback = "win32::onCommand";
    error.clear();
    result = remember(window);
    return true;
}

// The five functions of one window argument, each giving 1 or 0.
bool windowfunction(const std::string& functionname, const OstrelObjectPtr& argument,
                    OstrelObjectPtr& result, std::string& error) {
    std::shared_ptr<Win32Window> window;
    if (!windowargument(error, window, argument)) return false;
    platform::WindowSystem& windows = platform::windowsystem();
    const int32_t handle = window->handle;
    bool answer = false;
    if (functionname == "win32::SetFocusWindow") {
        // Whether a window had the focus before, and none when the focus could not be given.
        const bool hadfocus = windows.focused() != 0;
        answer = windows.focus(handle) && hadfocus;
    } else if (functionname == "win32::ShowWindow" || functionname == "win32::HideWindow") {
        // Fills answer with the visibility before the change, so it has to run before show; both
        // functions report the earlier state, not whether they succeeded.
        windows.visible(handle, answer);
        windows.show(handle, functionname == "win32::ShowWindow");
    } else if (functionname == "win32::CloseWindow") {
        // As in the Windows API, closing a window in this sense minimizes it; the window and its
        // handle remain.
        answer = windows.minimize(handle);
    } else {
        // Whatever passes iswindowfunction without a branch above is destroyed, so a name added
        // there needs its own branch here.
        answer = windows.destroy(handle);
    }
    result = makelongobject(answer ? 1 : 0);
    return true;
}

bool iswindowfunction(const std::string& functionname) {
    return functionname == "win32::SetFocusWindow" || functionname == "win32::ShowWindow" ||
           functionname == "win32::HideWindow" || functionname == "win32::CloseWindow" ||
           functionname == "win32::DestroyWindow";
}

// A text that does not parse is not reported; one the keyboard cannot type whole fails where
// typing stopped, and any text fails on a display that takes no keys, so that no script takes a
// text for typed that did not arrive.
bool sendkeys(const OstrelObjectPtr& argument, std::string& error) {
    std::string keys;
    if (!valuetostring(argument, keys, error)) return false;
    platform::windowsystem();
    // A long text or delay ends once the run is stopped (the demo's close box), as wait does.
    const platform::SentKeys sent = platform::sendkeys(keys, platform::keysink(), [] {
        return currentcontext != nullptr && currentcontext->stoprequested();
    });
    // Comes before the error texts, so a stopped run ends as stopped and is not reported as a
    // typing failure.
    if (sent.stopped) currentcontext->endifstopped();
    if (!sent.refused.empty()) {
        error = "SendKeys cannot type: " + sent.refused;
        return false;
    }
    if (sent.untyped.empty()) return true;
    error = "SendKeys cannot type " + sent.untyped +
            ": no key of the keyboard types it and no keycode is free to be bound to it";
    return false;
}

// Returns false for a name it does not know and leaves error as calluserfunction cleared it, so an
// empty error with false means that no handler took the call.
bool callwithoneargument(const std::string& functionname, const OstrelObjectPtr& argument,
                         OstrelObjectPtr& result, std::string& error) {
    if (functionname == "win32::MessageBox") return messagebox(argument, result, error);
    if (functionname == "win32::UseWindow") return usewindow(argument, result, error);
    if (functionname == "win32::CreateWindow") return createwindow(argument, result, error);
    if (iswindowfunction(functionname))
        return windowfunction(functionname, argument, result, error);
    if (functionname == "win32::SendKeys") return sendkeys(argument, error);
    if (functionname == "win32::CreateButton") error = "not implemented";
    return false;
}

}  // namespace

bool Win32UserExtension::existsconstant(const std::string& constantname) {
    return extensions::win32constant(constantname).has_value();
}

bool Win32UserExtension::getconstantvalue(const std::string& constantname, OstrelObjectPtr& value) {
    // Cleared first, so a caller that reuses its variable does not see an older value when the
    // name is unknown.
    value.reset();
    const std::optional<int32_t> constant = extensions::win32constant(constantname);
    if (!constant) return false;
    value = makelongobject(*constant);
    return true;
}

const UserFunction* Win32UserExtension::finduserfunction(const std::string& functionname,
                                                         int32_t argumentcount) {
    // The cache stores parsed records by their index in the table, so it must stay paired with
    // this one table.
    return findextensionfunction(win32functionsignatures, functions, functionname, argumentcount);
}

bool Win32UserExtension::calluserfunction(const std::string& functionname,
                                          const OstrelObjectList& arguments,
                                          OstrelObjectPtr& result, std::string& error,
                                          const ScriptPosition* /*position*/) {
    error.clear();
    if (arguments.empty()) {
        if (functionname != "win32::MessageLoop") return false;
        // Blocks until the loop ends. The script gets 1 whether a quit message, an exit request or
        // a queue that can receive nothing ended it.
        runmessageloop();
        result = makelongobject(1);
        return true;
    }
    if (arguments.size() == 1) {
        return callwithoneargument(functionname, arguments[0], result, error);
    }
    if (arguments.size() == 2 &&
        (functionname == "win32::onClose" || functionname == "win32::onLButtonDown")) {
        std::shared_ptr<Win32Window> window;
        if (windowargument(error, window, arguments[0])) error = "not implemented";
    }
    return false;
}

}  // namespace ostrel
