// OstrelDebuggerBase: the debugger and profiler state that every script context carries as its
// first base, with the evaluation hooks the interpreter calls around every node. This is the
// base as the interpreter needs it: the bookkeeping fields and hooks that do nothing while no
// debugger runs. Breakpoints, watches, front ends and the profile reports build on it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/syntax/expressionbase.h"
#include "engine/syntax/scriptsource.h"

namespace ostrel {

// The run modes of the debugger, held in `runmode`.
enum DebuggerRunMode : int32_t {
    runmode_run = 0,
    runmode_runtonode = 1,
    runmode_continue = 2,
    runmode_stepinto = 3,
    runmode_stepover = 4,
    runmode_return = 5,
};

class OstrelDebuggerBase {
public:
    OstrelDebuggerBase();
    OstrelDebuggerBase(const OstrelDebuggerBase&) = delete;
    OstrelDebuggerBase& operator=(const OstrelDebuggerBase&) = delete;
    virtual ~OstrelDebuggerBase();

    // Milliseconds of a monotonic clock, 64 bits wide so that it never wraps; node times and
    // the time functions read it.
    virtual int64_t currentticks();
    // The profile report (profiler.h): one line per entry, and the report of a tree's
    // evaluated nodes sorted by a key word, at most maxentries lines.
    virtual std::string profiletext(const std::vector<struct ProfileEntry>& entries);
    virtual std::string profilesummary(const ExpressionPtr& root, const std::string& sortkey,
                                       uint32_t maxentries);
    // Before every node evaluation and every queued postfix operation. May throw the fatal
    // "aborted by user".
    virtual void beforeevaluate(OstrelExpressionBase& node, OstrelContextBase& context);
    // After every node evaluation, a failed one too (then with an empty value).
    virtual void afterevaluate(OstrelExpressionBase& node, const OstrelObjectPtr& value,
                               OstrelContextBase& context);
    // Sees every error a node raises with a context, just before it is thrown: the position
    // text, a blank and the message.
    virtual void onexception(const std::string& message, OstrelContextBase* context,
                             const ScriptPosition& position);

    // The index of the first entry of `breakablenodes` that is this very node; -1 and false
    // for a null node or one that is not there. Every call asks this, so it answers from an
    // index that follows the list as it grows (the list is only ever appended to).
    bool findbreakablenode(const OstrelExpressionBase* node, int32_t& index) const;

    // Every breakable node of every tree run at eval depth 0, in depth-first order.
    ExpressionList breakablenodes;
    // The scope count at the debugger's Return command.
    int32_t returnscopedepth = 0;
    // Above 0 while text run by eval (or by the debugger) runs.
    int32_t evaldepth = 0;
    // Above 0 while the debugger evaluates an expression; eval then leaves its cache alone.
    int32_t debuggerevaldepth = 0;
    int32_t runmode = runmode_run;
    // Indices into breakablenodes of the calls now running, outermost first.
    std::vector<int32_t> callstack;
    // The trees of texts that eval parsed, by text.
    std::map<std::string, ExpressionPtr> evalcache;
    // Index in breakablenodes of the breakable node evaluated last; -1 before the first.
    int32_t currentbreakableindex = -1;
    // Folders searched for extension modules, in the order added.
    std::vector<std::string> libraryfolders;

private:
    mutable std::unordered_map<const OstrelExpressionBase*, int32_t> breakableindex;
    mutable size_t indexedbreakablecount = 0;
};

}  // namespace ostrel
