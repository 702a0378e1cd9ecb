// Structures: the generic structure base (r-value copy, insertion through
// access, debug text, clearing) and the concrete handler over a name-ordered
// member map.
#include "engine/values/structurehandler.h"

#include <algorithm>

#include "engine/values/factories.h"
#include "engine/values/nesting.h"
#include "engine/values/object.h"
#include "engine/values/valueblocks.h"
#include "utility/numbertext.h"

namespace ostrel {

namespace {

bool isvisible(const OstrelObjectPtr& member) {
    return !member || !member->isnull();
}

}  // namespace

// ---- the structure base --------------------------------------------------

bool OstrelObjectStructureHandlerAbstractBase::castrvalue(OstrelObjectPtr& result,
                                                          std::string& error) {
    result.reset();
    OstrelNestingGuard guard(this);
    if (!guard.admits(error)) return false;
    std::vector<std::string> names;
    if (!getstructurefields(names, error)) return false;
    OstrelObjectMap copy;
    for (const std::string& name : names) {
        OstrelObjectPtr member;
        if (!getstructuremember(name, member, error)) return false;
        // Unlike vector elements, members that copy by reference are copied
        // too; one that refuses (an open file) makes the whole copy throw.
        copy.insert_or_assign(copy.end(), name, castrvalueobject(member));
    }
    result =
        makevalue<OstrelObject>(std::make_shared<OstrelObjectStructureHandler>(std::move(copy)));
    error.clear();
    return true;
}

bool OstrelObjectStructureHandlerAbstractBase::insertstructuremember(const std::string& name,
                                                                     const OstrelObjectPtr& value,
                                                                     std::string& error) {
    OstrelObjectPtr member;
    if (!accessstructuremember(name, member, error)) return false;
    if (member && member->getkind() == kindstructure) return member->assign(value, error);
    error = "structure expected";
    return false;
}

std::string OstrelObjectStructureHandlerAbstractBase::debuginfo() {
    std::vector<std::string> names;
    std::string error;
    if (!getstructurefields(names, error)) return error;
    std::string info =
        "FIELDS(" + vivuzaderez::hugeval2str(static_cast<int64_t>(names.size())) + ")=";
    // Ten names, or all eleven: " ..." never stands for a single name.
    const size_t shown = names.size() == 11 ? 11 : std::min<size_t>(names.size(), 10);
    for (size_t i = 0; i < shown; ++i) {
        info += ' ';
        info += names[i];
    }
    if (names.size() > 11) info += " ...";
    return info;
}

std::string OstrelObjectStructureHandlerAbstractBase::tostring() {
    return structuretostring();
}

bool OstrelObjectStructureHandlerAbstractBase::clear(std::string& error) {
    std::vector<std::string> names;
    if (!getstructurefields(names, error)) return false;
    for (const std::string& name : names)
        if (!removestructuremember(name, error)) return false;
    error.clear();
    return true;
}

// ---- the concrete structure --------------------------------------------------

OstrelObjectStructureHandler::~OstrelObjectStructureHandler() {
    releaseobjectslater(members);
}

OstrelObjectPtr OstrelObjectStructureHandler::duplicate() {
    OstrelNestingGuard guard(this);
    guard.admitsorthrows();
    // Null members are not listed and empty ones are left out: only members
    // holding a value are copied.
    OstrelObjectMap copy;
    for (const auto& [name, member] : members)
        if (member && !member->isnull())
            copy.insert_or_assign(copy.end(), name, member->duplicate());
    return makevalue<OstrelObject>(std::make_shared<OstrelObjectStructureHandler>(std::move(copy)));
}

OstrelObjectMap::iterator OstrelObjectStructureHandler::findmember(const std::string& name) {
    if (!indexed && members.size() >= indexfrom) {
        index.reserve(members.size() * 2);
        for (auto member = members.begin(); member != members.end(); ++member)
            index.emplace(member->first, member);
        indexed = true;
    }
    if (!indexed) return members.find(name);
    const auto found = index.find(name);
    return found != index.end() ? found->second : members.end();
}

bool OstrelObjectStructureHandler::accessstructuremember(const std::string& name,
                                                         OstrelObjectPtr& result,
                                                         std::string& error) {
    auto found = findmember(name);
    if (found == members.end()) {
        found = members.emplace(name, makevalue<OstrelObject>(kindnull)).first;
        if (indexed) index.emplace(found->first, found);
    }
    result = found->second;
    error.clear();
    return true;
}

bool OstrelObjectStructureHandler::getstructuremember(const std::string& name,
                                                      OstrelObjectPtr& result, std::string& error) {
    error.clear();
    auto found = findmember(name);
    if (found != members.end() && found->second && !found->second->isnull()) {
        result = found->second;
    } else {
        result.reset();
    }
    return true;
}

bool OstrelObjectStructureHandler::getstructurefields(std::vector<std::string>& names,
                                                      std::string& error) {
    names.clear();
    for (const auto& [name, member] : members)
        if (isvisible(member)) names.push_back(name);
    error.clear();
    return true;
}

bool OstrelObjectStructureHandler::hasstructurefield(const std::string& name, bool& found,
                                                     std::string& error) {
    const auto member = findmember(name);
    found = member != members.end() && isvisible(member->second);
    error.clear();
    return true;
}

bool OstrelObjectStructureHandler::structurefieldcount(int64_t& count, std::string& error) {
    count = std::count_if(members.begin(), members.end(),
                          [](const auto& member) { return isvisible(member.second); });
    error.clear();
    return true;
}

bool OstrelObjectStructureHandler::insertstructuremember(const std::string& name,
                                                         const OstrelObjectPtr& value,
                                                         std::string& error) {
    const auto [member, inserted] = members.insert_or_assign(name, value);
    if (inserted && indexed) index.emplace(member->first, member);
    error.clear();
    return true;
}

bool OstrelObjectStructureHandler::removestructuremember(const std::string& name,
                                                         std::string& error) {
    const auto member = findmember(name);
    if (member != members.end()) {
        // The index's key is a view of the name that goes with the member.
        if (indexed) index.erase(std::string_view(member->first));
        members.erase(member);
    }
    error.clear();
    return true;
}

void OstrelObjectStructureHandler::visitelements(
    const std::function<void(const OstrelObjectPtr&)>& visit) {
    for (const auto& member : members)
        if (member.second) visit(member.second);
}

void OstrelObjectStructureHandler::dropelements() {
    OstrelObjectMap dropped;
    dropped.swap(members);
    forgetindex();
    releaseobjectslater(dropped);
}

bool OstrelObjectStructureHandler::clear(std::string& error) {
    forgetindex();
    members.clear();
    error.clear();
    return true;
}

}  // namespace ostrel
