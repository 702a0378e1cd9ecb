// Loading modules, the program's registry of started modules, and the library operations as
// calls of the module's exports.
#include "engine/extensions/modulelibrary.h"

#include <dlfcn.h>

#include <utility>

#include "engine/extensions/blockvalues.h"
#include "engine/extensions/libraryproxy.h"
#include "engine/extensions/moduleanswers.h"
#include "engine/interpreter/functionprototype.h"
#include "engine/values/allocation.h"
#include "engine/values/factories.h"
#include "platform/gate.h"
#include "platform/trustedfile.h"
#include "utility/translatable.h"

#define OSTREL_LIBRARY_EXPORT(function) findexport<decltype(::function)>(#function)

namespace ostrel {

namespace {

// A module file opened by the dynamic loader; its id is the loader's handle.
class ModuleFile final : public OstrelModuleExports {
public:
    explicit ModuleFile(void* handle) : handle(handle) {}
    ~ModuleFile() override { platform::gate::unloadmodule(handle); }

    int64_t moduleid() const override {
        return static_cast<int64_t>(reinterpret_cast<intptr_t>(handle));
    }
    void* findexport(const char* name) const override { return dlsym(handle, name); }

private:
    void* handle;
};

// One started module. It answers with the exports of the module behind it, and ends the module
// (its exit export, then letting the file go) when the last library over it goes. The registry
// of loaded modules and the proxies of the module's objects name it weakly.
class ModuleSession final : public OstrelModuleExports {
public:
    ModuleSession(std::shared_ptr<OstrelModuleExports> exports, std::string path)
        : exports(std::move(exports)), path(std::move(path)) {}
    ~ModuleSession() override {
        const auto entry = theallocation.loadedmodules.find(moduleid());
        if (entry != theallocation.loadedmodules.end() && entry->second.expired()) {
            theallocation.loadedmodules.erase(entry);
        }
        // After a start that failed, the script is told of that failure: an exception from the
        // end then goes to the run's error stream, not into the script's handling of it.
        if (auto* exit = OSTREL_FINDEXPORT(*exports, module_exit)) {
            callwithoutthrowing(*this, "module_exit", exit, running);
        }
    }

    // Whether the module started. An exception from its start is made its text here, while the
    // module that may own the exception's code is still loaded: the session that goes next
    // unloads it. The exception's destructor is the module's code too and may throw in turn:
    // that exception goes here as well; one thrown by its destructor yet again ends the process,
    // as it does after any call into a module.
    bool start(std::string& failure) noexcept {
        auto* init = OSTREL_FINDEXPORT(*exports, module_init);
        if (init == nullptr) return false;
        try {
            try {
                running = init(moduleid());
                return running;
            } catch (...) {
                failure = moduleexceptionmessage(*this, "module_init");
            }
        } catch (...) {
            if (failure.empty()) failure = moduleexceptionmessage(*this, "module_init");
        }
        return false;
    }
    int64_t moduleid() const override { return exports->moduleid(); }
    void* findexport(const char* name) const override { return exports->findexport(name); }
    std::string modulename() const override { return path; }

private:
    std::shared_ptr<OstrelModuleExports> exports;
    std::string path;
    bool running = false;
};

bool cannotload(std::string& error, const std::string& path) {
    error = vivuzaderez::TranslatableText("cannot load library", "interpreter") + ": " + path;
    return false;
}

// Whether a library over that path, or over that started module, is registered already.
bool isregistered(const OstrelContextBase& context, const std::string& path,
                  const OstrelModuleExports* module) {
    for (const std::unique_ptr<OstrelUserExtension>& extension : context.extensions) {
        const auto* library = dynamic_cast<const OstrelLibrary*>(extension.get());
        if (library == nullptr) continue;
        if (library->getextensionname() == path || library->getmodule().get() == module) {
            return true;
        }
    }
    return false;
}

std::string blocktext(LibraryValueBlock block) {
    std::string text;
    readstringblock(text, block);
    return text;
}

}  // namespace

OstrelLibrary::OstrelLibrary(const std::string& path, std::shared_ptr<OstrelModuleExports> module)
    : module(std::move(module)), modulehandle(this->module ? this->module->moduleid() : 0) {
    name = path;
}

OstrelLibrary::~OstrelLibrary() {
    module.reset();
}

template <class Function>
Function* OstrelLibrary::findexport(const char* name) const {
    if (!module || modulehandle == 0) return nullptr;
    return findtypedexport<Function>(*module, name);
}

bool OstrelLibrary::existslivevariable(const std::string& variablename) {
    auto* call = OSTREL_LIBRARY_EXPORT(existslivevariable);
    if (call == nullptr) return false;
    BlockHolder nameblock(stringtoblock(variablename));
    return call(nameblock.get());
}

OstrelDataHandlerPtr OstrelLibrary::livevariable_create(const std::string& variablename) {
    auto* call = OSTREL_LIBRARY_EXPORT(livevariable_create);
    if (call == nullptr) return nullptr;
    BlockHolder nameblock(stringtoblock(variablename));
    ReceivedBlock object(call(nameblock.get()));
    requiretrees(*module, "livevariable_create", {&object}, {&nameblock});
    return std::make_shared<OstrelLibraryDataHandler>(blockobjectid(object.get()), modulehandle,
                                                      module);
}

bool OstrelLibrary::existsconstant(const std::string& constantname) {
    auto* call = OSTREL_LIBRARY_EXPORT(existsconstant);
    if (call == nullptr) {
        if (modulehandle == 0) return false;
        OstrelObjectPtr ignored;
        return getconstantvalue(constantname, ignored);
    }
    BlockHolder nameblock(stringtoblock(constantname));
    return call(nameblock.get());
}

bool OstrelLibrary::getconstantvalue(const std::string& constantname, OstrelObjectPtr& value) {
    if (modulehandle == 0) return false;
    auto* call = OSTREL_LIBRARY_EXPORT(getconstantvalue);
    // Without the export no name is a constant of the module.
    if (call == nullptr) {
        value.reset();
        return false;
    }
    BlockHolder nameblock(stringtoblock(constantname));
    ReceivedBlock valueblock;
    const bool found = callchecked(*module, "getconstantvalue", {&valueblock}, {&nameblock},
                                   [&] { return call(nameblock.get(), valueblock.out()); });
    if (!found) {
        value.reset();
        return false;
    }
    value = makestringobject(blocktext(valueblock.get()), typetagnone);
    return true;
}

const UserFunction* OstrelLibrary::finduserfunction(const std::string& functionname,
                                                    int32_t argumentcount) {
    auto* call = OSTREL_LIBRARY_EXPORT(finduserfunction);
    if (call == nullptr) return nullptr;
    BlockHolder nameblock(stringtoblock(functionname));
    ReceivedBlock prototype;
    const bool found = callchecked(*module, "finduserfunction", {&prototype}, {&nameblock}, [&] {
        return call(nameblock.get(), argumentcount, prototype.out());
    });
    if (!found) return nullptr;
    const std::string text = blocktext(prototype.get());
    std::unique_ptr<UserFunction>& record = prototypes[text];
    if (!record) {
        std::string error;
        record = parsefunctionprototype(text, error);
        if (!record) {
            prototypes.erase(text);
            return nullptr;
        }
    }
    return record.get();
}

bool OstrelLibrary::calluserfunction(const std::string& functionname,
                                     const OstrelObjectList& arguments, OstrelObjectPtr& result,
                                     std::string& error, const ScriptPosition* position) {
    if (modulehandle == 0) return false;
    result.reset();
    error.clear();
    auto* call = OSTREL_LIBRARY_EXPORT(calluserfunction);
    if (call == nullptr) return false;
    BlockHolder nameblock(stringtoblock(functionname));
    BlockHolder argumentblock(argumentstoblock(arguments, 0));
    BlockHolder positionblock(positiontoblock(position));
    ReceivedBlock resultblock;
    ReceivedBlock errorblock;
    const bool done =
        callchecked(*module, functionname, {&resultblock, &errorblock},
                    {&nameblock, &argumentblock, &positionblock}, [&] {
                        return call(nameblock.get(), argumentblock.get(), resultblock.out(),
                                    errorblock.out(), positionblock.get());
                    });
    result = blocktoobject(resultblock.get(), modulehandle);
    error = blocktext(errorblock.get());
    return done;
}

std::string OstrelLibrary::getsummary() {
    auto* call = OSTREL_LIBRARY_EXPORT(getsummary);
    if (call == nullptr) return {};
    ReceivedBlock summary(call());
    requiretrees(*module, "getsummary", {&summary});
    return blocktext(summary.get());
}

bool OstrelLibrary::unittests(std::string& report) {
    report.clear();
    auto* call = OSTREL_LIBRARY_EXPORT(unittests);
    if (call == nullptr) return false;
    ReceivedBlock reportblock;
    const bool passed = callchecked(*module, "unittests", {&reportblock}, {},
                                    [&] { return call(reportblock.out()); });
    if (passed) report = blocktext(reportblock.get());
    return passed;
}

bool registerlibrarymodule(std::string& error, OstrelContextBase& context, const std::string& path,
                           std::shared_ptr<OstrelModuleExports> exports) {
    if (!exports) return cannotload(error, path);
    const int64_t id = exports->moduleid();
    std::shared_ptr<OstrelModuleExports> session;
    const auto entry = theallocation.loadedmodules.find(id);
    if (entry != theallocation.loadedmodules.end()) session = entry->second.lock();
    if (session) {
        // The file is started already: this request's hold on it goes with exports.
        if (!isregistered(context, path, session.get())) {
            context.registerextension(std::make_unique<OstrelLibrary>(path, session));
        }
        error.clear();
        return true;
    }
    auto started = std::make_shared<ModuleSession>(std::move(exports), path);
    std::string failure;
    if (!started->start(failure)) {
        if (failure.empty()) return cannotload(error, path);
        error = std::move(failure);
        return false;
    }
    theallocation.loadedmodules[id] = started;
    context.registerextension(std::make_unique<OstrelLibrary>(path, std::move(started)));
    error.clear();
    return true;
}

bool loadlibrarymodule(std::string& error, OstrelContextBase& context, const std::string& path) {
    if (isregistered(context, path, nullptr)) return true;
    // Looked at again as it is loaded: the search that found it is not the only way here.
    platform::FileTrust trust = platform::FileTrust::absent;
    void* handle = platform::loadtrustedmodule(path, trust);
    if (handle == nullptr) return cannotload(error, path);
    return registerlibrarymodule(error, context, path, std::make_shared<ModuleFile>(handle));
}

}  // namespace ostrel
