// Foreign exceptions: those that are no script error, thrown by the C++ library (an invalid
// regular expression, a failed allocation) or by code a script reaches. The evaluator turns them
// into script errors at the node that saw them; whatever runs scripts from outside (the program
// entries, the debugger's evaluation) turns one that still reaches it into an error of the run.
// Both say the same of it.
#pragma once

#include <string>

namespace ostrel {

// The message of the foreign exception in flight as a script error: "exception occured", then
// ": " and its own text ("unknown" when that is empty or null); the bare words for an exception
// that is no std::exception. Only inside a catch block.
std::string foreignexceptionmessage();

// The full text of the error in flight as a run that it ends reports it: a script error's
// position and message, or a foreign exception's message as above. Only inside a catch block.
std::string runerrortext();

// Whether the exception in flight is the regular-expression library's refusal of a pattern.
// Only inside a catch block.
bool isregexexception();

}  // namespace ostrel
