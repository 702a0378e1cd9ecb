// Keys, values and filtering. Results that hold members or elements of the argument share
// them: a change made through the result reaches the argument, as scripts that filter a
// collection and then edit the hits expect.
#include "engine/sysfunctions/keyfunctions.h"

#include <string>
#include <vector>

#include "engine/sysfunctions/dispatcher.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/numbertexts.h"
#include "engine/values/object.h"
#include "utility/translatable.h"

namespace ostrel {

namespace {

using vivuzaderez::TranslatableText;

// Lists and filters the contents of structures and vectors. The two grep functions first read the
// arguments after the collection into Conditions, then walk the collection, test one text per
// entry and gather the passing entries in a new collection. Entries for the results are fetched
// through the access calls, which provide the objects to be shared. The kind test accepts a null
// pointer and answers false, so a null collection ends in the handler's message instead of being
// dereferenced. Any failing step ends the call with false.
bool iskind(const OstrelObjectPtr& value, ObjectKind kind) {
    return value && value->getkind() == kind;
}

bool collectionkeyshandler(const OstrelObjectPtr& collection, OstrelObjectPtr& result,
                           std::string& error) {
    std::vector<std::string> keys;
    if (iskind(collection, kindstructure)) {
        if (!collection->getstructurefields(keys, error)) return false;
    } else if (iskind(collection, kindvector)) {
        int64_t count = 0;
        if (!collection->vectorsize(count, error)) return false;
        keys.reserve(static_cast<size_t>(count));
        // A vector's keys are its indices as texts: three elements give "0", "1" and "2".
        for (int64_t i = 0; i < count; ++i) keys.push_back(std::to_string(i));
    } else {
        error = "function collectionkeys requires a structure or vector variable";
        return false;
    }
    result = makestringvectorobject(keys);
    error.clear();
    return true;
}

bool collectionvalueshandler(const OstrelObjectPtr& collection, OstrelObjectPtr& result,
                             std::string& error) {
    if (iskind(collection, kindvector)) {
        // The result is the argument itself, not a copy, so even adding or removing elements
        // through it changes the argument.
        result = collection;
        error.clear();
        return true;
    }
    if (!iskind(collection, kindstructure)) {
        error = "function collectionvalues requires a structure or vector variable";
        return false;
    }
    std::vector<std::string> names;
    // The members follow the same name list that collectionkeys returns, so the value at a
    // position belongs to the key at that position.
    if (!collection->getstructurefields(names, error)) return false;
    OstrelObjectList members;
    members.reserve(names.size());
    for (const std::string& name : names) {
        OstrelObjectPtr member;
        if (!collection->accessstructuremember(name, member, error)) return false;
        members.push_back(member);
    }
    // Unlike in the vector case the container is new: the members are shared, but adding to or
    // removing from this vector leaves the structure alone.
    result = makevectorobject(members, true);
    error.clear();
    return true;
}

// The pairs of operator and pattern from the second argument on; the head names the function
// in the message for an operator without its pattern.
struct Conditions {
    // Runs parallel to patterns: entries at the same index form one condition, and read appends to
    // both together so that their lengths stay equal.
    std::vector<std::string> operators;
    std::vector<std::string> patterns;

    bool read(const OstrelObjectList& arguments, const char* head, std::string& error) {
        // Argument 0 is the collection, so pairs start at 1. Five arguments give the pairs 1-2 and
        // 3-4; with four, the operator at 3 has no partner and the call fails.
        for (size_t i = 1; i < arguments.size(); i += 2) {
            std::string op;
            if (!valuetostring(arguments[i], op, error)) return false;
            if (i + 1 >= arguments.size()) {
                error = head + TranslatableText("requires pairs of operator names and values",
                                                "interpreter");
                return false;
            }
            std::string pattern;
            if (!valuetostring(arguments[i + 1], pattern, error)) return false;
            operators.push_back(std::move(op));
            patterns.push_back(std::move(pattern));
        }
        return true;
    }

    // The return value tells whether the comparison could be made, passes tells how it came out.
    // Callers must check the first before they use the second.
    bool hold(const std::string& text, bool& passes, std::string& error) const {
        return operatorcomparelistand(operators, text, patterns, passes, error);
    }
};

// The members of the structure that pass, tested by name or by their text.
bool grepstructure(const OstrelObjectPtr& structure, const Conditions& conditions, bool bykey,
                   OstrelObjectPtr& result, std::string& error) {
    std::vector<std::string> names;
    if (!structure->getstructurefields(names, error)) return false;
    OstrelObjectMap kept;
    for (const std::string& name : names) {
        OstrelObjectPtr member;
        // By key the name alone is tested. By value it is replaced with the member's text, and a
        // member that has no text form fails the whole call rather than being skipped.
        std::string tested = name;
        if (!bykey) {
            if (!structure->accessstructuremember(name, member, error) ||
                !valuetostring(member, tested, error)) {
                return false;
            }
        }
        bool passes = false;
        if (!conditions.hold(tested, passes, error)) return false;
        if (!passes) continue;
        // In key mode the member is fetched once its name has passed, so rejected names cost no
        // access.
        if (bykey && !structure->accessstructuremember(name, member, error)) return false;
        kept[name] = member;
    }
    // The hits are collected in a local map first, so a failure halfway leaves the result as it
    // was.
    result = makestructureobject(kept);
    error.clear();
    return true;
}

bool grepvector(const OstrelObjectPtr& vector, const Conditions& conditions,
                OstrelObjectPtr& result, std::string& error) {
    int64_t count = 0;
    if (!vector->vectorsize(count, error)) return false;
    OstrelObjectList kept;
    for (int64_t i = 0; i < count; ++i) {
        OstrelObjectPtr element;
        std::string tested;
        bool passes = false;
        // The order matters: the element is needed for its text and the text for the test, and the
        // first failure skips the rest.
        if (!vector->accessvectorelement(i, element, error) ||
            !valuetostring(element, tested, error) || !conditions.hold(tested, passes, error)) {
            return false;
        }
        // Hits are packed without gaps, so their original indices are lost: hits at 1 and 3 become
        // elements 0 and 1.
        if (passes) kept.push_back(element);
    }
    result = makevectorobject(kept, true);
    error.clear();
    return true;
}

bool grepkeyshandler(const OstrelObjectList& arguments, OstrelObjectPtr& result,
                     std::string& error) {
    error.clear();
    Conditions conditions;
    // Runs before the collection is looked at, so an operator without its pattern is reported even
    // when the first argument is of the wrong kind.
    if (!conditions.read(arguments, "grepkeys(structure,operator,value,...) ", error)) return false;
    // Relies on at least one argument being present, as the signature in the table demands; the
    // list is not checked here.
    const OstrelObjectPtr& collection = arguments[0];
    if (!iskind(collection, kindstructure)) {
        result.reset();
        error = "grepkeys(structure,regex) requires a structure object as first parameter";
        return false;
    }
    return grepstructure(collection, conditions, true, result, error);
}

bool grepvalueshandler(const OstrelObjectList& arguments, OstrelObjectPtr& result,
                       std::string& error) {
    error.clear();
    Conditions conditions;
    if (!conditions.read(arguments, "grepvalues(collection,operator,value,...) ", error))
        return false;
    const OstrelObjectPtr& collection = arguments[0];
    // Values can be tested in both kinds of collection, while grepkeys takes structures alone.
    if (iskind(collection, kindstructure))
        return grepstructure(collection, conditions, false, result, error);
    if (iskind(collection, kindvector)) return grepvector(collection, conditions, result, error);
    result.reset();
    error = "grepvalues(collection,regex) " +
            TranslatableText("requires a structure or vector as first parameter", "interpreter");
    return false;
}

// The parameter names in a signature do not restrict the kind: collectionkeys and collectionvalues
// are listed with a structure but accept a vector too, as the handlers decide.
constexpr SystemFunctionRow rows[] = {
    {"collectionkeys(structure)",
     [](SystemFunctionCall& call) {
         return collectionkeyshandler(call.argument(0), call.result, call.error);
     }},
    {"collectionvalues(structure)",
     [](SystemFunctionCall& call) {
         return collectionvalueshandler(call.argument(0), call.result, call.error);
     }},
    {"grepkeys(structure,operator,value,...)",
     [](SystemFunctionCall& call) {
         return grepkeyshandler(call.arguments, call.result, call.error);
     }},
    {"grepvalues(collection,operator,value,...)",
     [](SystemFunctionCall& call) {
         return grepvalueshandler(call.arguments, call.result, call.error);
     }},
};

}  // namespace

// The array has static lifetime, so the span stays valid after the call.
std::span<const SystemFunctionRow> keyfunctionrows() {
    return rows;
}

}  // namespace ostrel
