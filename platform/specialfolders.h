// The folders the system asks the platform for: temporary, documents, application data, the
// running program and the current folder. Linux stand-ins for the Windows special-folder calls.
// Results are raw platform texts; making them absolute and adding separators is the caller's job.
#pragma once

#include <string>

namespace ostrel::platform {

// $TMPDIR when set and not empty, else "/tmp/"; always ends in '/'.
std::string systemtempfolder();

// The user's documents folder: $XDG_DOCUMENTS_DIR, else the XDG_DOCUMENTS_DIR line of
// user-dirs.dirs in the configuration folder, else $HOME/Documents when that folder exists, else
// $HOME/. Empty when no home folder is known.
std::string documentsfolder();

// $XDG_CONFIG_HOME, else $HOME/.config/; empty when neither is known.
std::string appdatafolder();

// The full file name of the running program; empty when it cannot be read.
std::string programfilename();

// The current working folder, of any length; false when it cannot be read.
bool currentfolder(std::string& folder);

}  // namespace ostrel::platform
