// Shared pieces of the node evaluations.
#include "engine/interpreter/evalsupport.h"

#include "engine/values/scripterror.h"

namespace ostrel {

void raiseerrorwithhook(OstrelContextBase& context, const std::string& message, bool fatal,
                        const ScriptPosition& position) {
    context.onexception(
        errorpositiontext(position.line, position.column, position.filename) + " " + message,
        &context, position);
    raiseerrorat(message, fatal, position);
}

// Declared with the node base in the syntax tree; defined here because the error passes the
// context's exception hook, which only the interpreter knows.
void OstrelExpressionBase::raiseerror(OstrelContextBase* context, const std::string& message,
                                      bool fatal) const {
    if (context != nullptr) raiseerrorwithhook(*context, message, fatal, position);
    raiseerrorat(message, fatal, position);
}

void LoopFrame::close(const OstrelExpressionBase& loop, const char* wrongscope) {
    context.popscope();
    restoreflags();
    open = false;
    if (context.scopedepth() != depth || context.callstack.size() != callstacksize) {
        unwind();
        loop.raiseerror(&context, wrongscope, false);
    }
}

}  // namespace ostrel
