// Whole-buffer reads and writes on file descriptors, retried after signals, and the open that
// waits for a lease, for the platform code that works below stdio (ini engine, trash, whole-file
// writes).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

struct stat;

namespace ostrel::platform {

// The most bytes a whole-file read takes from what is not a regular file: a device such as
// /dev/zero never ends, so such a read fails once it passes this.
inline constexpr int64_t largestwholeread = int64_t(1) << 31;

// How many bytes a whole-file read of the open file may take: no limit for a regular file whose
// size is known, else devicelimit. A regular file that says its size is 0 (those of /proc) has
// no size known: /proc/self/pagemap gives hundreds of gigabytes.
int64_t wholereadlimit(int fd, int64_t devicelimit = largestwholeread);

// Appends everything up to the end of the file to content; false on a read error, or when more
// than limit bytes would be appended.
bool readtoend(int fd, std::string& content, int64_t limit);

// Writes all size bytes; false when the system takes fewer.
bool writeall(int fd, const char* data, size_t size);

// Copies what from holds from its position to its end into to, at to's position: the number of
// bytes copied, -1 when a read or a write fails or the end does not come within limit bytes.
int64_t copytoend(int from, int to, int64_t limit = std::numeric_limits<int64_t>::max());

// Copies count bytes from fromposition of one descriptor to toposition of another, neither
// position moving, as memmove does: where both name one file, every byte of the source range is
// read before a write can reach it. False when a read or a write fails or the source ends first;
// what a copy cut short leaves is each byte as it was or as the copy puts it.
bool copyrange(int from, int64_t fromposition, int to, int64_t toposition, int64_t count);

// Opens name in the folder as openat does. Flags holding O_NONBLOCK keep the open from waiting
// for what it could wait on (a FIFO's other end), except for another program's lease on a regular
// file (a file server's): that open waits until the holder gives the lease up, as a writer's open
// does, where an open that does not wait would be refused with EWOULDBLOCK.
int openwaitingforlease(int folder, const char* name, int flags, mode_t mode);

// Whether two statuses are of one file (its device and inode), whatever names led to it.
bool samefile(const struct stat& a, const struct stat& b);

// Whether the path leads to the file the descriptor holds now.
bool leadsto(const std::string& path, int fd);

// Closes the folder an open was made in, the descriptor fd that open gave (with flags) taking the
// folder's number where that is the lower: the number the system's own open of the path, which
// holds no folder, would have given, the lowest free one. One system call more than the close,
// where the number changes. The number the descriptor has then.
int closefolderunder(int folder, int fd, int flags);

// Owns an open descriptor and closes it once.
class OwnedDescriptor {
public:
    explicit OwnedDescriptor(int fd = -1) : fd_(fd) {}
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
    ~OwnedDescriptor();
    int get() const { return fd_; }
    // Hands the descriptor over to the caller, who closes it.
    int release();

private:
    int fd_;
};

}  // namespace ostrel::platform
