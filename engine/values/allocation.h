// The allocation registry: this file's (program's or module's) id in the
// value exchange with extension modules, and the data handlers it has handed
// out. A handler handed to another file is remembered under its id, which
// keeps it alive; an id that comes back is turned into the handler again only
// by looking it up here, so an id from elsewhere can never be used as a
// pointer. Ids are the handler's full 64-bit address (unique while the
// handler is remembered, and remembered handlers are never released before
// the file ends); 0 is never a handler's id.
//
// Each file has its own theallocation; the program's moduleid stays 0.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "engine/values/datahandler.h"

namespace ostrel {

class OstrelModuleExports;

class OstrelAllocation {
public:
    OstrelAllocation() = default;
    OstrelAllocation(const OstrelAllocation&) = delete;
    OstrelAllocation& operator=(const OstrelAllocation&) = delete;
    // Releases every remembered handler.
    virtual ~OstrelAllocation();

    int64_t moduleid = 0;
    std::map<int64_t, OstrelDataHandlerPtr> rememberedhandlers;
    // How often each remembered handler was handed out: every hand-out is released once.
    std::map<int64_t, int64_t> handouts;
    // The exports of the modules loaded here, by module id; an entry expires when its module
    // is unloaded.
    std::map<int64_t, std::weak_ptr<OstrelModuleExports>> loadedmodules;
};

extern OstrelAllocation theallocation;

// The id under which the handler is remembered and handed out.
int64_t datahandlerid(const OstrelDataHandler* handler);
// Logs "remember datahandler [id]"; remembering a handler again keeps one entry and counts one
// more hand-out.
void rememberdatahandler(const OstrelDataHandlerPtr& handler);
// Releases one hand-out of the id; the entry goes with the last one. Unknown ids are ignored.
void forgetdatahandler(int64_t id);
// The remembered handler, or empty for 0 (not logged) and for an unknown id
// (logged as failed). The entry stays.
OstrelDataHandlerPtr getremembereddatahandler(int64_t id);
// Takes ownership of a newly created handler; empty for null.
OstrelDataHandlerPtr wrapdatahandler(OstrelDataHandler* handler);

}  // namespace ostrel
