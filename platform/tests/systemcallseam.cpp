// The seam's calls go to the kernel directly; a hook is only ever set by the test's own thread.
#include "platform/tests/systemcallseam.h"

#include <fcntl.h>
#include <stdarg.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace ostrel::testing {

namespace {

std::function<void(bool after)> naminghook;
std::function<ssize_t(int, const void*, size_t)> writehook;
// The flags of the opens refused, 0 for none, and their error.
int refusedflags = 0;
int refusederror = 0;

int systemopenat(int folder, const char* path, int flags, mode_t mode) {
    return static_cast<int>(::syscall(SYS_openat, folder, path, flags, mode));
}

// A hook that calls the seam again (as one that opens or writes files does) meets the system.
template <typename Hook, typename Call>
auto aroundcall(Hook& hook, Call call) {
    if (!hook) return call();
    auto running = std::exchange(hook, nullptr);
    running(false);
    const auto result = call();
    const int error = errno;
    running(true);
    errno = error;
    hook = std::move(running);
    return result;
}

int openatwithhook(int folder, const char* path, int flags, va_list arguments) {
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(arguments, mode_t) : 0;
    if (refusedflags != 0 && (flags & refusedflags) == refusedflags) {
        errno = refusederror;
        return -1;
    }
    return aroundcall(naminghook, [&] { return systemopenat(folder, path, flags, mode); });
}

}  // namespace

AroundNaming::AroundNaming(std::function<void(bool after)> hook) {
    naminghook = std::move(hook);
}

AroundNaming::~AroundNaming() {
    naminghook = nullptr;
}

RefusedOpen::RefusedOpen(int flags, int error) {
    refusedflags = flags;
    refusederror = error;
}

RefusedOpen::~RefusedOpen() {
    refusedflags = 0;
}

InsteadOfWrite::InsteadOfWrite(std::function<ssize_t(int, const void*, size_t)> hook) {
    writehook = std::move(hook);
}

InsteadOfWrite::~InsteadOfWrite() {
    writehook = nullptr;
}

ssize_t systemwrite(int fd, const void* data, size_t size) {
    return ::syscall(SYS_write, fd, data, size);
}

}  // namespace ostrel::testing

using namespace ostrel::testing;

extern "C" {

int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const int fd = openatwithhook(folder, path, flags, arguments);
    va_end(arguments);
    return fd;
}

// The same call under its large-file name.
int openat64(int folder, const char* path, int flags, ...) __attribute__((alias("openat")));

int linkat(int fromfolder, const char* from, int tofolder, const char* to, int flags) noexcept {
    return aroundcall(naminghook, [&] {
        return static_cast<int>(::syscall(SYS_linkat, fromfolder, from, tofolder, to, flags));
    });
}

ssize_t write(int fd, const void* data, size_t size) {
    if (!writehook) return systemwrite(fd, data, size);
    auto hook = std::exchange(writehook, nullptr);
    const ssize_t result = hook(fd, data, size);
    const int error = errno;
    writehook = std::move(hook);
    errno = error;
    return result;
}

}  // extern "C"
