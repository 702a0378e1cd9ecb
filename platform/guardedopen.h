// Readying a name for a library that opens its files by name itself (SQLite opens a database,
// its journal, its write-ahead log and its shared-memory index so): the rule of a shared folder
// (sticky and world-writable, as /tmp) is applied just before that open, such that the open then
// meets what was looked at.
#pragma once

#include <sys/types.h>

#include <string>

namespace ostrel::platform {

// Whether a library may now open path itself, not following a link at its end. False, with errno
// EACCES, where a link on the way or the file at the name is what a shared folder keeps a writer
// from following or writing (followlinksforwriting in atomicfile.h); ELOOP where the name is a
// link; ENOENT where it is missing and create is not set. A missing file is made here, empty and
// exclusively, with mode (less the umask) when create is set: another user's file put at the free
// name after the look is refused, not opened. What passes stays: in a shared folder nobody but its
// owner and the folder's may remove or replace a file, so the library's open finds this one.
bool claimforopen(const std::string& path, bool create, mode_t mode);

}  // namespace ostrel::platform
