// VariableTable: the variables of one scope, a map from name to value.
//
// Variable lookup is the hottest path of the interpreter, and nearly every scope is small: the
// scope of a call holds its parameters, a loop or block scope a few locals. So the names stay in
// one flat array searched from the front, which needs no hashing and no allocation per lookup.
// Only a scope that grows past a handful of names (the globals of a large script) gets an
// open-addressing index over the array, so that its lookups stay constant-time.
//
// The table has no order. Whoever needs the variables by name order takes ordered().
//
// A table may be given the layout stamps of its context, which it renews whenever a name comes
// or goes: the context shares them among all its scopes, and a lookup remembered under an
// unchanged stamp still finds the same slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/values/datahandler.h"

namespace ostrel {

// The stamps of the variable layout of a context's scope stack. `current` stands for the
// present layout: every change takes a stamp never handed out before, so that no two layouts
// share one. `globals` is the stamp of the last change to a global scope (the root or a scope
// of another script file), which a whole call frame's lookups depend on.
struct LayoutStamps {
    uint64_t current = 1;
    uint64_t globals = 1;
    uint64_t last = 1;

    void renew(bool global) {
        current = ++last;
        if (global) globals = current;
    }
};

class VariableTable {
public:
    struct Entry {
        Entry(std::string_view entryname, OstrelObjectPtr&& entryvalue)
            : name(entryname), value(std::move(entryvalue)) {}
        std::string name;
        OstrelObjectPtr value;
        size_t hash = 0;  // kept only while the table is indexed
    };

    explicit VariableTable(LayoutStamps* layoutstamps = nullptr) : stamps(layoutstamps) {}
    VariableTable(const VariableTable&) = delete;
    VariableTable& operator=(const VariableTable&) = delete;

    // The value slot of the name, null when absent. A slot stays valid until the next insert
    // or erase.
    OstrelObjectPtr* find(std::string_view name);
    const OstrelObjectPtr* find(std::string_view name) const;
    bool contains(std::string_view name) const { return position(name) != npos; }
    // The entry position of the name, npos when absent; valid like a slot. The flat search
    // of a small table stays inline: it is the inner loop of every variable lookup.
    size_t position(std::string_view name) const {
        if (!slots.empty()) return locateindexed(name);
        for (size_t i = 0; i < entries.size(); ++i) {
            if (samename(entries[i].name, name)) return i;
        }
        return npos;
    }
    // Whether the entry at that position (any position) is the name's.
    bool holdsnameat(size_t entryposition, std::string_view name) const {
        return entryposition < entries.size() && samename(entries[entryposition].name, name);
    }
    // The value at an entry position below size().
    OstrelObjectPtr& valueat(size_t entryposition) { return entries[entryposition].value; }
    // Stores the value under the name, replacing an earlier value; returns the slot.
    OstrelObjectPtr& assign(std::string_view name, OstrelObjectPtr value);
    // assign for a name the caller knows is absent: no search first. Inline while the table
    // stays small: every call adds its parameters.
    OstrelObjectPtr& add(std::string_view name, OstrelObjectPtr value) {
        if (!slots.empty() || entries.size() >= indexthreshold) {
            return addindexed(name, std::move(value));
        }
        countchange();
        // Built in place: no temporary entry whose text and value would be moved in.
        return entries.emplace_back(name, std::move(value)).value;
    }
    // False when there was no such name.
    bool erase(std::string_view name);
    // Releases every value; keeps the capacity, so a reused scope does not allocate again.
    // Inline: every call's scopes are emptied when it returns.
    void clear() {
        // A scope that once held many names does not keep that memory while it waits for reuse.
        if (entries.capacity() > indexthreshold * 8) {
            releaseall();
            return;
        }
        if (!entries.empty()) countchange();
        entries.clear();
        slots.clear();
    }

    size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    // Whether a change of the names renews the global stamp too: set as the scope is pushed.
    void setglobal(bool isglobal) { global = isglobal; }
    bool isglobal() const { return global; }
    std::vector<Entry>::const_iterator begin() const { return entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries.end(); }

    // Whether one of the variables is that very object.
    bool holds(const OstrelObject* object) const;
    // The variables in ascending byte order of their names.
    OstrelObjectMap ordered() const;

    // Beyond this many names the table keeps an index.
    static constexpr size_t indexthreshold = 8;
    static constexpr size_t npos = static_cast<size_t>(-1);

private:
    // Names are short and mostly differ in length or first byte, which settles most
    // comparisons at once; the rest are compared in place, cheaper for a few bytes than a
    // library call.
    static bool samename(const std::string& stored, std::string_view name) {
        if (stored.size() != name.size()) return false;
        for (size_t i = 0; i < name.size(); ++i) {
            if (stored[i] != name[i]) return false;
        }
        return true;
    }
    static size_t hashof(std::string_view name);
    // clear for a table grown large: gives its memory back.
    void releaseall();
    // add for a table that is indexed or becomes indexed with this name.
    OstrelObjectPtr& addindexed(std::string_view name, OstrelObjectPtr value);
    size_t locateindexed(std::string_view name) const;
    size_t slotofentry(size_t position) const;
    void buildindex(size_t slotcount);
    void placeinindex(size_t position);
    void removeslot(size_t slot);
    void countchange() {
        if (stamps != nullptr) stamps->renew(global);
    }

    std::vector<Entry> entries;
    // Empty while unindexed; else a power-of-two table of entry position + 1 (0 is free),
    // kept at most half full.
    std::vector<uint32_t> slots;
    LayoutStamps* stamps;
    bool global = false;
};

}  // namespace ostrel
