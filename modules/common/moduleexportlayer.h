// The module side of the module interface: the 32 exports (engine/extensions/moduleexports.h),
// which turn the blocks they get into values, ask the module's one library object or one of the
// handlers the module handed out, and turn the answers back into blocks.
//
// A module links this layer and supplies its library class through makemodulelibrary. The
// library object is made by the first export that needs it and destroyed by module_exit; the
// next export makes a fresh one. An exception from the library or a handler leaves the export
// for the program, which makes it a script error as for any module; one of the standard family
// leaves as a plain std::runtime_error with its text.
#pragma once

#include <memory>

#include "engine/interpreter/extensioninterface.h"

namespace ostrel {

// A new object of the module's library class; defined once by each module.
std::unique_ptr<OstrelUserExtension> makemodulelibrary();

}  // namespace ostrel
