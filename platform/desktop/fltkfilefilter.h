// The file chooser's file types as the filter text of FLTK's file chooser.
#pragma once

#include <string>
#include <vector>

#include "platform/desktopdialogs.h"

namespace ostrel::platform {

// One "name\tpatterns" line a type with patterns, "*.txt;*.md" as "{*.txt,*.md}". The chooser
// shows each as the name followed by "(patterns)", so a name that already ends in its patterns
// loses them; "*.*" matches every name, as "*" does here, and a type of "*" keeps the chooser
// from adding an "All Files" entry of its own.
std::string fltkfilter(const std::vector<FileType>& types);

}  // namespace ostrel::platform
