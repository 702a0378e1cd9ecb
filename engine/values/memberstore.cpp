// The member store of a structure: scan or hash lookup, removal that keeps the order, and the
// byte order made on demand.
#include "engine/values/memberstore.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace ostrel {

namespace {

// Positions are kept in 32 bits in the index, and a table for more would need more than 32
// bits of hash to spread them.
constexpr size_t maxmembers = (size_t{1} << 31) - 1;

uint64_t load64(const char* bytes) {
    uint64_t word = 0;
    std::memcpy(&word, bytes, 8);
    return word;
}

uint64_t load32(const char* bytes) {
    uint32_t word = 0;
    std::memcpy(&word, bytes, 4);
    return word;
}

// Whether two names of the given size are the same, a word at a time (overlapping at the end):
// names are short, and a call to memcmp costs more than comparing them here.
bool samebytes(const char* left, const char* right, size_t size) {
    if (size >= 8) {
        for (size_t at = 0; at + 8 < size; at += 8)
            if (load64(left + at) != load64(right + at)) return false;
        return load64(left + size - 8) == load64(right + size - 8);
    }
    if (size >= 4)
        return load32(left) == load32(right) && load32(left + size - 4) == load32(right + size - 4);
    for (size_t at = 0; at < size; ++at)
        if (left[at] != right[at]) return false;
    return true;
}

bool samename(const std::string& name, std::string_view other) {
    return name.size() == other.size() && samebytes(name.data(), other.data(), other.size());
}

bool byname(const MemberStore::Entry& left, const MemberStore::Entry& right) {
    return left.name < right.name;
}

}  // namespace

MemberStore::MemberStore(const OstrelObjectMap& map) {
    entries.reserve(map.size());
    for (const auto& [name, value] : map) entries.emplace_back(name, value);
    ordered = entries.size();
}

MemberStore::MemberStore(OstrelObjectMap&& map) {
    entries.reserve(map.size());
    while (!map.empty()) {
        auto node = map.extract(map.begin());
        entries.emplace_back(std::move(node.key()), std::move(node.mapped()));
    }
    ordered = entries.size();
}

// Names are short and many: a hash read a word at a time (the last word overlapping the one
// before) costs a fraction of the library's.
uint32_t MemberStore::hashof(std::string_view name) {
    constexpr uint64_t multiplier = 0x9E3779B97F4A7C15ull;
    const char* bytes = name.data();
    const size_t size = name.size();
    uint64_t hash = (size + 1) * multiplier;
    const auto mix = [&hash](uint64_t word) {
        hash = (hash ^ word) * multiplier;
        hash ^= hash >> 29;
    };
    if (size >= 8) {
        size_t at = 0;
        for (; at + 8 <= size; at += 8) mix(load64(bytes + at));
        if (at < size) mix(load64(bytes + size - 8));
    } else if (size >= 4) {
        mix(load32(bytes) | load32(bytes + size - 4) << 32);
    } else if (size > 0) {
        const auto byte = [bytes](size_t at) {
            return static_cast<uint64_t>(static_cast<unsigned char>(bytes[at]));
        };
        mix(byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16);
    }
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

MemberStore::Entry* MemberStore::locate(std::string_view name, uint32_t& hash) {
    if (!indexed() && entries.size() >= indexfrom) buildindex();
    if (!indexed()) {
        // Few members and no removed ones: sizes differ more often than not.
        for (Entry& entry : entries)
            if (samename(entry.name, name)) return &entry;
        return nullptr;
    }
    hash = hashof(name);
    const Slot& slot = slots[probe(name, hash)];
    return slot.entry != 0 ? &entries[slot.entry - 1] : nullptr;
}

size_t MemberStore::probe(std::string_view name, uint32_t hash) const {
    const size_t mask = slots.size() - 1;
    for (size_t at = home(hash);; at = (at + 1) & mask) {
        const Slot& slot = slots[at];
        if (slot.entry == 0) return at;
        if (slot.hash == hash && samename(entries[slot.entry - 1].name, name)) return at;
    }
}

size_t MemberStore::freeslot(uint32_t hash) const {
    const size_t mask = slots.size() - 1;
    size_t at = home(hash);
    while (slots[at].entry != 0) at = (at + 1) & mask;
    return at;
}

MemberStore::Entry* MemberStore::find(std::string_view name) {
    uint32_t hash = 0;
    return locate(name, hash);
}

MemberStore::Entry* MemberStore::findnear(std::string_view name, uint32_t& hint) {
    if (hint < entries.size()) {
        Entry& entry = entries[hint];
        if (!entry.removed && samename(entry.name, name)) return &entry;
    }
    Entry* found = find(name);
    if (found != nullptr) hint = static_cast<uint32_t>(found - entries.data());
    return found;
}

void MemberStore::assign(const std::string& name, OstrelObjectPtr value) {
    uint32_t hash = 0;
    if (Entry* found = locate(name, hash)) {
        found->value.swap(value);
        return;
    }
    append(name, std::move(value), hash);
}

void MemberStore::add(std::string name, OstrelObjectPtr value) {
    const uint32_t hash = indexed() ? hashof(name) : 0;
    append(std::move(name), std::move(value), hash);
}

template <typename Name>
MemberStore::Entry& MemberStore::append(Name&& name, OstrelObjectPtr&& value, uint32_t hash) {
    if (entries.size() >= maxmembers) throw std::length_error("too many structure members");
    // Doubling the index keeps the share of taken slots at three quarters or less.
    if (indexed() && (size() + 1) * 4 > slots.size() * 3) reindex(2 * (size() + 1));
    const bool inorder =
        ordered == entries.size() && (entries.empty() || entries.back().name < name);
    if (entries.empty()) entries.reserve(4);
    entries.emplace_back(std::forward<Name>(name), std::move(value), hash);
    if (inorder) ordered = entries.size();
    if (indexed()) slots[freeslot(hash)] = Slot{static_cast<uint32_t>(entries.size()), hash};
    return entries.back();
}

template MemberStore::Entry& MemberStore::append<const std::string&>(const std::string&,
                                                                     OstrelObjectPtr&&, uint32_t);
template MemberStore::Entry& MemberStore::append<std::string>(std::string&&, OstrelObjectPtr&&,
                                                              uint32_t);

void MemberStore::erase(std::string_view name) {
    uint32_t hash = 0;
    Entry* found = locate(name, hash);
    if (!found) return;
    // The value goes last: its end may run code that must find the store whole.
    OstrelObjectPtr dropped = std::move(found->value);
    const size_t at = static_cast<size_t>(found - entries.data());
    if (!indexed()) {
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(at));
        if (at < ordered) --ordered;
        return;
    }
    unslot(probe(name, hash));
    found->removed = true;
    ++removedcount;
    // Compacting once as many are removed as are left keeps the cost per removal constant.
    if (removedcount > size()) {
        squeeze();
        reindex(size());
    }
}

void MemberStore::unslot(size_t slot) {
    const size_t mask = slots.size() - 1;
    size_t hole = slot;
    for (size_t at = (hole + 1) & mask; slots[at].entry != 0; at = (at + 1) & mask) {
        // A slot may fill the hole when the hole lies on its way from its home to it.
        const size_t from = home(slots[at].hash);
        if (((at - from) & mask) >= ((at - hole) & mask)) {
            slots[hole] = slots[at];
            hole = at;
        }
    }
    slots[hole] = Slot{};
}

void MemberStore::clear() {
    // The values go after the store is empty: their ends may run code that looks at it.
    std::vector<Entry> dropped;
    dropped.swap(entries);
    slots.clear();
    shift = 32;
    removedcount = 0;
    ordered = 0;
}

void MemberStore::swap(MemberStore& other) noexcept {
    entries.swap(other.entries);
    slots.swap(other.slots);
    std::swap(shift, other.shift);
    std::swap(removedcount, other.removedcount);
    std::swap(ordered, other.ordered);
}

void MemberStore::buildindex() {
    for (Entry& entry : entries) entry.hash = hashof(entry.name);
    reindex(2 * size());
}

void MemberStore::reindex(size_t room) {
    unsigned bits = 4;
    while ((size_t{1} << bits) * 3 < room * 4) ++bits;
    if ((size_t{1} << bits) < slots.size()) bits = 32 - shift;
    std::vector<Slot> fresh(size_t{1} << bits);
    slots.swap(fresh);
    shift = 32 - bits;
    for (size_t at = 0; at < entries.size(); ++at) {
        const Entry& entry = entries[at];
        if (!entry.removed)
            slots[freeslot(entry.hash)] = Slot{static_cast<uint32_t>(at + 1), entry.hash};
    }
}

void MemberStore::squeeze() {
    size_t kept = 0;
    size_t keptordered = 0;
    for (size_t at = 0; at < entries.size(); ++at) {
        if (entries[at].removed) continue;
        if (at < ordered) ++keptordered;
        if (kept != at) entries[kept] = std::move(entries[at]);
        ++kept;
    }
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end());
    ordered = keptordered;
    removedcount = 0;
}

void MemberStore::order() {
    if (removedcount == 0 && ordered == entries.size()) return;
    squeeze();
    // The names added out of order are sorted among themselves and merged into the ordered
    // start: one added name costs a merge, not a sort of all.
    const auto middle = entries.begin() + static_cast<std::ptrdiff_t>(ordered);
    std::sort(middle, entries.end(), byname);
    std::inplace_merge(entries.begin(), middle, entries.end(), byname);
    ordered = entries.size();
    if (indexed()) reindex(size());
}

}  // namespace ostrel
