// The run of one script for the console program: the console's own context class, the
// listings of the -source, -scanner, -parser and -lines switches, the syntax check, the options
// and positional arguments turned into script variables, the run itself and the profile
// summary, and the one result text that main prints or tests.
#pragma once

#include <string>

#include "engine/interpreter/contextbase.h"

namespace ostrel {

// The console program's context: console scripts may read, write and include every file and
// start every command.
class VyCommandlineScript : public OstrelContextBase {
public:
    ~VyCommandlineScript() override;
    bool checkfileaccess(const std::string& path, char mode) override;
    bool checkexecutecommand(const std::string& command, std::string& error) override;
};

// What one run leaves for main: the result text (the value's text, empty, or a text holding
// "<error>") and whether the run ended in an error. The flag, not the text, decides the exit
// code: a script may well return a text that contains "<error>".
struct ConsoleRunResult {
    std::string text;
    bool failed = false;
};

// Runs the script text under the source name on the large-stack thread.
ConsoleRunResult runconsolescript(const std::string& sourcename, const std::string& scripttext);

// The run itself, on the caller's thread.
void runscripttext(const std::string& sourcename, const std::string& scripttext,
                   ConsoleRunResult& result);

// Writes the tree dump of a second parse of the text, under an empty source name, to standard
// output; "<nothing>" and a line end when there is no tree.
void printparsetree(const std::string& scripttext);

}  // namespace ostrel
