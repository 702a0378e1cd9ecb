// JSON functions: the mapping between script values and the utility library's JSON tree, which
// does the reading and the writing. Objects become structures, arrays vectors, and every plain
// value a text whose type follows from its text, so "12" reads back as a number and true,
// false and null as those words.
#include "engine/sysfunctions/jsonfunctions.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/sysfunctions/dispatcher.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/memberstore.h"
#include "engine/values/nesting.h"
#include "engine/values/object.h"
#include "engine/values/vectorhandler.h"
#include "utility/json.h"

namespace ostrel {

namespace {

using vyjson::vyjsontree;

bool valuetojsontree(const OstrelObjectPtr& value, vyjsontree& node, std::string& error);

// An element or member that cannot be read stays an empty value node: writing JSON does not
// fail on it.
bool addvectoritems(const OstrelObjectPtr& vector, vyjsontree& node, std::string& error) {
    int64_t count = 0;
    std::string ignored;
    if (!vector->vectorsize(count, ignored)) return true;
    node.items.resize(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        OstrelObjectPtr element;
        if (!vector->getvectorelement(i, element, ignored)) continue;
        if (!valuetojsontree(element, node.items[static_cast<size_t>(i)], error)) return false;
    }
    return true;
}

bool addstructuremembers(const OstrelObjectPtr& structure, vyjsontree& node, std::string& error) {
    std::vector<std::string> names;
    std::string ignored;
    if (!structure->getstructurefields(names, ignored)) return true;
    for (const std::string& name : names) {
        OstrelObjectPtr member;
        vyjsontree& child = node.members[name];
        if (!structure->getstructuremember(name, member, ignored)) continue;
        if (!valuetojsontree(member, child, error)) return false;
    }
    return true;
}

// Fills the new node from the value. Fails only for a value that contains itself or nests
// deeper than any text form may go.
bool valuetojsontree(const OstrelObjectPtr& value, vyjsontree& node, std::string& error) {
    if (!value) return true;
    switch (value->getkind()) {
    case kindsimple: node.value = value->tostring(); return true;
    case kindvector: {
        const OstrelNestingGuard guard(value->getdatahandler().get());
        if (!guard.admits(error)) return false;
        node.type = vyjson::jsonarray;
        return addvectoritems(value, node, error);
    }
    case kindstructure: {
        const OstrelNestingGuard guard(value->getdatahandler().get());
        if (!guard.admits(error)) return false;
        node.type = vyjson::jsonobject;
        return addstructuremembers(value, node, error);
    }
    default: return true;
    }
}

// The reader bounds the depth, so the recursion here is bounded too. Every value made here is
// new and held by nobody else.
OstrelObjectPtr valuefromjsontree(const vyjsontree& node) {
    switch (node.type) {
    case vyjson::jsonobject: {
        // The names come in byte order, each once.
        MemberStore members;
        for (const auto& [name, child] : node.members) members.add(name, valuefromjsontree(child));
        return makestructurefrommembers(std::move(members));
    }
    case vyjson::jsonarray: {
        // The new elements go in as they are: copying them would copy every nested level
        // once per level above it.
        auto handler = std::make_shared<OstrelObjectVectorHandler>();
        for (const vyjsontree& item : node.items) handler->appendelement(valuefromjsontree(item));
        return std::make_shared<OstrelObject>(std::move(handler));
    }
    case vyjson::jsonvalue: return makestringobject(node.value, typetagnone);
    default: return nullptr;
    }
}

bool createjsonhandler(const OstrelObjectPtr& value, OstrelObjectPtr& result, std::string& error) {
    vyjsontree root;
    if (!valuetojsontree(value, root, error)) return false;
    result = makestringobject(vyjson::writejson(root), typetagnone);
    error.clear();
    return true;
}

bool parsejsonhandler(const OstrelObjectPtr& text, OstrelObjectPtr& result, std::string& error) {
    std::string source;
    if (!valuetostring(text, source, error)) return false;
    vyjsontree root;
    if (!vyjson::readjson(root, error, source)) return false;
    result = valuefromjsontree(root);
    error.clear();
    return true;
}

constexpr SystemFunctionRow rows[] = {
    {"parsejson(text)",
     [](SystemFunctionCall& call) {
         return parsejsonhandler(call.argument(0), call.result, call.error);
     }},
    {"createjson(obj)",
     [](SystemFunctionCall& call) {
         return createjsonhandler(call.argument(0), call.result, call.error);
     }},
};

}  // namespace

std::span<const SystemFunctionRow> jsonfunctionrows() {
    return rows;
}

}  // namespace ostrel
