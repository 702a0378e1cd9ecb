// Breakpoints and variable watches of the debugger base, and the searches that turn a line or a
// position of a source file into a breakable node. No source line is ever stored: a line is
// found through the breakable nodes, and reported back through a node's position.
#include <string>
#include <vector>

#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/debuggerbase.h"
#include "engine/values/numbertexts.h"
#include "utility/numbertext.h"
#include "utility/paths.h"
#include "utility/stringbasics.h"

namespace ostrel {

namespace {

// The file a line search means: the given name, else the current node's; empty matches any.
std::string searchedfile(const std::string& filename, const ExpressionPtr& currentnode) {
    if (!filename.empty() || !currentnode) return filename;
    return currentnode->position.filename;
}

// Equal names, or equal parts after the last folder separator; both exact.
bool issamefile(const std::string& wanted, const std::string& filename) {
    if (wanted.empty() || wanted == filename) return true;
    return vivuzaderez::extractfilename(wanted) == vivuzaderez::extractfilename(filename);
}

}  // namespace

bool OstrelDebuggerBase::findbreakablenodeatline(int32_t& index, int32_t line,
                                                 const std::string& filename) const {
    index = -1;
    if (line < 0) return false;
    const std::string wanted = searchedfile(filename, currentnode);
    for (size_t i = 0; i < breakablenodes.size(); ++i) {
        const ScriptPosition& position = breakablenodes[i]->position;
        if (position.line == line && issamefile(wanted, position.filename)) {
            index = static_cast<int32_t>(i);
            return true;
        }
    }
    return false;
}

bool OstrelDebuggerBase::findbreakablenodeatposition(const ScriptPosition& position,
                                                     int32_t& index) const {
    index = -1;
    const std::string wanted = searchedfile(position.filename, currentnode);
    for (size_t i = 0; i < breakablenodes.size(); ++i) {
        const ScriptPosition& at = breakablenodes[i]->position;
        if (at.line == position.line && at.column <= position.column &&
            issamefile(wanted, at.filename)) {
            index = static_cast<int32_t>(i);
        }
    }
    return index >= 0;
}

bool OstrelDebuggerBase::setbreakpoint(const ExpressionPtr& node, const std::string& condition,
                                       OstrelContextBase& context) {
    if (!node) return false;
    breakpoints.insert_or_assign(node, condition);
    if (frontend) frontend->breakpointschanged(node->position, context);
    return true;
}

void OstrelDebuggerBase::removebreakpoint(const ExpressionPtr& node, OstrelContextBase& context) {
    if (!node) return;
    breakpoints.erase(node);
    if (frontend) frontend->breakpointschanged(node->position, context);
}

bool OstrelDebuggerBase::findbreakpoint(const OstrelExpressionBase* node,
                                        std::string& condition) const {
    condition.clear();
    if (node == nullptr) return false;
    const std::string* found = breakpoints.find(node);
    if (found == nullptr) return false;
    condition = *found;
    return true;
}

bool OstrelDebuggerBase::getbreakpointcondition(const std::string& filename, int32_t line,
                                                std::string& condition) const {
    condition.clear();
    if (line <= 0) return false;
    const std::string* found = breakpoints.atline(filename, line);
    if (found == nullptr) return false;
    condition = *found;
    return true;
}

bool OstrelDebuggerBase::checkbreakpointcondition(OstrelContextBase& context,
                                                  const std::string& condition) {
    if (condition.empty()) return true;
    std::string valuetext;
    std::string error;
    if (!evaluatedebuggerexpressiontext(context, condition, valuetext, error)) {
        // A condition that cannot be evaluated stops the run where it stands.
        printtext("breakpoint condition error: " + error);
        return true;
    }
    // Only the leading boolean token counts: "1abc" holds, "abc" does not, and neither
    // complains about the rest of the text.
    bool holds = false;
    const std::string text = normalizenumbertext(valuetext);
    const char* cursor = text.c_str();
    vivuzaderez::scanbool(cursor, holds);
    if (!holds) return false;
    printtext("breakpoint condition is true: " + condition);
    return true;
}

bool OstrelDebuggerBase::addvariablewatch(const std::string& name) {
    if (name.empty() || !vivuzaderez::isIdentifier(vivuzaderez::replaceall(name, "::", ""))) {
        return false;
    }
    watchedvariables.insert(name);
    return true;
}

void OstrelDebuggerBase::removevariablewatch(const std::string& name) {
    watchedvariables.erase(name);
}

bool OstrelDebuggerBase::changedwatchedvariables(std::vector<std::string>& names,
                                                 const OstrelContextBase& context) const {
    names.clear();
    for (const std::string& name : watchedvariables) {
        if (context.changedvariables.count(name) != 0) names.push_back(name);
    }
    return !names.empty();
}

}  // namespace ostrel
