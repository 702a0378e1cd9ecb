// VariableLookupCache: where a variable reference last found its variable, kept in the node
// for the context's cached lookup (OstrelContextBase::findvariable with a cache).
#pragma once

#include <cstddef>
#include <cstdint>

namespace ostrel {

class OstrelContextBase;

// The scope's index in the stack and the entry's position in its table, valid while the
// context's lookup generation is the one recorded.
struct VariableLookupCache {
    const OstrelContextBase* context = nullptr;
    uint64_t generation = 0;
    int32_t scope = 0;
    size_t position = 0;
};

}  // namespace ostrel
