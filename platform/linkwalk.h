// The walk of a path one name at a time from descriptors, as the system resolves it: each name is
// opened in the folder the walk holds without following it, a link's text is read from the link
// that was looked at, and links are counted as the system counts them in one path. The shared-
// folder rule (gate.h) is held against each link met, and against a write's existing file. The
// walk fails closed: a look that fails, a link text too long to be a path, or more links than the
// system follows refuse the path before anything is done with it.
#pragma once

#include <sys/stat.h>

#include <string>

namespace ostrel::platform {

// What the walk holds to the rule: nothing, its links, or its links and the existing file at the
// end (a write's).
enum class Guard { none, links, linksandfile };

// Where a walk ended: an entry name in a folder held open, or the folder itself.
class WalkEnd {
public:
    WalkEnd() = default;
    WalkEnd(const WalkEnd&) = delete;
    WalkEnd& operator=(const WalkEnd&) = delete;
    ~WalkEnd();

    // The folder that holds the end (O_PATH), -1 before the walk reached one.
    int folder() const { return folder_; }
    // The end's name in the folder; empty where the path names the folder itself (".", "..", a
    // trailing '/').
    const std::string& name() const { return name_; }
    // The path with the links at its name followed, as text: its folders as the path spells them.
    const std::string& chain() const { return chain_; }
    // The end is a link of /proc, which the system resolves itself (its text may be no path).
    bool systemlink() const { return systemlink_; }
    // Hands the folder over to the caller, who closes it.
    int release();
    // The end's status (not followed), where an entry is there.
    bool exists() const { return exists_; }
    const struct stat& status() const { return status_; }
    // The end is a regular file (or FIFO) of the user's own, as a write's walk (Guard::
    // linksandfile) found it.
    bool own() const { return own_; }

private:
    friend class PathWalk;
    void hold(int folder);

    int folder_ = -1;
    std::string name_;
    std::string chain_;
    bool systemlink_ = false;
    bool exists_ = false;
    bool own_ = false;
    struct stat status_ {};
};

// Walks the path to its end, following a link at its name where followlast says so. False with
// errno where the rule refuses a link (EACCES), a look fails (its error; EACCES where it cannot
// tell), a link's text is too long for a path (EACCES) or the path holds more links than the
// system follows (ELOOP). A name missing at the end is no failure: exists() tells.
bool walkpath(const std::string& path, bool followlast, Guard guard, WalkEnd& end);
// As walkpath, also for a path longer than the system takes whole (PATH_MAX, where walkpath fails
// with ENAMETOOLONG, as the system's own calls): one the program keeps itself, which a current
// folder deeper than a path can name made that long, is walked name by name all the same.
bool walkanypath(const std::string& path, bool followlast, Guard guard, WalkEnd& end);

// openat2 of the path with every link refused on the way and at the name; -1 with errno ELOOP
// where it met a link. Once this run found openat2 of no use (walkafteropenat2), -1 with ENOSYS
// without a system call.
int openwithoutlinks(int folder, const std::string& path, int flags, mode_t mode = 0);

// Whether a failed openwithoutlinks leaves the path to be walked name by name: it met a link, or
// this run cannot use openat2 at all. A system without it answers ENOSYS, and container runtimes'
// and service managers' seccomp filters answer a call they do not know with EPERM, EACCES or
// ENOSYS; which holds is found out once a run, by an openat2 of the root, and where it is of no
// use no later path asks it. Any other failure is the path's own, met before a link could be
// followed.
bool walkafteropenat2(int error);

}  // namespace ostrel::platform
