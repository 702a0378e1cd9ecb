// A file descriptor with a buffer, behind an open-file value: reads are served from a block read
// ahead, writes gather until the buffer is full, so a loop over lines makes a system call per
// block, not per line. Everything that shows the position or the file as a whole (a position,
// seek, size or size change, switching between reading and writing, closing, and any path the
// script hands to the system) first writes out what waits or gives back what was read ahead, so
// it gives exactly what it would without the buffer. A pipe, terminal, socket or device cannot
// give back: what it read ahead stays to be served by the next reads, and writes wait beside it
// (reading writes them out first, so a command goes out before its answer is awaited).
//
// A failing write-out is reported by the call that made it: a write gives -1, a position, seek or
// size -1, a read or size change fails with the system's text, closing fails with it. A write-out
// that no call of the file asked for (for another function's path) reports its failure at the
// next call on the file, or to the registry's listener at the end of the run; a close because
// the descriptor's owner went reports to that listener. A write the system cuts short is
// repeated for the rest; bytes it then refuses are dropped, as an unbuffered write would not
// have written them either, the position is where the file ends up, and closing the file fails
// (with the first such failure) even where a call has reported it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/values/filebufferregistry.h"

namespace ostrel {

class BufferedDescriptor {
public:
    // Takes over the descriptor, or -1 for none; a failure no call can report is told under the
    // path.
    explicit BufferedDescriptor(int descriptor, std::string path = {});
    // Writes out what waits and closes the descriptor; a failure goes to the listener.
    ~BufferedDescriptor();
    BufferedDescriptor(const BufferedDescriptor&) = delete;
    BufferedDescriptor& operator=(const BufferedDescriptor&) = delete;

    // -1 once closed.
    int descriptor() const { return fd; }
    // The path the descriptor was opened by, as the script gave it.
    const std::string& path() const { return filepath; }

    // On failure these give false with the error number; what was read up to then is kept.
    // One line, its line feed kept, or what was left at the end of the file.
    bool readline(std::string& line, int& errnumber);
    // Up to size bytes, fewer at the end of the file.
    bool read(size_t size, std::string& bytes, int& errnumber);

    // size once the system took every byte, else -1 (what it took before the failure stays).
    int64_t write(const char* data, size_t size);
    // As lseek: the new position, -1 on failure.
    int64_t seek(int64_t offset, int origin);
    // The position the next read or write starts at, -1 on failure.
    int64_t position();
    // The length of the file with everything written so far, -1 on failure.
    int64_t size();
    // Sets the file's length; the position stays.
    bool changesize(int64_t length, int& errnumber);
    // Writes out what waits and closes the descriptor, which is gone even when that fails.
    // Closing a closed file succeeds.
    bool close(int& errnumber);

    // Writes out what waits and gives back what was read ahead, for the file system's sake; a
    // failure waits for the next call on the file.
    void settle();
    // Tells the listener of a failed write-out that no call has reported yet, which then counts
    // as reported.
    void reportunheard();

private:
    // Each first reports a failure no call has heard of yet: false with its error number.
    bool reported(int& errnumber);
    // Writes out what waits, keeping what was read ahead.
    bool writeout(int& errnumber);
    bool toreading(int& errnumber);
    bool towriting(int& errnumber);
    bool settled(int& errnumber);

    // Claims the file's place in the registry when it has none yet, and makes the buffer to
    // read into: a full one with a place, a small one to read a line through without.
    void preparereading();
    // With a place in the registry, makes the buffer writes wait in.
    void preparewriting();
    bool flush(int& errnumber);
    // Remembers the first failure that dropped bytes, for close.
    void noteloss(int errnumber);
    void giveback();
    // Reads the next block into the empty buffer, at least wanted bytes when it can.
    ssize_t fill(size_t wanted);
    // Without a place in the registry nothing stays buffered between calls.
    void unbuffered();

    int fd;
    bool writable = false;
    // A pipe, terminal, socket or device: nothing read can be given back.
    bool streamed = false;
    std::unique_ptr<char[]> data;
    size_t room = 0;
    // Read ahead: the bytes [begin, end) of data lie before the descriptor's position.
    size_t begin = 0, end = 0;
    // The next block read: small after a give-back, growing while a file is read through.
    size_t fillsize;
    // Waiting to be written: the bytes [0, pending) of outgoing.
    std::unique_ptr<char[]> outgoing;
    size_t pending = 0;
    // The error number of a write-out that no call has reported yet, else 0.
    int deferred = 0;
    // The error number of the first write or write-out whose bytes did not all land, else 0.
    int lost = 0;
    FileBufferSlot slot;
    std::string filepath;
};

}  // namespace ostrel
