// Test helper: a lease this process holds on a file, as a file server holds one for its clients,
// given up when another open asks the system to break it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <string>

namespace ostrel::testing {

// The descriptor the lease is held on, which the handler of the system's request gives up.
inline int leaseddescriptor = -1;

inline void giveuplease(int) {
    (void)::fcntl(leaseddescriptor, F_SETLEASE, F_UNLCK);
}

// From now on this process gives its lease up when the system asks: for a forked child.
inline void giveupleasewhenasked() {
    struct sigaction action {};
    action.sa_handler = giveuplease;
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGIO, &action, nullptr);
}

// Opens the file with the flags and takes a lease of the type (F_RDLCK, F_WRLCK) on it; false
// where none can be taken.
inline bool takelease(const std::string& file, int flags, int type) {
    leaseddescriptor = ::open(file.c_str(), flags);
    return ::fcntl(leaseddescriptor, F_SETLEASE, type) == 0;
}

inline void droplease() {
    ::close(leaseddescriptor);
    leaseddescriptor = -1;
}

}  // namespace ostrel::testing
