// Vectors: the generic vector base (r-value copy, push, pop, debug text,
// clearing) and the concrete handler over a list of element slots.
#include "engine/values/vectorhandler.h"

#include <algorithm>
#include <typeinfo>

#include "engine/values/factories.h"
#include "engine/values/nesting.h"
#include "engine/values/object.h"
#include "engine/values/scripterror.h"
#include "engine/values/sharing.h"
#include "engine/values/simplevalues.h"
#include "engine/values/structurehandler.h"
#include "engine/values/valueblocks.h"
#include "utility/numbertext.h"

namespace ostrel {

namespace {

bool negativeindex(std::string& error) {
    error = "index must be a positive integer value";
    return false;
}

// The plain handlers copy into plain handlers, and such a copy is already in
// the form its own copy would give (every slot filled, elements fresh), so the
// element that pushing it creates may take it as it is instead of copying it
// once more. Without this, copying nested vectors would cost twice as much
// per level of nesting.
bool isplainhandler(const OstrelDataHandler* handler) {
    if (!handler) return false;
    const std::type_info& type = typeid(*handler);
    return type == typeid(OstrelObjectStringHandler) || type == typeid(OstrelObjectVectorHandler) ||
           type == typeid(OstrelObjectStructureHandler);
}

// The new element that pushing `element` by copy into the copied vector
// gives: an empty slot or a null element a new null value, an element that
// copies by reference a new value sharing its handler, any other element its
// r-value copy.
bool elementcopy(OstrelObjectPtr element, OstrelObjectPtr& slot, std::string& error) {
    if (!element || element->isnull()) {
        slot = makenullobject();
        return true;
    }
    const bool byreference = element->copyreference();
    const bool plainsource =
        element->hasinlinedata() || isplainhandler(element->getdatahandler().get());
    if (!byreference) {
        OstrelObjectPtr copy;
        if (!buildrvalueobject(element, copy, error)) return false;
        // A fresh plain copy is what the element would hold after the push;
        // the copy itself becomes the element (an element is an l-value).
        if (plainsource && copy) {
            copy->setlvalue(true);
            slot = std::move(copy);
            return true;
        }
        element = std::move(copy);
    }
    slot = makenullobject();
    return byreference ? slot->assignreference(element, error)
                       : slot->assign(std::move(element), error);
}

// A value that nobody else holds, over a plain structure that no other value shares and whose
// r-value copy would share the members as they are: that copy would differ from it in nothing.
bool isunheldsharingstructure(const OstrelObjectPtr& value) {
    if (!value || value.use_count() != 1 || value->getkind() != kindstructure) return false;
    if (value->hasname() || value->isconst() || value->copyreference()) return false;
    const OstrelDataHandlerPtr& handler = value->getdatahandler();
    if (!handler || handler.use_count() != 1) return false;
    if (typeid(*handler) != typeid(OstrelObjectStructureHandler)) return false;
    const auto& structure = static_cast<const OstrelObjectStructureHandler&>(*handler);
    return structure.shareableheight(valuenestingdepth()) >= 0;
}

}  // namespace

// ---- the vector base -----------------------------------------------------

bool OstrelObjectVectorHandlerAbstractBase::castrvalue(OstrelObjectPtr& result,
                                                       std::string& error) {
    result.reset();
    OstrelNestingGuard guard(this);
    if (!guard.admits(error)) return false;
    int64_t size = 0;
    if (!vectorsize(size, error)) return false;
    auto copy = std::make_shared<OstrelObjectVectorHandler>();
    for (int64_t i = 0; i < size; ++i) {
        OstrelObjectPtr element;
        if (!getvectorelement(i, element, error)) return false;
        OstrelObjectPtr slot;
        if (!elementcopy(std::move(element), slot, error)) return false;
        copy->appendelement(std::move(slot));
    }
    result = makevalue<OstrelObject>(std::move(copy));
    error.clear();
    return true;
}

bool OstrelObjectVectorHandlerAbstractBase::pushvectorelement(const OstrelObjectPtr& value,
                                                              bool byreference,
                                                              std::string& error) {
    int64_t size = 0;
    if (!vectorsize(size, error)) return false;
    OstrelObjectPtr element;
    if (!accessvectorelement(size, element, error)) return false;
    if (element) {
        if (byreference ? !element->assignreference(value, error) : !element->assign(value, error))
            return false;
    }
    error.clear();
    return true;
}

bool OstrelObjectVectorHandlerAbstractBase::popvectorelement(OstrelObjectPtr& result,
                                                             std::string& error) {
    result.reset();
    int64_t size = 0;
    if (!vectorsize(size, error)) return false;
    if (size == 0) {
        result = makenullobject();
        error.clear();
        return true;
    }
    if (!getvectorelement(size - 1, result, error)) result = makenullobject();
    return removevectorelements(size - 1, size - 1, error);
}

std::string OstrelObjectVectorHandlerAbstractBase::debuginfo() {
    int64_t size = 0;
    std::string error;
    if (!vectorsize(size, error)) return error;
    return "SIZE=" + vivuzaderez::hugeval2str(size);
}

std::string OstrelObjectVectorHandlerAbstractBase::tostring() {
    return vectortostring();
}

bool OstrelObjectVectorHandlerAbstractBase::clear(std::string& error) {
    int64_t size = 0;
    if (!vectorsize(size, error)) return false;
    if (size > 0 && !removevectorelements(0, size - 1, error)) return false;
    error.clear();
    return true;
}

// ---- the concrete vector ---------------------------------------------------

OstrelObjectVectorHandler::~OstrelObjectVectorHandler() {
    // The last of the vectors sharing the elements releases them as its own.
    shared.leave(elements);
    releaseobjectslater(elements);
}

OstrelObjectPtr OstrelObjectVectorHandler::duplicate() {
    OstrelNestingGuard guard(this);
    guard.admitsorthrows();
    auto copy = std::make_shared<OstrelObjectVectorHandler>();
    copy->elements.reserve(items().size());
    for (const OstrelObjectPtr& element : items())
        copy->elements.push_back(element ? element->duplicate() : OstrelObjectPtr());
    return makevalue<OstrelObject>(std::move(copy));
}

bool OstrelObjectVectorHandler::castrvalue(OstrelObjectPtr& result, std::string& error) {
    const int height = shareableheight(valuenestingdepth());
    if (height < 0) return OstrelObjectVectorHandlerAbstractBase::castrvalue(result, error);
    return sharingcopy<OstrelObjectVectorHandler>(
        result, error, [&](auto& copy) { shared.shareinto(copy.shared, elements, height); });
}

int OstrelObjectVectorHandler::shareableheight(int depth) const {
    if (depth >= maxvaluenesting) return -1;
    if (shared) return shared.heightat(depth);
    int height = 1;
    for (const OstrelObjectPtr& element : elements) {
        const int below = ostrel::shareableheight(element, depth + 1);
        if (below < 0) return -1;
        height = std::max(height, below + 1);
    }
    return height;
}

OstrelObjectSlots& OstrelObjectVectorHandler::unshare() {
    enlist();
    if (!shared.withothers()) {
        shared.leave(elements);
        return elements;
    }
    // Nothing changed since the sharing began: the copy is the one the r-value copy would
    // have made then.
    OstrelObjectSlots copy;
    copy.reserve((*shared).size());
    std::string error;
    for (const OstrelObjectPtr& element : *shared) {
        OstrelObjectPtr slot;
        if (!elementcopy(element, slot, error)) throw OstrelErrorException(error);
        copy.push_back(std::move(slot));
    }
    shared.leave(elements);
    elements.swap(copy);
    return elements;
}

OstrelObjectPtr OstrelObjectVectorHandler::peekelement(int64_t index) const {
    const OstrelObjectSlots& list = items();
    if (index < 0 || index >= static_cast<int64_t>(list.size())) return nullptr;
    return list[static_cast<size_t>(index)];
}

bool OstrelObjectVectorHandler::vectorsize(int64_t& size, std::string& error) {
    size = static_cast<int64_t>(items().size());
    error.clear();
    return true;
}

bool OstrelObjectVectorHandler::cangrowto(int64_t lastindex, std::string& error) const {
    // Compared before adding to the index, which may be as large as INT64_MAX.
    const auto count = static_cast<int64_t>(items().size());
    if (lastindex >= maxvectorelements || lastindex - count >= maxvectorgrowth) {
        error = "vector index too large";
        return false;
    }
    return true;
}

bool OstrelObjectVectorHandler::accessvectorelement(int64_t index, OstrelObjectPtr& result,
                                                    std::string& error) {
    result.reset();
    if (index < 0) return negativeindex(error);
    OstrelObjectSlots& slots = ownitems();
    if (index >= static_cast<int64_t>(slots.size())) {
        if (!cangrowto(index, error)) return false;
        slots.resize(static_cast<size_t>(index) + 1);
    }
    OstrelObjectPtr& slot = slots[static_cast<size_t>(index)];
    if (!slot) slot = makevalue<OstrelObject>(kindnull);
    result = slot;
    error.clear();
    return true;
}

bool OstrelObjectVectorHandler::getvectorelement(int64_t index, OstrelObjectPtr& result,
                                                 std::string& error) {
    error.clear();
    OstrelObjectSlots& slots = ownitems();
    if (index >= 0 && index < static_cast<int64_t>(slots.size())) {
        result = slots[static_cast<size_t>(index)];
    } else {
        result.reset();
    }
    return true;
}

bool OstrelObjectVectorHandler::pushvectorelement(const OstrelObjectPtr& value, bool byreference,
                                                  std::string& error) {
    if (byreference || !value || !value->isplaintext()) {
        return OstrelObjectVectorHandlerAbstractBase::pushvectorelement(value, byreference, error);
    }
    if (!cangrowto(static_cast<int64_t>(items().size()), error)) return false;
    // The same text and tag as a value of its own, as assigning would give.
    ownitems().push_back(value->plaincopy());
    error.clear();
    return true;
}

bool OstrelObjectVectorHandler::pushunheldvalue(const OstrelObjectPtr& value, std::string& error) {
    if (!isunheldsharingstructure(value)) return pushvectorelement(value, false, error);
    if (!cangrowto(static_cast<int64_t>(items().size()), error)) return false;
    value->setlvalue(true);
    ownitems().push_back(value);
    error.clear();
    return true;
}

bool OstrelObjectVectorHandler::insertvectorelement(int64_t index, const OstrelObjectPtr& value,
                                                    std::string& error) {
    if (index < 0) return negativeindex(error);
    OstrelObjectSlots& slots = ownitems();
    const auto count = static_cast<int64_t>(slots.size());
    if (!cangrowto(std::max(index, count), error)) return false;
    if (index > count) slots.resize(static_cast<size_t>(index));
    slots.insert(slots.begin() + index, value);
    error.clear();
    return true;
}

bool OstrelObjectVectorHandler::removevectorelements(int64_t first, int64_t last,
                                                     std::string& error) {
    error.clear();
    const auto count = static_cast<int64_t>(items().size());
    if (count == 0 || first > last || first >= count || last < 0) return true;
    OstrelObjectSlots& slots = ownitems();
    first = std::max<int64_t>(first, 0);
    last = std::min(last, count - 1);
    slots.erase(slots.begin() + first, slots.begin() + last + 1);
    return true;
}

bool OstrelObjectVectorHandler::ownelements(std::string& error) {
    // The elements of a vector that was just built (a sort's result) lie together, but their
    // handlers may lie anywhere: fetching a few elements ahead hides most of the waits.
    constexpr size_t ahead = 8;
    OstrelObjectSlots& slots = ownitems();
    for (size_t i = 0; i < slots.size(); ++i) {
        if (i + ahead < slots.size() && slots[i + ahead]) slots[i + ahead]->prefetchhandler();
        OstrelObjectPtr& element = slots[i];
        // An element only its slot holds keeps its object; a text it shares is copied.
        if (element && element.use_count() == 1 && element->ownplaintext()) {
            element->setlvalue(true);
            continue;
        }
        OstrelObjectPtr slot;
        if (!elementcopy(element, slot, error)) return false;
        element = std::move(slot);
    }
    error.clear();
    return true;
}

size_t OstrelObjectVectorHandler::visitcontainers(
    const std::function<void(const OstrelObjectPtr&)>& visit) {
    // Elements that another vector shares belong to no cycle: nothing outside holds them, so
    // nothing they reach can hold them in turn. Left out, they are not counted twice.
    if (shared.withothers()) return 0;
    size_t held = 0;
    for (const OstrelObjectPtr& element : items()) {
        if (!element) continue;
        ++held;
        if (iscontainerkind(element->getkind())) visit(element);
    }
    return held;
}

void OstrelObjectVectorHandler::dropelements() {
    // Shared elements stay with the other vector.
    shared.leave(elements);
    OstrelObjectSlots dropped;
    dropped.swap(elements);
    releaseobjectslater(dropped);
}

bool OstrelObjectVectorHandler::clear(std::string& error) {
    enlist();
    shared.leave(elements);
    elements.clear();
    error.clear();
    return true;
}

}  // namespace ostrel
