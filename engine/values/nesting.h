// Guards for the operations that descend into elements and members (text
// forms, duplicate, r-value copies) and for releasing nested values.
//
// A reference assignment can make a vector hold its own handler, and a loop
// can nest values deeper than any stack. Each descent enters a guard for the
// handler it is about to walk: the guard refuses a handler that is already
// being walked (a cycle) and any descent deeper than maxvaluenesting. The text
// forms then write "..." in place of the refused part; the copies fail with a
// script error.
//
// Releasing is the other half: destroying a deeply nested value would recurse
// once per level. Container handlers hand their elements to
// releaseobjectslater, which flattens the recursion into one loop.
#pragma once

#include <string>

#include "engine/values/datahandler.h"
#include "engine/values/slotstorage.h"

namespace ostrel {

class MemberStore;

inline constexpr int maxvaluenesting = 1000;

class OstrelNestingGuard {
public:
    explicit OstrelNestingGuard(const OstrelDataHandler* handler);
    ~OstrelNestingGuard();
    OstrelNestingGuard(const OstrelNestingGuard&) = delete;
    OstrelNestingGuard& operator=(const OstrelNestingGuard&) = delete;

    // False when the handler is being walked already or the depth is exhausted.
    bool entered() const { return entered_; }
    // Why the guard refused (only meaningful when entered() is false).
    const std::string& refusal() const;
    // For the copies: entered, or false with the refusal as error text.
    bool admits(std::string& error) const;
    // For duplicate, which has no error text: the refusal is thrown as a
    // script error.
    void admitsorthrows() const;

private:
    bool entered_;
    bool cycle_ = false;
};

// How many handlers are being walked now: the depth at which a descent starting here begins.
int valuenestingdepth();

// Drops the objects; objects released while another release is running are
// queued and dropped by the outermost call, so nesting never deepens the stack.
void releaseobjectslater(OstrelObjectSlots& objects);
void releaseobjectslater(MemberStore& members);

}  // namespace ostrel
