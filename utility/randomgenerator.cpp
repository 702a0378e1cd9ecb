// The process-wide pseudo-random generator.
#include "utility/randomgenerator.h"

#include <atomic>
#include <ctime>
#include <mutex>

namespace vivuzaderez {

namespace {

// A draw is one compare-and-swap: two threads drawing at once get two successive numbers.
std::atomic<uint32_t> randomstate{1};

uint32_t nextstate(uint32_t state) {
    return state * 214013u + 2531011u;
}

}  // namespace

void seedrandom(uint32_t seed) {
    randomstate.store(seed, std::memory_order_relaxed);
}

int32_t drawrandom() {
    uint32_t state = randomstate.load(std::memory_order_relaxed);
    uint32_t next = nextstate(state);
    while (!randomstate.compare_exchange_weak(state, next, std::memory_order_relaxed)) {
        next = nextstate(state);
    }
    return static_cast<int32_t>((next >> 16) & 0x7FFFu);
}

void seedrandomonce() {
    static std::once_flag seeded;
    std::call_once(seeded, [] { seedrandom(static_cast<uint32_t>(std::time(nullptr))); });
}

}  // namespace vivuzaderez
