// The lock a writer takes before it replaces or rewrites a file whole, so that an open that still
// uses the file (fileopen's share lock, an ini write, another ostrel run) is never left writing
// to a file without a name: an exclusive flock, waited for while another program holds a lock on
// the file, refused at once where this program holds one itself.
//
// - A lock this program holds (a file the script has open, through another descriptor) would be
//   waited for for ever, since the script cannot close the file while it waits: it is refused at
//   once with EDEADLK. /proc tells which descriptor holds a lock; where it cannot (not mounted, no
//   descriptor left to read it with), any other descriptor of this program open on the file
//   counts as one, so that another program's lock then fails at once too.
// - The program's own writers take turns (writersturn) from before they lock a file until their
//   lock is gone, so that a lock this program holds is never one of theirs but the script's.
#pragma once

#include <mutex>
#include <string>

namespace ostrel::platform {

// Held by a writer from before it locks a file until it has let the lock go. One thread may take
// it again while it holds it (a second writer of its own then finds the first's lock as this
// program's).
std::recursive_mutex& writersturn();

// Takes an exclusive flock on the open file: at once where none is held, after waiting where
// another program holds one, for 10 seconds at most. False with errno: EDEADLK for a lock this
// program holds itself, EWOULDBLOCK for one another program held all that time, else the
// system's.
bool lockexclusively(int fd);

// An exclusive lock on a regular file for a writer that replaces it, with the writers' turn, from
// take until release (or until the object goes), whatever becomes of the descriptor it was taken
// through.
class ReplacementLock {
public:
    enum class Taken { locked, replaced, failed };

    ReplacementLock() = default;
    ReplacementLock(const ReplacementLock&) = delete;
    ReplacementLock& operator=(const ReplacementLock&) = delete;
    ~ReplacementLock() { release(); }

    // Locks the open file (lockexclusively), which the folder holds under name; replaced when the
    // name no longer names it once it is locked (another writer replaced it meanwhile: the caller
    // opens the name again), failed with errno as lockexclusively.
    Taken take(int fd, int folder, const std::string& name);
    // Locks the regular file the path names (a link not followed), opening it again while other
    // writers replace it. What cannot be locked this way (nothing there, no regular file, a file
    // this program may not open) needs no lock: true. False with errno as lockexclusively.
    bool takenamed(const std::string& path);
    void release();

private:
    std::unique_lock<std::recursive_mutex> turn_;
    int held_ = -1;  // a descriptor of the locked file, which keeps the lock while it is open
};

}  // namespace ostrel::platform
