// OstrelLibrary: a loaded extension module as an extension of a script context. Every operation
// is a call of the module's export of the same name, with names, values and the call position
// crossing as value blocks.
//
// A module file is loaded once per program: while it is loaded, asking for it again (by the
// same path, or by another path that names the same file) registers the loaded module without
// initialising it again. The module's exit export runs and the file is unloaded when the last
// library over it goes; from then on the proxies of its objects reach nothing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/extensions/moduleexports.h"
#include "engine/interpreter/contextbase.h"

namespace ostrel {

class OstrelLibrary final : public OstrelUserExtension {
public:
    // Over a module that is loaded and initialised already.
    OstrelLibrary(const std::string& path, std::shared_ptr<OstrelModuleExports> module);
    ~OstrelLibrary() override;

    int64_t getmodulehandle() const { return modulehandle; }
    const std::shared_ptr<OstrelModuleExports>& getmodule() const { return module; }

    bool existslivevariable(const std::string& variablename) override;
    OstrelDataHandlerPtr livevariable_create(const std::string& variablename) override;
    bool existsconstant(const std::string& constantname) override;
    bool getconstantvalue(const std::string& constantname, OstrelObjectPtr& value) override;
    // The records are kept per prototype text for the library's life.
    const UserFunction* finduserfunction(const std::string& functionname,
                                         int32_t argumentcount) override;
    bool calluserfunction(const std::string& functionname, const OstrelObjectList& arguments,
                          OstrelObjectPtr& result, std::string& error,
                          const ScriptPosition* position) override;
    std::string getsummary() override;
    bool unittests(std::string& report) override;

private:
    template <class Function>
    Function* findexport(const char* name) const;

    std::shared_ptr<OstrelModuleExports> module;
    int64_t modulehandle;
    std::map<std::string, std::unique_ptr<UserFunction>> prototypes;
};

// Initialises the module behind the exports (unless it is loaded already) and registers it on
// the context under the path. A module that refuses to start is let go at once and the error is
// "cannot load library: " and the path; one whose start throws, the exception's text as a call
// that throws reports it ("exception occured: TEXT in module_init of module PATH").
bool registerlibrarymodule(std::string& error, OstrelContextBase& context, const std::string& path,
                           std::shared_ptr<OstrelModuleExports> exports);
// Loads the module file and registers it; "cannot load library: " and the path when the file
// does not load.
bool loadlibrarymodule(std::string& error, OstrelContextBase& context, const std::string& path);

}  // namespace ostrel
