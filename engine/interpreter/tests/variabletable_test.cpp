// The flat variable table against an ordered map, across the size at which it starts indexing,
// with inserts, replacements and erasures in random order.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "engine/interpreter/variabletable.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"

namespace ostrel {
namespace {

// Each name count caps how large the table can grow: 8 names stay at the threshold and never build
// an index, the ninth of 9 builds it, and a seventeenth entry, possible with 20 or 300, outgrows
// the first 32 slots.
TEST(VariableTable, BehavesLikeAMapAtEverySize) {
    // A fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int32_t namecount : {1, 3, 8, 9, 20, 300}) {
        VariableTable table;
        std::map<std::string, OstrelObjectPtr> expected;
        for (int32_t step = 0; step < 3000; ++step) {
            const std::string name = "v" + std::to_string(random() % namecount);
            // Two steps in three assign and the third erases, so names get replaced, removed,
            // added again, and also erased while absent.
            if (random() % 3 != 0) {
                const OstrelObjectPtr value = makelongobject(step);
                table.assign(name, value);
                expected[name] = value;
            } else {
                EXPECT_EQ(table.erase(name), expected.erase(name) == 1) << name;
            }
            if (step % 97 == 0) {
                ASSERT_EQ(table.size(), expected.size());
                for (const auto& [key, value] : expected) {
                    const OstrelObjectPtr* slot = table.find(key);
                    ASSERT_NE(slot, nullptr) << key;
                    // Comparing pointers shows that the slot holds the latest object assigned, not
                    // merely one of equal value.
                    EXPECT_EQ(slot->get(), value.get()) << key;
                }
                // Generated names begin with "v", so this lookup must miss; in an indexed table it
                // has to end at a free slot.
                EXPECT_EQ(table.find("w0"), nullptr);
            }
        }
        const OstrelObjectMap ordered = table.ordered();
        ASSERT_EQ(ordered.size(), expected.size());
        auto entry = expected.begin();
        // Both maps are walked in step, which the size check above keeps from running past the end
        // of expected.
        for (const auto& [key, value] : ordered) {
            EXPECT_EQ(key, entry->first);
            EXPECT_EQ(value.get(), entry->second.get());
            ++entry;
        }
        table.clear();
        EXPECT_TRUE(table.empty());
        EXPECT_EQ(table.find("v0"), nullptr);
    }
}

TEST(VariableTable, NamesAreExactBytesAndHoldsComparesIdentity) {
    VariableTable table;
    const OstrelObjectPtr value = makelongobject(1);
    table.assign("x", value);
    // The explicit length keeps all three bytes; built from the bare literal, the string would end
    // at the zero byte and be "a".
    table.assign(std::string("a\0b", 3), makelongobject(2));
    EXPECT_EQ(table.find("X"), nullptr);
    EXPECT_EQ(table.find("a"), nullptr);
    EXPECT_NE(table.find(std::string("a\0b", 3)), nullptr);
    EXPECT_TRUE(table.holds(value.get()));
    EXPECT_FALSE(table.holds(makelongobject(1).get()));
    // Replacing adds no entry, so the size stays 2. The local handle still keeps the old object
    // alive, so its address cannot be reused by the new one.
    table.assign("x", makelongobject(3));
    EXPECT_EQ(table.size(), 2u);
    EXPECT_FALSE(table.holds(value.get()));
}

}  // namespace
}  // namespace ostrel
