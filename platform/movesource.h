// The file a move takes from its name by copying it elsewhere: opened once, as the move looked at
// it, so that whatever the name names by the time the move may go on (after waiting for another
// program's lock) is never copied in its place; and removed from its name only while the name
// still names what was opened.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/descriptorio.h"
#include "platform/filelock.h"

namespace ostrel::platform {

class MoveSource {
public:
    // named is the path's own status (a link not followed), reached the status of the file it
    // leads to, both as the move looked at them. A regular file is opened without following a
    // link, and locked as a replaced file is (filelock.h): the open waits while another program
    // holds a lock on it. A link is opened through, its file not locked (it keeps its name).
    // Not open where the name leads elsewhere by then (a link put in its place, another file,
    // a FIFO), which is never waited for, or where the lock cannot be had (errno as
    // lockexclusively).
    MoveSource(const std::string& path, const struct stat& named, const struct stat& reached);
    MoveSource(const MoveSource&) = delete;
    MoveSource& operator=(const MoveSource&) = delete;

    bool isopen() const { return open_; }
    // The file, open for reading at its start.
    int descriptor() const { return fd_.get(); }

    // Removes the name where it still names what was opened (the file, or the link to it): true
    // once the name is gone, false where the name now names anything else, which stays.
    bool remove();

private:
    bool settle(const struct stat& named, const struct stat& reached);

    std::string path_;
    struct stat named_ {};
    OwnedDescriptor fd_;
    ReplacementLock lock_;
    bool open_ = false;
};

}  // namespace ostrel::platform
