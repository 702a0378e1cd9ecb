// Vectors: the generic behaviour every vector-like handler inherits (r-value
// copy, append, pop, debug text, clearing) and the concrete handler that
// stores the elements. A slot may hold an empty pointer: a position that was
// skipped over when the vector grew. Element objects may be shared with other
// holders: insertvectorelement stores the given object itself and
// popvectorelement hands out the stored object itself.
//
// The r-value copy of the concrete vector shares the original's elements while nothing outside
// can change them (sharing.h); the first change on either side copies them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/values/cyclecollector.h"
#include "engine/values/datahandler.h"
#include "engine/values/sharing.h"
#include "engine/values/slotstorage.h"

namespace ostrel {

// The element count is a 32-bit number. One access never adds more than
// maxvectorgrowth slots: a script cannot ask for gigabytes by one index.
inline constexpr int64_t maxvectorelements = int64_t(1) << 32;
inline constexpr int64_t maxvectorgrowth = int64_t(1) << 26;

class OstrelObjectVectorHandlerAbstractBase : public OstrelDataHandler {
public:
    bool isvector() const override { return true; }
    // Elements that are empty or copy by reference are reused, the others
    // copied; the result holds new element objects throughout.
    bool castrvalue(OstrelObjectPtr& result, std::string& error) override;
    // A new element at the end receives a copy (or, by reference, a share).
    bool pushvectorelement(const OstrelObjectPtr& value, bool byreference,
                           std::string& error) override;
    // The stored object itself; an empty vector gives a new null value.
    bool popvectorelement(OstrelObjectPtr& result, std::string& error) override;
    std::string debuginfo() override;
    std::string tostring() override;
    virtual bool clear(std::string& error);
};

class OstrelObjectVectorHandler final : public OstrelObjectVectorHandlerAbstractBase,
                                        public OstrelCycleNode {
public:
    using iterator = OstrelObjectSlots::iterator;

    OstrelObjectVectorHandler() = default;
    // For a copy that shares another vector's elements: registered on its first change.
    explicit OstrelObjectVectorHandler(OstrelUnregistered tag) : OstrelCycleNode(tag) {}
    ~OstrelObjectVectorHandler() override;

    // Keeps empty slots empty; null elements become new null values.
    OstrelObjectPtr duplicate() override;
    // Shares the elements where sharing.h allows it, else copies them as the base does.
    bool castrvalue(OstrelObjectPtr& result, std::string& error) override;
    bool vectorsize(int64_t& size, std::string& error) override;
    // Grows with empty slots up to the index; only the slot at the index
    // receives a new null value when it is empty.
    bool accessvectorelement(int64_t index, OstrelObjectPtr& result, std::string& error) override;
    // Outside the vector: an empty result and true.
    bool getvectorelement(int64_t index, OstrelObjectPtr& result, std::string& error) override;
    // A plain text value is copied straight into the new last element; any
    // other value takes the general path, which grows the vector before the
    // copy is made (pushing a vector into itself copies it with the new slot).
    bool pushvectorelement(const OstrelObjectPtr& value, bool byreference,
                           std::string& error) override;
    // pushvectorelement by copy of a value that only the caller holds and drops right after:
    // a plain structure whose copy would share its data anyway becomes the element itself.
    bool pushunheldvalue(const OstrelObjectPtr& value, std::string& error);
    // Pads with empty slots up to the index, then inserts the object itself.
    bool insertvectorelement(int64_t index, const OstrelObjectPtr& value,
                             std::string& error) override;
    // Clamps to the vector and always succeeds.
    bool removevectorelements(int64_t first, int64_t last, std::string& error) override;
    bool clear(std::string& error) override;

    iterator begin() { return ownitems().begin(); }
    iterator end() { return ownitems().end(); }

    // Appends the object itself, unchecked; for builders that already hold
    // fresh element objects.
    void appendelement(OstrelObjectPtr element) { ownitems().push_back(std::move(element)); }
    // Room for that many elements in all, for a builder that knows the count beforehand.
    void reserveelements(size_t count) { ownitems().reserve(count); }

    // The element at the index for a mere read, which takes no private copy of shared
    // elements; empty outside the vector or for a skipped slot. The caller must neither change
    // the element nor keep it.
    OstrelObjectPtr peekelement(int64_t index) const;
    // shareableheight of sharing.h for this vector at the given depth of walking.
    int shareableheight(int depth) const;

    // Brings the elements into the form that the r-value copy of this vector gives them,
    // keeping each plain text that only its slot holds instead of copying it: for a vector
    // that nobody else holds and that is about to become a copy itself.
    bool ownelements(std::string& error);

    OstrelCycleNode* cyclenode() override { return this; }
    size_t visitcontainers(const std::function<void(const OstrelObjectPtr&)>& visit) override;
    void dropelements() override;

private:
    // Whether the vector may grow until it has a slot at lastindex: refuses
    // a count beyond the 32-bit range and more than maxvectorgrowth new
    // slots at once.
    bool cangrowto(int64_t lastindex, std::string& error) const;

    // The elements as they are now, for reading.
    const OstrelObjectSlots& items() const { return shared ? *shared : elements; }
    // The elements for a change or for handing one out: elements that another vector still
    // shares are copied first (throws OstrelErrorException when a copy is refused).
    OstrelObjectSlots& ownitems() { return shared ? unshare() : elements; }
    OstrelObjectSlots& unshare();

    OstrelObjectSlots elements;
    // Set while the elements are kept for sharing: then they live there, not in elements, and
    // none has been handed out or changed since (which is what lets the next copy share them
    // without looking at them again).
    SharedData<OstrelObjectSlots> shared;
};

}  // namespace ostrel
