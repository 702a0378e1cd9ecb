// Writing a file so that a failure, a full disk or a signal never leaves it half-written: new
// content goes into a temporary file beside the target, which replaces the target by a rename
// only once every byte is on the disk; an append that fails is cut back to the old length.
//
// - A symbolic link is followed: the link stays, the file it names is written (or created).
// - A replaced file keeps its mode; a new one gets the creation mode less the umask.
// - What is not a regular file (a device, a FIFO, a socket) is never replaced or removed: it is
//   written in place, as an open for writing would.
// - A regular file whose folder does not let it be replaced (no write permission there, or a
//   sticky folder where neither the folder nor the file is the writer's) is written in place,
//   when the caller allows that, so that what could be written before still can.
// - Temporary files are named ".NAME.XXXXXX.tmp" after the target, created exclusively, with
//   random letters from the system that leave every script's random sequence alone. They are
//   registered with unfinishedwrites.h, so that SIGINT and SIGTERM do not leave them behind.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/unfinishedwrites.h"

namespace ostrel::platform {

enum class WriteKind {
    replace,  // the file gets new content whole
    append,   // bytes are added at the end of the file, which is created when missing
    update,   // the file keeps its bytes except those written: the writer must copy the old
              // content into a replacement first (see replaces())
};

struct WriteOptions {
    WriteKind kind = WriteKind::replace;
    // The mode of a new file, before the umask takes its bits away.
    mode_t newmode = 0666;
    bool inplaceallowed = true;
};

// The name a chain of symbolic links ends at, which need not exist: the path itself when it
// names no link. A chain that does not end (a loop) gives the last link tried.
std::string followlinks(const std::string& path);

class AtomicFileWrite {
public:
    // Opens the write; isopen() tells whether that worked, error() why not.
    explicit AtomicFileWrite(const std::string& path, WriteOptions options = {});
    AtomicFileWrite(const AtomicFileWrite&) = delete;
    AtomicFileWrite& operator=(const AtomicFileWrite&) = delete;
    // A write that was not committed is undone: the temporary file removed, an append cut back.
    ~AtomicFileWrite();

    bool isopen() const { return fd_ >= 0; }
    // Where the bytes go, at position 0 (at the end for an append).
    int descriptor() const { return fd_; }
    // True when the bytes go to a temporary file that replaces the target at commit.
    bool replaces() const { return !temporary_.empty(); }
    // The file that is written: the path with its links followed.
    const std::string& target() const { return target_; }
    // The errno value of the failure, 0 while there is none.
    int error() const { return error_; }

    // Ends the write: a replacement is flushed to the disk and renamed over the target. False
    // when any step fails; the target is then as it was before (except in place).
    bool commit();

private:
    bool fail();
    bool openinplace(int flags, mode_t newmode);
    bool opentemporary(mode_t mode);
    void undo();
    void closefolder();

    std::string target_;
    std::string name_;       // the target's name in its folder
    std::string temporary_;  // the temporary file's name in the same folder
    int folder_ = -1;
    int fd_ = -1;
    off_t appendstart_ = -1;  // the length an append cuts back to
    int error_ = 0;
    UnfinishedWrite unfinished_;
};

}  // namespace ostrel::platform
