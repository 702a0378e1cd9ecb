// Running a parsed script: runscript with its pre-check of called functions and its checks
// after the run, evaluatenode (the one place where a node's evaluate is called, with the
// debugger hooks, the profiler's counts and times and the stack guard), and the helpers that
// loops, calls and try/catch use to restore the context after an error.
#pragma once

#include <cstdint>
#include <string>

#include "engine/syntax/expressionbase.h"
#include "engine/syntax/scriptsource.h"

namespace ostrel {

class OstrelPostExpression;

// The context of the run in progress; null outside any run. Window callbacks run scripts in it.
extern OstrelContextBase* currentcontext;

// Runs the tree in the context and gives the root's value (empty for an empty tree). Without a
// context the run gets a plain context of its own, released when the run ends.
void runscript(const ExpressionPtr& tree, OstrelObjectPtr& result, OstrelContextBase* context);

// Evaluates a node into result (emptied first). While the context is instrumented
// (isinstrumented) the evaluation goes through the context's hooks and is counted and timed;
// an OstrelErrorException then still gets its time and the after-hook (with an empty value).
// Otherwise only the index of the breakable node evaluated last is kept. Either way an error
// without a position (the values' own errors, which do not know where in the script they
// are) is raised again at this node. Raises the fatal "stack limit reached" when the thread's
// stack is nearly used up.
void evaluatenode(const ExpressionPtr& node, OstrelObjectPtr& result, OstrelContextBase& context);

// The truth of a condition, read without making its value where the node can (a comparison)
// and nothing is instrumented: true with the truth, as evaluatenode and the truth test of its
// value would give. False when nothing was evaluated: the caller evaluates the node then.
bool evaluatenodetruth(const ExpressionPtr& node, bool& truth, OstrelContextBase& context);

// Raises the fatal error of the pending goto, whose label was never reached (the inline check
// is checkpendinggoto, beside the context).
void raisependinggoto(OstrelContextBase& context);

// Pops scopes while the depth is above 1 and above the saved depth, then trims the debugger's
// call stack to the saved size.
void unwindcontext(int32_t saveddepth, OstrelContextBase& context, size_t savedcallstacksize);

// Appends every breakable node of the tree in depth-first order, node before children.
void collectbreakablenodes(const ExpressionPtr& tree, ExpressionList& list);

// The node's own time: its accumulated time less that of its direct children, never below 0.
int64_t nettotime(const OstrelExpressionBase& node);

// Parses and runs an include file's source in the context. A non-fatal error comes back as
// false with its message (without position) for the caller to raise at the include call; a
// fatal one is thrown on, at the given position, with its fatal flag.
bool runincludedtext(OstrelContextBase& context, const ScriptSource& source, std::string& error,
                     const ScriptPosition* position = nullptr);

// Applies one queued postfix ++/-- after the statement that held it.
void applypostexpression(const ExpressionPtr& statement, OstrelPostExpression& post,
                         OstrelContextBase& context);

}  // namespace ostrel
