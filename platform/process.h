// Starting and running other programs without a shell in between, except
// where running a shell command is the point (runshellcommand).
//
// Programs started here never inherit our standard streams unless a pipe is
// asked for or our standard error is to be shared, and no child is left
// behind as a zombie.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::platform {

// Splits a command line into arguments the way Windows programs split theirs:
// blanks and tabs separate, double quotes group (a doubled quote inside
// quotes is a literal quote), 2n backslashes before a quote are n backslashes
// and the quote groups, 2n+1 are n backslashes and a literal quote, other
// backslashes are literal. The first argument (the program) knows no
// backslash escapes: it runs to the next blank, or when quoted to the next
// quote.
std::vector<std::string> splitcommandline(const std::string& commandline);
// The same rules for a text of arguments only, without a program name.
std::vector<std::string> splitcommandarguments(const std::string& arguments);

// Starts the program at exactly this path (a name without '/' is taken in the
// current folder, never searched) with the given arguments, in a session of
// its own, with standard input, output and error on /dev/null, and does not
// wait for it. Returns 0 or the errno value of the failure.
int startdetached(const std::string& path, const std::vector<std::string>& argv);

// Where a program's standard error goes: nowhere, or where ours goes.
enum class ErrorStream { discarded, shared };

// Runs a program with the arguments and waits for it. A program name without
// '/' is searched along PATH. When input is given it is written to the
// program's standard input, otherwise that is /dev/null; when output is given
// the program's standard output is collected into it, otherwise it goes to
// /dev/null. Standard error goes to /dev/null unless it is to be shared.
// Returns 0 or the errno value of a failure to start; the program's exit code
// is in exitcode.
int runprogram(const std::string& program, const std::vector<std::string>& argv,
               const std::string* input, std::string* output, int32_t& exitcode,
               ErrorStream errors = ErrorStream::discarded);

// Runs a command line through /bin/sh -c, collects its standard output
// (NUL bytes included) and waits for it, as runprogram does. Its standard
// input is /dev/null, so that it neither eats input meant for us nor waits
// for it; its standard error is ours, so that what it says of a failure is
// seen (a command line that wants it silent says so itself). False when the
// shell cannot be started.
bool runshellcommand(const std::string& commandline, int32_t& exitcode, std::string& output);

// Puts SIGCHLD back to its default action where the program was started with it ignored (or
// with SA_NOCLDWAIT): the system would then reap every program we start, and waiting for one
// would never give its exit code. For a program's main, before any program is started.
void keepchildexitcodes();

// The exit code of a wait status: the exit status, or 128 + the signal number
// for a program ended by a signal.
int32_t exitcodeofstatus(int status);

// The system's message for an errno value, without a line break; empty for 0
// and for a value the system does not know.
std::string errortext(int code);

}  // namespace ostrel::platform
