// Structures: the generic behaviour every structure-like handler inherits
// (r-value copy, insertion through access, debug text, clearing) and the
// concrete handler that lists its members in byte order of their names.
// A member whose value is of kind null is invisible: not listed, not read,
// not copied. A member holding an empty pointer is listed (and prints null).
//
// The r-value copy of the concrete structure shares the original's members while nothing outside
// can change them (sharing.h); the first change on either side copies them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/values/cyclecollector.h"
#include "engine/values/datahandler.h"
#include "engine/values/memberstore.h"
#include "engine/values/sharing.h"

namespace ostrel {

class OstrelObjectStructureHandlerAbstractBase : public OstrelDataHandler {
public:
    bool isstructure() const override { return true; }
    // Every listed member is copied, also those that copy by reference; a
    // member that refuses its copy makes the whole copy throw.
    bool castrvalue(OstrelObjectPtr& result, std::string& error) override;
    // Through access: the accessed member must itself be a structure.
    bool insertstructuremember(const std::string& name, const OstrelObjectPtr& value,
                               std::string& error) override;
    // "FIELDS(n)=" and the first names.
    std::string debuginfo() override;
    std::string tostring() override;
    virtual bool clear(std::string& error);
};

class OstrelObjectStructureHandler final : public OstrelObjectStructureHandlerAbstractBase,
                                           public OstrelCycleNode {
public:
    OstrelObjectStructureHandler() = default;
    // For a copy that shares another structure's members: registered on its first change.
    explicit OstrelObjectStructureHandler(OstrelUnregistered tag) : OstrelCycleNode(tag) {}
    // Copies the map: the members are shared with it.
    explicit OstrelObjectStructureHandler(const OstrelObjectMap& map) : own(map) {}
    explicit OstrelObjectStructureHandler(OstrelObjectMap&& map) : own(std::move(map)) {}
    explicit OstrelObjectStructureHandler(MemberStore&& members) : own(std::move(members)) {}
    ~OstrelObjectStructureHandler() override;

    // Throws OstrelErrorException when the names cannot be read; members
    // holding an empty pointer are left out.
    OstrelObjectPtr duplicate() override;
    // Shares the members where sharing.h allows it, else copies them as the base does.
    bool castrvalue(OstrelObjectPtr& result, std::string& error) override;
    // A missing name gets a new null member (invisible until assigned).
    bool accessstructuremember(const std::string& name, OstrelObjectPtr& result,
                               std::string& error) override;
    // Empty for a missing name or a member of kind null; always true.
    bool getstructuremember(const std::string& name, OstrelObjectPtr& result,
                            std::string& error) override;
    bool getstructurefields(std::vector<std::string>& names, std::string& error) override;
    bool hasstructurefield(const std::string& name, bool& found, std::string& error) override;
    bool structurefieldcount(int64_t& count, std::string& error) override;
    // Stores the object itself.
    bool insertstructuremember(const std::string& name, const OstrelObjectPtr& value,
                               std::string& error) override;
    bool removestructuremember(const std::string& name, std::string& error) override;
    bool clear(std::string& error) override;

    OstrelCycleNode* cyclenode() override { return this; }
    size_t visitcontainers(const std::function<void(const OstrelObjectPtr&)>& visit) override;
    void dropelements() override;

    // The visible member of the name for a mere read, which takes no private copy of shared
    // members; empty for a missing name or a null member. The caller must neither change the
    // member nor keep it.
    OstrelObjectPtr peekmember(const std::string& name) const {
        uint32_t anywhere = UINT32_MAX;
        return peekmember(name, anywhere);
    }
    // The same, trying first where the name was found last (see MemberStore::findnear).
    OstrelObjectPtr peekmember(const std::string& name, uint32_t& hint) const;
    // shareableheight of sharing.h for this structure at the given depth of walking.
    int shareableheight(int depth) const;
    // Whether an r-value copy made now would share the members, and so could not fail. The
    // members stay where they are: keeping them for sharing would cost every later read of
    // them a step, for a copy that may never be made.
    bool copiesbysharing() const { return shareableheight(valuenestingdepth()) >= 0; }

private:
    // The members as they are now, for reading. A read may index or order members that are
    // shared: that changes none of them.
    MemberStore& table() const { return shared ? *shared : own; }
    // The members for a change or for handing one out: members that another structure still
    // shares are copied first (throws OstrelErrorException when a copy is refused).
    MemberStore& owntable() { return shared ? unshare() : own; }
    MemberStore& unshare();

    // Mutable for the index and the order, which reads build.
    mutable MemberStore own;
    // Set while the members are kept for sharing: then they live there, not in own, and none
    // has been handed out or changed since.
    SharedData<MemberStore> shared;
};

}  // namespace ostrel
