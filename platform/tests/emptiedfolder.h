// Test helper: a system folder (/proc, /dev) shown empty to this process, as a bare chroot or a
// sandbox shows it.
#pragma once

#include <sched.h>
#include <sys/mount.h>

namespace ostrel::testing {

// Covers the folder with an empty one in a mount namespace of this process's own, for the rest of
// its life: for a forked child. False where that cannot be done (no privilege for it).
inline bool emptyfolder(const char* folder) {
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("none", folder, "tmpfs", 0, nullptr) == 0;
}

}  // namespace ostrel::testing
