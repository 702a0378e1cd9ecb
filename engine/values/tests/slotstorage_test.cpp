// The slot arrays of vectors: large ones go back to the system as soon as they are freed, and a
// vector over such arrays grows, copies, sorts, shrinks and clears as any other.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "engine/values/factories.h"
#include "engine/values/slotstorage.h"
#include "engine/values/vectorhandler.h"

namespace ostrel {
namespace {

// Whether the page holding the address belongs to a mapping (mincore refuses one that does not).
bool ismapped(const void* address) {
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t start = reinterpret_cast<uintptr_t>(address) & ~(page - 1);
    unsigned char resident = 0;
    return mincore(reinterpret_cast<void*>(start), 1, &resident) == 0;
}

OstrelObjectVectorHandler& vectorof(const OstrelObjectPtr& value) {
    return dynamic_cast<OstrelObjectVectorHandler&>(*value->getdatahandler());
}

int64_t numberat(const OstrelObjectPtr& vector, int64_t index) {
    OstrelObjectPtr element = vectorof(vector).peekelement(index);
    int64_t number = -1;
    return element && element->readlong(number) ? number : -1;
}

TEST(SlotStorage, MappedArraysGoBackWhenFreed) {
    if (!mapslots) GTEST_SKIP() << "a sanitized build keeps every slot array in the heap";
    // The smallest mapped size, one byte more (a page more), and a size that is no page multiple.
    for (size_t bytes : {mappedslotbytes, mappedslotbytes + 1, 3 * mappedslotbytes + 24}) {
        SCOPED_TRACE(bytes);
        auto* block = static_cast<unsigned char*>(allocateslots(bytes));
        block[0] = 1;
        block[bytes - 1] = 2;
        EXPECT_EQ(block[0] + block[bytes - 1], 3);
        releaseslots(block, bytes);
        EXPECT_FALSE(ismapped(block));
        EXPECT_FALSE(ismapped(block + bytes - 1));
    }
}

TEST(VectorSlots, LargeVectorGrowsCopiesSortsShrinksAndClears) {
    constexpr auto slotsize = static_cast<int64_t>(sizeof(OstrelObjectPtr));
    // Two arrays of a mapping's size or more are left behind on the way.
    constexpr int64_t count = 4 * static_cast<int64_t>(mappedslotbytes) / slotsize + 1;
    auto vector = makeemptyobject(kindvector);
    OstrelObjectVectorHandler& handler = vectorof(vector);
    std::string error;
    const OstrelObjectPtr* array = nullptr;
    int64_t sizethen = 0;
    int givenback = 0;
    for (int64_t i = 0; i < count; ++i) {
        ASSERT_TRUE(vector->pushvectorelement(makelongobject(count - 1 - i), false, error));
        const OstrelObjectPtr* now = &*handler.begin();
        if (now == array) continue;
        // The array just left holds at least as many slots as it did when it came.
        if (mapslots && array != nullptr &&
            sizethen * slotsize >= static_cast<int64_t>(mappedslotbytes)) {
            EXPECT_FALSE(ismapped(array)) << "array of " << sizethen << " slots or more";
            ++givenback;
        }
        array = now;
        sizethen = i + 1;
    }
    EXPECT_EQ(givenback, mapslots ? 2 : 0);
    int64_t size = 0;
    ASSERT_TRUE(vector->vectorsize(size, error));
    EXPECT_EQ(size, count);
    EXPECT_EQ(numberat(vector, 0), count - 1);
    EXPECT_EQ(numberat(vector, count - 1), 0);

    // A copy that shares the elements takes its own array on its first change; so does a
    // duplicate at once.
    OstrelObjectPtr copy = castrvalueobject(vector);
    OstrelObjectPtr duplicate = vector->duplicate();
    OstrelObjectPtr element;
    ASSERT_TRUE(copy->accessvectorelement(count, element, error));
    ASSERT_TRUE(element->setstring("end", error));
    ASSERT_TRUE(duplicate->accessvectorelement(0, element, error));
    ASSERT_TRUE(element->setstring("first", error));

    std::sort(handler.begin(), handler.end(),
              [](const OstrelObjectPtr& a, const OstrelObjectPtr& b) {
                  int64_t left = 0, right = 0;
                  return a->readlong(left) && b->readlong(right) && left < right;
              });
    for (int64_t index : {int64_t(0), count / 2, count - 1})
        EXPECT_EQ(numberat(vector, index), index);

    ASSERT_TRUE(copy->vectorsize(size, error));
    EXPECT_EQ(size, count + 1);
    EXPECT_EQ(numberat(copy, 0), count - 1);
    EXPECT_EQ(vectorof(copy).peekelement(count)->tostring(), "end");
    EXPECT_EQ(vectorof(duplicate).peekelement(0)->tostring(), "first");
    EXPECT_EQ(numberat(duplicate, count - 1), 0);

    ASSERT_TRUE(vector->removevectorelements(3, count - 1, error));
    EXPECT_EQ(vector->tostring(), "[0,1,2]");
    ASSERT_TRUE(handler.clear(error));
    EXPECT_EQ(vector->tostring(), "[]");
    ASSERT_TRUE(vector->pushvectorelement(makelongobject(7), false, error));
    EXPECT_EQ(vector->tostring(), "[7]");
}

}  // namespace
}  // namespace ostrel
