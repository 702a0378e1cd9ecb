// The process-wide pseudo-random generator: its sequence, seeding, and draws from several
// threads at once.
#include "utility/randomgenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace vivuzaderez {
namespace {

std::vector<int32_t> draws(size_t count) {
    std::vector<int32_t> values(count);
    for (int32_t& value : values) value = drawrandom();
    return values;
}

TEST(RandomGenerator, ASeedGivesItsSequenceAgain) {
    seedrandom(5);
    EXPECT_EQ(draws(4), (std::vector<int32_t>{54, 28693, 12255, 24449}));
    seedrandom(5);
    EXPECT_EQ(drawrandom() % 100, 54);
    EXPECT_EQ(drawrandom() % 100, 93);
    // A negative seed is its two's-complement low bits.
    seedrandom(static_cast<uint32_t>(-5));
    const std::vector<int32_t> negative = draws(3);
    seedrandom(0xFFFFFFFBu);
    EXPECT_EQ(draws(3), negative);
    seedrandom(0);
    EXPECT_EQ(drawrandom(), 38);
    // Every draw stays in 0..32767 and the top of the range is reached.
    seedrandom(1);
    const std::vector<int32_t> many = draws(200000);
    EXPECT_EQ(*std::min_element(many.begin(), many.end()), 0);
    EXPECT_EQ(*std::max_element(many.begin(), many.end()), randommaximum);
}

TEST(RandomGenerator, ThreadsDrawingAtOnceShareOneSequence) {
    constexpr size_t perthread = 20000;
    constexpr size_t threadcount = 4;
    seedrandom(77);
    std::vector<int32_t> expected = draws(perthread * threadcount);
    seedrandom(77);
    std::vector<std::vector<int32_t>> got(threadcount);
    {
        std::vector<std::thread> threads;
        for (std::vector<int32_t>& values : got) {
            threads.emplace_back([&values] { values = draws(perthread); });
        }
        for (std::thread& thread : threads) thread.join();
    }
    std::vector<int32_t> all;
    for (const std::vector<int32_t>& values : got)
        all.insert(all.end(), values.begin(), values.end());
    // No draw lost or given twice: the same numbers, in whatever interleaving.
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
}

TEST(RandomGenerator, SeedingOnceSeedsOnlyTheFirstTime) {
    seedrandomonce();
    seedrandom(5);
    seedrandomonce();
    EXPECT_EQ(drawrandom(), 54);
}

}  // namespace
}  // namespace vivuzaderez
