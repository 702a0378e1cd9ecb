// A stable merge sort that stays inside its range whatever the comparison answers. A script
// compare function may answer inconsistently (at random, or "less" both ways); the library
// sorts assume a strict weak order and may then read past the range, while this one only
// ever compares positions it has bounded and so just yields some order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace ostrel {

// Sorts the items so that no item follows one that is less than it; of two items neither of
// which is less, the earlier stays first. An exception from less leaves the items in an
// unspecified state; callers sort a list of their own (positions, pointers), never the data.
template <class Item, class Less>
void stablemergesort(std::vector<Item>& items, Less&& less) {
    const size_t count = items.size();
    if (count < 2) return;

    // Short runs by insertion, which for runs this short costs fewer comparisons than merging.
    constexpr size_t runlength = 8;
    for (size_t start = 0; start < count; start += runlength) {
        const size_t end = std::min(count, start + runlength);
        for (size_t i = start + 1; i < end; ++i) {
            for (size_t j = i; j > start && less(items[j], items[j - 1]); --j) {
                std::swap(items[j], items[j - 1]);
            }
        }
    }

    std::vector<Item> buffer(count);
    std::vector<Item>* from = &items;
    std::vector<Item>* to = &buffer;
    for (size_t width = runlength; width < count; width *= 2) {
        for (size_t low = 0; low < count; low += 2 * width) {
            const size_t middle = std::min(count, low + width);
            const size_t high = std::min(count, low + 2 * width);
            size_t left = low;
            size_t right = middle;
            size_t out = low;
            while (left < middle && right < high) {
                // The right item goes first only when it is strictly less: stability.
                if (less((*from)[right], (*from)[left])) {
                    (*to)[out++] = std::move((*from)[right++]);
                } else {
                    (*to)[out++] = std::move((*from)[left++]);
                }
            }
            while (left < middle) (*to)[out++] = std::move((*from)[left++]);
            while (right < high) (*to)[out++] = std::move((*from)[right++]);
        }
        std::swap(from, to);
    }
    if (from != &items) items.swap(buffer);
}

}  // namespace ostrel
