// The debugger base while no debugger is attached: a cheap monotonic clock and hooks that keep
// no state but the breakable node evaluated last.
#include "engine/debugger/debuggerbase.h"

#include <time.h>

namespace ostrel {

OstrelDebuggerBase::OstrelDebuggerBase() = default;

OstrelDebuggerBase::~OstrelDebuggerBase() = default;

// The coarse clock is read twice per node; it costs a fraction of the precise one, and its
// few milliseconds of granularity are what the node times are kept in anyway.
int64_t OstrelDebuggerBase::currentticks() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The code-position functions report on the breakable node evaluated last, debugged or not.
void OstrelDebuggerBase::beforeevaluate(OstrelExpressionBase& node,
                                        OstrelContextBase& /*context*/) {
    int32_t index = -1;
    if (node.isbreakable() && findbreakablenode(&node, index)) currentbreakableindex = index;
}

void OstrelDebuggerBase::afterevaluate(OstrelExpressionBase& /*node*/,
                                       const OstrelObjectPtr& /*value*/,
                                       OstrelContextBase& /*context*/) {}

void OstrelDebuggerBase::onexception(const std::string& /*message*/,
                                     OstrelContextBase* /*context*/,
                                     const ScriptPosition& /*position*/) {}

bool OstrelDebuggerBase::findbreakablenode(const OstrelExpressionBase* node,
                                           int32_t& index) const {
    index = -1;
    if (node == nullptr) return false;
    if (indexedbreakablecount > breakablenodes.size()) {
        breakableindex.clear();
        indexedbreakablecount = 0;
    }
    for (; indexedbreakablecount < breakablenodes.size(); ++indexedbreakablecount) {
        breakableindex.emplace(breakablenodes[indexedbreakablecount].get(),
                               static_cast<int32_t>(indexedbreakablecount));
    }
    const auto found = breakableindex.find(node);
    if (found == breakableindex.end()) return false;
    index = found->second;
    return true;
}

}  // namespace ostrel
