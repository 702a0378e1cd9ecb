// OstrelLibraryDataHandler: the program's handler for an object that lives in an extension
// module. Every data-handler operation goes to the module's "datahandler_" export of the same
// name with the object's id, its arguments and results crossing as value blocks.
//
// A proxy reaches its module only while the module is loaded: it holds the module's exports
// weakly, and once they are gone it answers as a proxy of no module (module handle 0), so a value
// that outlives its module never calls into unloaded code.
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
    OstrelLibraryDataHandler(int64_t objectid, int64_t modulehandle,
                             std::weak_ptr<OstrelModuleExports> module);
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
};

// A proxy for an object of the module of that id, reaching it while the module is among the
// loaded modules of this file's allocation registry.
OstrelDataHandlerPtr makelibraryproxy(int64_t objectid, int64_t moduleid);

}  // namespace ostrel
