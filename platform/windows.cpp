// The windows kept in memory and the choice of the window system.
#include "platform/windows.h"

namespace ostrel::platform {

intptr_t HeadlessWindows::create(const std::string& title, const WindowRect& rect) {
    windows_[++lasthandle_] = {title, rect, false};
    return lasthandle_;
}

bool HeadlessWindows::settext(intptr_t window, const std::string& text) {
    return withwindow(windows_, window, [&](Window& found) { found.title = text; });
}

bool HeadlessWindows::text(intptr_t window, std::string& text) {
    return withwindow(windows_, window, [&](const Window& found) { text = found.title; });
}

bool HeadlessWindows::setrect(intptr_t window, const WindowRect& rect) {
    return withwindow(windows_, window, [&](Window& found) { found.rect = rect; });
}

bool HeadlessWindows::rect(intptr_t window, WindowRect& rect) {
    return withwindow(windows_, window, [&](const Window& found) { rect = found.rect; });
}

bool HeadlessWindows::show(intptr_t window, bool visible) {
    return withwindow(windows_, window, [&](Window& found) { found.visible = visible; });
}

bool HeadlessWindows::visible(intptr_t window, bool& visible) {
    return withwindow(windows_, window, [&](const Window& found) { visible = found.visible; });
}

WindowSystem& windowsystem() {
    static const std::unique_ptr<WindowSystem> chosen = [] {
        std::unique_ptr<WindowSystem> fltk = makefltkwindows();
        return fltk ? std::move(fltk) : std::unique_ptr<WindowSystem>(new HeadlessWindows);
    }();
    return *chosen;
}

}  // namespace ostrel::platform
