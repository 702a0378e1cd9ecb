// Value factories: null, boolean, integer, double and text values, vectors and
// structures from lists and maps, values over existing handlers, and the
// r-value copy used for assignments and arguments.
#include "engine/values/factories.h"

#include "engine/values/object.h"
#include "engine/values/scripterror.h"
#include "engine/values/simplevalues.h"
#include "engine/values/structurehandler.h"
#include "engine/values/valueblocks.h"
#include "engine/values/vectorhandler.h"

namespace ostrel {

namespace {

// Makes script values from plain C++ data and takes the r-value copies that assignments and
// arguments need. Several throwing functions run a build function and pass its outcome here, where
// a failure becomes an exception carrying the error text. Copying goes by how a value is held:
// data inside the object is copied directly, other data through its handler. A vector handed over
// by its sole holder can skip that copy and keep its handler.
OstrelObjectPtr orthrow(bool built, OstrelObjectPtr result, std::string& error) {
    if (!built) throw OstrelErrorException(std::move(error));
    return result;
}

// The r-value copy of a value held in the object itself.
OstrelObjectPtr inlinecopy(const OstrelObject& value) {
    OstrelObjectPtr copy = value.plaincopy();
    copy->setlvalue(false);
    return copy;
}

// Every element of these vectors is a fresh value that nobody else holds, so
// appending it is what pushing a copy of it would give.
template <typename Items, typename Make>
OstrelObjectPtr freshvector(const Items& items, Make make) {
    auto handler = makevalue<OstrelObjectVectorHandler>();
    for (const auto& item : items) handler->appendelement(make(item));
    return makevalue<OstrelObject>(std::move(handler));
}

}  // namespace

OstrelObjectPtr makenullobject() {
    return makevalue<OstrelObject>(kindnull);
}

OstrelObjectPtr makeemptyobject(ObjectKind kind) {
    return makevalue<OstrelObject>(kind);
}

OstrelObjectPtr makeintegerobject(int64_t value) {
    return makelongobject(value);
}

OstrelObjectPtr makedoubleobject(double value) {
    return makevalue<OstrelObject>(value);
}

OstrelObjectPtr makenumberobject(double value) {
    // Only a double inside the 64-bit range may be converted (NaN fails both
    // comparisons); outside it the conversion is undefined.
    constexpr double limit = 9223372036854775808.0;  // 2^63
    // The upper bound is exclusive because the largest 64-bit integer is 2^63 - 1, while -2^63
    // itself fits.
    if (value >= -limit && value < limit) {
        const auto integral = static_cast<int64_t>(value);
        // The conversion cuts off the fraction, so comparing back finds whole numbers: 3.0 becomes
        // 3 and matches, giving a long; 2.5 becomes 2, differs and stays a double. Negative zero
        // equals 0 and becomes the long 0.
        if (static_cast<double>(integral) == value) return makelongobject(integral);
    }
    return makedoubleobject(value);
}

OstrelObjectPtr makestringobject(const std::string& text, ValueTypeTag tag) {
    auto value = makevalue<OstrelObject>(text);
    value->settypetag(tag);
    return value;
}

OstrelObjectPtr makestringobject(std::string&& text, ValueTypeTag tag) {
    auto value = makevalue<OstrelObject>(std::move(text));
    value->settypetag(tag);
    return value;
}

OstrelObjectPtr withtypetag(ValueTypeTag tag, OstrelObjectPtr value) {
    // The tag is set on the object itself, so everyone who shares this value sees the change.
    if (value) value->settypetag(tag);
    return value;
}

OstrelObjectPtr makeobjectfromhandler(const OstrelDataHandlerPtr& handler) {
    if (!handler) return nullptr;
    return makevalue<OstrelObject>(handler);
}

OstrelObjectPtr makeobjectfromrawhandler(OstrelDataHandler* handler) {
    if (!handler) return nullptr;
    return makeobjectfromhandler(OstrelDataHandlerPtr(handler));
}

bool buildstringvectorobject(const std::vector<std::string>& texts, OstrelObjectPtr& result,
                             std::string& error) {
    error.clear();
    result = freshvector(
        texts, [](const std::string& text) { return makestringobject(text, typetagnone); });
    return true;
}

OstrelObjectPtr makestringvectorobject(const std::vector<std::string>& texts) {
    OstrelObjectPtr result;
    std::string error;
    // The build call stands in its own statement because the evaluation order of function
    // arguments is not fixed: inside the orthrow call, result could be moved out before it was
    // filled. The other throwing forms keep the same order.
    bool built = buildstringvectorobject(texts, result, error);
    return orthrow(built, std::move(result), error);
}

OstrelObjectPtr makelongvectorobject(const std::vector<int32_t>& values) {
    return freshvector(values, [](int32_t value) { return makelongobject(value); });
}

bool buildvectorobject(const OstrelObjectList& values, bool byreference, OstrelObjectPtr& result,
                       std::string& error) {
    error.clear();
    // Emptied before the first push, so a failure part way gives no vector at all; the elements
    // gathered so far go with the local handler.
    result.reset();
    auto handler = makevalue<OstrelObjectVectorHandler>();
    for (const OstrelObjectPtr& value : values)
        if (!handler->pushvectorelement(value, byreference, error)) return false;
    result = makevalue<OstrelObject>(std::move(handler));
    return true;
}

OstrelObjectPtr makevectorobject(const OstrelObjectList& values, bool byreference) {
    OstrelObjectPtr result;
    std::string error;
    bool built = buildvectorobject(values, byreference, result, error);
    return orthrow(built, std::move(result), error);
}

bool buildstructureobject(const OstrelObjectMap& members, OstrelObjectPtr& result,
                          std::string& error) {
    error.clear();
    result = makevalue<OstrelObject>(makevalue<OstrelObjectStructureHandler>(members));
    return true;
}

OstrelObjectPtr makestructureobject(const OstrelObjectMap& members) {
    OstrelObjectPtr result;
    std::string error;
    bool built = buildstructureobject(members, result, error);
    return orthrow(built, std::move(result), error);
}

OstrelObjectPtr makestructureobject(OstrelObjectMap&& members) {
    return makevalue<OstrelObject>(makevalue<OstrelObjectStructureHandler>(std::move(members)));
}

OstrelObjectPtr makestructurefrommembers(MemberStore&& members) {
    return makevalue<OstrelObject>(makevalue<OstrelObjectStructureHandler>(std::move(members)));
}

OstrelObjectPtr makestringstructureobject(const std::map<std::string, std::string>& texts) {
    OstrelObjectMap members;
    // The source map yields its names in ascending order, so each new member belongs at the end,
    // which is what the hint says.
    for (const auto& [name, text] : texts)
        members.emplace_hint(members.end(), name, makestringobject(text, typetagnone));
    return makevalue<OstrelObject>(makevalue<OstrelObjectStructureHandler>(std::move(members)));
}

bool buildrvalueobject(const OstrelObjectPtr& value, OstrelObjectPtr& result, std::string& error) {
    // The cases run from the simplest to the handler: an empty pointer stays empty, and a null
    // value gets a new null object. Only when null and inline values are out of the way does an
    // empty handler count as an error.
    if (!value) {
        error.clear();
        result.reset();
        return true;
    }
    if (value->isnull()) {
        error.clear();
        result = makenullobject();
        return true;
    }
    if (value->hasinlinedata()) {
        result = inlinecopy(*value);
        error.clear();
        return true;
    }
    const OstrelDataHandlerPtr& handler = value->getdatahandler();
    if (!handler) {
        result.reset();
        error = "handler for data missing";
        return false;
    }
    if (!handler->castrvalue(result, error)) return false;
    // The handler may report success with an empty result, so the pointer is tested before the
    // flag is cleared.
    if (result) result->setlvalue(false);
    return true;
}

OstrelObjectPtr castrvalueobject(const OstrelObjectPtr& value) {
    // The most frequent copy, a number or a short text held in the object, cannot fail: no
    // message to prepare for it.
    if (value && !value->isnull() && value->hasinlinedata()) return inlinecopy(*value);
    OstrelObjectPtr result;
    std::string error;
    bool built = buildrvalueobject(value, result, error);
    return orthrow(built, std::move(result), error);
}

OstrelObjectPtr takeothervalueobject(OstrelObjectPtr&& value) {
    // A use count of 1 means that the caller's pointer is the only one, so changing the object in
    // place cannot be noticed elsewhere. The last test also establishes the handler type that the
    // static_cast below relies on.
    if (value && value.use_count() == 1 && value->isunsharedplainvector()) {
        // A fresh vector (a function's result, say) keeps its handler; only its elements
        // that someone else holds are copied.
        auto* handler = static_cast<OstrelObjectVectorHandler*>(value->getdatahandler().get());
        std::string error;
        // If this throws, value has not been moved from, so the caller still holds the vector.
        if (!handler->ownelements(error)) throw OstrelErrorException(std::move(error));
        value->setlvalue(false);
        return std::move(value);
    }
    // Here the value is only read, so the caller's pointer keeps it, unlike the branch above,
    // which hands the pointer on.
    return castrvalueobject(value);
}

std::string jointexts(const OstrelObjectList& values) {
    std::string text;
    // Nothing is put between the texts: "a", an empty pointer and "b" give "ab", and an empty list
    // gives an empty text.
    for (const OstrelObjectPtr& value : values)
        if (value) text += value->tostring();
    return text;
}

}  // namespace ostrel
