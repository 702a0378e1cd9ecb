// The library's own checks: the string library with the XML tag, the text
// conversions and the dates and times, run through the unit-test registry.
// The console program registers them, with the engine's script suites
// between the string group and the conversion group, and runs the registry
// with its name filter.
#pragma once

#include <string>

#include "utility/unittest.h"

namespace vivuzaderez {

// The three groups; each checks what the filter selects and returns true.
bool runstringtests(vyunittest& tests, const std::string& filter);
bool runstringconversiontests(vyunittest& tests, const std::string& filter);
bool rundatetests(vyunittest& tests, const std::string& filter);

// Append one group to the program's registry (each call appends once more).
void registerstringtests();
void registerstringconversiontests();
void registerdatetests();

}  // namespace vivuzaderez
