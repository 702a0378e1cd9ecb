// Names that lead to one entry of a folder under another spelling, as on volumes that ignore case
// (FAT, exFAT): whether a folder lists a name as it is spelled, and whether two names are one
// file where the volume gives each spelling a file of its own (FUSE gives each name it was asked
// for its own inode number), which the system's test of one file (descriptorio.h) misses.
#pragma once

#include <string>

namespace ostrel::platform {

// Whether the folder lists the path's last name spelled as it is, and every folder above it
// (its links resolved) the name of the next; true too for "." and "..", false where a folder
// cannot be read (one the user may search, not list).
bool islistedasspelled(const std::string& path);

// Whether two paths (links not followed) are one regular file under two spellings that the
// volume tells apart by their inode numbers only: of one device and alike in every other thing
// it tells of them, and one of the names not spelled as its folder lists it (or in a folder that
// cannot be listed: two files taken for one lose only a rename's wait for a lock, one file taken
// for two is lost where the rename holds the destination open).
bool areotherspellings(const std::string& a, const std::string& b);

}  // namespace ostrel::platform
