// The resizable layout's host over an FLTK window. Widgets inside a window have the window's
// client coordinates, so the rectangles need no conversion.
#include "utility/fltkresizablehost.h"

#if defined(OSTREL_HAVE_FLTK)
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

namespace vivuzaderez {

FltkResizableHost::FltkResizableHost(Fl_Window& window)
    : window_(std::make_unique<Fl_Widget_Tracker>(&window)) {}

FltkResizableHost::~FltkResizableHost() = default;

void FltkResizableHost::addchild(int32_t id, Fl_Widget& child) {
    children_[id] = std::make_unique<Fl_Widget_Tracker>(&child);
}

bool FltkResizableHost::valid() const {
    return window_->exists();
}

Fl_Widget* FltkResizableHost::find(int32_t id) const {
    if (!valid()) return nullptr;
    if (id == 0) return window_->widget();
    auto found = children_.find(id);
    return found == children_.end() ? nullptr : found->second->widget();
}

bool FltkResizableHost::childrect(int32_t id, LayoutRect& rect) const {
    Fl_Widget* child = find(id);
    if (child == nullptr) return false;
    // The window's own position is on the screen; its client area starts at 0, 0.
    const int left = id == 0 ? 0 : child->x();
    const int top = id == 0 ? 0 : child->y();
    rect = {left, top, left + child->w(), top + child->h()};
    return true;
}

void FltkResizableHost::movechild(int32_t id, const LayoutRect& rect) {
    Fl_Widget* child = find(id);
    if (child == nullptr) return;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (id == 0) {
        child->size(width, height);
    } else {
        child->resize(rect.left, rect.top, width, height);
    }
    // Where the child was must be painted again too.
    window_->widget()->redraw();
}

void FltkResizableHost::invalidate(int32_t id) {
    if (Fl_Widget* child = find(id)) child->redraw();
}

}  // namespace vivuzaderez

#endif
