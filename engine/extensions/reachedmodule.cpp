// Loaded modules found by their id through the loader, and held loaded.
#include "engine/extensions/reachedmodule.h"

#include <dlfcn.h>

#include <map>
#include <string>
#include <utility>

#include "engine/values/allocation.h"
#include "platform/gate.h"

namespace ostrel {

namespace {

// A hold on a module the loader has loaded already; letting go may unload it, where it was the
// last hold.
class HeldModule final : public OstrelModuleExports {
public:
    explicit HeldModule(void* handle)
        : handle(handle),
          id(static_cast<int64_t>(reinterpret_cast<intptr_t>(handle))),
          name(platform::gate::loadedmodulefile(handle)) {}
    ~HeldModule() override { letgo(); }

    int64_t moduleid() const override { return id; }
    // Nothing once let go.
    void* findexport(const char* symbol) const override {
        return handle == nullptr ? nullptr : ::dlsym(handle, symbol);
    }
    void letgo() noexcept {
        if (handle != nullptr) ::dlclose(handle);
        handle = nullptr;
    }
    // The module's file, for messages.
    std::string modulename() const override { return name; }

private:
    void* handle;
    int64_t id;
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

void letgoreachedmodules() noexcept {
    // Taken out first: the release of a module may run code that reaches modules again.
    std::map<int64_t, std::weak_ptr<OstrelModuleExports>> reached;
    reached.swap(theallocation.loadedmodules);
    for (auto& [id, module] : reached) {
        if (const std::shared_ptr<OstrelModuleExports> held = module.lock()) {
            if (auto* hold = dynamic_cast<HeldModule*>(held.get())) hold->letgo();
        }
    }
}

}  // namespace ostrel
