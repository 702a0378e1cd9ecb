// The recycle bin on Linux: the freedesktop trash of the user ($XDG_DATA_HOME/Trash).
#pragma once

#include <string>

namespace ostrel::platform {

// Moves one file into the trash folder's files/ under a free name and records where it came from
// and when in info/<name>.trashinfo, so a file manager can restore it. Across devices the file
// is copied and the original removed. When the file cannot be trashed it stays where it is and
// the result is false with the reason; the file is never deleted instead.
bool movetotrash(const std::string& path, std::string& error);

// The trash folder in use: $XDG_DATA_HOME/Trash, else .local/share/Trash in the home folder;
// empty when neither is known.
std::string trashfolder();

}  // namespace ostrel::platform
