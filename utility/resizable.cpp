// Solving a resizable dialog's layout: passes over the constraints, each placing what it can
// from what is known, until a pass places nothing new.
#include "utility/resizable.h"

#include <cstddef>

namespace vivuzaderez {

namespace {

// Exactly one edge code is accepted; a combination such as left plus top (3) is refused.
bool isedge(int32_t edge) {
    return edge == edgeleft || edge == edgetop || edge == edgeright || edge == edgebottom;
}

bool isnear(int32_t edge) {
    return edge == edgeleft || edge == edgetop;
}

bool ishorizontal(int32_t edge) {
    return edge == edgeleft || edge == edgeright;
}

int32_t rectedge(const LayoutRect& rect, int32_t edge) {
    switch (edge) {
    case edgeleft: return rect.left;
    case edgetop: return rect.top;
    case edgeright: return rect.right;
    case edgebottom: return rect.bottom;
    // An unknown code reads as a value not known yet, so callers need only one test for both
    // cases.
    default: return unsetedge;
    }
}

void moveto(ResizableHost& host, const std::map<int32_t, LayoutRect>& rects,
            const std::set<int32_t>& ids, bool invalidate) {
    if (!host.valid()) return;
    for (int32_t id : ids) {
        auto found = rects.find(id);
        LayoutRect present;
        // The rectangle read here is not used; the call only asks whether the child still exists.
        // Ids without a stored rectangle are skipped as well.
        if (found == rects.end() || !host.childrect(id, present)) continue;
        host.movechild(id, found->second);
        if (invalidate) host.invalidate(id);
    }
}

}  // namespace

void VyResizable::anchorcontrol(int32_t id, int32_t verticaledge) {
    // Left and right both follow the dialog's right edge with 0 percent, so the width stays: when
    // the dialog grows from 400 to 500, a control at 310 to 390 goes to 410 to 490. Top and bottom
    // share verticaledge in the same way, which keeps the height.
    const int32_t placed[][2] = {{edgeleft, edgeright},
                                 {edgeright, edgeright},
                                 {edgetop, verticaledge},
                                 {edgebottom, verticaledge}};
    for (const auto& [edge, reference] : placed) {
        // The two -1 values are not unsetedge; computelayout resets them before solving.
        // Constraints are appended, so a second call for the same control adds four more.
        constraints.push_back({id, edge, 0, reference, 0, -1, -1});
    }
}

std::set<int32_t> VyResizable::collectcontrolids() const {
    std::set<int32_t> ids;
    for (const ResizeConstraint& constraint : constraints) {
        if (constraint.controlid != 0) ids.insert(constraint.controlid);
        if (constraint.referenceid != 0) ids.insert(constraint.referenceid);
    }
    return ids;
}

void VyResizable::captureinitiallayout(const ResizableHost& host) {
    initialrects.clear();
    for (int32_t id : collectcontrolids()) {
        LayoutRect rect;
        if (host.childrect(id, rect)) initialrects[id] = rect;
    }
}

int32_t VyResizable::getinitialedge(int32_t id, int32_t edge) const {
    if (id == 0) {
        // The dialog is a rectangle with its origin at 0, so its right and bottom edges equal its
        // width and height.
        return rectedge({0, 0, initialwidth, initialheight}, edge);
    }
    auto found = initialrects.find(id);
    return found == initialrects.end() ? unsetedge : rectedge(found->second, edge);
}

int32_t VyResizable::dialogedge(int32_t edge) const {
    return rectedge({0, 0, currentwidth, currentheight}, edge);
}

int32_t VyResizable::getcurrentedge(int32_t id, int32_t edge) const {
    if (id == 0) return dialogedge(edge);
    for (const ResizeConstraint& constraint : constraints) {
        // The first constraint naming the edge decides, even if its value is still unset.
        // setedgevalue writes to all constraints naming it, so they agree.
        if (constraint.controlid == id && constraint.edge == edge) return constraint.edgevalue;
        if (constraint.referenceid == id && constraint.referenceedge == edge) {
            return constraint.referencevalue;
        }
    }
    // No constraint names this edge, so it keeps its initial place.
    return getinitialedge(id, edge);
}

void VyResizable::setedgevalue(int32_t id, int32_t edge, int32_t value) {
    for (ResizeConstraint& constraint : constraints) {
        // Writing both sides of all constraints is what passes a solved edge on to those that
        // depend on it.
        if (constraint.controlid == id && constraint.edge == edge) constraint.edgevalue = value;
        if (constraint.referenceid == id && constraint.referenceedge == edge) {
            constraint.referencevalue = value;
        }
    }
}

void VyResizable::resetedgevalues() {
    for (ResizeConstraint& constraint : constraints) {
        constraint.edgevalue = unsetedge;
        constraint.referencevalue = unsetedge;
    }
}

bool VyResizable::resolveconstraint(int32_t b, int32_t e, int32_t c, int32_t r, int32_t p) {
    if (!isedge(e) || !isedge(r)) return false;
    // The axis is that of the edge being placed. The 64-bit arithmetic keeps the difference and
    // the product with the percent from overflowing.
    const int64_t change = ishorizontal(e) ? int64_t(currentwidth) - initialwidth
                                           : int64_t(currentheight) - initialheight;
    // Division truncates toward zero, as the percent of a shrinking size must.
    const int64_t offset = p == 0 ? 0 : (int64_t(p) * change + 50) / 100;
    const int64_t initial = getinitialedge(b, e);
    int64_t value = 0;
    if (c == 0) {
        // For a far dialog edge the percent is held back from the full change. With a growth of
        // 100, 20 percent moves an edge by 20 from a near edge but by 80 from a far one, and 0
        // percent means 0 and 100.
        value = isnear(r) ? initial + offset : initial + change - offset;
    } else {
        const int32_t reference = getcurrentedge(c, r);
        if (reference == unsetedge) return false;
        // The edge moves as far as its reference has moved: if the reference went from 200 to 250,
        // an edge at 210 goes to 260 before the share is applied.
        value = initial + (int64_t(reference) - getinitialedge(c, r));
        value += isnear(e) && isnear(r) ? offset : -offset;
    }
    setedgevalue(b, e, static_cast<int32_t>(value));
    return true;
}

bool VyResizable::computelayout(const ResizableHost& host) {
    if (!host.valid()) return false;
    const std::set<int32_t> ids = collectcontrolids();
    computedrects.clear();
    resetedgevalues();
    // Repeated passes make the order of constraints irrelevant to chains. If B follows A and is
    // listed before it, the first pass places A from the dialog and the second places B. changed
    // is set only when an unset value became known.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < constraints.size(); ++i) {
            // This reference stays valid through resolveconstraint, which changes values in the
            // vector but adds no elements. That is why the new edgevalue can be tested right after
            // the call.
            ResizeConstraint& constraint = constraints[i];
            // Dialog edges follow directly from the current size and are the starting points of
            // the solution.
            if (constraint.edgevalue == unsetedge && constraint.controlid == 0) {
                constraint.edgevalue = dialogedge(constraint.edge);
                changed |= constraint.edgevalue != unsetedge;
            }
            if (constraint.referencevalue == unsetedge && constraint.referenceid == 0) {
                constraint.referencevalue = dialogedge(constraint.referenceedge);
                changed |= constraint.referencevalue != unsetedge;
            }
            if (constraint.edgevalue == unsetedge && constraint.referencevalue != unsetedge) {
                // A failure here gives up the whole layout instead of skipping one constraint.
                if (!host.valid() ||
                    !resolveconstraint(constraint.controlid, constraint.edge,
                                       constraint.referenceid, constraint.referenceedge,
                                       constraint.percent)) {
                    return false;
                }
                changed |= constraint.edgevalue != unsetedge;
            }
            // Constraints also work backwards: a control known only as a reference is placed from
            // the edge that follows it.
            if (constraint.edgevalue != unsetedge && constraint.referencevalue == unsetedge) {
                if (!host.valid() ||
                    !resolveconstraint(constraint.referenceid, constraint.referenceedge,
                                       constraint.controlid, constraint.edge, constraint.percent)) {
                    return false;
                }
                changed |= constraint.referencevalue != unsetedge;
            }
        }
    }
    // Each control needs all four edges. Those no constraint names come from the initial
    // rectangle, so a control without one fails here unless constraints supply every edge.
    // computedrects may then be partly filled and should be used only after a true return.
    for (int32_t id : ids) {
        const LayoutRect rect{getcurrentedge(id, edgeleft), getcurrentedge(id, edgetop),
                              getcurrentedge(id, edgeright), getcurrentedge(id, edgebottom)};
        if (rect.left == unsetedge || rect.top == unsetedge || rect.right == unsetedge ||
            rect.bottom == unsetedge) {
            return false;
        }
        computedrects[id] = rect;
    }
    return true;
}

void VyResizable::applycomputedlayout(ResizableHost& host) const {
    moveto(host, computedrects, collectcontrolids(), true);
}

void VyResizable::restoreinitiallayout(ResizableHost& host) const {
    moveto(host, initialrects, collectcontrolids(), false);
}

void VyResizable::dialogresized(ResizableHost& host, int32_t width, int32_t height) {
    if (width == 0 || height == 0 || initialwidth == 0) return;
    // Stored before computelayout, which reads the current size for the dialog's edges and for the
    // size change.
    currentwidth = width;
    currentheight = height;
    // With an initial size of 400 by 300, 500 by 300 is solved, while 500 by 290 and 400 by 300
    // itself bring back the captured rectangles.
    const bool grown = width >= initialwidth && height >= initialheight &&
                       (width != initialwidth || height != initialheight);
    if (grown && computelayout(host)) {
        applycomputedlayout(host);
    } else {
        restoreinitiallayout(host);
    }
}

}  // namespace vivuzaderez
