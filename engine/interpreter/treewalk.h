// A depth-first walk over a syntax tree, node before its children and children in the order
// getchildren gives, without recursion: trees may be nested far deeper than a recursive walk
// could follow on an ordinary stack.
#pragma once

#include <utility>

#include "engine/syntax/expressionbase.h"

namespace ostrel {

// Calls visit(node) for every node of the tree; the walk stops early when visit returns false.
// Returns false when it was stopped.
template <class Visitor>
bool walktree(const ExpressionPtr& tree, Visitor&& visit) {
    if (!tree) return true;
    ExpressionList pending{tree};
    ExpressionList children;
    while (!pending.empty()) {
        const ExpressionPtr node = std::move(pending.back());
        pending.pop_back();
        if (!visit(node)) return false;
        node->getchildren(children);
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if (*child) pending.push_back(std::move(*child));
        }
    }
    return true;
}

}  // namespace ostrel
