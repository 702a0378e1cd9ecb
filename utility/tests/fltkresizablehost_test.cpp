// The resizable layout on an FLTK window that is never shown, so no display is needed: the
// children move by the layout's rule, and a deleted window or child is no longer reached.
#if defined(OSTREL_HAVE_FLTK)
#include "utility/fltkresizablehost.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

using namespace vivuzaderez;

namespace {

LayoutRect rectof(const Fl_Widget& widget) {
    return {widget.x(), widget.y(), widget.x() + widget.w(), widget.y() + widget.h()};
}

}  // namespace

TEST(FltkResizableHost, ChildrenKeepTheirDistancesAndGoneWidgetsAreNotReached) {
    auto* window = new Fl_Window(200, 100);
    auto* top = new Fl_Box(150, 10, 40, 20);
    auto* bottom = new Fl_Box(150, 70, 40, 20);
    auto* spare = new Fl_Box(0, 0, 10, 10);
    window->end();
    FltkResizableHost host(*window);
    host.addchild(5, *bottom);
    host.addchild(6, *top);
    host.addchild(7, *spare);

    LayoutRect rect;
    ASSERT_TRUE(host.childrect(0, rect));
    EXPECT_EQ(rect, (LayoutRect{0, 0, 200, 100}));
    EXPECT_FALSE(host.childrect(8, rect));

    VyResizable layout;
    layout.anchorcontrol(5, edgebottom);
    layout.anchorcontrol(6, edgetop);
    layout.initialwidth = 200;
    layout.initialheight = 100;
    layout.captureinitiallayout(host);
    window->size(240, 130);
    layout.dialogresized(host, window->w(), window->h());
    EXPECT_EQ(rectof(*bottom), (LayoutRect{190, 100, 230, 120}));
    EXPECT_EQ(rectof(*top), (LayoutRect{190, 10, 230, 30}));
    // Smaller than at the start: back where they began.
    window->size(150, 130);
    layout.dialogresized(host, window->w(), window->h());
    EXPECT_EQ(rectof(*bottom), (LayoutRect{150, 70, 190, 90}));

    host.movechild(0, {0, 0, 300, 160});
    EXPECT_EQ(window->w(), 300);
    EXPECT_EQ(window->h(), 160);

    window->remove(spare);
    delete spare;
    EXPECT_FALSE(host.childrect(7, rect));
    host.movechild(7, {1, 1, 2, 2});  // nothing to move
    delete window;
    EXPECT_FALSE(host.valid());
    EXPECT_FALSE(host.childrect(0, rect));
    EXPECT_FALSE(host.childrect(5, rect));
    host.movechild(5, {1, 1, 2, 2});
    host.invalidate(5);
}
#endif
