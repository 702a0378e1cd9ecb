// What a file has beside its bytes, carried from one open file to another: its extended
// attributes (the access control list, user.* tags, security labels) through the system's xattr
// calls, the permissions its access control list leaves the file's group, whether the system
// would let a file's name be removed, and what a shared folder lets a writer follow or write.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace ostrel::platform {

// Gives to every extended attribute that from has, with from's value, and takes away an access
// control list that from lacks (one to got from its folder's default list). False when one could
// not be set or taken away (no permission, a file system that holds none); to may then hold some
// of them.
bool copyextendedattributes(int from, int to);

// The file's permission bits (of mode, which fstat gave for it) as its owning group has them in
// effect: with an access control list the mode's group bits are the list's mask, which also
// bounds the named users and groups, while the owning group's own entry may allow less.
mode_t effectivepermissions(int fd, mode_t mode);

// Whether the system would let the name be removed: its folder writable and searchable by this
// process, not on a read-only mount, no sticky folder's rule against it, neither the file nor
// its folder immutable or append-only, and the name no mount point. Where a look cannot tell,
// the answer is yes, and the removal itself decides.
bool mayremove(const std::string& path);

// A sticky folder lets only the owner of a file, the folder's owner or root remove or replace it.
bool stickyforeign(int folder, const struct stat& file);

// Whether the folder keeps every name it has (append-only, which still takes new files, or
// immutable): no name there is renamed over or removed, not even by root, so that a temporary
// file made there could neither replace its file nor be taken away again. folder may be O_PATH.
// False where the file system does not tell.
bool keepsnames(int folder);

// What keeps a replacement from taking the file's name in the folder: EPERM for a sticky folder's
// rule (stickyforeign) or a folder that keeps its names (keepsnames), 0 where neither does. One
// look at the folder, which may be O_PATH.
int replacementrefusal(int folder, const struct stat& file);

// Whether a shared folder (sticky and world-writable, as /tmp) keeps this process from following
// the link, or writing the regular file or FIFO, that entry (its status, not followed) tells of:
// there, what another user put is followed or written only where it belongs to this process's user
// or to the folder's owner (folder, a descriptor of it, may be O_PATH). This is the system's own
// guard (fs.protected_symlinks, fs.protected_regular), kept whatever the system's settings, and
// also for the links a writer follows itself, where the system's guard never applies: another user
// cannot steer a write into a file of her choosing, nor take its bytes in a file she made ahead.
// Root is held to it too. own, where given, tells for a link, regular file or FIFO whether it
// belongs to this process's user (the look the rule takes anyway).
bool sharedfolderrefuses(int folder, const struct stat& entry, bool* own = nullptr);

}  // namespace ostrel::platform
