// Whether a file may be taken as code or settings of the running user: no other user can have
// chosen its bytes or can change them, or the file at its name, before it is read or loaded. Root
// counts as no other user. Also the read and the load of such a file, which take nothing else.
#pragma once

#include <string>

namespace ostrel::platform {

enum class FileTrust {
    trusted,  // a regular file that only this user and root can have made or can change
    absent,   // nothing there that could be taken: no such name, or no regular file
    foreign,  // a regular file that another user owns or may change, or on a way she controls
};

// Looks at the file, at every folder met while the path resolves from the root and at every
// symbolic link met on the way, at any depth of a chain of links (a link's text may lead through
// further folders and links, each looked at in turn). Each must belong to this user or root. No
// other user may write the file: no write bit for others, and none for its group unless that
// group is its owner's own, holds nobody else and is not widened by an access list (which may
// name others). No other user may write a folder either, unless the folder is sticky: then none
// but the owners of the names in it, checked as above, may remove or replace them. A chain the
// system would refuse (more than 40 links) is absent.
FileTrust trustoffile(const std::string& path);

// The bytes of a file that trustoffile accepts, opened without waiting (a FIFO or a device put at
// the name is never opened for long, nor read). Anything else is not read: trust tells why
// (absent also where the file cannot be opened or read).
bool readtrustedfile(const std::string& path, std::string& bytes, FileTrust& trust);

// The shared library of a file that trustoffile accepts, loaded with its symbols kept to itself;
// null where it is refused (trust tells why) or the system cannot load it.
void* loadtrustedmodule(const std::string& path, FileTrust& trust);

}  // namespace ostrel::platform
