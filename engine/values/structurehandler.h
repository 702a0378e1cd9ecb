// Structures: the generic behaviour every structure-like handler inherits
// (r-value copy, insertion through access, debug text, clearing) and the
// concrete handler that keeps its members in byte order of their names.
// A member whose value is of kind null is invisible: not listed, not read,
// not copied. A member holding an empty pointer is listed (and prints null).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/values/cyclecollector.h"
#include "engine/values/datahandler.h"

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
    // Copies the map: the members are shared with it.
    explicit OstrelObjectStructureHandler(const OstrelObjectMap& map) : members(map) {}
    explicit OstrelObjectStructureHandler(OstrelObjectMap&& map) : members(std::move(map)) {}
    ~OstrelObjectStructureHandler() override;

    // Throws OstrelErrorException when the names cannot be read; members
    // holding an empty pointer are left out.
    OstrelObjectPtr duplicate() override;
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
    void visitelements(const std::function<void(const OstrelObjectPtr&)>& visit) override;
    void dropelements() override;

private:
    // A large structure keeps a hash index of its members beside the ordered map, so that
    // reading or counting into it by name (a word count, say) does not walk the tree: a member
    // found by a lookup is found without comparing names along the way. Built on the first
    // lookup once the structure has indexfrom members; emptied whenever the map is replaced.
    static constexpr size_t indexfrom = 16;
    using MemberIndex = std::unordered_map<std::string_view, OstrelObjectMap::iterator>;

    OstrelObjectMap::iterator findmember(const std::string& name);
    void forgetindex() {
        index.clear();
        indexed = false;
    }

    OstrelObjectMap members;
    // Keys are views of the map's own names, which stay where they are while their member does.
    MemberIndex index;
    bool indexed = false;
};

}  // namespace ostrel
