// The context of the run in progress, defined apart from the runs that set it: what only asks
// for it (a module's release, reported to the run) then brings no evaluator into the extension
// modules, which link the engine's layers one object at a time.
#include "engine/interpreter/runscript.h"

namespace ostrel {

OstrelContextBase* currentcontext = nullptr;

}  // namespace ostrel
