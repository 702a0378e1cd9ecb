// The running user's own home in place of another user's. A run whose environment still names
// her home or XDG folders (sudo -E, su) must not hand them to what reads them by itself: the
// libraries it loads (fontconfig's configuration and caches, the toolkit's preferences) and the
// programs it starts (xdg-open's associations) would take her files as the user's own. So where
// HOME, or a folder an XDG variable names, fails the rule of the files kept for the user
// (trustofuserfile), the process's environment takes the home of the user's password entry and
// loses the failing XDG variables, before anything else reads them.
#pragma once

#include <string>
#include <vector>

namespace ostrel::platform {

struct HomeReplacement {
    bool homereplaced = false;
    std::string home;                  // what HOME names from then on; empty where it is unset
    std::vector<std::string> dropped;  // the XDG variables taken away, sorted

    bool needed() const { return homereplaced || !dropped.empty(); }
};

// What the environment as it is needs: nothing where HOME and every folder the XDG variables
// name (each of a list such as XDG_DATA_DIRS) pass. A relative one counts from the current
// folder, in HOME and in the XDG variables of folders (XDG_*_HOME, XDG_*_DIR, XDG_*_DIRS); in
// another XDG variable only an absolute path counts as a folder. Each entry of a variable given
// twice counts. Changes nothing.
HomeReplacement foreignhome();

// Puts the replacement into the process's environment.
void replacehome(const HomeReplacement& replacement);

}  // namespace ostrel::platform
