// The registry of containers and the pass that finds and frees garbage cycles.
//
// One registry serves the whole program: scripts run on one thread at a time (the console's
// large-stack thread while its caller waits), and containers outlive the thread that made them
// (a result handed back, the variables of a context destroyed by its caller), so a registry per
// thread would lose track of exactly the cycles that are left when a run ends.
#include "engine/values/cyclecollector.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/values/object.h"

namespace ostrel {

class OstrelCycleRegistry {
public:
    void add(OstrelCycleNode* node) {
        node->registry = this;
        node->position = nodes.size();
        nodes.push_back(node);
        ++created;
    }

    void remove(OstrelCycleNode* node) {
        OstrelCycleNode* last = nodes.back();
        nodes[node->position] = last;
        last->position = node->position;
        nodes.pop_back();
        node->registry = nullptr;
    }

    bool due() const { return !collecting && created >= threshold; }
    size_t size() const { return nodes.size(); }
    size_t collect();

private:
    static constexpr size_t none = SIZE_MAX;

    // What a pass learns about one registered container.
    struct Tally {
        // A pointer to the container that some element holds: its use count, and the
        // reference that keeps the container alive while garbage is being emptied.
        const OstrelDataHandlerPtr* handle = nullptr;
        // Elements (distinct objects) whose data is this container.
        long internal = 0;
        // Its elements, and where its edges end in the pass's edge list.
        size_t elements = 0;
        size_t edgesend = 0;
        bool live = false;
    };

    // An element object that more than one pointer holds.
    struct SharedElement {
        long usecount = 0;
        long slots = 0;
        size_t target = none;
    };

    struct Pass {
        std::vector<Tally> tallies;
        // For each container in order, the containers its elements' data are.
        std::vector<size_t> edges;
        std::unordered_map<const OstrelObject*, SharedElement> shared;
    };

    // The registered container that the element's data is, or none.
    size_t target(const OstrelObjectPtr& element) const;
    void count(Pass& pass);
    // Returns the live containers plus their elements: the work the next pass will have
    // at least.
    size_t mark(Pass& pass);
    size_t release(const std::vector<Tally>& tallies);

    std::vector<OstrelCycleNode*> nodes;
    size_t created = 0;
    size_t threshold = minimumcyclepass;
    bool collecting = false;
};

namespace {

// Made on first use and never destroyed: containers held by other globals may still be released
// while the program's globals are torn down.
OstrelCycleRegistry& programregistry() {
    static OstrelCycleRegistry* const registry = new OstrelCycleRegistry();
    return *registry;
}

}  // namespace

size_t OstrelCycleRegistry::target(const OstrelObjectPtr& element) const {
    if (!iscontainerkind(element->getkind())) return none;
    const OstrelDataHandlerPtr& handler = element->getdatahandler();
    const OstrelCycleNode* node = handler ? handler->cyclenode() : nullptr;
    return node && node->registry == this ? node->position : none;
}

// Counts for each container the elements that hold it. An element object that nothing but
// its one slot holds is counted on the spot; one held more often is counted once, and its
// own slots are tallied to tell whether something outside holds it too.
void OstrelCycleRegistry::count(Pass& pass) {
    pass.tallies.resize(nodes.size());
    // One visitor for all containers: made anew for each, it would cost more than most visits.
    const std::function<void(const OstrelObjectPtr&)> visit = [&](const OstrelObjectPtr& element) {
        const size_t found = target(element);
        if (found == none) return;
        pass.edges.push_back(found);
        if (element.use_count() > 1) {
            auto [entry, added] = pass.shared.try_emplace(
                element.get(), SharedElement{element.use_count(), 0, found});
            ++entry->second.slots;
            if (!added) return;
        }
        Tally& tally = pass.tallies[found];
        ++tally.internal;
        if (!tally.handle) tally.handle = &element->getdatahandler();
    };
    for (size_t i = 0; i < nodes.size(); ++i) {
        pass.tallies[i].elements = nodes[i]->visitcontainers(visit);
        pass.tallies[i].edgesend = pass.edges.size();
    }
}

// Containers held from outside, and elements held from outside, are live; so is everything
// they reach.
size_t OstrelCycleRegistry::mark(Pass& pass) {
    std::vector<Tally>& tallies = pass.tallies;
    size_t work = 0;
    std::vector<size_t> pending;
    const auto reach = [&](size_t index) {
        if (tallies[index].live) return;
        tallies[index].live = true;
        work += 1 + tallies[index].elements;
        pending.push_back(index);
    };
    for (size_t i = 0; i < tallies.size(); ++i) {
        // A container that no element holds can only be held from outside.
        const Tally& tally = tallies[i];
        if (!tally.handle || tally.handle->use_count() > tally.internal) reach(i);
    }
    for (const auto& [object, element] : pass.shared)
        if (element.usecount > element.slots) reach(element.target);
    while (!pending.empty()) {
        const size_t index = pending.back();
        pending.pop_back();
        const size_t first = index == 0 ? 0 : tallies[index - 1].edgesend;
        for (size_t edge = first; edge < tallies[index].edgesend; ++edge) reach(pass.edges[edge]);
    }
    return work;
}

// Empties every garbage container while holding all of them, so that none is destroyed
// while another is being emptied; letting go of them then frees them.
size_t OstrelCycleRegistry::release(const std::vector<Tally>& tallies) {
    std::vector<OstrelDataHandlerPtr> held;
    std::vector<OstrelCycleNode*> garbage;
    for (size_t i = 0; i < tallies.size(); ++i) {
        if (tallies[i].live) continue;
        held.push_back(*tallies[i].handle);
        garbage.push_back(nodes[i]);
    }
    for (OstrelCycleNode* node : garbage) node->dropelements();
    held.clear();
    return garbage.size();
}

size_t OstrelCycleRegistry::collect() {
    if (collecting) return 0;
    collecting = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{collecting};
    created = 0;
    Pass pass;
    count(pass);
    const size_t work = mark(pass);
    const size_t freed = release(pass.tallies);
    // The garbage is left out: it grows with what was made since the last pass, which the
    // threshold already pays for.
    threshold = std::max(minimumcyclepass, cyclepassgrowth * work);
    return freed;
}

OstrelCycleNode::OstrelCycleNode() {
    programregistry().add(this);
}

void OstrelCycleNode::enlist() {
    if (registry == nullptr) programregistry().add(this);
}

OstrelCycleNode::~OstrelCycleNode() {
    if (registry != nullptr) registry->remove(this);
}

void collectcyclesifdue() {
    OstrelCycleRegistry& registry = programregistry();
    if (registry.due()) registry.collect();
}

size_t collectcycles() {
    return programregistry().collect();
}

size_t livecontainercount() {
    return programregistry().size();
}

}  // namespace ostrel
