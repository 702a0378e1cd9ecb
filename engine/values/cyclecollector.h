// The cycle collector: frees containers that only hold each other.
//
// Values are reference counted, so a vector that holds its own data (pushreference(v, v)) or
// two structures that hold each other by reference never reach a count of zero. Every
// container handler is an OstrelCycleNode, registered with the program's collector. A pass counts, for each registered container, the references that come from the
// elements of registered containers; a container whose use count is higher than that is held
// from outside (a variable, a temporary on the C++ stack, a handle in the allocation registry),
// and so is everything it reaches. The rest is garbage: its element lists are emptied, and
// ordinary reference counting frees it.
//
// A pass never runs by itself: collectcyclesifdue is called where no C++ code holds a bare
// pointer or an iterator into a container's elements (between the statements of a script). A
// pass is due once twice as many containers were made since the last one as the last pass
// found alive (containers plus their elements), and at least a small minimum, so the total
// work stays proportional to the work of the script.
#pragma once

#include <cstddef>
#include <functional>

#include "engine/values/datahandler.h"

namespace ostrel {

class OstrelCycleRegistry;

// Marks a container made outside the registry: a copy that shares another container's data can
// be part of no cycle, as nothing it holds can hold anything (sharing.h), until it is changed.
struct OstrelUnregistered {};

class OstrelCycleNode {
public:
    OstrelCycleNode(const OstrelCycleNode&) = delete;
    OstrelCycleNode& operator=(const OstrelCycleNode&) = delete;

    // Each element slot that holds a vector or a structure, once per slot; returns how many
    // slots hold an object at all. Only containers can lead to a cycle, and a pass meets far
    // more numbers and texts than containers: they are counted where they lie, not visited.
    virtual size_t visitcontainers(const std::function<void(const OstrelObjectPtr&)>& visit) = 0;
    // Drops every element; the collector calls it on garbage only.
    virtual void dropelements() = 0;

protected:
    OstrelCycleNode();
    explicit OstrelCycleNode(OstrelUnregistered) {}
    virtual ~OstrelCycleNode();
    // Registers a container made unregistered, before it changes its data or hands out an
    // element for a change; nothing for one registered already.
    void enlist();

private:
    friend class OstrelCycleRegistry;
    OstrelCycleRegistry* registry = nullptr;
    size_t position = 0;
};

// The smallest number of new containers between two passes, and how many new containers a
// pass waits for per unit of work the last one found alive.
inline constexpr size_t minimumcyclepass = 100;
inline constexpr size_t cyclepassgrowth = 2;

// Whether an element of this kind is a container, which visitcontainers visits.
constexpr bool iscontainerkind(ObjectKind kind) {
    return kind == kindvector || kind == kindstructure;
}

// Runs a pass when one is due; see above for where it may be called.
void collectcyclesifdue();
// Runs a pass now and returns the number of containers it found garbage.
size_t collectcycles();
// The containers alive now.
size_t livecontainercount();

}  // namespace ostrel
