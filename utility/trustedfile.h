// Whether a file may be run as code of the running user: no other user can have chosen its bytes
// or can change them, or the file at its name, before it is loaded. Root counts as no other user.
// The layers above see the platform's rule (platform/trustedfile.h) through this one, and load
// the libraries scripts name through the platform's gate.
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

// As trustoffile, for a folder: the folder itself is judged as the folders on its way are (a
// sticky one may be written by others). absent where the path names no folder.
FileTrust trustoffolder(const std::string& path);

// Whether the program may use a file it keeps for the user under the home and the XDG folders
// (settings, the deferred-delete list, the trash, the clipboard store): trustoffile where a
// regular file is there, else trustoffolder of the nearest folder at or above the path that
// exists, since whatever the program makes or finds below it is then as safe as that folder.
// So the file and every folder from the root down to it count, the home and those above it
// included. foreign where the program must not use it; absent only for an empty path or one
// whose current folder cannot be known.
FileTrust trustofuserfile(const std::string& path);

// The bytes of a file that trustoffile accepts, read from the very file that was judged; false
// (and no bytes) where it is refused, gone or cannot be read, trust telling why (absent also
// where the file cannot be opened or read).
bool readtrustedfile(const std::string& path, std::string& bytes);
bool readtrustedfile(const std::string& path, std::string& bytes, FileTrust& trust);

// A shared library that a script names itself, loaded (dlopen with flags) under the rule of a
// shared folder alone: the script chose the file, as it chooses a file it reads, and may name a
// system library by its soname (no '/'), which the system's loader finds on its own search path.
// Null where refused or the system cannot load it.
void* loadnamedlibrary(const std::string& path, int flags);
// Unloads a library loadnamedlibrary loaded (dlclose), with what the load held for it.
void freenamedlibrary(void* library);

}  // namespace vivuzaderez
