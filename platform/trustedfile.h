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

// Looks at the file, at every folder met while the path resolves from the root (a relative path
// from the current folder held open, whose folders up to the root count too, at any depth) and at every
// symbolic link met on the way, at any depth of a chain of links (a link's text may lead through
// further folders and links, each looked at in turn). Each must belong to this user or root. No
// other user may write the file: no write bit for others, and none for its group unless that
// group is its owner's own, holds nobody else and is not widened by an access list (which may
// name others). No other user may write a folder either, unless the folder is sticky: then none
// but the owners of the names in it, checked as above, may remove or replace them. A chain the
// system would refuse (more than 40 links) is absent.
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

// Whether no other user than root can change what the path leads to now, as trustoffile judges
// the way to a file: every folder met while the path resolves belongs to this user or root and no
// other user may write it unless it is sticky, and every link met is this user's or root's; the
// file itself may be anyone's, but one lying in a folder others may write is this user's or root's
// (the sticky bit lets none but them rename or remove it). A link of /proc on the way, whose
// descriptor its process can point elsewhere, makes no such way.
bool isownway(const std::string& path);

// Whether another user than root may make or replace a name in the folder at the path (one she
// may write, sticky or not): the system's loader looks there for the libraries that a library
// lying in it needs ($ORIGIN). True where the folder cannot be looked at.
bool othersmaynameinfolder(const std::string& folder);

// The bytes of a file that trustoffile accepts, opened without waiting (a FIFO or a device put at
// the name is never opened for long, nor read). Anything else is not read: trust tells why
// (absent also where the file cannot be opened or read).
bool readtrustedfile(const std::string& path, std::string& bytes, FileTrust& trust);

// The shared library of a file that trustoffile accepts, loaded with its symbols kept to itself;
// null where it is refused (trust tells why) or the system cannot load it.
void* loadtrustedmodule(const std::string& path, FileTrust& trust);

}  // namespace ostrel::platform
