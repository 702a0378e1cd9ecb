// The node base: source slices, the default prepare and evaluate, and the release of children
// without deep recursion. raiseerror passes the context's exception hook, so its body is the
// interpreter's (evalsupport.cpp).
#include "engine/syntax/expressionbase.h"

#include "engine/values/scripterror.h"

namespace ostrel {

OstrelExpressionBase::~OstrelExpressionBase() {
    sourcestart = nullptr;
    sourcelength = 0;
}

std::string OstrelExpressionBase::getsourcetext() const {
    if (sourcestart == nullptr || sourcelength == 0) return std::string();
    return std::string(sourcestart, static_cast<size_t>(sourcelength));
}

std::string OstrelExpressionBase::dump(int32_t indent) const {
    std::string out;
    dumpto(out, indent);
    return out;
}

void OstrelExpressionBase::prepare(OstrelContextBase& context) {
    preparechildren(context);
}

void OstrelExpressionBase::evaluate(OstrelObjectPtr& /*result*/, OstrelContextBase& context) {
    raisenotimplemented(&context);
}

void OstrelExpressionBase::preparechildren(OstrelContextBase& context) {
    ExpressionList children;
    getchildren(children);
    for (const ExpressionPtr& child : children) {
        if (child) child->prepare(context);
    }
}

void OstrelExpressionBase::raisenotimplemented(OstrelContextBase* context) const {
    raiseerror(context, "not implemented", false);
}

namespace {

// How many releases are running inside each other on this thread. Up to a modest depth a child
// is released at once; deeper children wait in a list that the outermost release works off in
// a loop, so the stack never holds more than that many levels of destructors.
constexpr int32_t maxreleasedepth = 256;
thread_local int32_t releasedepth = 0;

ExpressionList& pendingreleases() {
    thread_local ExpressionList pending;
    return pending;
}

}  // namespace

void OstrelExpressionBase::releaselater(ExpressionPtr& child) {
    if (!child) return;
    if (releasedepth >= maxreleasedepth) {
        pendingreleases().push_back(std::move(child));
        return;
    }
    ++releasedepth;
    child.reset();
    --releasedepth;
    if (releasedepth > 0) return;
    ExpressionList& pending = pendingreleases();
    while (!pending.empty()) {
        ExpressionPtr next = std::move(pending.back());
        pending.pop_back();
        ++releasedepth;
        next.reset();
        --releasedepth;
    }
}

void OstrelExpressionBase::releaselater(ExpressionList& children) {
    for (ExpressionPtr& child : children) releaselater(child);
}

void raiseerrorat(const std::string& message, bool fatal, const ScriptPosition& position) {
    throw OstrelErrorException(message, position.filename, position.line, position.column, fatal);
}

std::string indenttext(int32_t level) {
    std::string out;
    appendindent(out, level);
    return out;
}

void appendindent(std::string& out, int32_t level) {
    if (level > 0) out.append(static_cast<size_t>(level) * 2, ' ');
}

}  // namespace ostrel
