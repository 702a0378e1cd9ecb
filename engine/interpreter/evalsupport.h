// Small pieces the node evaluations share: raising at an explicit position through the
// exception hook, and the frame a loop keeps so that the context is put back however the loop
// is left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/runscript.h"

namespace ostrel {

// raiseerrorat, after the context's exception hook has seen the error.
[[noreturn]] void raiseerrorwithhook(OstrelContextBase& context, const std::string& message,
                                     bool fatal, const ScriptPosition& position);

// What a loop saves on entry: the scope depth, the call-stack length and the break and
// continue flags of the enclosing code. Leaving by an error (the frame is destroyed while
// still open) puts the flags back and unwinds the context to the saved depth and length.
class LoopFrame {
public:
    explicit LoopFrame(OstrelContextBase& context)
        : context(context),
          depth(context.scopedepth()),
          callstacksize(context.callstack.size()),
          savedbreak(context.breakpending),
          savedcontinue(context.continuepending) {}
    LoopFrame(const LoopFrame&) = delete;
    LoopFrame& operator=(const LoopFrame&) = delete;
    ~LoopFrame() {
        if (!open) return;
        restoreflags();
        unwind();
    }

    void clearflags() {
        context.breakpending = false;
        context.continuepending = false;
    }
    void restoreflags() {
        context.breakpending = savedbreak;
        context.continuepending = savedcontinue;
    }
    void unwind() { unwindcontext(depth, context, callstacksize); }
    // Unwinds, then raises at the node.
    [[noreturn]] void raise(const OstrelExpressionBase& node, const std::string& message,
                            bool fatal) {
        unwind();
        node.raiseerror(&context, message, fatal);
    }
    // Exit requested: the run ends, nothing is put back.
    void abandon() { open = false; }
    // The normal way out: pops the loop's scope, puts the flags back and raises the text
    // (with no separator or translation) when the loop left the scope or call stack changed.
    void close(const OstrelExpressionBase& loop, const char* wrongscope);

    // After the body: true when the loop must stop. Break and a goto out of the loop stop it
    // (a goto stays pending for the enclosing list to resolve); continue only clears itself.
    bool stopafterbody() {
        if (context.breakpending || context.pendinggoto != nullptr) {
            clearflags();
            return true;
        }
        context.continuepending = false;
        return false;
    }

    OstrelContextBase& context;

private:
    int32_t depth;
    size_t callstacksize;
    bool savedbreak;
    bool savedcontinue;
    bool open = true;
};

}  // namespace ostrel
