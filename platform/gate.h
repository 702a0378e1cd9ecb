// The gate a file or folder operation passes before it touches a path: open for reading or
// writing, remove, make a folder, rename, list a folder, look at what a name holds, load a
// module, run a program. It applies the shared-folder rule in this one place:
//
//   In a shared folder (sticky and world-writable, as /tmp) a symbolic link is followed only
//   where it belongs to the running user or to the folder's owner: at the name, as a folder on
//   the path's way, and anywhere along the chain a link's text starts. Root is held to it too,
//   whatever the system's fs.protected_symlinks says, also for the links the program follows
//   itself. A write also leaves another user's existing file there alone. A path the rule
//   refuses fails with EACCES before anything changes, and so, failing closed, does a path the
//   gate cannot walk to its end: with the error of a look that failed on the way (ENOENT for a
//   missing folder), EACCES for a link text too long to be a path, and ELOOP, as the system's
//   own open, for more links than the system follows in one path (40, counted as it counts
//   them). The walk goes one name at a time from the folders it holds open, so that what it
//   judged is what it opens. A name an operation acts on itself (the link a removal or a
//   rename's source takes away) is not followed: only its way is held to the rule, so a delete
//   removes a link, never what it names.
//
// Where no link lies on a path's way the gate costs a read no system call of its own, and the
// rest the open and close of the name's folder: the system is asked to refuse every link
// (openat2), and the rule is walked link by link only where it does.
#pragma once

#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace ostrel::platform {

// The folder part of a path: "." for a bare name, "/" for a name in the root.
std::string parentfolder(const std::string& path);

// The name a chain of symbolic links ends at, which need not exist: the path itself when it
// names no link. A chain that does not end (a loop) gives the last link tried. A link the system
// resolves itself (those of /proc) ends the chain too: systemlink, when given, tells whether one
// was met.
std::string followlinks(const std::string& path, bool* systemlink = nullptr);

// As followlinks, for a write: false, with errno EACCES, where the rule refuses a link on the
// way or the existing file at the chain's end, or with the error of a walk that could not go on.
bool followlinksforwriting(const std::string& path, std::string& target,
                           bool* systemlink = nullptr);

// The folder that holds the path's last name (the folder itself where the path names no entry),
// opened (O_PATH) as the gate walked to it under the rule: a folder on the way swapped for a link
// since an earlier look is not followed. -1 with errno where refused or failed.
int openholdingfolder(const std::string& path);

// The link of /proc that the path's chain ends at (followlinks' systemlink), opened with the flags
// where the gate walks to it again under the rule, in the folder that holds it: a folder on the
// way swapped for another user's link since the look is not followed. -1 with errno where refused
// or failed, EAGAIN where the chain ends elsewhere now.
int opensystemlink(const std::string& path, int flags, mode_t mode);

// Whether the folder that holds path keeps a writer from following or writing entry, the status
// of what path names (or of the file opened by it), as sharedfolderrefuses tells.
bool sharedfolderrefusesat(const std::string& path, const struct stat& entry);

namespace gate {

// Whether the rule lets every link met while resolving the path be followed, the name's own
// included (follow) or not; false with errno EACCES where it refuses one.
bool mayfollow(const std::string& path, bool follow = true);

// open(path, flags) of a file to read, with open's result and errno. Flags holding O_NONBLOCK
// wait for another program's lease all the same (openwaitingforlease).
int openforreading(const std::string& path, int flags);
// The file the path's links lead to, opened for writing in place (atomicfile.h's openforwriting).
int openforwriting(const std::string& path, int flags, mode_t mode);

// unlink and rmdir: a link at the name is removed itself. False with errno where refused or
// failed.
bool remove(const std::string& path);
bool removefolder(const std::string& path);
// unlink of a file the deferred-delete list names by an absolute path, which may be longer than
// the system takes whole (walkanypath: listed from a current folder deeper than a path can name),
// its way held to the rule as remove's. True where no file or link is left at the name: removed,
// or none there (a folder missing on the way, something else at the name).
bool removelisted(const std::string& path);
// mkdir; a link at the name is never followed by it.
bool makefolder(const std::string& path, mode_t mode);
// rename: the source's name is taken as it is (a link there moves), the destination's way is
// held to the rule as a write's is.
bool rename(const std::string& from, const std::string& to);

// opendir of the folder the path names; nullptr with errno where refused or failed.
DIR* openfolder(const std::string& path);

// stat (follow) or lstat of the path under the rule. What a file holds beside its bytes (mode,
// owner, times, extended attributes) is changed only through a descriptor the gate opened.
bool status(const std::string& path, struct stat& result, bool follow = true);

// dlopen of a module file; nullptr where refused or failed. A bare name (no '/') is a system
// library by its soname, which the system's loader looks for on its own search path. A path is
// opened (without waiting on a FIFO), judged as opened and loaded as that file (loadheldmodule),
// so that a file made at the name since is never taken. Another user's file lying directly in a
// shared folder, at the name or at the end of its links, is never loaded or started (below):
// ENOENT, as for a missing file; what is no regular file fails with EACCES. A link of /proc
// (/proc/PID/fd/N) is held to the rule of the name its file has, or had where it has none now.
void* loadmodule(const std::string& path, int flags);
// dlopen of the module file a descriptor holds, which the caller opened by path and judged. By
// path where no other user can change what it leads to (ownway: isownway of trustedfile.h, which
// the module rule implies) and it leads to that file, unless it holds a '$' (the loader reads
// $ORIGIN, $LIB and $PLATFORM in it as folders of its own) or names a folder others may write
// (othersmaynameinfolder: there the loader would take her library for one the module needs): the
// module then knows itself by its path (dladdr) and finds the libraries beside it through its own
// folder ($ORIGIN), as where the system loads it. Elsewhere by the descriptor's name in /proc, which the loader then knows the
// module by: the descriptor is held until the module is unloaded (unloadmodule), so that the name
// stays true. Without /proc (a bare chroot) by path, which the caller found to lead to the same
// file (ENOENT for one with a '$'). nullptr where refused or failed.
void* loadheldmodule(int fd, const std::string& path, bool ownway, int flags);
// dlclose of a module the gate loaded, with the descriptor it was loaded through once the module
// is gone.
void unloadmodule(void* module);
// A new hold (dlopen) on an object the loader has loaded already, by the handle it gave for it,
// taken by a name the loader knows the object by, so that nothing is loaded or opened; nullptr
// where it has no object of that handle. dlclose lets the hold go.
void* holdloadedmodule(const void* handle);
// The file a loaded object's handle stands for, for messages: the name the loader knows it by,
// except where that is the name of a descriptor (a module loaded by loadheldmodule), which names
// no file once the descriptor is closed: then the path of the file the system mapped it from.
// Empty for no handle.
std::string loadedmodulefile(void* handle);
// posix_spawn of a program file into pid, with posix_spawn's result (EACCES where refused,
// ENOENT for another user's file in a shared folder, as loadmodule). A bare name is looked for on
// PATH only, as posix_spawnp does. A path is opened and judged as loadmodule's, and the file
// opened is started, with the caller's arguments: by the path where no other user can change
// what it leads to (isownway) and it leads to that file, as the system starts it; elsewhere by
// its name in /proc, reached through its folder's descriptor (a link of /proc's file through its
// own), which the child holds until its exec, so the caller's actions must leave descriptors
// above 2 open. A file the system hands to an interpreter by that name (a script, a binfmt_misc
// handler's program: anything but an ELF binary of this machine's class and architecture) keeps
// that descriptor open in the child for the interpreter.
int startprogram(pid_t& pid, const std::string& path, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const arguments[],
                 char* const environment[]);

}  // namespace gate

}  // namespace ostrel::platform
