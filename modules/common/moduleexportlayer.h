// The module side of the module interface: the 32 exports (engine/extensions/moduleexports.h),
// which turn the blocks they get into values, ask the module's one library object or one of the
// handlers the module handed out, and turn the answers back into blocks.
//
// A module links this layer and supplies its library class through makemodulelibrary. The
// library object is made by the first export that needs it and destroyed by module_exit; the
// next export makes a fresh one. No exception leaves an export: each one that meets an
// exception answers false or null.
#pragma once

#include <memory>

#include "engine/interpreter/extensioninterface.h"

namespace ostrel {

// A new object of the module's library class; defined once by each module.
std::unique_ptr<OstrelUserExtension> makemodulelibrary();

}  // namespace ostrel
