// The records, classes and dispatch that every window system shares, the windows kept in
// memory, and the choice of the window system.
#include "platform/windows.h"

#include <algorithm>

#include "platform/desktopmodule.h"

namespace ostrel::platform {

namespace {

// Only the bytes a to z change, whatever the locale, so a letter outside ASCII stays
// case-sensitive in class names. "Edit" becomes "EDIT".
std::string uppercase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Expects a name that has already been through uppercase: "Button" as written would not match.
bool issystemclass(const std::string& uppername) {
    return uppername == "BUTTON" || uppername == "EDIT" || uppername == "STATIC";
}

}  // namespace

// Stores the procedure under the upper-case name, the same key that create puts in a window's
// record and dispatch looks up. System class names are refused, so their windows find no procedure
// in dispatch and fall to defaultprocedure.
bool WindowSystem::registerclass(const std::string& classname, WindowProcedure procedure) {
    const std::string key = uppercase(classname);
    if (key.empty() || issystemclass(key) || classes_.count(key) != 0) return false;
    classes_[key] = std::move(procedure);
    return true;
}

// Answers false for the system classes too, since they are never put in the table.
bool WindowSystem::isclassregistered(const std::string& classname) const {
    return classes_.count(uppercase(classname)) != 0;
}

intptr_t WindowSystem::create(const WindowRequest& request) {
    const std::string key = uppercase(request.classname);
    const bool control = (request.style & style_child) != 0;
    if (!issystemclass(key) && classes_.count(key) == 0) return 0;
    // The existence check must come first, because at() throws for an unknown handle. A dying
    // parent is refused since destroy has already listed its family: a child added now would not
    // be on that list and would outlive its parent.
    if (control && (!exists(request.parent) || records_.at(request.parent).dying ||
                    !canhold(request.parent))) {
        return 0;
    }
    // A control that is not asked to be one has no parent to live in.
    if (!control && issystemclass(key)) return 0;
    // Counting up before use makes the first handle 1 and keeps 0 free to mean failure. A number
    // spent on a window that could not be made is not reused.
    const intptr_t window = ++lasthandle_;
    // The minimised bit is dropped because that state lives in the record's own flag, which starts
    // false. A parent named for a top-level window is ignored and recorded as 0.
    records_[window] = {key, control ? request.parent : 0, 0, request.style & ~style_minimized};
    if (!makewindow(window, request)) {
        records_.erase(window);
        return 0;
    }
    if (request.style & style_visible) showwindow(window, true);
    return window;
}

// Goes breadth first, with the list serving as its own work queue. If 1 holds 2 and 3, and 2 holds
// 4, it grows from {1} to {1, 2, 3} to {1, 2, 3, 4}. The loop uses an index because push_back may
// move the elements and invalidate iterators.
std::vector<intptr_t> WindowSystem::family(intptr_t window) const {
    std::vector<intptr_t> members{window};
    for (size_t i = 0; i < members.size(); ++i) {
        for (const auto& [handle, record] : records_) {
            if (record.parent == members[i]) members.push_back(handle);
        }
    }
    return members;
}

bool WindowSystem::destroy(intptr_t window) {
    if (!exists(window) || records_.at(window).dying) return false;
    std::vector<intptr_t> members = family(window);
    // A window that an earlier destroy is taking already stays with that one.
    std::erase_if(members, [this](intptr_t member) { return records_.at(member).dying; });
    // All are marked before the first procedure runs, so a nested destroy of any of them returns
    // false and sends no second message.
    for (intptr_t member : members) records_.at(member).dying = true;
    // The procedures may run script code that asks about the windows, or destroys one of them
    // again: they all still exist until every one has been told, each once.
    for (intptr_t member : members) dispatch({member, message_destroy, 0, 0});
    // Backwards through the list, so children go before their parents: {1, 2, 3, 4} is removed as
    // 4, 3, 2, 1.
    for (auto member = members.rbegin(); member != members.rend(); ++member) {
        dropwindow(*member);
        records_.erase(*member);
    }
    return true;
}

// The stored visible and minimised bits are masked out and set afresh from the back end and the
// record. A control created with 0x50000000 and hidden since answers 0x40000000.
bool WindowSystem::style(intptr_t window, uint32_t& style) {
    bool shown = false;
    if (!visible(window, shown)) return false;
    const Record& record = records_.at(window);
    style = record.style & ~(style_visible | style_minimized);
    if (shown) style |= style_visible;
    if (record.minimized) style |= style_minimized;
    return true;
}

// Replaces the whole stored value, but style ignores its visible and minimised bits, so setting
// them here changes nothing that a caller can see.
bool WindowSystem::setstyle(intptr_t window, uint32_t style) {
    return withwindow(records_, window, [&](Record& record) { record.style = style; });
}

bool WindowSystem::controlid(intptr_t window, int32_t& id) const {
    return withwindow(records_, window, [&](const Record& record) { id = record.id; });
}

bool WindowSystem::setcontrolid(intptr_t window, int32_t id) {
    return withwindow(records_, window, [&](Record& record) { record.id = id; });
}

bool WindowSystem::parent(intptr_t window, intptr_t& parent) const {
    return withwindow(records_, window, [&](const Record& record) { parent = record.parent; });
}

bool WindowSystem::classname(intptr_t window, std::string& name) const {
    return withwindow(records_, window, [&](const Record& record) { name = record.classname; });
}

bool WindowSystem::isminimized(intptr_t window) const {
    auto found = records_.find(window);
    return found != records_.end() && found->second.minimized;
}

bool WindowSystem::show(intptr_t window, bool visible) {
    if (!exists(window)) return false;
    // Cleared before the back end is called, and also when the window is being hidden, so a
    // minimised window that is hidden no longer counts as minimised.
    records_.at(window).minimized = false;
    showwindow(window, visible);
    return true;
}

bool WindowSystem::minimize(intptr_t window) {
    if (!exists(window)) return false;
    records_.at(window).minimized = true;
    minimizewindow(window);
    return true;
}

intptr_t WindowSystem::dispatch(const QueuedMessage& message) {
    auto record = records_.find(message.window);
    if (record == records_.end()) return 0;
    auto procedure = classes_.find(record->second.classname);
    if (procedure == classes_.end()) return defaultprocedure(message);
    // A copy: the procedure may register classes while it runs.
    const WindowProcedure call = procedure->second;
    // The procedure may destroy its own window, so neither iterator may be used after this call.
    return call(message);
}

// Reached from dispatch only for classes without a procedure. A registered procedure that wants
// the close request to destroy its window has to call this itself or destroy the window.
intptr_t WindowSystem::defaultprocedure(const QueuedMessage& message) {
    if (message.message == message_close) destroy(message.window);
    return 0;
}

// Starts hidden even if the style asks for visible; create calls showwindow afterwards.
bool HeadlessWindows::makewindow(intptr_t window, const WindowRequest& request) {
    windows_[window] = {request.text, request.rect, false};
    return true;
}

void HeadlessWindows::showwindow(intptr_t window, bool visible) {
    withwindow(windows_, window, [&](Window& found) { found.visible = visible; });
}

bool HeadlessWindows::settext(intptr_t window, const std::string& text) {
    return withwindow(windows_, window, [&](Window& found) { found.text = text; });
}

bool HeadlessWindows::text(intptr_t window, std::string& text) {
    return withwindow(windows_, window, [&](const Window& found) { text = found.text; });
}

bool HeadlessWindows::setrect(intptr_t window, const WindowRect& rect) {
    return withwindow(windows_, window, [&](Window& found) { found.rect = rect; });
}

bool HeadlessWindows::rect(intptr_t window, WindowRect& rect) {
    return withwindow(windows_, window, [&](const Window& found) { rect = found.rect; });
}

bool HeadlessWindows::visible(intptr_t window, bool& visible) {
    return withwindow(windows_, window, [&](const Window& found) { visible = found.visible; });
}

// A hidden window is accepted too. Nothing resets focused_ when the window goes, as focused()
// checks that the handle still exists.
bool HeadlessWindows::focus(intptr_t window) {
    if (!exists(window)) return false;
    focused_ = window;
    return true;
}

bool HeadlessWindows::press(intptr_t button) {
    std::string name;
    intptr_t owner = 0;
    int32_t id = 0;
    if (!classname(button, name) || name != "BUTTON") return false;
    parent(button, owner);
    controlid(button, id);
    // Posted, not dispatched, so the parent's procedure does not run inside this call. Button 2
    // with id 5 in window 1 gives a command to window 1 with wparam 5 and lparam 2.
    messagequeue().post(buttoncommand(owner, id, button));
    return true;
}

void dispatchwaitingmessages() {
    MessageQueue& queue = messagequeue();
    QueuedMessage message;
    while (queue.take(message)) {
        if (message.message != quitmessage) queue.dispatch(message);
    }
}

WindowSystem& windowsystem() {
    // A function-local static, so the choice is made once, even if several threads get here first
    // together.
    static const std::unique_ptr<WindowSystem> chosen = [] {
        std::unique_ptr<WindowSystem> fltk = callindesktopmodule(&DesktopModule::makewindows);
        return fltk ? std::move(fltk) : std::unique_ptr<WindowSystem>(new HeadlessWindows);
    }();
    // Runs once, after chosen is set, because the dispatcher reads it. The lambda needs no capture
    // since chosen is static.
    static const bool dispatching = [] {
        setwindowdispatcher([](const QueuedMessage& message) { chosen->dispatch(message); });
        return true;
    }();
    (void)dispatching;
    return *chosen;
}

}  // namespace ostrel::platform
