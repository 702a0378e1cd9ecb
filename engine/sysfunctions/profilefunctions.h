// Ini-profile functions: writeprofilestring, getprofilestring, writeprofilebool and
// getprofilebool read and write values in ini files; getdefaultprofilepath names the settings
// file of the program that runs the script.
#pragma once

#include <span>

namespace ostrel {

struct SystemFunctionRow;

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> profilefunctionrows();

}  // namespace ostrel
