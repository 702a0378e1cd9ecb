// Membership and removal over structures, vectors and simple values.
#include "engine/sysfunctions/membershipfunctions.h"

#include <cstdint>
#include <vector>

#include "engine/sysfunctions/dispatcher.h"
#include "engine/values/factories.h"
#include "engine/values/numbertexts.h"
#include "engine/values/object.h"

namespace ostrel {

namespace {

// Tests whether a collection holds a key or a value, and removes entries by key or value. Both
// handlers turn the search value into text once and then branch on the collection's kind and on
// bykey. Values in structures and vectors match when their whole text is equal, and a null entry
// matches nothing. The test produces a new boolean, whereas removal changes the collection in
// place and returns that same object.
bool hastext(const OstrelObjectPtr& value, const std::string& text) {
    return value && value->tostring() == text;
}

// The names of the members whose text equals the search text, in name order.
bool memberswithtext(const OstrelObject& structure, const std::vector<std::string>& names,
                     const std::string& text, std::vector<std::string>& matching,
                     std::string& error) {
    // Matches are only noted here and removed by the caller afterwards, so the structure does not
    // change while it is being walked.
    for (const std::string& name : names) {
        OstrelObjectPtr member;
        if (!structure.getstructuremember(name, member, error)) return false;
        if (hastext(member, text)) matching.push_back(name);
    }
    return true;
}

// The search text as an index of the vector, and whether the vector has that index.
bool vectorkey(const OstrelObject& vector, const std::string& text, int64_t& index, bool& inside,
               std::string& error) {
    int64_t count = 0;
    // A text that cannot be read as an integer fails the call, while an index out of range is an
    // ordinary answer: 5 or -1 on three elements succeeds with inside set to false.
    if (!vector.vectorsize(count, error) || !texttolong(text, index, error)) return false;
    inside = index >= 0 && index < count;
    return true;
}

bool containsinvector(OstrelObject& vector, const std::string& text, bool bykey, bool& found,
                      std::string& error) {
    int64_t index = 0;
    if (bykey) return vectorkey(vector, text, index, found, error);
    int64_t count = 0;
    if (!vector.vectorsize(count, error)) return false;
    // Stops at the first hit. Since found is also the loop condition, the caller must pass it in
    // as false.
    for (int64_t i = 0; i < count && !found; ++i) {
        OstrelObjectPtr element;
        if (!vector.accessvectorelement(i, element, error)) return false;
        found = hastext(element, text);
    }
    return true;
}

// A key is looked up in place: a list of the names would make every test cost as much as
// the structure is big. A structure value always has its handler.
bool containsinstructure(const OstrelObject& structure, const std::string& text, bool bykey,
                         bool& found, std::string& error) {
    if (bykey) return structure.getdatahandler()->hasstructurefield(text, found, error);
    std::vector<std::string> names;
    if (!structure.getstructurefields(names, error)) return false;
    for (const std::string& name : names) {
        OstrelObjectPtr member;
        if (!structure.getstructuremember(name, member, error)) return false;
        // The assignment is intended: it stores the outcome for the caller and ends the loop on a
        // hit.
        if ((found = hastext(member, text))) break;
    }
    return true;
}

// Keeps the element objects themselves, so that variables bound to an element stay bound;
// rebuilding once keeps the removal linear however many elements go.
bool removefromvector(OstrelObject& vector, const std::string& text, bool bykey,
                      std::string& error) {
    if (bykey) {
        int64_t index = 0;
        bool inside = false;
        if (!vectorkey(vector, text, index, inside, error)) return false;
        // An index outside the vector leaves nothing to remove and counts as success. Otherwise
        // the range from index to index covers exactly one element.
        return !inside || vector.removevectorelements(index, index, error);
    }
    OstrelObjectList elements;
    if (!vector.getvectorelements(elements, error)) return false;
    OstrelObjectList kept;
    kept.reserve(elements.size());
    for (OstrelObjectPtr& element : elements) {
        // The text is compared before the pointer is moved out. Moving empties entries of elements
        // but does not change its size, which the steps below still use.
        if (!hastext(element, text)) kept.push_back(std::move(element));
    }
    // Without a match the vector is left untouched instead of being emptied and refilled.
    if (kept.size() == elements.size()) return true;
    const auto count = static_cast<int64_t>(elements.size());
    // At least one element matched, so count is 1 or more and the range is valid. Removing "a"
    // from a, b, a keeps b, clears 0 to 2 and puts b back at 0.
    if (!vector.removevectorelements(0, count - 1, error)) return false;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (!vector.insertvectorelement(static_cast<int64_t>(i), kept[i], error)) return false;
    }
    return true;
}

}  // namespace

bool containshandler(OstrelObjectPtr& result, const OstrelObjectPtr& collection,
                     const OstrelObjectPtr& search, bool bykey, std::string& error) {
    error.clear();
    // A null search value is treated like an empty text, and an empty text is never found in any
    // collection.
    const std::string text = search ? search->tostring() : std::string();
    bool found = false;
    if (!text.empty() && collection) {
        switch (collection->getkind()) {
        case kindstructure:
            if (!containsinstructure(*collection, text, bykey, found, error)) return false;
            break;
        case kindvector:
            if (!containsinvector(*collection, text, bykey, found, error)) return false;
            break;
        // A simple value has no keys, so a key test is false; a value test looks for the text
        // anywhere inside, so "cat" is found in "concatenate".
        default: found = !bykey && collection->tostring().find(text) != std::string::npos; break;
        }
    }
    result = makeboolobject(found);
    error.clear();
    return true;
}

bool removehandler(OstrelObjectPtr& result, const OstrelObjectPtr& collection,
                   const OstrelObjectPtr& search, bool bykey, std::string& error) {
    error.clear();
    const std::string text = search ? search->tostring() : std::string();
    // With an empty search text the kind is not checked at all: whatever was passed as the
    // collection comes back unchanged and without an error.
    if (!text.empty()) {
        // A null collection gets a kind of its own so that it ends in the error branch below
        // instead of being dereferenced.
        const ObjectKind kind = collection ? collection->getkind() : kindnull;
        if (kind == kindstructure && bykey) {
            if (!collection->removestructuremember(text, error)) return false;
        } else if (kind == kindstructure) {
            std::vector<std::string> names;
            std::vector<std::string> removed;
            if (!collection->getstructurefields(names, error) ||
                !memberswithtext(*collection, names, text, removed, error)) {
                return false;
            }
            // Works from the finished list of names, which removing members cannot disturb.
            for (const std::string& name : removed) {
                if (!collection->removestructuremember(name, error)) return false;
            }
        } else if (kind == kindvector) {
            if (!removefromvector(*collection, text, bykey, error)) return false;
        } else {
            error = "structure or vector expected";
            return false;
        }
    }
    // Hands back the same object that was changed, not a copy, so other variables holding it see
    // the removal too.
    result = collection;
    error.clear();
    return true;
}

namespace {

// The key and value forms of a function differ in the bykey flag alone; the handlers take the
// result first, unlike the signatures.
constexpr SystemFunctionRow rows[] = {
    {"containskey(structure,key)",
     [](SystemFunctionCall& call) {
         return containshandler(call.result, call.argument(0), call.argument(1), true, call.error);
     }},
    {"containsvalue(structure,value)",
     [](SystemFunctionCall& call) {
         return containshandler(call.result, call.argument(0), call.argument(1), false, call.error);
     }},
    {"removekey(structure,key)",
     [](SystemFunctionCall& call) {
         return removehandler(call.result, call.argument(0), call.argument(1), true, call.error);
     }},
    {"removevalue(structure,value)",
     [](SystemFunctionCall& call) {
         return removehandler(call.result, call.argument(0), call.argument(1), false, call.error);
     }},
};

}  // namespace

// Points into a constant array with static lifetime, so the span may outlive the call.
std::span<const SystemFunctionRow> membershipfunctionrows() {
    return rows;
}

}  // namespace ostrel
