// OstrelLibraryDataHandler: the program's handler for an object that lives in an extension
// module. Every data-handler operation goes to the module's "datahandler_" export of the same
// name with the object's id, its arguments and results crossing as value blocks.
//
// A proxy reaches its module only while the module is loaded: the program's proxies hold the
// module's exports weakly, and once they are gone one answers as a proxy of no module (module
// handle 0), so a value that outlives its module never calls into unloaded code. A proxy inside
// a module holds the other module loaded itself (reachedmodule.h), as the program does not know
// of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/extensions/moduleexports.h"
#include "engine/values/datahandler.h"

namespace ostrel {

class OstrelLibraryDataHandler final : public OstrelDataHandler {
public:
    // A lent proxy (of an object that was passed on, not handed out by its owner, as one module
    // hands back an object of another) never releases the object: nothing was handed out for it.
    OstrelLibraryDataHandler(int64_t objectid, int64_t modulehandle,
                             std::weak_ptr<OstrelModuleExports> module, bool lent = false);
    // A proxy that holds its module loaded.
    OstrelLibraryDataHandler(int64_t objectid, int64_t modulehandle,
                             std::shared_ptr<OstrelModuleExports> held, bool lent);
    // Releases the module's hold on the object, once, while the module is still there.
    ~OstrelLibraryDataHandler() override;

    int64_t getobjectid() const { return objectid; }
    int64_t getmodulehandle() const { return modulehandle; }

    bool islive() const override { return true; }
    bool isstructure() const override;
    bool isvector() const override;
    bool isstring() const override;
    bool copyreference() const override;
    OstrelObjectPtr duplicate() override;
    bool castrvalue(OstrelObjectPtr& result, std::string& error) override;

    bool accessstructuremember(const std::string& name, OstrelObjectPtr& result,
                               std::string& error) override;
    bool getstructuremember(const std::string& name, OstrelObjectPtr& result,
                            std::string& error) override;
    bool getstructurefields(std::vector<std::string>& names, std::string& error) override;
    bool insertstructuremember(const std::string& name, const OstrelObjectPtr& value,
                               std::string& error) override;
    bool removestructuremember(const std::string& name, std::string& error) override;

    bool vectorsize(int64_t& size, std::string& error) override;
    bool accessvectorelement(int64_t index, OstrelObjectPtr& result, std::string& error) override;
    bool getvectorelement(int64_t index, OstrelObjectPtr& result, std::string& error) override;
    bool pushvectorelement(const OstrelObjectPtr& value, bool byreference,
                           std::string& error) override;
    bool popvectorelement(OstrelObjectPtr& result, std::string& error) override;
    bool insertvectorelement(int64_t index, const OstrelObjectPtr& value,
                             std::string& error) override;
    bool removevectorelements(int64_t first, int64_t last, std::string& error) override;

    bool getstring(std::string& text, std::string& error) override;
    bool setstring(const std::string& text, std::string& error) override;

    std::string debuginfo() override;
    std::string tostring() override;

    // An export of the module together with a hold on the module for the time of the call;
    // empty when the module is gone or has no such export.
    template <class Function>
    struct ExportCall {
        std::shared_ptr<OstrelModuleExports> module;
        Function* function = nullptr;
        const char* name = nullptr;
        explicit operator bool() const { return function != nullptr; }
    };

private:
    template <class Function>
    ExportCall<Function> findexport(const char* name) const;
    bool structurecall(bool access, const std::string& member, OstrelObjectPtr& result,
                       std::string& error);
    bool elementcall(bool access, int64_t index, OstrelObjectPtr& result, std::string& error);

    int64_t objectid;
    int64_t modulehandle;
    std::weak_ptr<OstrelModuleExports> module;
    std::shared_ptr<OstrelModuleExports> held;
    bool lent = false;
};

// A proxy for an object of the module of that id. In the program it reaches the module while the
// module is among the loaded modules of the allocation registry; in a module, while the loader
// has the module loaded, which the proxy then holds so (reachloadedmodule). With lent, the
// object was not handed out to this side: the proxy does not release it.
OstrelDataHandlerPtr makelibraryproxy(int64_t objectid, int64_t moduleid, bool lent);

}  // namespace ostrel
