// The debugger's commands where memory runs out while the answer is made: the failure is the
// answer, and the run stays stopped. A program of its own, since it replaces the allocation of
// the whole program: while a ceiling is set, a single allocation above it fails as one that the
// system refuses, with std::bad_alloc.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/interpreter/debuggercommands.h"
#include "engine/interpreter/tests/scriptedfrontend.h"

namespace {

// 0 where there is none.
std::size_t allocationceiling = 0;

void* allocate(std::size_t size) noexcept {
    if (allocationceiling != 0 && size > allocationceiling) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

void* allocateorthrow(std::size_t size) {
    if (void* memory = allocate(size)) return memory;
    throw std::bad_alloc();
}

// Sets the ceiling for its own life.
class AllocationCeiling {
public:
    explicit AllocationCeiling(std::size_t bytes) { allocationceiling = bytes; }
    ~AllocationCeiling() { allocationceiling = 0; }
    AllocationCeiling(const AllocationCeiling&) = delete;
    AllocationCeiling& operator=(const AllocationCeiling&) = delete;
};

}  // namespace

void* operator new(std::size_t size) {
    return allocateorthrow(size);
}
void* operator new[](std::size_t size) {
    return allocateorthrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}

namespace ostrel::testing {
namespace {

// Each variable's debug text can be made on its own; the listing of all of them cannot. The
// command answers with the failure as Print does, console and dialog alike, and stays; once
// memory is there again, the same command lists them.
TEST(DebuggerCommandMemory, AListingThatRunsOutOfMemoryAnswersWithTheFailure) {
    DebugSession session;
    ASSERT_EQ(session.run("var a = 'x'; for (var i = 0; i < 20; i++) { a = a + a; } "
                          "var b = a + 'b'; var c = a + 'c'; var d = a + 'd'; length(d)",
                          runmode_run),
              "1048577");
    OstrelContextBase& context = session.context;
    DebuggerCommandResult result;
    {
        const AllocationCeiling ceiling(size_t{3} << 20);
        result = executedebuggercommand(context, "M", false);
    }
    EXPECT_EQ(result.action, action_stay);
    EXPECT_EQ(result.outputtext, "");
    EXPECT_EQ(result.errortext, "exception occured: std::bad_alloc");
    result = executedebuggercommand(context, "M", false);
    EXPECT_EQ(result.errortext, "");
    EXPECT_EQ(result.outputtext.rfind("Scope[1] ::\nvar a = ", 0), 0u);
    EXPECT_GT(result.outputtext.size(), size_t{4} << 20);
}

}  // namespace
}  // namespace ostrel::testing
