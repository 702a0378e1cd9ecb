// The seam's calls go to the kernel directly; a hook is only ever set by the test's own thread.
#include "platform/tests/systemcallseam.h"

#include <dlfcn.h>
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
std::function<ssize_t(int, void*, size_t)> readhook;
std::function<struct dirent*(DIR*)> listinghook;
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

// The hook stands in for the call; one that calls the seam again meets the system.
template <typename Hook, typename Bytes>
ssize_t insteadof(Hook& hook, int fd, Bytes* data, size_t size) {
    auto running = std::exchange(hook, nullptr);
    const ssize_t result = running(fd, data, size);
    const int error = errno;
    hook = std::move(running);
    errno = error;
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

InsteadOfRead::InsteadOfRead(std::function<ssize_t(int, void*, size_t)> hook) {
    readhook = std::move(hook);
}

InsteadOfRead::~InsteadOfRead() {
    readhook = nullptr;
}

ssize_t systemread(int fd, void* data, size_t size) {
    return ::syscall(SYS_read, fd, data, size);
}

InsteadOfListing::InsteadOfListing(std::function<struct dirent*(DIR*)> hook) {
    listinghook = std::move(hook);
}

InsteadOfListing::~InsteadOfListing() {
    listinghook = nullptr;
}

// readdir has no system call of its own to go to: the C library's is found behind this one.
struct dirent* systemreaddir(DIR* folder) {
    using Readdir = struct dirent* (*)(DIR*);
    static const auto next = reinterpret_cast<Readdir>(::dlsym(RTLD_NEXT, "readdir"));
    return next(folder);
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
    return insteadof(writehook, fd, data, size);
}

ssize_t read(int fd, void* data, size_t size) {
    if (!readhook) return systemread(fd, data, size);
    return insteadof(readhook, fd, data, size);
}

struct dirent* readdir(DIR* folder) {
    if (!listinghook) return systemreaddir(folder);
    auto running = std::exchange(listinghook, nullptr);
    struct dirent* const entry = running(folder);
    const int error = errno;
    listinghook = std::move(running);
    errno = error;
    return entry;
}

// The same call under its large-file name, of the same entries on a 64-bit system.
struct dirent64* readdir64(DIR* folder) {
    return reinterpret_cast<struct dirent64*>(readdir(folder));
}

}  // extern "C"
