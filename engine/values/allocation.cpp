// The allocation registry and the lookups of remembered handlers, logged to
// the file's log so that a module exchange can be traced afterwards.
#include "engine/values/allocation.h"

#include <cstdint>
#include <string>
#include <utility>

#include "utility/logfile.h"
#include "utility/numbertext.h"

namespace ostrel {

OstrelAllocation theallocation;

OstrelAllocation::~OstrelAllocation() {
    // A handler released here may run code that asks the registry again; it
    // must find a whole (empty) map, not one that is being torn down.
    std::map<int64_t, OstrelDataHandlerPtr> released;
    released.swap(rememberedhandlers);
    released.clear();
}

int64_t datahandlerid(const OstrelDataHandler* handler) {
    return static_cast<int64_t>(reinterpret_cast<uintptr_t>(handler));
}

void rememberdatahandler(const OstrelDataHandlerPtr& handler) {
    if (!handler) return;
    const int64_t id = datahandlerid(handler.get());
    vivuzaderez::logline("remember datahandler [" + vivuzaderez::hugeval2str(id) + "]", false);
    theallocation.rememberedhandlers.insert_or_assign(id, handler);
    ++theallocation.handouts[id];
}

void forgetdatahandler(int64_t id) {
    const auto found = theallocation.handouts.find(id);
    if (found == theallocation.handouts.end()) return;
    if (--found->second > 0) return;
    theallocation.handouts.erase(found);
    // The handler may run code that asks the registry again once it is out of the map.
    OstrelDataHandlerPtr released = std::move(theallocation.rememberedhandlers[id]);
    theallocation.rememberedhandlers.erase(id);
}

OstrelDataHandlerPtr getremembereddatahandler(int64_t id) {
    if (id == 0) return nullptr;
    const auto found = theallocation.rememberedhandlers.find(id);
    if (found == theallocation.rememberedhandlers.end()) {
        vivuzaderez::logline(
            "failed getremembered datahandler [" + vivuzaderez::hugeval2str(id) + "]", false);
        return nullptr;
    }
    vivuzaderez::logline("getremembered datahandler [" + vivuzaderez::hugeval2str(id) + "]", false);
    return found->second;
}

OstrelDataHandlerPtr wrapdatahandler(OstrelDataHandler* handler) {
    return OstrelDataHandlerPtr(handler);
}

}  // namespace ostrel
