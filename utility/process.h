// Starting programs for scripts: the program part of a command line, whether
// the command interpreter runs a name itself, the search along PATH, opening
// a document or program with its associated application, starting a command
// line without waiting, running one while capturing its output, and the
// message pump that lets window messages through while a script waits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vivuzaderez {

// The program part of a command line: the quoted text when it starts with a
// quote, otherwise up to the first blank, tab, CR or LF; trimmed.
std::string extractcommandprogram(const std::string& commandline);

// True for a name ending in ".exe", ".com" or ".bat" (enclosing quotes
// removed, any letter case) and for the command interpreter's built-in
// commands, which are kept as names only and start nothing.
bool isexecutablecommand(const std::string& program);

// The folders of PATH in order, split at ':'; an empty field stands for the
// current folder and is kept as an empty text. None when PATH is unset or
// empty.
std::vector<std::string> searchpathfolders();

// Finds the program a name stands for, as the system's own search does: a
// name with '/' is the file it names; a bare name is looked up in the folders
// of PATH only, never in the current folder unless PATH names it. True with
// the path of the first regular file the user may execute (a file that cannot
// be run does not hide one further on); no extension is added.
bool findprograminpath(const std::string& program, std::string& fullpath);

// The system's message for an errno value; empty for 0 or an unknown value.
std::string systemerrortext(int32_t code);
// systemerrortext of errno.
std::string lasterrortext();

// Opens the file with its associated application (xdg-open), or starts it
// with the parameters when it is an executable program: a bare name stands
// for the program findprograminpath finds, else for a document of the current
// folder, which is opened, never started. On failure the error text says why,
// in the words of the "vyprocess" messages; a name with a NUL byte is an
// invalid name.
bool shellopenfile(const std::string& file, std::string& error, const std::string& parameters = "");

// Starts the command line as a new process and does not wait for it. The
// program started is exactly the file that findprograminpath finds for the
// program part, with its arguments split by the Windows rules; no shell runs
// in between. A bare name found nowhere on PATH starts nothing and fails with
// the system's text for a missing file.
bool startprogram(const std::string& commandline, std::string& error);
// The same for a program that the caller has already looked up and checked:
// exactly that file is started.
bool startprogram(const std::string& commandline, std::string& error,
                  const std::string& programpath);

// Runs the command line through /bin/sh and waits for it; output receives
// its standard output, exitcode its exit code (128 + the signal number when a
// signal ended it). False, with exit code 1 and no output, when it cannot be
// run at all.
bool runandcaptureoutput(int32_t& exitcode, std::string& output, const std::string& commandline);

// Waits 50 ms, then dispatches at most 5 pending window messages. False once
// a quit message has been seen: that call leaves the quit message in the
// queue, and every later call returns false at once.
bool dispatchpendingmessages();

}  // namespace vivuzaderez
