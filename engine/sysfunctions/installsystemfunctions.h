// Hands the interpreter its built-in functions: the registry, the dispatcher and the two
// handlers the "in" and "=~" operators borrow, behind the interpreter's BuiltinFunctions.
#pragma once

namespace ostrel {

// Installs the system functions for every later script run; call once at start-up, before
// any script runs. Installing again changes nothing.
void installsystemfunctions();

}  // namespace ostrel
