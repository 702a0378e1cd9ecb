// Test helpers for starting programs: a scratch folder that writes named
// files with a given mode and stub programs (shell scripts) into itself.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/tests/scratchfolder.h"

namespace ostrel::testing {

class ScratchFiles : public ScratchFolder {
public:
    // Writes the bytes to the named file with the mode; returns its path.
    std::string write(const std::string& name, const std::string& bytes, mode_t mode = 0644) const {
        std::string path = file(name);
        putfile(path, bytes);
        ::chmod(path.c_str(), mode);
        return path;
    }
    // A shell script that can be started as a program; returns its path.
    std::string script(const std::string& name, const std::string& body) const {
        return write(name, "#!/bin/sh\n" + body, 0755);
    }
    // A stand-in xclip that keeps one line of selection in the named file and
    // fails to give text while there is none; returns the selection file.
    std::string xclipstub(const std::string& selectionname) const {
        std::string selection = file(selectionname);
        script("xclip", "case \"$3\" in\n-i) IFS= read -r line; printf '%s' \"$line\" > '" +
                            selection + "';;\n-o) [ -f '" + selection +
                            "' ] || exit 1\n    IFS= read -r line < '" + selection +
                            "'; printf '%s' \"$line\";;\nesac\n");
        return selection;
    }
};

}  // namespace ostrel::testing
