// Loaded modules found by their id through the loader, and held loaded.
#include "engine/extensions/reachedmodule.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <utility>

#include "platform/gate.h"

namespace ostrel {

namespace {

// A hold on a module the loader has loaded already; letting go may unload it, where it was the
// last hold.
class HeldModule final : public OstrelModuleExports {
public:
    explicit HeldModule(void* handle) : handle(handle) {
        link_map* map = nullptr;
        if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr &&
            map->l_name != nullptr) {
            name = map->l_name;
        }
    }
    ~HeldModule() override { ::dlclose(handle); }

    int64_t moduleid() const override {
        return static_cast<int64_t>(reinterpret_cast<intptr_t>(handle));
    }
    void* findexport(const char* symbol) const override { return ::dlsym(handle, symbol); }
    // The name the loader knows it by, for messages.
    std::string modulename() const override { return name; }

private:
    void* handle;
    std::string name;
};

}  // namespace

std::shared_ptr<OstrelModuleExports> reachloadedmodule(int64_t moduleid) {
    void* handle = platform::gate::holdloadedmodule(
        reinterpret_cast<const void*>(static_cast<intptr_t>(moduleid)));
    if (handle == nullptr) return nullptr;
    if (::dlsym(handle, "module_init") == nullptr) {
        ::dlclose(handle);
        return nullptr;
    }
    try {
        return std::make_shared<HeldModule>(handle);
    } catch (...) {
        ::dlclose(handle);
        throw;
    }
}

}  // namespace ostrel
