// The debugger's command language: the command words, the parsing of a command line and of a
// code location, the execution of one command on the stopped context, the help text and the
// listings of variables and of the call stack. The command loop of the debugger base hands every
// line it reads to executedebuggercommand; a windowed front end may call it directly.
#pragma once

#include <cstdint>
#include <string>

#include "engine/interpreter/abstractdebugger.h"

namespace ostrel {

class OstrelContextBase;

// The codes parsedebuggercommand gives.
enum DebuggerCommandCode : int32_t {
    command_help = 1,
    command_return = 2,
    command_list = 3,
    command_continue = 4,
    command_quit = 5,
    command_stepinto = 6,
    command_stepover = 7,
    command_breakpoint = 8,
    command_removebreakpoint = 9,
    command_watch = 10,
    command_removewatch = 11,
    command_print = 12,
    command_printvariables = 13,
    command_printcallstack = 14,
};

// Reads the command word (ASCII letters and "-") after blanks. Without a word: false, code and
// cursor untouched. Otherwise the cursor moves past the word and the blanks after it, and the
// result tells whether the word is a command (any letter case).
bool parsedebuggercommand(const char*& cursor, int32_t& code);

// Parses and runs one command line. With print set, the error text (when there is one) or else
// the output text is printed through the front end.
DebuggerCommandResult executedebuggercommand(OstrelContextBase& context,
                                             const std::string& commandline, bool print);

// The help lines of the command the argument names, or all of them.
std::string debuggerhelptext(const std::string& argument);

// A code location: an optional file name (quoted, ending in ".ostrel", or the text before the
// first digit, to which ".ostrel" is added), an optional ":" and a line number, then only
// blanks. The line is -1 and the file name empty unless read.
bool parsecodelocation(const std::string& text, std::string& filename, int32_t& line);

// Every scope, outermost first, with its variables whose names contain the filter (any case); a
// value whose debug text fails is listed with the failure's text.
std::string variableslisting(OstrelContextBase& context, const std::string& filter);

// The calls now running, outermost first, then the current node.
std::string callstacklisting(OstrelContextBase& context);

}  // namespace ostrel
