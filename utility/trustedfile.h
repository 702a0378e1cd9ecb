// Whether a file may be run as code of the running user: no other user can have chosen its bytes
// or can change them, or the file at its name, before it is loaded. Root counts as no other user.
// The layers above see the platform's rule (platform/trustedfile.h) through this one.
#pragma once

#include <string>

namespace vivuzaderez {

enum class FileTrust {
    trusted,  // a regular file that only this user and root can have made or can change
    absent,   // nothing there that could be loaded: no such name, or no regular file
    foreign,  // a regular file that another user owns or may change
};

// Looks at the file, at every folder met while its path resolves from the root and at every
// symbolic link met on the way, at any depth of a chain of links. Each must belong to this user
// or root. No other user may write the file: no write bit for others, and none for its group
// unless that group is its owner's own, holds nobody else and is not widened by an access list
// (which may name others). No other user may write a folder either, unless the folder is sticky:
// then none but the owners of the names in it, checked as above, may remove or replace them.
FileTrust trustoffile(const std::string& path);

}  // namespace vivuzaderez
