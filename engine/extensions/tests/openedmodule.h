// What the tests of a built module share: the module opened by the test itself, whose exports it
// calls as the program calls them, the text of a block the module hands back, and a context that
// loads modules from files as the console's does.
#pragma once

#include <dlfcn.h>

#include <string>

#include "engine/extensions/blockvalues.h"
#include "engine/extensions/moduleexports.h"
#include "engine/extensions/modulelibrary.h"
#include "engine/testsupport/scriptrun.h"

namespace ostrel::testing {

// The module file opened on its own (a null handle when that fails, dlerror() says why);
// module_exit runs before it is closed.
class OpenedModule {
public:
    explicit OpenedModule(const std::string& path)
        : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~OpenedModule() {
        if (handle == nullptr) return;
        find<decltype(::module_exit)>("module_exit")();
        dlclose(handle);
    }
    OpenedModule(const OpenedModule&) = delete;
    OpenedModule& operator=(const OpenedModule&) = delete;

    template <class Function>
    Function* find(const char* name) const {
        return reinterpret_cast<Function*>(dlsym(handle, name));
    }

    void* const handle;
};

// An export of the OpenedModule named `module` where it is used.
#define MODULE_EXPORT(function) module.find<decltype(::function)>(#function)

// The block's text; "<no text>" for a block that holds none.
inline std::string blocktext(LibraryValueBlock block) {
    std::string read;
    return readstringblock(read, block) ? read : "<no text>";
}

// The script line that loads the module file, the first of a script in a test.
inline std::string loadline(const std::string& path) {
    return "uselibrary('" + path + "');\n";
}

class LoadingContext final : public CapturingContext {
public:
    bool loadlibrarymodule(const std::string& path, std::string& error) override {
        return ostrel::loadlibrarymodule(error, *this, path);
    }
};

}  // namespace ostrel::testing
