// The breakpoint table: the conditions by node, and the nodes by file and line beside them.
#include "engine/interpreter/breakpointtable.h"

namespace ostrel {

void BreakpointTable::insert_or_assign(const ExpressionPtr& node, const std::string& condition) {
    bynode_.insert_or_assign(node, condition);
    // The set holds plain pointers, valid because the shared pointer in bynode_ keeps the node
    // alive; setting a node again changes only its condition.
    bylines_[node->position.filename][node->position.line].insert(node.get());
}

void BreakpointTable::erase(const ExpressionPtr& node) {
    // A node without a breakpoint ends here, so both lookups below must succeed.
    if (bynode_.erase(node) == 0) return;
    const auto file = bylines_.find(node->position.filename);
    const auto line = file->second.find(node->position.line);
    line->second.erase(node.get());
    if (!line->second.empty()) return;
    file->second.erase(line);
    if (file->second.empty()) bylines_.erase(file);
}

const std::string* BreakpointTable::find(const OstrelExpressionBase* node) const {
    const auto found = bynode_.find(node);
    return found == bynode_.end() ? nullptr : &found->second;
}

const std::string* BreakpointTable::atline(const std::string& filename, int32_t line) const {
    const FileLines& lines = linesof(filename);
    const auto found = lines.find(line);
    return found == lines.end() ? nullptr : find(*found->second.begin());
}

const BreakpointTable::FileLines& BreakpointTable::linesof(const std::string& filename) const {
    // Gives unknown files a lasting empty map to refer to, without adding an entry.
    static const FileLines none;
    const auto found = bylines_.find(filename);
    return found == bylines_.end() ? none : found->second;
}

}  // namespace ostrel
