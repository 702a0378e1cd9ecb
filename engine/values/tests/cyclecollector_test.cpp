// The cycle collector: containers that only hold each other are freed, everything that a
// variable, a held element or a container held from outside reaches stays whole; checked on
// random graphs of vectors and structures against a model.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/values/cyclecollector.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"

namespace ostrel {
namespace {

using HandlerWatch = std::weak_ptr<OstrelDataHandler>;

// The weak pointer does not keep the data alive, so expired() tells when it was freed. It watches
// the handler and not the value object, since several value objects can share one handler.
HandlerWatch watch(const OstrelObjectPtr& value) {
    return value->getdatahandler();
}

TEST(CycleCollector, FreesASelfHoldingVectorOnlyOnceNothingElseHoldsIt) {
    std::string error;
    OstrelObjectPtr vector = makeemptyobject(kindvector);
    ASSERT_TRUE(vector->pushvectorelement(makelongobject(7), false, error));
    // The second argument asks for a reference: the new element shares the vector's own handler.
    // From here on the count of that handler cannot fall to zero by itself.
    ASSERT_TRUE(vector->pushvectorelement(vector, true, error));
    const HandlerWatch watched = watch(vector);

    // The variable still holds the data, so this pass must leave it alone. The vector prints
    // itself inside itself as "...", which keeps the printing finite.
    collectcycles();
    ASSERT_FALSE(watched.expired());
    EXPECT_EQ(vector->tostring(), "[7,...]");

    // An element held from the stack keeps the vector its data is.
    OstrelObjectPtr element;
    ASSERT_TRUE(vector->getvectorelement(1, element, error));
    vector.reset();
    // The vector variable is gone, but the element on the stack is a value over the same handler,
    // so nothing may be freed.
    EXPECT_EQ(collectcycles(), 0u);
    ASSERT_FALSE(watched.expired());
    OstrelObjectPtr first;
    ASSERT_TRUE(element->getvectorelement(0, first, error));
    EXPECT_EQ(first->tostring(), "7");

    // Letting go of the last outside holder is not enough, because the element inside still holds
    // the handler. It takes a pass, which returns the number of containers it freed.
    element.reset();
    EXPECT_FALSE(watched.expired());
    EXPECT_EQ(collectcycles(), 1u);
    EXPECT_TRUE(watched.expired());
}

// Each structure holds the other's data through a member, so neither count reaches zero when the
// variables go.
TEST(CycleCollector, FreesTwoStructuresHoldingEachOther) {
    std::string error;
    OstrelObjectPtr a = makeemptyobject(kindstructure);
    OstrelObjectPtr b = makeemptyobject(kindstructure);
    OstrelObjectPtr member;
    // The member does not exist yet; accessing it for writing creates it, and assignreference then
    // makes it share the data of b.
    ASSERT_TRUE(a->accessstructuremember("b", member, error));
    ASSERT_TRUE(member->assignreference(b, error));
    ASSERT_TRUE(b->accessstructuremember("a", member, error));
    ASSERT_TRUE(member->assignreference(a, error));
    // This is the member of b whose data is a. Left on the stack it would count as an outside
    // holder of a and keep both alive.
    member.reset();
    const HandlerWatch watcheda = watch(a);
    const HandlerWatch watchedb = watch(b);

    // Either one held keeps both.
    a.reset();
    // The variable b reaches a through its member, so neither is garbage yet.
    EXPECT_EQ(collectcycles(), 0u);
    ASSERT_TRUE(b->getstructuremember("a", member, error));
    ASSERT_TRUE(member);
    EXPECT_EQ(member->getdatahandler(), watcheda.lock());
    member.reset();

    b.reset();
    EXPECT_EQ(collectcycles(), 2u);
    EXPECT_TRUE(watcheda.expired());
    EXPECT_TRUE(watchedb.expired());
}

// Each round leaves one vector that holds itself, so reference counting frees none of them. 5000
// rounds that never reach 1000 extra containers need several passes, which collectcyclesifdue has
// to start by itself.
TEST(CycleCollector, PassesComeDueAsContainersAreMade) {
    // Counts are compared with this starting point, since containers from elsewhere in the program
    // may still be alive.
    const size_t before = livecontainercount();
    for (int i = 0; i < 5000; ++i) {
        std::string error;
        OstrelObjectPtr vector = makeemptyobject(kindvector);
        ASSERT_TRUE(vector->pushvectorelement(vector, true, error));
        vector.reset();
        collectcyclesifdue();
        // Without passes there would be one per round.
        ASSERT_LT(livecontainercount(), before + 1000);
    }
    // The last due pass may have come before the last round, so a full pass clears what was left
    // since then.
    collectcycles();
    EXPECT_EQ(livecontainercount(), before);
}

// ---- random graphs against a model -----------------------------------------------------------

// An element as the model sees it: the container its data is, or a text.
struct ModelElement {
    int target = -1;
    std::string text;
};

// The model's record of one container. Its id is its position in the containers list, and entries
// are never removed, so ids stay valid after the real container is freed. The handler is watched,
// not held.
struct ModelContainer {
    bool structure = false;
    std::vector<ModelElement> elements;           // a vector's, in order
    std::map<std::string, ModelElement> members;  // a structure's
    HandlerWatch handler;
};

// Makes each random change twice, on real values and on a plain model, and then compares them. The
// model works out what must be alive by walking from variables and held elements, without any
// reference counts. The seed fixes the sequence of draws, so a failing seed can be run again.
class RandomGraph {
public:
    explicit RandomGraph(unsigned seed) : random(seed), baseline(livecontainercount()) {}

    // Creating and linking get two of the ten draws each and the other changes one, so the graph
    // tends to grow and cycles become likely.
    void step() {
        switch (draw(10)) {
        case 0:
        case 1: create(); break;
        case 2:
        case 3: link(); break;
        case 4: addtext(); break;
        case 5: removeelement(); break;
        case 6: dropvariable(); break;
        case 7: rebindvariable(); break;
        case 8: holdelement(); break;
        default: shareorrelease(); break;
        }
    }

    // Collects and compares every container with the model.
    void check() {
        // The pass must come first: an unreachable cycle stays alive until then, while the model
        // already counts it as gone.
        collectcycles();
        const std::set<int> reachable = reach();
        for (size_t id = 0; id < containers.size(); ++id) {
            const bool live = reachable.count(static_cast<int>(id)) > 0;
            // Checks both directions: what is unreachable must be freed, and what is reachable
            // must not be. It stops on failure because the content check locks the handler.
            ASSERT_EQ(!containers[id].handler.expired(), live) << "container " << id;
            if (live) expectcontent(static_cast<int>(id));
        }
        // Catches containers the model does not know about, such as ones made on the side by an
        // operation and never freed.
        EXPECT_EQ(livecontainercount(), baseline + reachable.size());
    }

    // Variables and held elements are the starting points of reach, and the containers list holds
    // weak pointers, so after this the next check expects nothing to be left.
    void dropall() {
        variables.clear();
        held.clear();
    }

private:
    struct Variable {
        OstrelObjectPtr value;
        int id;
    };
    struct HeldElement {
        OstrelObjectPtr element;
        int target;
    };

    // The count must be at least 1: with 0, count - 1 would wrap to the largest size_t. Callers
    // therefore test for emptiness before drawing.
    size_t draw(size_t count) {
        return std::uniform_int_distribution<size_t>(0, count - 1)(random);
    }

    std::set<int> reach() const {
        std::vector<int> pending;
        for (const Variable& variable : variables) pending.push_back(variable.id);
        for (const HeldElement& element : held) pending.push_back(element.target);
        std::set<int> reached;
        while (!pending.empty()) {
            const int id = pending.back();
            pending.pop_back();
            // A container already reached is skipped. Without this a cycle would be walked
            // forever.
            if (!reached.insert(id).second) continue;
            const ModelContainer& container = containers[static_cast<size_t>(id)];
            for (const ModelElement& element : container.elements)
                if (element.target >= 0) pending.push_back(element.target);
            for (const auto& [name, element] : container.members)
                if (element.target >= 0) pending.push_back(element.target);
        }
        return reached;
    }

    // A live container of the model, or -1; with a value over its data.
    int pickcontainer(OstrelObjectPtr& value) {
        // The choice is limited to reachable containers. Others may already be freed, and their
        // weak pointer would then give null, or they may be garbage that must not be brought back.
        const std::set<int> reachable = reach();
        if (reachable.empty()) return -1;
        auto chosen = reachable.begin();
        std::advance(chosen, static_cast<long>(draw(reachable.size())));
        // A new value over the same data. It holds the container from outside while the step runs,
        // and it is gone again before check starts a pass.
        value = makeobjectfromhandler(containers[static_cast<size_t>(*chosen)].handler.lock());
        return *chosen;
    }

    void create() {
        ModelContainer container;
        container.structure = draw(2) == 1;
        OstrelObjectPtr value = makeemptyobject(container.structure ? kindstructure : kindvector);
        // The watch must be taken before the value is moved into the variables below.
        container.handler = watch(value);
        containers.push_back(std::move(container));
        variables.push_back({std::move(value), static_cast<int>(containers.size() - 1)});
    }

    // Adds the element, as a reference to the container or as a copy of a text.
    void addelement(int owner, const OstrelObjectPtr& value, const OstrelObjectPtr& element,
                    ModelElement model) {
        std::string error;
        ModelContainer& container = containers[static_cast<size_t>(owner)];
        const bool byreference = model.target >= 0;
        if (container.structure) {
            // With just six names a new member often lands on an existing one. Its old target then
            // loses this holder, and the model overwrites its entry in the same way.
            const std::string name = "m" + std::to_string(draw(6));
            OstrelObjectPtr member;
            ASSERT_TRUE(value->accessstructuremember(name, member, error));
            ASSERT_TRUE(byreference ? member->assignreference(element, error)
                                    : member->assign(element, error));
            container.members[name] = std::move(model);
        } else {
            ASSERT_TRUE(value->pushvectorelement(element, byreference, error));
            container.elements.push_back(std::move(model));
        }
    }

    void link() {
        OstrelObjectPtr owner;
        OstrelObjectPtr target;
        const int ownerid = pickcontainer(owner);
        // Both choices come from the same unchanged set, so one test for -1 is enough. They may
        // hit the same container, which gives a container that holds itself.
        const int targetid = pickcontainer(target);
        if (ownerid < 0) return;
        addelement(ownerid, owner, target, ModelElement{targetid, {}});
    }

    void addtext() {
        OstrelObjectPtr owner;
        const int ownerid = pickcontainer(owner);
        if (ownerid < 0) return;
        // The leading letter keeps the text from reading as a number, so it should print back as
        // it was written.
        const std::string text = "t" + std::to_string(draw(1000));
        addelement(ownerid, owner, makestringobject(text, typetagnone), ModelElement{-1, text});
    }

    void removeelement() {
        OstrelObjectPtr owner;
        const int ownerid = pickcontainer(owner);
        if (ownerid < 0) return;
        ModelContainer& container = containers[static_cast<size_t>(ownerid)];
        std::string error;
        if (container.structure) {
            if (container.members.empty()) return;
            auto chosen = container.members.begin();
            std::advance(chosen, static_cast<long>(draw(container.members.size())));
            // The real member goes first, because erasing the model's entry ends the iterator that
            // supplies the name.
            ASSERT_TRUE(owner->removestructuremember(chosen->first, error));
            container.members.erase(chosen);
        } else {
            if (container.elements.empty()) return;
            const auto index = static_cast<int64_t>(draw(container.elements.size()));
            // Both ends of the range are included, so the same index twice removes one element.
            ASSERT_TRUE(owner->removevectorelements(index, index, error));
            container.elements.erase(container.elements.begin() + index);
        }
    }

    void dropvariable() {
        if (variables.empty()) return;
        variables.erase(variables.begin() + static_cast<long>(draw(variables.size())));
    }

    // Like "a =& b": the variable now shares another container's data.
    void rebindvariable() {
        OstrelObjectPtr target;
        const int targetid = pickcontainer(target);
        if (variables.empty() || targetid < 0) return;
        Variable& variable = variables[draw(variables.size())];
        std::string error;
        // The value object stays and just its data changes. The container it had before loses this
        // holder and may become garbage for the next pass.
        ASSERT_TRUE(variable.value->assignreference(target, error));
        variable.id = targetid;
    }

    // An element object taken from its container, as a temporary of a running evaluation.
    void holdelement() {
        OstrelObjectPtr owner;
        const int ownerid = pickcontainer(owner);
        if (ownerid < 0) return;
        const ModelContainer& container = containers[static_cast<size_t>(ownerid)];
        // Structures are left out because addelement may assign to an existing member in place.
        // That would change the data of a held member while the target noted here stayed the same.
        if (container.structure || container.elements.empty()) return;
        const size_t index = draw(container.elements.size());
        // A text has no target. Its -1 would be taken by reach as a container id.
        if (container.elements[index].target < 0) return;
        OstrelObjectPtr element;
        std::string error;
        ASSERT_TRUE(owner->getvectorelement(static_cast<int64_t>(index), element, error));
        held.push_back({std::move(element), container.elements[index].target});
    }

    // Puts a held element object itself into a vector too, or lets go of it.
    void shareorrelease() {
        if (held.empty()) return;
        const size_t index = draw(held.size());
        OstrelObjectPtr owner;
        const int ownerid = pickcontainer(owner);
        // The test for -1 has to stand before the lookup by id. A structure as owner means
        // release, so held element objects are shared with vectors alone.
        if (draw(2) == 0 || ownerid < 0 || containers[static_cast<size_t>(ownerid)].structure) {
            held.erase(held.begin() + static_cast<long>(index));
            return;
        }
        std::vector<ModelElement>& elements = containers[static_cast<size_t>(ownerid)].elements;
        std::string error;
        // Inserting at the current size appends. Here the object itself goes in, not a new element
        // over the same data, so one element object is held from the stack and from inside a
        // container at once, and the collector must still see the outside holder.
        ASSERT_TRUE(owner->insertvectorelement(static_cast<int64_t>(elements.size()),
                                               held[index].element, error));
        elements.push_back(ModelElement{held[index].target, {}});
    }

    void expectelement(const OstrelObjectPtr& element, const ModelElement& model,
                       const std::string& where) {
        ASSERT_TRUE(element) << where;
        if (model.target >= 0) {
            // Compares the handlers, not the texts: the element must be the very same container,
            // and two containers with equal content would print alike.
            EXPECT_EQ(element->getdatahandler(),
                      containers[static_cast<size_t>(model.target)].handler.lock())
                << where;
        } else {
            EXPECT_EQ(element->tostring(), model.text) << where;
        }
    }

    void expectcontent(int id) {
        const ModelContainer& container = containers[static_cast<size_t>(id)];
        const OstrelObjectPtr value = makeobjectfromhandler(container.handler.lock());
        const std::string where = "container " + std::to_string(id);
        std::string error;
        if (container.structure) {
            std::vector<std::string> names;
            ASSERT_TRUE(value->getstructurefields(names, error));
            // Equal counts together with each model name being found below prove that the
            // structure has no extra members.
            ASSERT_EQ(names.size(), container.members.size()) << where;
            for (const auto& [name, model] : container.members) {
                OstrelObjectPtr member;
                ASSERT_TRUE(value->getstructuremember(name, member, error));
                expectelement(member, model, where + "." + name);
            }
            return;
        }
        int64_t size = 0;
        ASSERT_TRUE(value->vectorsize(size, error));
        ASSERT_EQ(static_cast<size_t>(size), container.elements.size()) << where;
        for (size_t i = 0; i < container.elements.size(); ++i) {
            OstrelObjectPtr element;
            ASSERT_TRUE(value->getvectorelement(static_cast<int64_t>(i), element, error));
            expectelement(element, container.elements[i], where + "[" + std::to_string(i) + "]");
        }
    }

    std::mt19937 random;
    // Taken when the graph is built, before it makes any container, so each seed is measured on
    // its own.
    size_t baseline;
    std::vector<ModelContainer> containers;
    std::vector<Variable> variables;
    std::vector<HeldElement> held;
};

TEST(CycleCollector, RandomGraphsKeepAllThatIsReachableAndFreeTheRest) {
    // Each seed runs 12 rounds of 25 changes with a check after each round, so 300 changes and 12
    // comparisons, plus a last one on the emptied graph.
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomGraph graph(seed);
        for (int round = 0; round < 12; ++round) {
            for (int i = 0; i < 25; ++i) {
                graph.step();
                // An ASSERT inside the graph's methods returns from that method alone, so the test
                // has to ask for the failure here; otherwise it would go on with a graph and a
                // model that no longer match.
                if (::testing::Test::HasFatalFailure()) return;
            }
            graph.check();
            if (::testing::Test::HasFatalFailure()) return;
        }
        // With variables and held elements gone, whatever is left can only be held by other
        // containers, and the last check expects the count to be back at the baseline.
        graph.dropall();
        graph.check();
    }
}

}  // namespace
}  // namespace ostrel
