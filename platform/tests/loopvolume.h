// Test helper: a file system of a test's own, made in an image file and mounted through a loop
// device in a child's own mount namespace, so that the mount and its loop device go with the child
// whatever becomes of the test; an ext4 volume can be stopped there as a power cut stops a disk.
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

// In a child with a fresh ext4 file system of 16 MiB made in the image file and mounted on the
// volume folder, in a mount namespace of its own, and unmounted again afterwards; 77 where that
// cannot be had (no loop devices, no mkfs.ext4).
inline int onext4volume(const std::string& image, const std::string& volume,
                        const std::function<int()>& body) {
    return exitcodeinchild([&] {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            !commandsucceeds("truncate -s 16M \"$1\" && mkfs.ext4 -q -F \"$1\"", {image}) ||
            !mountext4(image, volume)) {
            return 77;
        }
        const int code = body();
        unmountvolume(volume);
        return code;
    });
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
