// The stat, lstat and fstatat of the test binary: the C library's, then the armed look's change; a
// failing look's error in place of fstatat's.
#include "platform/tests/delayedlook.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

namespace ostrel::testing {

namespace {

// The one look armed at a time; the tests that arm one run on one thread.
DelayedLook* armed = nullptr;
FailedLook* failing = nullptr;

}  // namespace

DelayedLook::DelayedLook(Call call, std::string name, std::function<void()> change)
    : call_(call), name_(std::move(name)), change_(std::move(change)) {
    armed = this;
}

DelayedLook::~DelayedLook() {
    if (armed == this) armed = nullptr;
}

void DelayedLook::looked(Call call, const char* name) {
    DelayedLook* look = armed;
    if (!look || look->happened_ || look->call_ != call || !name || look->name_ != name) return;
    look->happened_ = true;
    // The change works on the file system itself and must not come here again.
    armed = nullptr;
    const int answer = errno;
    look->change_();
    errno = answer;
    armed = look;
}

FailedLook::FailedLook(std::string name, int error) : name_(std::move(name)), error_(error) {
    failing = this;
}

FailedLook::~FailedLook() {
    if (failing == this) failing = nullptr;
}

bool FailedLook::fails(const char* name) {
    FailedLook* look = failing;
    if (!look || look->happened_ || !name || look->name_ != name) return false;
    look->happened_ = true;
    errno = look->error_;
    return true;
}

}  // namespace ostrel::testing

using ostrel::testing::DelayedLook;
using ostrel::testing::FailedLook;

namespace {

// The definition the C library (or a sanitizer in front of it) gives.
template <typename Function>
Function* nextdefinition(const char* name) {
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int stat(const char* __restrict path, struct stat* __restrict status) noexcept {
    static auto* const next = nextdefinition<int(const char*, struct stat*)>("stat");
    const int result = next(path, status);
    DelayedLook::looked(DelayedLook::Call::stat, path);
    return result;
}

extern "C" int lstat(const char* __restrict path, struct stat* __restrict status) noexcept {
    static auto* const next = nextdefinition<int(const char*, struct stat*)>("lstat");
    const int result = next(path, status);
    DelayedLook::looked(DelayedLook::Call::lstat, path);
    return result;
}

extern "C" int fstatat(int folder, const char* __restrict name, struct stat* __restrict status,
                       int flags) noexcept {
    static auto* const next = nextdefinition<int(int, const char*, struct stat*, int)>("fstatat");
    if (FailedLook::fails(name)) return -1;
    const int result = next(folder, name, status, flags);
    DelayedLook::looked(DelayedLook::Call::fstatat, name);
    return result;
}
