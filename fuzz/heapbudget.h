// A cap on the heap that fuzzed scripts may hold. The engine sets no size limit on values (a
// script may double a text until memory runs out) and turns std::bad_alloc into a script
// error; the fuzz targets replace operator new so that, while a budget is armed, any request
// beyond it fails with std::bad_alloc long before the fuzzer's memory limit would end the run.
#pragma once

#include <cstddef>
#include <new>

namespace ostrel::fuzzing {

// Arms the budget for its lifetime: the live heap may grow by at most `bytes` over what it
// held when the guard was made, and no single request may exceed a quarter of it.
class HeapBudget {
public:
    explicit HeapBudget(size_t bytes);
    HeapBudget(const HeapBudget&) = delete;
    HeapBudget& operator=(const HeapBudget&) = delete;
    ~HeapBudget();
};

// What a request beyond an armed budget throws; a script that meets it ends with an error that
// says so.
class HeapBudgetExceeded : public std::bad_alloc {
public:
    const char* what() const noexcept override;
};

// What the script targets grant one input.
inline constexpr size_t scriptheapbudget = size_t{256} << 20;

}  // namespace ostrel::fuzzing
