// The member store of a structure: a list of named values with a hash index over it, which
// hands the members out in byte order of their names (as OstrelObjectMap orders them).
//
// Inserting, reading and removing by name never compare names along a tree: a few members are
// found by a scan that compares sizes first, more through the index. The list is brought into
// byte order only when someone walks it in order, and stays so until a name is added out of
// order; appending names in rising order keeps it ordered without sorting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/values/datahandler.h"

namespace ostrel {

class MemberStore {
public:
    // Up to this many entries are found by scanning; from it on through the index.
    static constexpr size_t indexfrom = 8;

    struct Entry {
        // Built in place in the list, from a name given by reference or moved in. (Spelled
        // out: not every compiler builds an aggregate from parentheses.)
        template <typename Name>
        Entry(Name&& entryname, OstrelObjectPtr entryvalue, uint32_t entryhash = 0)
            : name(std::forward<Name>(entryname)), value(std::move(entryvalue)), hash(entryhash) {}

        std::string name;
        OstrelObjectPtr value;
        uint32_t hash = 0;
        // A removed entry keeps its place (and name) until the list is compacted, so that
        // removing never disturbs the order of the others.
        bool removed = false;
    };

    MemberStore() = default;
    MemberStore(const MemberStore&) = default;
    MemberStore& operator=(const MemberStore&) = default;
    // The store moved from is left empty.
    MemberStore(MemberStore&& other) noexcept { swap(other); }
    MemberStore& operator=(MemberStore&& other) noexcept {
        MemberStore taken(std::move(other));
        swap(taken);
        return *this;
    }
    // The map's members, already in byte order.
    explicit MemberStore(const OstrelObjectMap& map);
    explicit MemberStore(OstrelObjectMap&& map);

    // The member of the name, null when there is none.
    Entry* find(std::string_view name);
    // find for a reader that asks for one name again and again, of structures built alike:
    // the position where it found the name last (hint) is tried first, and kept.
    Entry* findnear(std::string_view name, uint32_t& hint);
    // The member of the name; a missing name gets a new member holding make()'s value.
    template <typename Make>
    Entry& findorcreate(const std::string& name, Make make);
    // Stores the value under the name, replacing the value of a member of that name.
    void assign(const std::string& name, OstrelObjectPtr value);
    // Adds a member whose name is known not to be there yet, as a copy adds them.
    void add(std::string name, OstrelObjectPtr value);
    // Removes the member of the name, if there is one.
    void erase(std::string_view name);
    void clear();
    void swap(MemberStore& other) noexcept;

    // How many members there are.
    size_t size() const { return entries.size() - removedcount; }
    bool empty() const { return size() == 0; }
    // Visits every member in the order kept, which is not that of the names. The list may not
    // change during the walk.
    template <typename Visit>
    void each(Visit visit) {
        for (Entry& entry : entries)
            if (!entry.removed) visit(entry);
    }
    // Visits every member in byte order of the names, ordering the list first where needed.
    template <typename Visit>
    void inorder(Visit visit) {
        order();
        for (Entry& entry : entries) visit(entry);
    }

private:
    struct Slot {
        // Position of the entry plus one; 0 for a free slot.
        uint32_t entry = 0;
        uint32_t hash = 0;
    };

    static uint32_t hashof(std::string_view name);
    size_t home(uint32_t hash) const { return static_cast<uint32_t>(hash * 0x9E3779B9u) >> shift; }
    bool indexed() const { return !slots.empty(); }
    // The member of the name or null; hash is the name's hash once the index is in use.
    Entry* locate(std::string_view name, uint32_t& hash);
    // The slot that holds the name, or the free slot where it would go.
    size_t probe(std::string_view name, uint32_t hash) const;
    size_t freeslot(uint32_t hash) const;
    // The name is copied or moved straight into the new entry (a const std::string& or a
    // std::string, the two kinds the store is given).
    template <typename Name>
    Entry& append(Name&& name, OstrelObjectPtr&& value, uint32_t hash);
    // Frees the slot, moving later slots of the same run back so that probing finds them.
    void unslot(size_t slot);
    // Hashes every name and indexes the list.
    void buildindex();
    // Sizes the index for at least room members (it never shrinks) and fills it from the list.
    void reindex(size_t room);
    // Drops the removed entries from the list, keeping the order of the others.
    void squeeze();
    // Brings the list into byte order, with no removed entries left in it.
    void order();

    std::vector<Entry> entries;
    // Open addressing with linear probing; empty while the members are few.
    std::vector<Slot> slots;
    uint32_t shift = 32;
    size_t removedcount = 0;
    // How many entries at the start of the list are in byte order of their names.
    size_t ordered = 0;
};

template <typename Make>
MemberStore::Entry& MemberStore::findorcreate(const std::string& name, Make make) {
    uint32_t hash = 0;
    if (Entry* found = locate(name, hash)) return *found;
    return append(name, make(), hash);
}

}  // namespace ostrel
