// Binding a by-value structure parameter to the caller's own value, without the copy.
//
// A by-value parameter is a copy: nothing the function does to it reaches the caller, and
// nothing done elsewhere reaches it. A function whose body can change nothing at all (it only
// compares and computes, and reads the parameter's members for an operator) cannot tell the
// copy from the caller's value, so such a call binds the caller's value itself. A compare
// function for sorting records is the case that matters: two copies per comparison were most of
// its cost.
//
// The copy is still made where the body does more than peek: a member read that cannot peek
// (the member is missing, or the run is instrumented) first gives the parameter its own copy,
// which is what the call would have bound.
#pragma once

#include <cstdint>
#include <string>

#include "engine/interpreter/userfunction.h"
#include "engine/values/object.h"

namespace ostrel {

class OstrelContextBase;
class OstrelVariableReference;

// One bit per parameter (the first 32) that a call may bind to the caller's value: the body
// changes nothing and reads that parameter only as the owner of a constant-named member an
// operator reads. Worked out on the first ask; also marks those member reads, which then give
// the parameter its own copy before anything but a peek (see ownborrowedparameter).
uint32_t findborrowableparameters(const UserFunction& function);
// Inline: every call asks, and nearly always the answer is kept already.
inline uint32_t borrowableparameters(const UserFunction& function) {
    if (function.borrowable < 0) function.borrowable = findborrowableparameters(function);
    return static_cast<uint32_t>(function.borrowable);
}

// Binds parameter number index of the current scope to value itself, when the call may do
// without the copy: the bit is set, nothing is instrumented, and value is a plain structure
// whose copy would share its members (so the copy would have succeeded). False, with nothing
// done, otherwise. markedstamp as for markboundvariablechanged.
bool borrowparameter(OstrelContextBase& context, const std::string& name, size_t index,
                     OstrelObjectPtr& value, uint32_t borrowable, uint32_t* markedstamp);

// Gives the parameter the node names its own copy when the running call borrowed the caller's
// value for it; does nothing otherwise.
void ownborrowedparameter(const OstrelVariableReference& parameter, OstrelContextBase& context);

}  // namespace ostrel
