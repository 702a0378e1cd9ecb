// Structures: the generic structure base (r-value copy, insertion through
// access, debug text, clearing) and the concrete handler over a member store.
#include "engine/values/structurehandler.h"

#include <algorithm>
#include <cstring>

#include "engine/values/factories.h"
#include "engine/values/nesting.h"
#include "engine/values/object.h"
#include "engine/values/sharing.h"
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
    MemberStore copy;
    for (std::string& name : names) {
        OstrelObjectPtr member;
        if (!getstructuremember(name, member, error)) return false;
        // Unlike vector elements, members that copy by reference are copied
        // too; one that refuses (an open file) makes the whole copy throw.
        copy.add(std::move(name), castrvalueobject(member));
    }
    result = makevalue<OstrelObject>(makevalue<OstrelObjectStructureHandler>(std::move(copy)));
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
    // The last of the structures sharing the members releases them as its own.
    shared.leave(own);
    // A copy that only shared its members has none of its own: no call to make.
    if (own.size() > 0) releaseobjectslater(own);
}

OstrelObjectPtr OstrelObjectStructureHandler::duplicate() {
    OstrelNestingGuard guard(this);
    guard.admitsorthrows();
    // Null members are not listed and empty ones are left out: only members
    // holding a value are copied.
    MemberStore copy;
    table().inorder([&copy](const MemberStore::Entry& member) {
        if (member.value && !member.value->isnull())
            copy.add(member.name, member.value->duplicate());
    });
    return makevalue<OstrelObject>(makevalue<OstrelObjectStructureHandler>(std::move(copy)));
}

bool OstrelObjectStructureHandler::castrvalue(OstrelObjectPtr& result, std::string& error) {
    const int height = shareableheight(valuenestingdepth());
    if (height < 0) return OstrelObjectStructureHandlerAbstractBase::castrvalue(result, error);
    return sharingcopy<OstrelObjectStructureHandler>(
        result, error, [&](auto& copy) { shared.shareinto(copy.shared, own, height); });
}

int OstrelObjectStructureHandler::shareableheight(int depth) const {
    if (depth >= maxvaluenesting) return -1;
    if (shared) return shared.heightat(depth);
    int height = 1;
    own.each([&height, depth](const MemberStore::Entry& member) {
        // An empty member copies as empty, so it can be shared as it is.
        if (!member.value || height < 0) return;
        // A number or short text held in the value itself, the usual member, adds no level.
        if (member.value.use_count() == 1 && member.value->hasinlinedata() &&
            !member.value->isconst()) {
            return;
        }
        const int below = ostrel::shareableheight(member.value, depth + 1);
        height = below < 0 ? -1 : std::max(height, below + 1);
    });
    return height;
}

MemberStore& OstrelObjectStructureHandler::unshare() {
    enlist();
    if (!shared.withothers()) {
        shared.leave(own);
        return own;
    }
    // Nothing changed since the sharing began: the copy is the one the r-value copy would
    // have made then, which leaves null members out.
    MemberStore copy;
    (*shared).inorder([&copy](const MemberStore::Entry& member) {
        if (isvisible(member.value)) copy.add(member.name, castrvalueobject(member.value));
    });
    shared.leave(own);
    own.swap(copy);
    return own;
}

OstrelObjectPtr OstrelObjectStructureHandler::peekmember(const std::string& name,
                                                         uint32_t& hint) const {
    const MemberStore::Entry* found = table().findnear(name, hint);
    if (!found || !found->value || found->value->isnull()) return nullptr;
    return found->value;
}

bool OstrelObjectStructureHandler::accessstructuremember(const std::string& name,
                                                         OstrelObjectPtr& result,
                                                         std::string& error) {
    result = owntable().findorcreate(name, [] { return makevalue<OstrelObject>(kindnull); }).value;
    error.clear();
    return true;
}

bool OstrelObjectStructureHandler::getstructuremember(const std::string& name,
                                                      OstrelObjectPtr& result, std::string& error) {
    error.clear();
    const MemberStore::Entry* found = owntable().find(name);
    if (found && found->value && !found->value->isnull()) {
        result = found->value;
    } else {
        result.reset();
    }
    return true;
}

bool OstrelObjectStructureHandler::getstructurefields(std::vector<std::string>& names,
                                                      std::string& error) {
    names.clear();
    MemberStore& members = table();
    names.reserve(members.size());
    members.inorder([&names](const MemberStore::Entry& member) {
        if (isvisible(member.value)) names.push_back(member.name);
    });
    error.clear();
    return true;
}

bool OstrelObjectStructureHandler::hasstructurefield(const std::string& name, bool& found,
                                                     std::string& error) {
    const MemberStore::Entry* member = table().find(name);
    found = member && isvisible(member->value);
    error.clear();
    return true;
}

bool OstrelObjectStructureHandler::structurefieldcount(int64_t& count, std::string& error) {
    count = 0;
    table().each([&count](const MemberStore::Entry& member) {
        if (isvisible(member.value)) ++count;
    });
    error.clear();
    return true;
}

bool OstrelObjectStructureHandler::insertstructuremember(const std::string& name,
                                                         const OstrelObjectPtr& value,
                                                         std::string& error) {
    owntable().assign(name, value);
    error.clear();
    return true;
}

bool OstrelObjectStructureHandler::removestructuremember(const std::string& name,
                                                         std::string& error) {
    owntable().erase(name);
    error.clear();
    return true;
}

size_t OstrelObjectStructureHandler::visitcontainers(
    const std::function<void(const OstrelObjectPtr&)>& visit) {
    // Members that another structure shares belong to no cycle: nothing outside holds them, so
    // nothing they reach can hold them in turn. Left out, they are not counted twice.
    if (shared.withothers()) return 0;
    size_t held = 0;
    table().each([&visit, &held](const MemberStore::Entry& member) {
        if (!member.value) return;
        ++held;
        if (iscontainerkind(member.value->getkind())) visit(member.value);
    });
    return held;
}

void OstrelObjectStructureHandler::dropelements() {
    // Shared members stay with the other structure.
    shared.leave(own);
    MemberStore dropped;
    dropped.swap(own);
    releaseobjectslater(dropped);
}

bool OstrelObjectStructureHandler::clear(std::string& error) {
    enlist();
    shared.leave(own);
    own.clear();
    error.clear();
    return true;
}

}  // namespace ostrel
