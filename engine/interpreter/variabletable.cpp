// The flat variable table with its optional linear-probing index.
#include "engine/interpreter/variabletable.h"

#include <functional>
#include <utility>

#include "engine/values/object.h"

namespace ostrel {

size_t VariableTable::hashof(std::string_view name) {
    return std::hash<std::string_view>{}(name);
}

// Needs a built index: with no slots the mask would wrap round. Probing ends because the table is
// at most half full, so a free slot always turns up.
size_t VariableTable::locateindexed(std::string_view name) const {
    const size_t hash = hashof(name);
    const size_t mask = slots.size() - 1;
    for (size_t slot = hash & mask; slots[slot] != 0; slot = (slot + 1) & mask) {
        const Entry& entry = entries[slots[slot] - 1];
        // Comparing hashes first skips most byte comparisons, but different names can share a
        // hash, so the name decides.
        if (entry.hash == hash && samename(entry.name, name)) return slots[slot] - 1;
    }
    return npos;
}

OstrelObjectPtr* VariableTable::find(std::string_view name) {
    const size_t found = position(name);
    return found == npos ? nullptr : &entries[found].value;
}

const OstrelObjectPtr* VariableTable::find(std::string_view name) const {
    const size_t found = position(name);
    return found == npos ? nullptr : &entries[found].value;
}

// Replacing a value keeps its entry position, so the layout stamps are not renewed; only a new
// name does that, through add.
OstrelObjectPtr& VariableTable::assign(std::string_view name, OstrelObjectPtr value) {
    const size_t found = position(name);
    if (found != npos) {
        entries[found].value = std::move(value);
        return entries[found].value;
    }
    return add(name, std::move(value));
}

OstrelObjectPtr& VariableTable::addindexed(std::string_view name, OstrelObjectPtr value) {
    countchange();
    entries.emplace_back(name, std::move(value));
    const size_t position = entries.size() - 1;
    if (!slots.empty()) {
        entries[position].hash = hashof(name);
        // The new entry is already counted: the seventeenth in 32 slots gives 34 > 32, so the
        // index is rebuilt with 64 slots, which places the new entry too.
        if (entries.size() * 2 > slots.size()) {
            buildindex(slots.size() * 2);
        } else {
            placeinindex(position);
        }
    } else if (entries.size() > indexthreshold) {
        // The ninth name gets here and starts the index with 32 slots; buildindex also fills in
        // the hashes the flat table never computed.
        buildindex(indexthreshold * 4);
    }
    return entries[position].value;
}

bool VariableTable::erase(std::string_view name) {
    const size_t position = this->position(name);
    // An absent name leaves the layout stamps alone, so remembered lookups stay valid.
    if (position == npos) return false;
    countchange();
    const size_t last = entries.size() - 1;
    // The index is updated before the array, since both helpers read hashes by the old positions.
    // removeslot goes first because it may shift the last entry's slot. Erasing position 2 of 10
    // entries changes the slot value 10 to 3.
    if (!slots.empty()) {
        removeslot(slotofentry(position));
        // The last entry moves into the freed position; its slot must follow it.
        if (position != last) slots[slotofentry(last)] = static_cast<uint32_t>(position + 1);
    }
    if (position != last) entries[position] = std::move(entries[last]);
    entries.pop_back();
    return true;
}

void VariableTable::releaseall() {
    if (!entries.empty()) countchange();
    // Swapping with an empty vector gives the memory back, which clear() on the vector would not.
    // Without slots the table is flat again.
    std::vector<Entry>().swap(entries);
    std::vector<uint32_t>().swap(slots);
}

bool VariableTable::holds(const OstrelObject* object) const {
    for (const Entry& entry : entries) {
        if (entry.value.get() == object) return true;
    }
    return false;
}

OstrelObjectMap VariableTable::ordered() const {
    OstrelObjectMap result;
    for (const Entry& entry : entries) result.emplace(entry.name, entry.value);
    return result;
}

// The entry must be in the index under its current hash: the loop does not stop at free slots and
// would never end otherwise.
size_t VariableTable::slotofentry(size_t position) const {
    const size_t mask = slots.size() - 1;
    size_t slot = entries[position].hash & mask;
    while (slots[slot] != position + 1) slot = (slot + 1) & mask;
    return slot;
}

// The slot count must be a power of two for the masks to work. A new size changes the home slots,
// so all entries are placed afresh.
void VariableTable::buildindex(size_t slotcount) {
    slots.assign(slotcount, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].hash = hashof(entries[i].name);
        placeinindex(i);
    }
}

// Takes the first free slot from the entry's home on; with 32 slots, hash 37 starts at 37 & 31 =
// 5. The caller ensures there is room.
void VariableTable::placeinindex(size_t position) {
    const size_t mask = slots.size() - 1;
    size_t slot = entries[position].hash & mask;
    while (slots[slot] != 0) slot = (slot + 1) & mask;
    slots[slot] = static_cast<uint32_t>(position + 1);
}

// Backward-shift deletion: entries further along the probe chain move up into the hole, so a
// lookup never stops early at a freed slot and no tombstones pile up.
void VariableTable::removeslot(size_t slot) {
    // Suppose slots 5, 6 and 7 hold entries with homes 5, 5 and 7. Freeing slot 5 moves the second
    // entry there and makes 6 the hole; the third stays, as it is already at home, and slot 6 is
    // cleared.
    const size_t mask = slots.size() - 1;
    size_t hole = slot;
    for (size_t next = (hole + 1) & mask; slots[next] != 0; next = (next + 1) & mask) {
        // The range can wrap past the end: with the hole at 30 and next at 1, an entry with home
        // 31 stays, while one with home 29 moves.
        const size_t home = entries[slots[next] - 1].hash & mask;
        // The entry at next may fill the hole when its home does not lie in (hole, next].
        const bool homeinrange =
            hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (!homeinrange) {
            slots[hole] = slots[next];
            hole = next;
        }
    }
    slots[hole] = 0;
}

}  // namespace ostrel
