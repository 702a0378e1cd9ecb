// The file chooser's file types as the filter text of FLTK's file chooser.
#pragma once

#include <string>
#include <vector>

#include "platform/desktopdialogs.h"

namespace ostrel::platform {

struct FltkFilter {
    // One "name\tpatterns" line a type with patterns, "*.txt;*.md" as "{*.txt,*.md}".
    std::string filter;
    // The entry for every file that both of FLTK's choosers (its own and the GTK one) add after
    // the filter's types: the name of the script's own type for every file ("*.*" or "*") with
    // "(*)", which then is left out of the filter, so that no chooser shows two such entries.
    std::string everyfile;
};

// The patterns of one file type, those between its semicolons without the blanks around them:
// "*.txt; *.md" is "*.txt" and "*.md". "*.*" is "*" (FLTK matches it only to names with a dot);
// empty patterns and repeated ones are left out.
std::vector<std::string> filepatterns(const std::string& patterns);

// The chooser shows each type as its name followed by "(patterns)", so a name that already
// ends in its patterns loses them. The choosers take a type's patterns from the first
// parentheses of what they show: those of the name itself become brackets.
FltkFilter fltkfilter(const std::vector<FileType>& types);

}  // namespace ostrel::platform
