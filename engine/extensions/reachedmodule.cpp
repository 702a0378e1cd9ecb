// Loaded modules found by their id through the loader, and held loaded.
#include "engine/extensions/reachedmodule.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <utility>
#include <vector>

namespace ostrel {

namespace {

// A hold on a module the loader has loaded already; letting go may unload it, where it was the
// last hold.
class HeldModule final : public OstrelModuleExports {
public:
    HeldModule(void* handle, std::string name) : handle(handle), name(std::move(name)) {}
    ~HeldModule() override { ::dlclose(handle); }

    int64_t moduleid() const override {
        return static_cast<int64_t>(reinterpret_cast<intptr_t>(handle));
    }
    void* findexport(const char* symbol) const override { return ::dlsym(handle, symbol); }
    std::string modulename() const override { return name; }

private:
    void* handle;
    std::string name;
};

// The names the loader knows its objects by, the program itself left out.
int notename(dl_phdr_info* info, size_t /*size*/, void* data) {
    if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0') return 0;
    try {
        static_cast<std::vector<std::string>*>(data)->emplace_back(info->dlpi_name);
        return 0;
    } catch (...) {
        return 1;
    }
}

}  // namespace

std::shared_ptr<OstrelModuleExports> reachloadedmodule(int64_t moduleid) {
    if (moduleid == 0) return nullptr;
    std::vector<std::string> names;
    ::dl_iterate_phdr(notename, &names);
    // Asked by a name it knows, the loader gives the object's handle again, and a hold on it,
    // without loading anything.
    for (const std::string& name : names) {
        void* handle = ::dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (handle == nullptr) continue;
        if (static_cast<int64_t>(reinterpret_cast<intptr_t>(handle)) == moduleid &&
            ::dlsym(handle, "module_init") != nullptr) {
            try {
                return std::make_shared<HeldModule>(handle, name);
            } catch (...) {
                ::dlclose(handle);
                throw;
            }
        }
        ::dlclose(handle);
    }
    return nullptr;
}

}  // namespace ostrel
