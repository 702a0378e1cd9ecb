// Casts to vector and structure, the list and map readings built on them, the
// type name, the open file behind a value, and clearing in place.
#include "engine/values/casts.h"

#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/numbertexts.h"
#include "engine/values/object.h"
#include "engine/values/openfile.h"
#include "utility/numbertext.h"

namespace ostrel {

namespace {

// The simple value's type as its text alone tells it, read unnormalised.
const char* untaggedtypename(const std::string& text) {
    // The integer reading comes first, and a text without a point is never reported as double,
    // whatever parsedouble would accept. "1.5" thus fails the first test and passes the second,
    // while "1.5x" is left as string.
    int64_t integer = 0;
    if (vivuzaderez::parseint64(text, integer)) return "long";
    double number = 0;
    if (text.find('.') != std::string::npos && vivuzaderez::parsedouble(text, number))
        return "double";
    return "string";
}

const char* simpletypename(const OstrelObject& value) {
    // A tag settles the type without looking at the text; only a value with none of these tags has
    // its text judged.
    switch (value.gettypetag()) {
    case typetagdouble: return "double";
    case typetaglong: return "long";
    case typetagstring: return "string";
    case typetagstructure: return "structure";
    case typetagvector: return "vector";
    default: return untaggedtypename(value.tostring());
    }
}

// A structure whose every name reads as an index below the member count, as
// its members in index order. False when some name is no such index.
bool membersbyindex(const OstrelObjectPtr& value, const std::vector<std::string>& names,
                    OstrelObjectList& slots, bool& isindexed, std::string& error) {
    // Two answers leave here: the return value tells whether reading worked, isindexed whether the
    // names fit. An early return of true with isindexed false leaves slots partly filled, so
    // callers must look at isindexed before using them.
    isindexed = false;
    // Members are placed by number, so the order of the names does not matter. The names "1" and
    // "01" give two slots, both fill slot 1, and slot 0 stays null. A structure without names
    // counts as indexed and gives no slots.
    slots.assign(names.size(), nullptr);
    const int64_t count = static_cast<int64_t>(names.size());
    for (const std::string& name : names) {
        int64_t index = 0;
        std::string ignored;
        // The range is tested before the index is converted to size_t, so a negative one never
        // reaches the list. With the names "0", "1" and "3" the count is 3, index 3 is refused and
        // the structure is not indexed.
        if (!texttolong(name, index, ignored) || index < 0 || index >= count) return true;
        // A later name of the same index ("01" after "1") wins.
        if (!value->getstructuremember(name, slots[static_cast<size_t>(index)], error))
            return false;
    }
    isindexed = true;
    return true;
}

// One single-member structure per readable member, shared into the vector.
bool memberspernames(const OstrelObjectPtr& value, const std::vector<std::string>& names,
                     OstrelObjectPtr& result, std::string& error) {
    OstrelObjectList parts;
    parts.reserve(names.size());
    for (const std::string& name : names) {
        OstrelObjectPtr member;
        std::string ignored;
        // A member that cannot be read is left out and its message dropped, so the vector can be
        // shorter than the names; membersbyindex fails in the same case. {a:1, b:2} becomes
        // [{a:1}, {b:2}].
        if (value->getstructuremember(name, member, ignored))
            parts.push_back(makestructureobject(OstrelObjectMap{{name, member}}));
    }
    return buildvectorobject(parts, true, result, error);
}

}  // namespace

std::string valuetypename(const OstrelObjectPtr& value) {
    if (!value) return "null";
    switch (value->getkind()) {
    case kindnull: return "null";
    case kindsimple: return simpletypename(*value);
    case kindvector: return "vector";
    case kindstructure: return "structure";
    }
    return "unknown";
}

bool casttovector(const OstrelObjectPtr& value, OstrelObjectPtr& result, std::string& error) {
    // The result must not be the same pointer variable as the value: this reset would empty both,
    // and the cast would then see a null.
    result.reset();
    if (isnullvalue(value)) {
        result = makeemptyobject(kindvector);
        error.clear();
        return true;
    }
    // The kind decides here, not the type tag. A simple value that valuetypename calls a vector
    // because of its tag still ends in the default branch and is refused.
    switch (value->getkind()) {
    case kindstructure: {
        std::vector<std::string> names;
        if (!value->getstructurefields(names, error)) return false;
        OstrelObjectList slots;
        bool isindexed = false;
        if (!membersbyindex(value, names, slots, isindexed, error)) return false;
        if (isindexed) {
            error.clear();
            return buildvectorobject(slots, false, result, error);
        }
        return memberspernames(value, names, result, error);
    }
    case kindvector:
        result = castrvalueobject(value);
        error.clear();
        return true;
    default: error = "cannot cast value to vector"; return false;
    }
}

bool casttostructure(const OstrelObjectPtr& value, OstrelObjectPtr& result, std::string& error) {
    // As in casttovector, value and result must be separate variables. The result is assigned only
    // once everything has been read, so a failed cast leaves it empty.
    result.reset();
    if (isnullvalue(value)) {
        result = makeemptyobject(kindstructure);
        error.clear();
        return true;
    }
    switch (value->getkind()) {
    case kindvector: {
        int64_t size = 0;
        if (!value->vectorsize(size, error)) return false;
        OstrelObjectMap members;
        for (int64_t index = 0; index < size; ++index) {
            OstrelObjectPtr element;
            if (!value->getvectorelement(index, element, error)) return false;
            // The names are the plain decimal indices, each occurring once, so casttovector
            // recognises the structure as indexed and puts the elements back in their old order:
            // [a, b] gives {0:a, 1:b} and then [a, b] again.
            members.emplace(vivuzaderez::hugeval2str(index), std::move(element));
        }
        result = makestructureobject(members);
        error.clear();
        return true;
    }
    case kindstructure:
        result = castrvalueobject(value);
        error.clear();
        return true;
    default: error = "cannot cast value to structure"; return false;
    }
}

bool valuetostringlist(const OstrelObjectPtr& value, std::vector<std::string>& list,
                       std::string& error) {
    list.clear();
    error.clear();
    OstrelObjectPtr vector;
    // Going through the cast makes null an empty list and lets an indexed structure serve as a
    // list, while a simple value is refused, not taken as a list of one.
    if (!casttovector(value, vector, error)) return false;
    OstrelObjectList elements;
    if (!vector->getvectorelements(elements, error)) return false;
    list.reserve(elements.size());
    for (const OstrelObjectPtr& element : elements) {
        std::string text;
        if (!valuetostring(element, text, error)) return false;
        list.push_back(std::move(text));
    }
    error.clear();
    return true;
}

bool valuetomembermap(const OstrelObjectPtr& value, OstrelObjectMap& members, std::string& error) {
    members.clear();
    error.clear();
    // Only the empty pointer is answered here; a value object that is null gets its empty map
    // through the cast below.
    if (!value) return true;
    OstrelObjectPtr structure;
    if (!casttostructure(value, structure, error)) return false;
    std::vector<std::string> names;
    if (!structure->getstructurefields(names, error)) return false;
    for (const std::string& name : names) {
        OstrelObjectPtr member;
        if (!structure->getstructuremember(name, member, error)) return false;
        members.insert_or_assign(members.end(), name, std::move(member));
    }
    return true;
}

bool valuetostringmap(const OstrelObjectPtr& value, std::map<std::string, std::string>& texts,
                      std::string& error) {
    texts.clear();
    OstrelObjectMap members;
    // All members are read before the first text is made, so a failure here leaves texts empty,
    // while one in the loop below leaves the texts made before it.
    if (!valuetomembermap(value, members, error)) return false;
    for (const auto& [name, member] : members) {
        std::string text;
        if (!valuetostring(member, text, error)) return false;
        // The end hint saves the search when names arrive in ascending order; in any other order
        // it costs time but the map is still right.
        texts.insert_or_assign(texts.end(), name, std::move(text));
    }
    error.clear();
    return true;
}

bool valuetoopenfile(const OstrelObjectPtr& value, OstrelOpenFile*& handler, std::string& error) {
    // An empty pointer, a value without a handler and a handler of another class all end as null
    // and share one message. The raw pointer holds no ownership, so it must not be used after the
    // value's handler is released.
    handler = value ? dynamic_cast<OstrelOpenFile*>(value->getdatahandler().get()) : nullptr;
    if (!handler) {
        error = "open file expected";
        return false;
    }
    error.clear();
    return true;
}

bool clearvector(const OstrelObjectPtr& value, std::string& error) {
    if (!value) {
        error = "vector variable expected";
        return false;
    }
    // The size is taken once and bounds the loop. The value itself is changed, so everyone sharing
    // the object sees it emptied, and a pop that fails leaves it partly emptied.
    int64_t size = 0;
    if (!value->vectorsize(size, error)) return false;
    for (int64_t popped = 0; popped < size; ++popped) {
        OstrelObjectPtr element;
        if (!value->popvectorelement(element, error)) return false;
    }
    error.clear();
    return true;
}

bool clearstructure(const OstrelObjectPtr& value, std::string& error) {
    if (!value) {
        error = "structure variable expected";
        return false;
    }
    // The names are collected into a list of their own first, so removing members does not disturb
    // the loop. Members removed before a failure are not put back.
    std::vector<std::string> names;
    if (!value->getstructurefields(names, error)) return false;
    for (const std::string& name : names)
        if (!value->removestructuremember(name, error)) return false;
    error.clear();
    return true;
}

}  // namespace ostrel
