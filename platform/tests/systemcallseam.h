// Test seam: this test program's own openat, linkat, read and write, which the code under test
// calls in place of the system's. They do what the system's do; while a hook is set, the hook runs
// around each naming call (an open or a link), or stands in for each read or write, so that a
// test can act at a chosen moment of a write in progress: delay it, send a signal, play another
// process that changes the folder, or play a disk whose block cannot be read. An open with chosen
// flags can be refused, and a folder's listing made to fail. (The reads of stdio streams inside
// the C library pass the seam by.)
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>

namespace ostrel::testing {

// Runs before (false) and after (true) each openat and linkat while it lives.
class AroundNaming {
public:
    explicit AroundNaming(std::function<void(bool after)> hook);
    ~AroundNaming();
    AroundNaming(const AroundNaming&) = delete;
    AroundNaming& operator=(const AroundNaming&) = delete;
};

// Fails each openat whose flags hold all the given ones with the error while it lives, as a
// file system that does not know them would.
class RefusedOpen {
public:
    RefusedOpen(int flags, int error);
    ~RefusedOpen();
    RefusedOpen(const RefusedOpen&) = delete;
    RefusedOpen& operator=(const RefusedOpen&) = delete;
};

// Stands in for each write while it lives; systemwrite is the system's own.
class InsteadOfWrite {
public:
    explicit InsteadOfWrite(std::function<ssize_t(int fd, const void* data, size_t size)> hook);
    ~InsteadOfWrite();
    InsteadOfWrite(const InsteadOfWrite&) = delete;
    InsteadOfWrite& operator=(const InsteadOfWrite&) = delete;
};

ssize_t systemwrite(int fd, const void* data, size_t size);

// Stands in for each read while it lives; systemread is the system's own.
class InsteadOfRead {
public:
    explicit InsteadOfRead(std::function<ssize_t(int fd, void* data, size_t size)> hook);
    ~InsteadOfRead();
    InsteadOfRead(const InsteadOfRead&) = delete;
    InsteadOfRead& operator=(const InsteadOfRead&) = delete;
};

ssize_t systemread(int fd, void* data, size_t size);

// Stands in for each readdir while it lives; systemreaddir is the C library's own.
class InsteadOfListing {
public:
    explicit InsteadOfListing(std::function<struct dirent*(DIR* folder)> hook);
    ~InsteadOfListing();
    InsteadOfListing(const InsteadOfListing&) = delete;
    InsteadOfListing& operator=(const InsteadOfListing&) = delete;
};

struct dirent* systemreaddir(DIR* folder);

}  // namespace ostrel::testing
