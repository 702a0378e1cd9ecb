// The buffered descriptor: reading ahead, gathering writes, and settling both before anything
// that shows the position or the file.
#include "engine/values/filebuffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace ostrel {

namespace {

constexpr size_t capacity = 64 * 1024;
// What every line read once cost: a read of this size and a seek back.
constexpr size_t smallestfill = 1024;

// Whether the system took every byte: a write it cuts short (a disk filling up) is repeated for
// the rest, whose refusal leaves errno set.
bool writeall(int descriptor, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(descriptor, bytes, size);
        if (put < 0 && errno == EINTR) continue;
        if (put == 0) errno = EIO;
        if (put <= 0) return false;
        bytes += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

bool openedforwriting(int descriptor) {
    const int flags = descriptor < 0 ? -1 : ::fcntl(descriptor, F_GETFL);
    return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

// Only a regular file or a block device takes back what was read ahead of its position; a
// character device may even accept the seek and drop the bytes all the same.
bool isstreamed(int descriptor) {
    struct stat status;
    return descriptor >= 0 && ::fstat(descriptor, &status) == 0 && !S_ISREG(status.st_mode) &&
           !S_ISBLK(status.st_mode);
}

}  // namespace

BufferedDescriptor::BufferedDescriptor(int descriptor, std::string path)
    : fd(descriptor),
      writable(openedforwriting(descriptor)),
      streamed(isstreamed(descriptor)),
      fillsize(smallestfill),
      filepath(std::move(path)) {}

BufferedDescriptor::~BufferedDescriptor() {
    // A loss some call has reported is not told again; one no call has is still deferred.
    lost = 0;
    int errnumber = 0;
    if (!close(errnumber)) tellwriteoutfailure(filepath, errnumber);
}

bool BufferedDescriptor::readline(std::string& line, int& errnumber) {
    line.clear();
    if (!toreading(errnumber)) return false;
    for (;;) {
        if (begin == end) {
            const ssize_t got = fill(0);
            if (got < 0) {
                errnumber = errno;
                return false;
            }
            if (got == 0) break;
        }
        // By length: a zero byte in the line is kept like any other byte.
        const char* start = data.get() + begin;
        const auto* linefeed = static_cast<const char*>(std::memchr(start, '\n', end - begin));
        const size_t taken = linefeed ? size_t(linefeed - start) + 1 : end - begin;
        line.append(start, taken);
        begin += taken;
        if (linefeed) break;
    }
    unbuffered();
    return true;
}

bool BufferedDescriptor::read(size_t size, std::string& bytes, int& errnumber) {
    bytes.clear();
    if (!toreading(errnumber)) return false;
    while (bytes.size() < size) {
        if (begin == end) {
            const ssize_t got = fill(size - bytes.size());
            if (got < 0) {
                errnumber = errno;
                return false;
            }
            if (got == 0) break;
        }
        const size_t taken = std::min(end - begin, size - bytes.size());
        bytes.append(data.get() + begin, taken);
        begin += taken;
    }
    unbuffered();
    return true;
}

int64_t BufferedDescriptor::write(const char* bytes, size_t size) {
    if (!writable) {
        errno = EBADF;
        return -1;
    }
    int errnumber = 0;
    if (!towriting(errnumber)) {
        errno = errnumber;
        return -1;
    }
    if (pending + size > capacity && !flush(errnumber)) {
        errno = errnumber;
        return -1;
    }
    // A block as large as the buffer gains nothing from it.
    if (!slot.claimed() || size >= capacity) {
        if (writeall(fd, bytes, size)) return static_cast<int64_t>(size);
        noteloss(errno);
        return -1;
    }
    std::memcpy(outgoing.get() + pending, bytes, size);
    pending += size;
    slot.publish(outgoing.get(), pending);
    return static_cast<int64_t>(size);
}

int64_t BufferedDescriptor::seek(int64_t offset, int origin) {
    int errnumber = 0;
    if (!settled(errnumber)) return -1;
    const off_t moved = ::lseek(fd, static_cast<off_t>(offset), origin);
    // A device that moves has left behind what it read ahead.
    if (moved >= 0) begin = end = 0;
    return moved;
}

int64_t BufferedDescriptor::position() {
    int errnumber = 0;
    if (!writeout(errnumber)) return -1;
    const off_t ahead = ::lseek(fd, 0, SEEK_CUR);
    if (ahead < 0) return -1;
    return streamed ? ahead : ahead - static_cast<off_t>(end - begin);
}

int64_t BufferedDescriptor::size() {
    int errnumber = 0;
    struct stat status;
    if (!writeout(errnumber) || fd < 0 || ::fstat(fd, &status) != 0) return -1;
    return static_cast<int64_t>(status.st_size);
}

bool BufferedDescriptor::changesize(int64_t length, int& errnumber) {
    if (!settled(errnumber)) return false;
    if (::ftruncate(fd, static_cast<off_t>(length)) == 0) return true;
    errnumber = errno;
    return false;
}

bool BufferedDescriptor::close(int& errnumber) {
    if (fd < 0) return true;
    errnumber = 0;
    const bool written = writeout(errnumber);
    slot.release();
    const int closing = fd;
    fd = -1;
    writable = false;
    begin = end = 0;
    // On Linux the descriptor is gone even when close reports EINTR, so it is never closed twice.
    if (::close(closing) != 0 && errno != EINTR && written) errnumber = errno;
    // Bytes that did not land make the close fail too, even where their write said so.
    if (errnumber == 0) errnumber = std::exchange(lost, 0);
    return errnumber == 0;
}

void BufferedDescriptor::settle() {
    int errnumber = 0;
    if (!flush(errnumber) && deferred == 0) deferred = errnumber;
    giveback();
}

void BufferedDescriptor::reportunheard() {
    if (deferred == 0) return;
    tellwriteoutfailure(filepath, deferred);
    deferred = 0;
}

bool BufferedDescriptor::reported(int& errnumber) {
    if (deferred == 0) return true;
    errnumber = deferred;
    deferred = 0;
    return false;
}

bool BufferedDescriptor::writeout(int& errnumber) {
    return reported(errnumber) && flush(errnumber);
}

bool BufferedDescriptor::toreading(int& errnumber) {
    if (!writeout(errnumber)) return false;
    preparereading();
    return true;
}

bool BufferedDescriptor::towriting(int& errnumber) {
    if (!reported(errnumber)) return false;
    giveback();
    preparewriting();
    return true;
}

bool BufferedDescriptor::settled(int& errnumber) {
    if (!writeout(errnumber)) return false;
    giveback();
    return true;
}

void BufferedDescriptor::preparereading() {
    if (!slot.claimed() && fd >= 0) slot.claim(*this, fd);
    // What a pipe read ahead stays where it is.
    if (begin != end) return;
    const size_t wanted = slot.claimed() ? capacity : smallestfill;
    if (room >= wanted) return;
    data = std::make_unique<char[]>(wanted);
    room = wanted;
}

void BufferedDescriptor::preparewriting() {
    if (!slot.claimed() && fd >= 0) slot.claim(*this, fd);
    if (slot.claimed() && !outgoing) outgoing = std::make_unique<char[]>(capacity);
}

bool BufferedDescriptor::flush(int& errnumber) {
    if (pending == 0) return true;
    const bool whole = slot.writeout(errnumber);
    pending = 0;
    slot.publish(outgoing.get(), 0);
    if (!whole) noteloss(errnumber);
    return whole;
}

void BufferedDescriptor::noteloss(int errnumber) {
    if (lost == 0) lost = errnumber;
}

void BufferedDescriptor::giveback() {
    // A pipe cannot give back: what it read ahead is served to the next read instead.
    if (streamed) return;
    if (begin != end && ::lseek(fd, -static_cast<off_t>(end - begin), SEEK_CUR) < 0) return;
    begin = end = 0;
    fillsize = smallestfill;
}

ssize_t BufferedDescriptor::fill(size_t wanted) {
    begin = end = 0;
    const size_t size = std::min(room, std::max(fillsize, wanted));
    ssize_t got;
    do got = ::read(fd, data.get(), size);
    while (got < 0 && errno == EINTR);
    if (got > 0) {
        end = static_cast<size_t>(got);
        fillsize = std::min(capacity, fillsize * 2);
    }
    return got;
}

void BufferedDescriptor::unbuffered() {
    if (!slot.claimed()) giveback();
}

}  // namespace ostrel
