// The children of an FLTK window as the host of a resizable layout, for dialogs built on the
// toolkit. Each child gets its id when it is added; id 0 is the window's client area. The window
// or a child may be deleted before the host: the host then no longer finds it, and once the
// window has gone the host is no longer valid. Only in programs built with FLTK.
#pragma once

#include <map>
#include <memory>

#include "utility/resizable.h"

class Fl_Widget;
class Fl_Widget_Tracker;
class Fl_Window;

namespace vivuzaderez {

class FltkResizableHost final : public ResizableHost {
public:
    explicit FltkResizableHost(Fl_Window& window);
    ~FltkResizableHost() override;

    // A child of the window under this id; an id given before is replaced.
    void addchild(int32_t id, Fl_Widget& child);

    bool valid() const override;
    bool childrect(int32_t id, LayoutRect& rect) const override;
    void movechild(int32_t id, const LayoutRect& rect) override;
    void invalidate(int32_t id) override;

private:
    // The widget of the id while the window and the widget live; else null.
    Fl_Widget* find(int32_t id) const;

    std::unique_ptr<Fl_Widget_Tracker> window_;
    std::map<int32_t, std::unique_ptr<Fl_Widget_Tracker>> children_;
};

}  // namespace vivuzaderez
