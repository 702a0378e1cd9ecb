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
class OstrelErrorException;

// The context of the run in progress; null outside any run. Window callbacks run scripts in it.
extern OstrelContextBase* currentcontext;

// Runs the tree in the context and gives the root's value (empty for an empty tree). Without a
// context the run gets a plain context of its own, released when the run ends.
void runscript(const ExpressionPtr& tree, OstrelObjectPtr& result, OstrelContextBase* context);

// evaluatenode and evaluatenodetruth are inline beside the context (contextbase.h): they are
// the step between any two nodes. These are their parts off the plain path.

// The evaluation with the hooks around it, counted and timed for the profile.
void evaluateinstrumented(OstrelExpressionBase& node, OstrelObjectPtr& result,
                          OstrelContextBase& context);
// Raises the fatal "stack limit reached" at the node.
[[noreturn]] void raisestacklimit(const OstrelExpressionBase& node, OstrelContextBase& context);
// The innermost node that sees an error without a position is the one that raised it: raises
// it again at the node, which gives the position and lets the exception hook see it there.
// Returns when the error has a position.
void placeerror(const OstrelExpressionBase& node, const OstrelErrorException& error,
                OstrelContextBase& context);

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
