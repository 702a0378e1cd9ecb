// The tests of this folder run scripts that call built-in functions: install them, as the
// program does at start-up, before any test runs.
#include "engine/sysfunctions/installsystemfunctions.h"

namespace {

const bool installed = (ostrel::installsystemfunctions(), true);

}  // namespace
