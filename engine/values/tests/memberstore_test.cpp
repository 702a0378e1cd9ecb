// The member store: names found through the scan and through the index alike, the byte order
// made from names added in and out of order, and removal in bulk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/values/factories.h"
#include "engine/values/memberstore.h"
#include "engine/values/object.h"

namespace ostrel {
namespace {

std::vector<std::string> ordernames(MemberStore& store) {
    std::vector<std::string> names;
    store.inorder([&names](const MemberStore::Entry& entry) { names.push_back(entry.name); });
    return names;
}

std::string valueof(MemberStore& store, const std::string& name) {
    const MemberStore::Entry* entry = store.find(name);
    if (!entry) return "<none>";
    return entry->value ? entry->value->tostring() : "<empty>";
}

// Names of every length up to past two words that differ from a base in a single byte, at each
// place in turn: the hash reads whole and overlapping words and must tell them all apart, as the
// scan does for the first few.
TEST(MemberStore, NamesDifferingInOneByteStayApart) {
    MemberStore store;
    std::vector<std::string> names;
    for (size_t length = 0; length <= 19; ++length) {
        const std::string base(length, 'x');
        names.push_back(base);
        for (size_t at = 0; at < length; ++at) {
            std::string changed = base;
            changed[at] = at % 2 == 0 ? '\0' : '\xff';
            names.push_back(changed);
        }
    }
    for (size_t i = 0; i < names.size(); ++i) {
        store.findorcreate(names[i], [i] { return makelongobject(static_cast<int64_t>(i)); });
        if (i + 1 == MemberStore::indexfrom || i + 1 == names.size()) {
            for (size_t j = 0; j <= i; ++j) EXPECT_EQ(valueof(store, names[j]), std::to_string(j));
        }
    }
    EXPECT_EQ(store.size(), names.size());
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(ordernames(store), sorted);
}

// Names added in rising order need no sorting; those added after them out of order are sorted
// into place, also when some of the ordered ones were removed in between and one came back.
TEST(MemberStore, LateNamesJoinTheOrder) {
    for (const size_t count : {size_t{3}, MemberStore::indexfrom, size_t{100}}) {
        SCOPED_TRACE(count);
        MemberStore store;
        std::vector<std::string> expected;
        for (size_t i = 0; i < count; ++i) {
            const std::string name = "m" + std::to_string(1000 + 2 * i);
            store.add(name, makelongobject(static_cast<int64_t>(i)));
            expected.push_back(name);
        }
        EXPECT_EQ(ordernames(store), expected);
        for (const std::string late : {"m1001", "a", "m9", "m1000x"}) {
            store.assign(late, makelongobject(7));
            expected.push_back(late);
        }
        store.erase("m1002");
        store.erase("m1000");
        store.assign("m1002", makelongobject(8));
        expected.erase(std::find(expected.begin(), expected.end(), "m1000"));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ordernames(store), expected);
        EXPECT_EQ(valueof(store, "m1002"), "8");
        EXPECT_EQ(valueof(store, "m1000"), "<none>");
        // Adding in order after the sort keeps the order.
        store.add("zz", nullptr);
        expected.push_back("zz");
        EXPECT_EQ(ordernames(store), expected);
        EXPECT_EQ(valueof(store, "zz"), "<empty>");
    }
}

// Removing nearly all of many members and adding them again: the removed places are given back
// on the way, and every member left is still found and listed once.
TEST(MemberStore, BulkRemovalAndReturn) {
    MemberStore store;
    constexpr int count = 5000;
    const auto name = [](int i) { return "k" + std::to_string(i * 7919 % count); };
    for (int i = 0; i < count; ++i) store.assign(name(i), makelongobject(i));
    for (int i = 0; i < count - 3; ++i) {
        store.erase(name(i));
        store.erase(name(i));
    }
    EXPECT_EQ(store.size(), 3u);
    size_t visited = 0;
    store.each([&visited](const MemberStore::Entry&) { ++visited; });
    EXPECT_EQ(visited, 3u);
    for (int i = count - 3; i < count; ++i) EXPECT_EQ(valueof(store, name(i)), std::to_string(i));
    EXPECT_EQ(valueof(store, name(0)), "<none>");

    // Moving the store leaves the one moved from empty and usable.
    MemberStore taken(std::move(store));
    EXPECT_EQ(store.size(), 0u);
    EXPECT_TRUE(ordernames(store).empty());
    store.assign("x", makelongobject(1));
    EXPECT_EQ(valueof(store, "x"), "1");
    store = std::move(taken);
    EXPECT_EQ(taken.size(), 0u);
    EXPECT_EQ(store.size(), 3u);
    EXPECT_EQ(valueof(store, "x"), "<none>");

    for (int i = 0; i < count - 3; ++i) store.assign(name(i), makelongobject(-i));
    EXPECT_EQ(store.size(), static_cast<size_t>(count));
    std::vector<std::string> expected;
    for (int i = 0; i < count; ++i) expected.push_back(name(i));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ordernames(store), expected);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(valueof(store, name(i)), std::to_string(i < count - 3 ? -i : i));

    store.clear();
    EXPECT_EQ(store.size(), 0u);
    EXPECT_EQ(valueof(store, name(1)), "<none>");
    EXPECT_TRUE(ordernames(store).empty());
}

// A reader's kept position goes stale when the list changes under it: a member removed there
// (indexed or not), the list put in order, a store of fewer members. The name is still found
// where it is now, or not at all, and the position follows it.
TEST(MemberStore, AKeptPositionNeverFindsAnotherMember) {
    for (const int count : {3, 12}) {
        MemberStore store;
        for (int i = count; i > 0; --i) store.assign("m" + std::to_string(i), makelongobject(i));
        uint32_t hint = UINT32_MAX;
        const MemberStore::Entry* found = store.findnear("m2", hint);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->value->tostring(), "2");
        EXPECT_EQ(hint, static_cast<uint32_t>(count - 2));
        EXPECT_EQ(store.findnear("m2", hint), found);

        ordernames(store);  // "m1", "m10", "m11", "m12", "m2", ...
        found = store.findnear("m2", hint);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->value->tostring(), "2");
        EXPECT_EQ(store.findnear("m3", hint)->value->tostring(), "3");

        store.erase("m3");
        EXPECT_EQ(store.findnear("m3", hint), nullptr);
        EXPECT_EQ(store.findnear("m2", hint)->value->tostring(), "2");

        MemberStore small;
        small.assign("m1", makelongobject(1));
        EXPECT_EQ(small.findnear("m2", hint), nullptr);
        EXPECT_EQ(small.findnear("m1", hint)->value->tostring(), "1");
        EXPECT_EQ(hint, 0u);
    }
}

}  // namespace
}  // namespace ostrel
