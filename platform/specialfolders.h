// The folders the system asks the platform for: temporary, documents, application data, the
// running program and the current folder. Linux stand-ins for the Windows special-folder calls.
// Results are raw platform texts; making them absolute and adding separators is the caller's job.
#pragma once

#include <functional>
#include <string>

namespace ostrel::platform {

// The user's home folder: $HOME when it is an absolute path, else (unset, empty or relative) the
// home of the user's password entry when that is absolute; empty when neither is. Never a folder
// taken relative to the current one.
std::string homefolder();

// The home folder of the user's password entry (of the effective user): what a service, `env -i`
// or a scheduler that starts the program without HOME leaves as the only record of it, and the
// user's own whatever the environment says. Empty where there is no entry.
std::string passwordentryhome();

// The folder an XDG variable (such as XDG_CONFIG_HOME) names when it is an absolute path, else
// the folder under the home (such as ".config"); ends in '/'; empty when no home is known.
std::string userfolder(const char* variable, const char* underhome);

// $TMPDIR when set and not empty, else "/tmp/"; always ends in '/'.
std::string systemtempfolder();

// The user's documents folder: $XDG_DOCUMENTS_DIR when absolute, else the XDG_DOCUMENTS_DIR line
// of user-dirs.dirs in the configuration folder, else Documents/ in the home folder when that
// folder exists, else the home folder. Empty when no home folder is known. user-dirs.dirs is read
// only where mayreaduserdirs accepts its path: under a home another user controls, her file would
// choose the folder (and the settings file in it), and her FIFO there would never answer.
std::string documentsfolder(const std::function<bool(const std::string&)>& mayreaduserdirs);

// userfolder("XDG_CONFIG_HOME", ".config").
std::string appdatafolder();

// The full file name of the running program; empty when it cannot be read.
std::string programfilename();

// The current working folder, of any length; false when it cannot be read.
bool currentfolder(std::string& folder);

}  // namespace ostrel::platform
