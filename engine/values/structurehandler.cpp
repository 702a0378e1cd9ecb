// Structures: the generic structure base (r-value copy, insertion through
// access, debug text, clearing) and the concrete handler over a name-ordered
// member map.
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
    // The last of the structures sharing the members releases them as its own.
    shared.leave(own);
    releaseobjectslater(own.members);
}

OstrelObjectPtr OstrelObjectStructureHandler::duplicate() {
    OstrelNestingGuard guard(this);
    guard.admitsorthrows();
    // Null members are not listed and empty ones are left out: only members
    // holding a value are copied.
    OstrelObjectMap copy;
    for (const auto& [name, member] : table().members)
        if (member && !member->isnull())
            copy.insert_or_assign(copy.end(), name, member->duplicate());
    return makevalue<OstrelObject>(std::make_shared<OstrelObjectStructureHandler>(std::move(copy)));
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
    for (const auto& member : own.members) {
        // An empty member copies as empty, so it can be shared as it is.
        if (!member.second) continue;
        const int below = ostrel::shareableheight(member.second, depth + 1);
        if (below < 0) return -1;
        height = std::max(height, below + 1);
    }
    return height;
}

OstrelObjectStructureHandler::Members& OstrelObjectStructureHandler::unshare() {
    enlist();
    if (!shared.withothers()) {
        shared.leave(own);
        return own;
    }
    // Nothing changed since the sharing began: the copy is the one the r-value copy would
    // have made then, which leaves null members out.
    OstrelObjectMap copy;
    for (const auto& [name, member] : (*shared).members)
        if (isvisible(member)) copy.insert_or_assign(copy.end(), name, castrvalueobject(member));
    shared.leave(own);
    own.members.swap(copy);
    own.forgetindex();
    return own;
}

size_t OstrelObjectStructureHandler::Members::SlotHash::operator()(const Slot& slot) const {
    constexpr uint64_t multiplier = 0x9E3779B97F4A7C15ull;
    const char* bytes = slot.name.data();
    size_t left = slot.name.size();
    uint64_t hash = left * multiplier;
    const auto mix = [&hash](uint64_t word) {
        hash = (hash ^ word) * multiplier;
        hash ^= hash >> 29;
    };
    for (; left >= 8; left -= 8, bytes += 8) {
        uint64_t word = 0;
        std::memcpy(&word, bytes, 8);
        mix(word);
    }
    uint64_t tail = 0;
    for (size_t i = 0; i < left; ++i)
        tail |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    mix(tail);
    return static_cast<size_t>(hash);
}

void OstrelObjectStructureHandler::Members::buildindex() {
    index.reserve(members.size() * 2);
    for (auto member = members.begin(); member != members.end(); ++member)
        index.insert(Slot{member->first, member});
    indexed = true;
}

OstrelObjectMap::iterator OstrelObjectStructureHandler::Members::find(const std::string& name) {
    if (!indexed && members.size() >= indexfrom) buildindex();
    if (!indexed) return members.find(name);
    const auto found = index.find(Slot{name, members.end()});
    return found != index.end() ? found->member : members.end();
}

void OstrelObjectStructureHandler::Members::erase(const std::string& name) {
    if (!indexed) {
        members.erase(name);
        return;
    }
    const auto slot = index.find(Slot{name, members.end()});
    if (slot == index.end()) return;
    // The entry goes first: its name is a view of the member's.
    const auto member = slot->member;
    index.erase(slot);
    members.erase(member);
}

OstrelObjectMap::iterator OstrelObjectStructureHandler::Members::findorcreate(
    const std::string& name) {
    if (!indexed && members.size() >= indexfrom) buildindex();
    if (!indexed) {
        // One walk down the tree finds the member or the place for it.
        const auto place = members.lower_bound(name);
        if (place != members.end() && place->first == name) return place;
        return members.emplace_hint(place, name, makevalue<OstrelObject>(kindnull));
    }
    // The entry goes in first, under the caller's name, and is pointed at the member's own
    // name once the member exists.
    const auto [slot, added] = index.insert(Slot{name, members.end()});
    if (!added) return slot->member;
    try {
        const auto member = members.emplace(name, makevalue<OstrelObject>(kindnull)).first;
        slot->name = member->first;
        slot->member = member;
        return member;
    } catch (...) {
        index.erase(slot);
        throw;
    }
}

OstrelObjectPtr OstrelObjectStructureHandler::peekmember(const std::string& name) const {
    Members& current = table();
    const auto found = current.find(name);
    if (found == current.members.end() || !found->second || found->second->isnull()) return nullptr;
    return found->second;
}

bool OstrelObjectStructureHandler::accessstructuremember(const std::string& name,
                                                         OstrelObjectPtr& result,
                                                         std::string& error) {
    result = owntable().findorcreate(name)->second;
    error.clear();
    return true;
}

bool OstrelObjectStructureHandler::getstructuremember(const std::string& name,
                                                      OstrelObjectPtr& result, std::string& error) {
    error.clear();
    Members& current = owntable();
    auto found = current.find(name);
    if (found != current.members.end() && found->second && !found->second->isnull()) {
        result = found->second;
    } else {
        result.reset();
    }
    return true;
}

bool OstrelObjectStructureHandler::getstructurefields(std::vector<std::string>& names,
                                                      std::string& error) {
    names.clear();
    for (const auto& [name, member] : table().members)
        if (isvisible(member)) names.push_back(name);
    error.clear();
    return true;
}

bool OstrelObjectStructureHandler::hasstructurefield(const std::string& name, bool& found,
                                                     std::string& error) {
    Members& current = table();
    const auto member = current.find(name);
    found = member != current.members.end() && isvisible(member->second);
    error.clear();
    return true;
}

bool OstrelObjectStructureHandler::structurefieldcount(int64_t& count, std::string& error) {
    const OstrelObjectMap& members = table().members;
    count = std::count_if(members.begin(), members.end(),
                          [](const auto& member) { return isvisible(member.second); });
    error.clear();
    return true;
}

bool OstrelObjectStructureHandler::insertstructuremember(const std::string& name,
                                                         const OstrelObjectPtr& value,
                                                         std::string& error) {
    Members& current = owntable();
    const auto [member, inserted] = current.members.insert_or_assign(name, value);
    if (inserted && current.indexed) current.index.insert(Members::Slot{member->first, member});
    error.clear();
    return true;
}

bool OstrelObjectStructureHandler::removestructuremember(const std::string& name,
                                                         std::string& error) {
    owntable().erase(name);
    error.clear();
    return true;
}

void OstrelObjectStructureHandler::visitelements(
    const std::function<void(const OstrelObjectPtr&)>& visit) {
    // Members that another structure shares belong to no cycle: nothing outside holds them, so
    // nothing they reach can hold them in turn. Left out, they are not counted twice.
    if (shared.withothers()) return;
    for (const auto& member : table().members)
        if (member.second) visit(member.second);
}

void OstrelObjectStructureHandler::dropelements() {
    // Shared members stay with the other structure.
    shared.leave(own);
    OstrelObjectMap dropped;
    dropped.swap(own.members);
    own.forgetindex();
    releaseobjectslater(dropped);
}

bool OstrelObjectStructureHandler::clear(std::string& error) {
    enlist();
    shared.leave(own);
    own.forgetindex();
    own.members.clear();
    error.clear();
    return true;
}

}  // namespace ostrel
