// A module the program loaded, reached from inside another module. The program hands a module
// the objects of other modules as module-object blocks, which carry the owning module's id (its
// loader handle); a module's proxy of such an object calls the owner's exports directly, and
// finds them here, through the loader, since nothing of the program's registry is in a module.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/extensions/moduleexports.h"

namespace ostrel {

// The exports of the loaded module whose id that is, held loaded as long as the result lives;
// empty where the loader has no object of that id, or one that is no module (no module_init).
// An id is taken only for a handle the loader gives again, never used as a pointer.
std::shared_ptr<OstrelModuleExports> reachloadedmodule(int64_t moduleid);

// Lets go of every module this module holds, at its end: the proxies of their objects reach
// nothing from then on, as the program's do once a module is gone. Else two modules that hold
// each other's objects stay loaded after their ends, and at the process's end the release of
// one unloads the other, which unloads the first while its code is still running.
void letgoreachedmodules() noexcept;

}  // namespace ostrel
