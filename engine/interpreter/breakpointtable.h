// BreakpointTable: the debugger's breakpoints, a condition text per breakable node, found by the
// node (the evaluation hook asks at every node) and by file and line (the source view asks for
// every line it shows). Both lookups cost the same however many breakpoints there are elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "engine/syntax/expressionbase.h"

namespace ostrel {

// Orders nodes by identity and lets a map keyed by shared pointers be searched with a plain
// node pointer, so the hooks look a node up without touching its reference count.
struct NodeIdentityLess {
    using is_transparent = void;
    static const OstrelExpressionBase* address(const ExpressionPtr& node) { return node.get(); }
    static const OstrelExpressionBase* address(const OstrelExpressionBase* node) { return node; }
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
        return address(a) < address(b);
    }
};

class BreakpointTable {
public:
    // The nodes with a breakpoint on one line, in node order.
    using LineNodes = std::set<const OstrelExpressionBase*, NodeIdentityLess>;
    // The lines of one file that hold a breakpoint.
    using FileLines = std::map<int32_t, LineNodes>;

    // Sets or replaces the node's condition (empty: always); the node must not be null.
    void insert_or_assign(const ExpressionPtr& node, const std::string& condition);
    void erase(const ExpressionPtr& node);
    // The node's condition; null without a breakpoint.
    const std::string* find(const OstrelExpressionBase* node) const;
    size_t count(const ExpressionPtr& node) const { return bynode_.count(node); }
    size_t size() const { return bynode_.size(); }
    bool empty() const { return bynode_.empty(); }
    // The condition of the first breakpoint, in node order, on that line of exactly that file;
    // null where there is none.
    const std::string* atline(const std::string& filename, int32_t line) const;
    // The lines of exactly that file that hold a breakpoint, ascending.
    const FileLines& linesof(const std::string& filename) const;

private:
    std::map<ExpressionPtr, std::string, NodeIdentityLess> bynode_;
    // The same nodes by their position, which a node keeps for its life.
    std::map<std::string, FileLines> bylines_;
};

}  // namespace ostrel
