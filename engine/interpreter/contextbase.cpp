// The context's base behaviour: hooks that do nothing without a debugger, the monotonic tick
// count, function registration and the evaluation step every node goes through.
#include "engine/interpreter/contextbase.h"

#include <time.h>

#include "engine/values/scripterror.h"

namespace ostrel {

OstrelConstContext globalconstcontext;

OstrelDebuggerBase::~OstrelDebuggerBase() = default;

int64_t OstrelDebuggerBase::currentticks() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void OstrelDebuggerBase::beforeevaluate(OstrelExpressionBase& /*node*/,
                                        OstrelContextBase& /*context*/) {}

void OstrelDebuggerBase::afterevaluate(OstrelExpressionBase& /*node*/, const OstrelObjectPtr& /*value*/,
                                       OstrelContextBase& /*context*/) {}

void OstrelDebuggerBase::onexception(const std::string& /*message*/,
                                     OstrelContextBase* /*context*/,
                                     const ScriptPosition& /*position*/) {}

OstrelContextBase::~OstrelContextBase() = default;

void OstrelContextBase::queuepostexpression(ExpressionPtr /*node*/) {}

void OstrelConstContext::queuepostexpression(ExpressionPtr /*node*/) {}

void evaluatenode(const ExpressionPtr& node, OstrelObjectPtr& result, OstrelContextBase& context) {
    result.reset();
    context.beforeevaluate(*node, context);
    const int64_t started = context.currentticks();
    ++node->evaluationcount;
    try {
        node->evaluate(result, context);
    } catch (const OstrelErrorException&) {
        result.reset();
        node->evaluationticks += context.currentticks() - started;
        context.afterevaluate(*node, result, context);
        throw;
    }
    node->evaluationticks += context.currentticks() - started;
    context.afterevaluate(*node, result, context);
}

void registerfunction(OstrelContextBase& context, const std::string& name,
                      const std::vector<std::string>& parameters,
                      const std::vector<bool>& byreference, bool variadic,
                      const ExpressionPtr& body) {
    const bool global = name.compare(0, 2, "::") == 0;
    context.functions.push_back(
        UserFunction{global ? name.substr(2) : name, parameters, byreference, variadic, body});
}

}  // namespace ostrel
