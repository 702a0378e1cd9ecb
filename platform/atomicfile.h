// Writing a file so that a failure, a full disk or a signal never leaves it half-written: new
// content goes into a temporary file beside the target, which replaces the target by a rename
// only once every byte is on the disk; an append that fails takes its own bytes off again.
//
// - A symbolic link is followed: the link stays, the file it names is written (or created). A
//   chain of links the system refuses (a loop, more than 40) fails as the system's open would,
//   with ELOOP. In a shared folder (sticky and world-writable, as /tmp), a link another user put
//   there is not followed (at the name, along the chain, or as a folder on the path's way), and a
//   file another user made there is not written: the write fails with EACCES (the rule of
//   gate.h). The file at the chain's end is opened without following a link, and
//   only while it is still what was looked at: a name swapped for a link meanwhile fails with
//   ELOOP, touching nothing; one that names another file now is looked at again.
// - A replaced file keeps its owner, group, mode and extended attributes (its access control
//   list, user.* tags, security labels); of the set-user-ID and set-group-ID bits it keeps what
//   an in-place write by the same user would leave (the system clears them for a writer other
//   than root). A new file gets the creation mode less the umask.
// - What is not a regular file (a device, a FIFO, a socket), and whatever a link the system
//   resolves itself names (those of /proc, such as /dev/stdout or /proc/self/fd/N), is never
//   replaced or removed: the path is opened as given and written in place, as an open for
//   writing would, unless the caller does not allow writing in place.
// - A regular file replaced or rewritten whole is locked first (filelock.h), so that an open that
//   still uses it never goes on with a file without a name: the write waits while another
//   program holds a lock on it, and fails at once with EDEADLK where this program holds one.
// - A regular file is written in place, when the caller allows that, wherever a replacement
//   could not be what it was: when its folder does not let it be replaced (no write permission
//   there, a sticky folder where neither the folder nor the file is the writer's, a folder that
//   keeps every name it has (append-only or immutable), or one that takes no new file at all, as
//   those of /proc), when the replacement cannot get the file's owner, group or extended
//   attributes, and when the system refuses the rename (a file mounted onto its name). What could
//   be written before still can. A file written whole in place is on the disk when the write
//   ends, as a replacement is.
// - A new file in a folder that keeps every name (append-only: it takes new files, but renames
//   and removes none) is made without a name and gets its name only once it is whole and on the
//   disk: a failed write leaves nothing there, where a temporary file could not be removed.
// - An update (a write into part of an existing file) is done in place; only a missing file is
//   made through a replacement. A rewrite keeps the file's bytes as an update does, through a
//   replacement that starts as a copy of the file wherever the file is replaced; where it is
//   written in place, only the bytes written change.
// - An append is one write of the whole text to the system (see write()), so the appends of two
//   processes never mix within one call. A failed one takes off only the bytes it added, and
//   only while they are still the file's end; a file it created is removed again when empty.
//   One to another user's file is refused before its first byte where the volume's free room does
//   not hold it (appendfits, writeroom.h): a refusal that reached the file would change its time,
//   which only its owner could set back.
//   Such a file is registered before it gets its name, so a signal at any moment leaves none
//   (where the file system has files without names, as local ones do).
//   An append whose file goes before its first bytes are there (its maker, ended by a signal,
//   took the empty file away) writes them to what has the name then, as if it came after; a file
//   without a name that the path still leads to (through a link of /proc) never went.
// - Temporary files are named ".NAME.XXXXXX.tmp" after the target, created exclusively, with
//   random letters from the system that leave every script's random sequence alone. They are
//   registered with unfinishedwrites.h, so that a fatal signal does not leave them behind.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/filelock.h"
#include "platform/gate.h"
#include "platform/unfinishedwrites.h"

namespace ostrel::platform {

enum class WriteKind {
    replace,  // the file gets new content whole
    append,   // bytes are added at the end of the file, which is created when missing
    update,   // the file keeps its bytes except those written, which are written in place
    rewrite,  // as update, but through a replacement where the file would be replaced
};

struct WriteOptions {
    WriteKind kind = WriteKind::replace;
    // The mode of a new file, before the umask takes its bits away.
    mode_t newmode = 0666;
    // A write that cannot replace the file fails instead of writing it in place.
    bool inplaceallowed = true;
    // The caller holds the file's lock (filelock.h) already: a whole-file write takes none.
    bool lockedbycaller = false;
    // The file keeps its name through a power cut once the write ends: its folder is synced after
    // the rename, as a move needs before it removes the file's other name.
    bool durable = false;
    // The bytes the write gives the file, where the caller knows them: a file written whole in
    // place gets the room for them before its old bytes go, so that a full disk fails the write
    // with the file as it was. Where the file system copies on write, the volume's free room must
    // hold every byte written, which no room set aside for the file covers.
    int64_t size = -1;
    // Where the bytes an update or a rewrite written in place gives the file start: those from
    // there to size are written, the rest kept.
    int64_t start = 0;
};

// Opens name for writing in place, as open does with flags and mode (retried when a signal breaks
// in). Where name ends a chain of links that a write followed (followlinksforwriting), guarded, a
// link put there since is not followed (ELOOP), and neither what was looked at there before
// (looked, when given) nor what is opened may be what a shared folder keeps from the write
// (EACCES): another user may have put either there meanwhile, her FIFO too, whose open would wait
// for a reader. Not guarded, name's chain ends at a link of /proc (followlinksforwriting's
// systemlink), which is opened as opensystemlink does. -1 with errno where refused or failed;
// opened, when given, gets the status of what was opened.
int openfollowedforwriting(const std::string& name, int flags, mode_t mode, bool guarded,
                           const struct stat* looked = nullptr, struct stat* opened = nullptr);

// The file the path's links lead to, opened for writing in place under the rule of a shared
// folder (followlinksforwriting, openfollowedforwriting); what a link of /proc names is opened
// through it. O_TRUNC is the caller's, which should empty the file only once the open succeeded.
int openforwriting(const std::string& path, int flags, mode_t mode);

// Whether the system refuses the path for a chain of links that does not end (a loop, more than
// 40 links): an open of it fails with ELOOP, as errno then tells.
bool isendlesschain(const std::string& path);

// Whether the path (not followed when a link) is mounted onto its name, as a bind mount is: the
// system then neither renames nor removes it.
bool ismountroot(const std::string& path);

class AtomicFileWrite {
public:
    // Opens the write; isopen() tells whether that worked, error() why not.
    explicit AtomicFileWrite(const std::string& path, WriteOptions options = {});
    AtomicFileWrite(const AtomicFileWrite&) = delete;
    AtomicFileWrite& operator=(const AtomicFileWrite&) = delete;
    // A write that was not committed is undone: the temporary file removed, an append cut back.
    ~AtomicFileWrite();

    bool isopen() const { return fd_ >= 0; }
    // Where the bytes go, at position 0 (at the end for an append). Appends go through write():
    // an append's descriptor may be non-blocking until a write finds that it would wait.
    int descriptor() const { return fd_; }
    // True when the bytes go to a new file of this write (a temporary one, or one without a name)
    // that takes the target's name at commit.
    bool replaces() const { return !temporary_.empty() || unnamed_; }
    // The file that is written: the path with its links followed.
    const std::string& target() const { return target_; }
    // The errno value of the failure, 0 while there is none.
    int error() const { return error_; }

    // Writes every byte; an append hands them to the system in one call. A failed append is
    // undone at once.
    bool write(const char* data, size_t size);

    // Ends the write: a replacement is flushed to the disk and renamed over the target (a file
    // without a name linked in under it). False when any step fails; the target is then as it was
    // before (except in place, and where only the durable write's folder could not be synced).
    bool commit();

private:
    // Whether the file was found as it was looked at, or must be looked at again.
    enum class Look { settled, changed };

    bool fail();
    void openlooking(const std::string& path, const WriteOptions& options);
    Look lookandopen(const std::string& path, const WriteOptions& options);
    bool openasgiven(const std::string& path, const WriteOptions& options,
                     const struct stat* looked);
    bool openinplace(int flags, mode_t newmode, struct stat* opened = nullptr);
    Look openlookedat(int flags, const struct stat& looked);
    void waitagain();
    Look createforappend(mode_t newmode);
    bool linkunnamed();
    Look createnamedforappend(mode_t newmode);
    bool opennew(mode_t mode);
    bool opentemporary(mode_t mode);
    Look replacekeepingowner(const struct stat& status, const WriteOptions& options);
    Look lockwhole();
    bool copyoldbytes(int old);
    bool takeoverowner(const struct stat& status, int old);
    bool truncateforreplace(WriteKind kind);
    bool reservegrowth(const struct stat& status);
    bool appendonce(const char* data, size_t size);
    bool appendall(const char* data, size_t size);
    bool removedmeanwhile() const;
    bool lookagainforappend();
    void noteappended(off_t start, off_t end);
    bool commitinplace();
    bool flushappend();
    bool commitunnamed();
    bool renameover();
    bool copyoverinplace();
    bool syncfolder();
    void discard();
    void undo();
    void closefolder();

    std::string target_;
    std::string name_;       // the target's name in its folder
    std::string temporary_;  // the temporary file's name in the same folder
    int folder_ = -1;
    int fd_ = -1;
    WriteOptions options_;       // as given: an append that looks again opens as it first did
    bool appends_ = false;       // to a regular file, whose bytes can be taken off again
    bool waitless_ = false;      // opened O_NONBLOCK, which an append keeps until a write needs it
    bool created_ = false;       // the append made the file
    bool unnamed_ = false;       // a new file without a name yet, linked in at commit
    bool syncsinplace_ = false;  // a regular file written whole in place: synced at commit
    bool roommade_ = false;      // written over its old bytes, cut to what was written at commit
    bool grown_ = false;         // written in part in place, grown by the room set aside for it
    bool roomfirst_ = false;     // an append to another user's file: its room looked at first
    off_t oldsize_ = 0;        // the size of a file written over, given back where the write fails
    off_t appendedstart_ = 0;  // the bytes of this append at the file's end, when end > start
    off_t appendedend_ = 0;
    int error_ = 0;
    struct stat opened_ {};  // the file opened where it was looked at
    UnfinishedWrite unfinished_;
    ReplacementLock lock_;  // of a file replaced or rewritten whole, until the write ends
};

}  // namespace ostrel::platform
