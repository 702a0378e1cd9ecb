// OstrelExpressionBase: the base of every syntax-tree node. It holds where the node's text lies
// in the script (with a share of that text), the breakable flag the debugger stops at, and the
// counters the interpreter keeps for the profiler; it declares the operations through which the
// parser, the interpreter, the debugger and the dump walk a tree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/syntax/scriptsource.h"

namespace ostrel {

class OstrelContextBase;
class OstrelObject;
class OstrelExpressionBase;

using ExpressionPtr = std::shared_ptr<OstrelExpressionBase>;
using ExpressionList = std::vector<ExpressionPtr>;
using OstrelObjectPtr = std::shared_ptr<OstrelObject>;

class OstrelExpressionBase {
public:
    OstrelExpressionBase() = default;
    OstrelExpressionBase(const OstrelExpressionBase&) = delete;
    OstrelExpressionBase& operator=(const OstrelExpressionBase&) = delete;
    virtual ~OstrelExpressionBase();

    virtual std::string getclassname() const = 0;
    // Empties the list, appends the direct children in the class's fixed order (an entry may be
    // empty; walkers skip those) and returns the number of entries.
    virtual int32_t getchildren(ExpressionList& children) const = 0;
    virtual bool isbreakable() const { return breakable; }
    void setbreakable(bool value) { breakable = value; }
    std::string getsourcetext() const;
    // The indented tree text of this node and its subtree.
    std::string dump(int32_t indent) const;
    // Appends the dump to a text, so that dumping a whole tree costs time linear in its size.
    virtual void dumpto(std::string& out, int32_t indent) const = 0;
    virtual void prepare(OstrelContextBase& context);
    // Only evaluatenode calls this; the bodies belong to the interpreter.
    virtual void evaluate(OstrelObjectPtr& result, OstrelContextBase& context);
    // The node's truth without making its value, for nodes that can; false (nothing
    // evaluated) for the others. Only evaluatenodetruth calls this.
    virtual bool evaluatetruth(bool& /*truth*/, OstrelContextBase& /*context*/) { return false; }

    void preparechildren(OstrelContextBase& context);
    // Raises the script error at this node. With a context, its exception hook sees the error
    // (with the position text in front) before it is thrown.
    [[noreturn]] void raiseerror(OstrelContextBase* context, const std::string& message,
                                 bool fatal) const;
    [[noreturn]] void raisenotimplemented(OstrelContextBase* context) const;

    const char* sourcestart = nullptr;
    ScriptPosition position;
    int32_t sourcelength = 0;
    bool breakable = false;
    std::shared_ptr<const std::string> sourcetext;
    int64_t evaluationticks = 0;
    // Kept in 64 bits: a long loop counts past what 32 bits hold.
    int64_t evaluationcount = 0;
    // The debugger's memo of where this node stands in its list of breakable nodes: the
    // identity of the debugger state that looked it up last and the index it found there.
    // Spares a hash lookup before every breakable node; the debugger checks both on use.
    mutable uint64_t breakablelistowner = 0;
    mutable int32_t breakablelistindex = -1;

protected:
    static int32_t nochildren(ExpressionList& children) {
        children.clear();
        return 0;
    }
    // A node's destructor releases its children here instead of letting them go one inside
    // the other without bound: a tree of any depth is destroyed with a bounded stack.
    static void releaselater(ExpressionPtr& child);
    static void releaselater(ExpressionList& children);
};

// The operations every node class overrides, declared in one place.
#define OSTREL_NODE_OPERATIONS                                    \
    std::string getclassname() const override;                    \
    int32_t getchildren(ExpressionList& children) const override; \
    void dumpto(std::string& out, int32_t indent) const override; \
    void evaluate(OstrelObjectPtr& result, OstrelContextBase& context) override;

// Raises the script error at an explicit position; no hook is called.
[[noreturn]] void raiseerrorat(const std::string& message, bool fatal,
                               const ScriptPosition& position);

// Two blanks per level; nothing for a level of 0 or less.
std::string indenttext(int32_t level);
void appendindent(std::string& out, int32_t level);

}  // namespace ostrel
