// Test helper: a file system of a test's own, made in an image file and mounted through a loop
// device in a child's own mount namespace, so that the mount and its loop device go with the child
// whatever becomes of the test; an ext4 volume can be stopped there as a power cut stops a disk.
// ext4, btrfs (which copies on write) and XFS (whose files may share blocks) are made.
// Needs root.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/tests/scratchfolder.h"

namespace ostrel::testing {

// Runs the shell's command line with the arguments as $1, $2, ...: whether it succeeded. The
// system's administration tools are found too.
inline bool commandsucceeds(const std::string& command, const std::vector<std::string>& arguments) {
    const std::string line = "PATH=$PATH:/usr/sbin:/sbin; " + command;
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<const char*> words = {"sh", "-c", line.c_str(), "sh"};
        for (const std::string& argument : arguments) words.push_back(argument.c_str());
        words.push_back(nullptr);
        ::execv("/bin/sh", const_cast<char* const*>(words.data()));
        ::_exit(127);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// Mounts the ext4 file system of the image on the folder through a loop device, which goes again
// with the mount. Its journal is committed by a sync only, not every few seconds: what a test has
// not synced is still lost to a power cut a moment later.
inline bool mountext4(const std::string& image, const std::string& volume) {
    return commandsucceeds("mount -o loop,commit=300 \"$1\" \"$2\"", {image, volume});
}

inline void unmountvolume(const std::string& volume) {
    if (::umount(volume.c_str()) != 0) ::umount2(volume.c_str(), MNT_DETACH);
}

// In a child with a fresh file system made in the image file (by the shell's command line, with
// the image as $1) and mounted on the volume folder with the mount's options, in a mount
// namespace of its own, and unmounted again afterwards; 77 where that cannot be had (no loop
// devices, no tool to make it, a kernel that cannot mount it).
inline int onloopvolume(const std::string& image, const std::string& volume,
                        const std::string& make, const std::string& options,
                        const std::function<int()>& body) {
    return exitcodeinchild([&] {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            !commandsucceeds(make, {image}) ||
            !commandsucceeds("mount -o loop" + options + " \"$1\" \"$2\"", {image, volume})) {
            return 77;
        }
        const int code = body();
        unmountvolume(volume);
        return code;
    });
}

// A fresh ext4 file system of 16 MiB (onloopvolume), its journal committed as mountext4's.
inline int onext4volume(const std::string& image, const std::string& volume,
                        const std::function<int()>& body) {
    return onloopvolume(image, volume, "truncate -s 16M \"$1\" && mkfs.ext4 -q -F \"$1\"",
                        ",commit=300", body);
}

// A fresh btrfs file system of 128 MiB, near the least that keeps data and metadata apart as a
// disk's own does (onloopvolume): a file system that writes every changed block anew elsewhere.
inline int onbtrfsvolume(const std::string& image, const std::string& volume,
                         const std::function<int()>& body) {
    return onloopvolume(image, volume,
                        "truncate -s 128M \"$1\" && mkfs.btrfs -q -f \"$1\" >/dev/null 2>&1", "",
                        body);
}

// A fresh XFS file system of 300 MiB, the least its tools make, with blocks that files may share
// (cp --reflink), which are written anew where a file overwrites them (onloopvolume).
inline int onxfsvolume(const std::string& image, const std::string& volume,
                       const std::function<int()>& body) {
    return onloopvolume(
        image, volume,
        "truncate -s 300M \"$1\" && mkfs.xfs -q -f -m reflink=1 \"$1\" >/dev/null 2>&1", "", body);
}

// Stops the volume's file system at once, as a power cut stops a disk: what its journal has not
// committed by then is lost, the rest is there when the image is mounted again. One request of
// ext4 and xfs alike (EXT4_IOC_SHUTDOWN, XFS_IOC_GOINGDOWN), told not to flush the journal.
inline bool cutpower(const std::string& volume) {
    constexpr unsigned long shutdown = _IOR('X', 125, uint32_t);
    uint32_t withoutflush = 2;
    const int fd = ::open(volume.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool done = fd >= 0 && ::ioctl(fd, shutdown, &withoutflush) == 0;
    if (fd >= 0) ::close(fd);
    return done;
}

}  // namespace ostrel::testing
