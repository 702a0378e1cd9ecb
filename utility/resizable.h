// The layout of a resizable dialog: its controls' edges follow edges of the dialog or of other
// controls by constraints, and when the dialog's size changes the constraints are solved and the
// controls moved. A dialog smaller than when the layout was captured, or one whose constraints
// have no solution, gets its controls back where they started. The dialog's window is reached
// through a small host interface, so the layout works with any toolkit and without one.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace vivuzaderez {

// Edge codes; left and top are the near edges, right and bottom the far ones.
inline constexpr int32_t edgeleft = 1;
inline constexpr int32_t edgetop = 2;
inline constexpr int32_t edgeright = 4;
inline constexpr int32_t edgebottom = 8;

// A value not known yet; never written to a rectangle.
inline constexpr int32_t unsetedge = -134217727;  // 0xF8000001

struct LayoutRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const LayoutRect&) const = default;
};

// What the layout needs of the dialog's window. Control ids are the dialog's child ids; 0 is
// the dialog itself.
class ResizableHost {
public:
    virtual ~ResizableHost() = default;
    // Whether the dialog's window still exists.
    virtual bool valid() const = 0;
    // The child's rectangle in the dialog's client coordinates; false when there is no such
    // child.
    virtual bool childrect(int32_t id, LayoutRect& rect) const = 0;
    // Moves the child to the rectangle and repaints it; nothing when there is no such child.
    virtual void movechild(int32_t id, const LayoutRect& rect) = 0;
    // Marks the child's whole area for repainting.
    virtual void invalidate(int32_t id) = 0;
};

// Edge `edge` of control `controlid` follows edge `referenceedge` of `referenceid` (0: the
// dialog) by `percent` of the size change.
struct ResizeConstraint {
    int32_t controlid = 0;
    int32_t edge = 0;
    int32_t referenceid = 0;
    int32_t referenceedge = 0;
    int32_t percent = 0;
    int32_t edgevalue = unsetedge;
    int32_t referencevalue = unsetedge;
};

class VyResizable {
public:
    VyResizable() = default;
    virtual ~VyResizable() = default;

    // The control keeps its distance to the dialog's right edge, and to the vertical edge of
    // the dialog given (top or bottom), at its size.
    void anchorcontrol(int32_t id, int32_t verticaledge);
    // Every control id and reference id of the constraints but 0.
    std::set<int32_t> collectcontrolids() const;
    // The initial rectangles of the controls that the host has; the initial size is set
    // before.
    void captureinitiallayout(const ResizableHost& host);
    int32_t getinitialedge(int32_t id, int32_t edge) const;
    int32_t getcurrentedge(int32_t id, int32_t edge) const;
    void setedgevalue(int32_t id, int32_t edge, int32_t value);
    void resetedgevalues();
    // Places edge e of control b from edge r of control c with the share p of the size change.
    bool resolveconstraint(int32_t b, int32_t e, int32_t c, int32_t r, int32_t p);
    // Solves the constraints for the current size; false when the host has gone or some edge of
    // a control stays unknown.
    bool computelayout(const ResizableHost& host);
    void applycomputedlayout(ResizableHost& host) const;
    void restoreinitiallayout(ResizableHost& host) const;

    // What the dialog does on a change of its client size: nothing for an empty size or
    // before the layout was captured; otherwise the computed layout when the size is at least
    // the initial one both ways, differs from it and solves, else the initial layout.
    void dialogresized(ResizableHost& host, int32_t width, int32_t height);

    int32_t initialwidth = 0;
    int32_t initialheight = 0;
    std::map<int32_t, LayoutRect> initialrects;
    int32_t currentwidth = 0;
    int32_t currentheight = 0;
    std::map<int32_t, LayoutRect> computedrects;
    std::vector<ResizeConstraint> constraints;

private:
    int32_t dialogedge(int32_t edge) const;
};

}  // namespace vivuzaderez
