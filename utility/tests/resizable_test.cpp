// The resizable layout against a fake dialog that records where its children were moved: the
// anchors, shares of the size change with their rounding, references to other controls in both
// directions, and the cases that put the controls back.
#include "utility/resizable.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vivuzaderez {
namespace {

// Moves are written back into children, so a later childrect sees the new place just as with a
// real dialog. A test can therefore resize several times in a row and compare the rectangles
// directly.
class FakeDialog : public ResizableHost {
public:
    bool valid() const override { return open; }
    // An unknown id gives false and leaves rect untouched, which is how a missing control is
    // reported to the layout.
    bool childrect(int32_t id, LayoutRect& rect) const override {
        auto found = children.find(id);
        if (found == children.end()) return false;
        rect = found->second;
        return true;
    }
    void movechild(int32_t id, const LayoutRect& rect) override {
        // This would also create an id that is not there, so a wrongly moved child shows both here
        // and in moved.
        children[id] = rect;
        moved.push_back(id);
    }
    void invalidate(int32_t id) override { invalidated.push_back(id); }

    // Set to false to play a dialog that has gone away.
    bool open = true;
    std::map<int32_t, LayoutRect> children;
    std::vector<int32_t> moved;
    std::vector<int32_t> invalidated;
};

// A dialog of 200 x 100 with the given children, its layout captured.
struct Captured {
    explicit Captured(std::map<int32_t, LayoutRect> children) {
        dialog.children = std::move(children);
    }
    // The tests set up their constraints first and then call this. The size is assigned by hand;
    // the child rectangles are read from the dialog, so they must be in their starting places by
    // now.
    void capture() {
        layout.initialwidth = 200;
        layout.initialheight = 100;
        layout.captureinitiallayout(dialog);
    }
    FakeDialog dialog;
    VyResizable layout;
};

// The dialog grows by 40 and 30. Both controls move right by 40 with their width kept; only the
// one anchored to the bottom also moves down by 30, from 70..90 to 100..120.
TEST(Resizable, AnchoredControlsKeepTheirDistances) {
    Captured c({{5, {150, 70, 190, 90}}, {6, {150, 10, 190, 30}}});
    c.layout.anchorcontrol(5, edgebottom);
    c.layout.anchorcontrol(6, edgetop);
    c.capture();
    c.layout.dialogresized(c.dialog, 240, 130);
    EXPECT_EQ(c.dialog.children[5], (LayoutRect{190, 100, 230, 120}));
    EXPECT_EQ(c.dialog.children[6], (LayoutRect{190, 10, 230, 30}));
    EXPECT_EQ(c.dialog.invalidated, (std::vector<int32_t>{5, 6}));
}

TEST(Resizable, SharesOfTheSizeChangeRoundHalfUp) {
    // The bottom edge starts at 80 in a height of 100. Bound to the dialog's bottom it follows the
    // full change less the share: at 103 and 50 %, 1.5 rounds to 2, giving 80 + 3 - 2 = 81. Bound
    // to the top it moves by the share alone: 80 + 2 = 82. So 0 % means following the reference
    // edge completely, and 100 % cancels that for the bottom.
    struct Case {
        int32_t reference;
        int32_t percent;
        int32_t height;
        int32_t bottom;
    };
    const Case cases[] = {
        {edgebottom, 50, 104, 82}, {edgebottom, 50, 103, 81}, {edgebottom, 100, 130, 80},
        {edgebottom, 0, 103, 83},  {edgetop, 50, 103, 82},    {edgetop, 100, 130, 110},
        {edgetop, 0, 130, 80},     {edgebottom, 33, 110, 87},
    };
    for (const Case& test : cases) {
        Captured c({{7, {10, 20, 50, 80}}});
        // The fields are control, edge, reference control, reference edge and percent; a reference
        // control of 0 is the dialog itself.
        c.layout.constraints.push_back({7, edgebottom, 0, test.reference, test.percent});
        c.capture();
        c.layout.dialogresized(c.dialog, 200, test.height);
        // The other edges are not constrained and stay.
        EXPECT_EQ(c.dialog.children[7], (LayoutRect{10, 20, 50, test.bottom}))
            << test.reference << " " << test.percent << " " << test.height;
    }
}

// Only the right edge is bound, so the control widens by the full 60, from 180 to 240, instead of
// moving.
TEST(Resizable, UnconstrainedEdgesStayWhileOthersStretch) {
    Captured c({{3, {10, 10, 180, 40}}});
    c.layout.constraints.push_back({3, edgeright, 0, edgeright, 0});
    c.capture();
    c.layout.dialogresized(c.dialog, 260, 100);
    EXPECT_EQ(c.dialog.children[3], (LayoutRect{10, 10, 240, 40}));
}

TEST(Resizable, ControlReferencesAddTheOffsetOnlyBetweenNearEdges) {
    // 2 follows the dialog's right edge; 1's right and 4's left follow 2's left with 50 %.
    Captured c({{1, {10, 10, 90, 30}}, {2, {100, 10, 190, 30}}, {4, {100, 40, 190, 60}}});
    c.layout.constraints.push_back({2, edgeleft, 0, edgeright, 0});
    c.layout.constraints.push_back({2, edgeright, 0, edgeright, 0});
    // The gap of 10 to control 2 is kept and half of the 20 is then taken off, because a right
    // edge follows a left one. This differs from the dialog's own top edge, where the share is
    // added to a bottom edge.
    c.layout.constraints.push_back({1, edgeright, 2, edgeleft, 50});
    // Left follows left, so the share is added. The right edge of control 4 has no constraint and
    // stays at 190, which makes the control narrower.
    c.layout.constraints.push_back({4, edgeleft, 2, edgeleft, 50});
    c.capture();
    c.layout.dialogresized(c.dialog, 220, 100);
    EXPECT_EQ(c.dialog.children[2], (LayoutRect{120, 10, 210, 30}));
    EXPECT_EQ(c.dialog.children[1], (LayoutRect{10, 10, 100, 30}));   // 90 + 20 - 10
    EXPECT_EQ(c.dialog.children[4], (LayoutRect{130, 40, 190, 60}));  // 100 + 20 + 10
}

// A constraint can be solved from either end: whichever edge gets a value first gives the other
// one its value. Without an edge that leads to the dialog there is nothing to start from, and
// computelayout returns false.
TEST(Resizable, EdgesPlacedBackwardFromTheirFollowers) {
    Captured c({{1, {10, 10, 90, 30}}, {2, {100, 10, 190, 30}}});
    c.layout.constraints.push_back({1, edgeright, 2, edgeleft, 0});
    c.capture();
    c.dialog.moved.clear();
    // Nothing places either edge: no solution, and the initial layout comes back.
    c.layout.dialogresized(c.dialog, 220, 100);
    EXPECT_FALSE(c.layout.computelayout(c.dialog));
    EXPECT_EQ(c.dialog.children[1], (LayoutRect{10, 10, 90, 30}));
    EXPECT_EQ(c.dialog.invalidated, std::vector<int32_t>{});
    // Once 1's right edge follows the dialog, 2's left edge is placed from it.
    c.layout.constraints.push_back({1, edgeright, 0, edgeright, 0});
    // No size is passed here; the width of 220 is the one left by dialogresized above. Control 1
    // ends at 90 + 20 = 110, and the old gap of 10 puts the left edge of control 2 at 120.
    ASSERT_TRUE(c.layout.computelayout(c.dialog));
    EXPECT_EQ(c.layout.computedrects[1], (LayoutRect{10, 10, 110, 30}));
    EXPECT_EQ(c.layout.computedrects[2], (LayoutRect{120, 10, 190, 30}));
}

TEST(Resizable, TheInitialLayoutComesBack) {
    Captured c({{5, {150, 70, 190, 90}}});
    c.layout.anchorcontrol(5, edgebottom);
    c.capture();
    // The initial size itself, then one with a smaller width and one with a smaller height. One
    // side below its initial length is enough to restore everything, however large the other side
    // is.
    const std::pair<int32_t, int32_t> restoring[] = {{200, 100}, {199, 300}, {300, 99}};
    for (const auto& [width, height] : restoring) {
        c.layout.dialogresized(c.dialog, 260, 120);
        // Makes sure the control really left its place, 60 right and 20 down; otherwise the check
        // after the second resize would prove nothing.
        ASSERT_EQ(c.dialog.children[5], (LayoutRect{210, 90, 250, 110}));
        c.layout.dialogresized(c.dialog, width, height);
        EXPECT_EQ(c.dialog.children[5], (LayoutRect{150, 70, 190, 90})) << width << "x" << height;
    }
    // An empty size, and a layout not captured yet, change nothing.
    c.dialog.moved.clear();
    c.layout.dialogresized(c.dialog, 0, 120);
    VyResizable uncaptured;
    uncaptured.anchorcontrol(5, edgebottom);
    uncaptured.dialogresized(c.dialog, 260, 120);
    EXPECT_TRUE(c.dialog.moved.empty());
}

TEST(Resizable, EdgeLookups) {
    VyResizable layout;
    layout.initialwidth = 200;
    layout.initialheight = 100;
    layout.currentwidth = 300;
    layout.currentheight = 150;
    // The rectangle is left, top, right, bottom, so each edge of control 9 has a different value
    // and a mix-up would show.
    layout.initialrects[9] = {1, 2, 3, 4};
    EXPECT_EQ(layout.getinitialedge(0, edgeright), 200);
    EXPECT_EQ(layout.getinitialedge(0, 3), unsetedge);
    EXPECT_EQ(layout.getinitialedge(9, edgebottom), 4);
    EXPECT_EQ(layout.getinitialedge(8, edgeleft), unsetedge);
    EXPECT_EQ(layout.getcurrentedge(0, edgebottom), 150);
    // The first constraint naming the pair answers, even with its value unset.
    layout.constraints.push_back({9, edgeleft, 0, edgeleft, 0, unsetedge, 0});
    // The last two fields are the edge's value and the reference's value. This entry names the
    // left edge of control 9 as its reference with 12, yet the lookup below stops at the entry
    // before it.
    layout.constraints.push_back({7, edgeleft, 9, edgeleft, 0, 11, 12});
    EXPECT_EQ(layout.getcurrentedge(9, edgeleft), unsetedge);
    // No constraint names this edge, so the answer falls back to the initial rectangle.
    EXPECT_EQ(layout.getcurrentedge(9, edgetop), 2);
    // The value goes into both places that name the edge: as the constrained edge in the first
    // entry and as the reference in the second.
    layout.setedgevalue(9, edgeleft, 42);
    EXPECT_EQ(layout.constraints[0].edgevalue, 42);
    EXPECT_EQ(layout.constraints[1].referencevalue, 42);
    // Neither 3 nor 16 is accepted as an edge, whether it is the constrained one or the reference.
    EXPECT_FALSE(layout.resolveconstraint(9, 3, 0, edgeleft, 0));
    EXPECT_FALSE(layout.resolveconstraint(9, edgeleft, 0, 16, 0));
    layout.resetedgevalues();
    // It held 11 until now, as setedgevalue changed only the reference value of this entry.
    EXPECT_EQ(layout.constraints[1].edgevalue, unsetedge);
}

// With valid false, the resize must not move a child even though the layout is captured and the
// size has changed.
TEST(Resizable, AGoneDialogIsLeftAlone) {
    Captured c({{5, {150, 70, 190, 90}}});
    c.layout.anchorcontrol(5, edgebottom);
    c.capture();
    c.dialog.open = false;
    c.layout.dialogresized(c.dialog, 260, 120);
    EXPECT_FALSE(c.layout.computelayout(c.dialog));
    EXPECT_TRUE(c.dialog.moved.empty());
    // Children that are not there are skipped.
    c.dialog.open = true;
    // The layout still holds the captured rectangle of control 5, but the dialog no longer has the
    // child. The resize has to pass over it without a move.
    c.dialog.children.erase(5);
    c.layout.dialogresized(c.dialog, 260, 120);
    EXPECT_TRUE(c.dialog.moved.empty());
}

}  // namespace
}  // namespace vivuzaderez
