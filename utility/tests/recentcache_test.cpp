// The cache of recently used entries: a lookup refreshes an entry, a full cache drops the one
// used longest ago, and replacing a value keeps the size.
#include "utility/recentcache.h"

#include <gtest/gtest.h>

#include <string>

namespace vivuzaderez {
namespace {

TEST(RecentlyUsedCache, DropsTheEntryUsedLongestAgo) {
    RecentlyUsedCache<std::string, int> cache(2);
    cache.insert("a", 1);
    cache.insert("b", 2);
    ASSERT_NE(cache.find("a"), nullptr);  // "b" is now the oldest
    cache.insert("c", 3);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_TRUE(cache.contains("a"));
    EXPECT_FALSE(cache.contains("b"));
    EXPECT_EQ(*cache.find("c"), 3);
    cache.insert("a", 10);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(*cache.find("a"), 10);
    EXPECT_EQ(cache.find("b"), nullptr);
}

TEST(RecentlyUsedCache, CapacityOfOne) {
    RecentlyUsedCache<int, int> cache(0);
    cache.insert(1, 1);
    cache.insert(2, 2);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_FALSE(cache.contains(1));
    EXPECT_TRUE(cache.contains(2));
}

}  // namespace
}  // namespace vivuzaderez
