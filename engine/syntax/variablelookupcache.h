// VariableLookupCache: where a variable reference last found its variable, kept in the node
// for the context's cached lookup (OstrelContextBase::findvariable with a cache); and
// FunctionLookupCache, the same for the script function a call site calls.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ostrel {

class OstrelContextBase;

// The scope's index in the stack and the entry's position in its table, valid while the
// context's lookup generation is the one recorded. Also how many scopes below the innermost
// that scope was (-1 when the name was qualified): the next call of the same function lays
// its scopes out alike, at another depth and under another generation.
struct VariableLookupCache {
    const OstrelContextBase* context = nullptr;
    uint64_t generation = 0;
    int32_t scope = 0;
    int32_t levels = -1;
    size_t position = 0;
};

// The script function a call site reached (null for none), valid while the root scope it was
// looked up in is the same scope with the same function version.
struct FunctionLookupCache {
    const void* scope = nullptr;
    uint64_t version = 0;
    const void* function = nullptr;
};

}  // namespace ostrel
