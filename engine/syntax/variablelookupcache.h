// VariableLookupCache: where a variable reference last found its variable, kept in the node
// for the context's cached lookup (OstrelContextBase::findvariable with a cache); and
// FunctionLookupCache, the same for the script function a call site calls.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ostrel {

class OstrelContextBase;

// The scope and the entry's position in its table, valid while the context's layout stamp is
// the one recorded. The scope is counted from the base of the running function's frame when it
// is one of the function's own (framemask all ones), else it is the index in the stack
// (framemask 0). Also how many scopes below the innermost that scope was (-1 when the name was
// qualified): the next call of the same function lays its scopes out alike, at another depth
// and maybe under another stamp.
struct VariableLookupCache {
    const OstrelContextBase* context = nullptr;
    uint64_t generation = 0;
    int32_t scope = 0;
    int32_t levels = -1;
    uint32_t position = 0;
    int32_t framemask = 0;
};

// The script function a call site reached (null for none), valid while the root scope it was
// looked up in is the same scope with the same function version.
struct FunctionLookupCache {
    const void* scope = nullptr;
    uint64_t version = 0;
    const void* function = nullptr;
};

}  // namespace ostrel
