// The script context as far as the syntax tree and the parser reach it: the debugger base with
// its evaluation hooks, OstrelContextBase with its label names and function registrations, the
// constant context the parser evaluates range bounds in, and evaluatenode, the one caller of a
// node's evaluate. This is the first, small form of the context; the interpreter grows it
// behind the same names.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/syntax/expressionbase.h"
#include "engine/syntax/scriptsource.h"

namespace ostrel {

// Debugger and profiler state built into every context as its first base. Without a debugger
// front end (run mode 0) the hooks do nothing visible.
class OstrelDebuggerBase {
public:
    OstrelDebuggerBase() = default;
    OstrelDebuggerBase(const OstrelDebuggerBase&) = delete;
    OstrelDebuggerBase& operator=(const OstrelDebuggerBase&) = delete;
    virtual ~OstrelDebuggerBase();

    // Milliseconds of a monotonic clock, for node timing and the profiler.
    virtual int64_t currentticks();
    virtual void beforeevaluate(OstrelExpressionBase& node, OstrelContextBase& context);
    virtual void afterevaluate(OstrelExpressionBase& node, const OstrelObjectPtr& value,
                               OstrelContextBase& context);
    // Sees every error a node raises with a context, just before it is thrown.
    virtual void onexception(const std::string& message, OstrelContextBase* context,
                             const ScriptPosition& position);
};

// One callable script function.
struct UserFunction {
    std::string name;
    std::vector<std::string> parameters;
    std::vector<bool> byreference;
    bool variadic = false;
    ExpressionPtr body;
};

class OstrelContextBase : public OstrelDebuggerBase {
public:
    OstrelContextBase() = default;
    ~OstrelContextBase() override;

    // Appends a postfix ++/-- to the pending operations run after the statement.
    virtual void queuepostexpression(ExpressionPtr node);

    // Every label name defined in the tree, filled by the preparation of label definitions.
    std::set<std::string> labelnames;
    // The function list of the root scope.
    std::vector<UserFunction> functions;
};

// A context in which nothing of a script runs: no variables, no script functions, no
// extensions, no debugger; postfix operations are not queued. The parser evaluates range
// bounds in it.
class OstrelConstContext : public OstrelContextBase {
public:
    void queuepostexpression(ExpressionPtr node) override;
};

// The program's one constant context.
extern OstrelConstContext globalconstcontext;

// Evaluates a node into result (emptied first) through the context's hooks, counting and
// timing the evaluation; an OstrelErrorException still gets its time and after-hook, then
// passes on unchanged.
void evaluatenode(const ExpressionPtr& node, OstrelObjectPtr& result, OstrelContextBase& context);

// Adds a function to the context's root scope, the name without a leading "::".
void registerfunction(OstrelContextBase& context, const std::string& name,
                      const std::vector<std::string>& parameters,
                      const std::vector<bool>& byreference, bool variadic,
                      const ExpressionPtr& body);

}  // namespace ostrel
