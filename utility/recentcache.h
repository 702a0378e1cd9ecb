// A map that keeps only the entries used most recently: once it holds its capacity, storing a
// new key drops the one whose last use lies furthest back. It bounds what a long-running owner
// remembers (parsed texts, for example) without changing what a lookup finds while an entry is
// still there.
#pragma once

#include <cstddef>
#include <iterator>
#include <list>
#include <map>
#include <utility>

namespace vivuzaderez {

template <typename Key, typename Value>
class RecentlyUsedCache {
public:
    explicit RecentlyUsedCache(size_t capacity) : capacity(capacity < 1 ? 1 : capacity) {}

    // The value under the key, which becomes the most recently used; null when it is not
    // there. The pointer stays valid until the entry is dropped.
    Value* find(const Key& key) {
        const auto found = index.find(key);
        if (found == index.end()) return nullptr;
        entries.splice(entries.begin(), entries, found->second);
        return &found->second->second;
    }

    // Stores or replaces the value; the key becomes the most recently used.
    void insert(const Key& key, Value value) {
        if (Value* existing = find(key)) {
            *existing = std::move(value);
            return;
        }
        if (entries.size() >= capacity) {
            index.erase(entries.back().first);
            entries.pop_back();
        }
        entries.emplace_front(key, std::move(value));
        index.emplace(key, entries.begin());
    }

    bool contains(const Key& key) const { return index.contains(key); }
    size_t size() const { return entries.size(); }
    void clear() {
        index.clear();
        entries.clear();
    }

private:
    using Entries = std::list<std::pair<Key, Value>>;
    size_t capacity;
    Entries entries;  // most recently used first
    std::map<Key, typename Entries::iterator> index;
};

}  // namespace vivuzaderez
