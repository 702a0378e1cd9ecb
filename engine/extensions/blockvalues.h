// Script values to value blocks and back: the serialiser and deserialiser of the module value
// exchange, the argument list and the call position of a module call.
//
// Each side has its own id (theallocation.moduleid: 0 in the program, the module's id in a
// module). A live handler of the own side leaves as a module-object block and is remembered; a
// module-object block of the own id comes back as that remembered handler; one of another
// module becomes a proxy of that module's object.
#pragma once

#include <cstdint>

#include "engine/extensions/moduleblocks.h"
#include "engine/syntax/scriptsource.h"
#include "engine/values/object.h"

namespace ostrel {

// A module-object block for the handler, which is remembered from then on; null for none.
LibraryValueBlock handlertoobjectblock(const OstrelDataHandlerPtr& handler, int64_t moduleid);
// The value as a block stamped with the module id: an empty pointer gives a null block, a
// null-kind value a null handle.
LibraryValueBlock objecttoblock(const OstrelObjectPtr& value, int64_t moduleid);
// A vector block (module id 0) of the arguments, each written with the module id.
LibraryValueBlock argumentstoblock(const OstrelObjectList& arguments, int64_t moduleid);
// "filename", "linenr", "columnnr" and "charpos" as texts; null for no position.
LibraryValueBlock positiontoblock(const ScriptPosition* position);
// Overwrites each field of the position for which the block has a readable member.
void blocktoposition(LibraryValueBlock block, ScriptPosition& position);
// The value a block stands for: a null handle, a malformed block or a structure with a bad
// name gives an empty pointer. Only a module's own objects are handed out by it, each a hold
// that the proxy made here releases: those of the module whose id is giver (the module that
// answers). An object of any other module is lent, passed on by one that keeps its own hold (or
// none), and its proxy releases nothing. A value a module is given, by the program or by another
// module's proxy, has giver 0: the program hands out no object of its own, and a module cannot
// tell who calls it.
OstrelObjectPtr blocktoobject(LibraryValueBlock block, int64_t giver);

}  // namespace ostrel
