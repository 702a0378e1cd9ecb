// Finding the desktop module's table: linked into the program, or loaded from the program's
// folder on the first use of a desktop facility.
#include "platform/desktopmodule.h"

#include <dlfcn.h>

#include <cstdio>

#include "platform/gate.h"
#include "platform/specialfolders.h"
#include "platform/trustedfile.h"

// Defined when the program links the desktop code in; then nothing is loaded.
extern "C" __attribute__((weak)) const ostrel::platform::DesktopModule* ostreldesktopmodule();

namespace ostrel::platform {

namespace {

// The module stays loaded for the rest of the process: objects it made (a window system, the
// dialogs, the toolkit's own state) live until the program ends, and the toolkit cannot be
// unloaded safely.
const DesktopModule* loadmodule() {
    if (ostreldesktopmodule != nullptr) return ostreldesktopmodule();
    const std::string program = programfilename();
    const size_t slash = program.rfind('/');
    if (slash == std::string::npos) return nullptr;
    const std::string path = program.substr(0, slash + 1) + desktopmodulefile;
    FileTrust trust = FileTrust::absent;
    void* handle = loadtrustedmodule(path, trust);
    if (trust == FileTrust::foreign) {
        // A copy of the program in a folder others share: the file beside it may be hers.
        std::fprintf(stderr,
                     "ostrel: desktop module %s not loaded: another user owns it or may change "
                     "it; going on without a display\n",
                     path.c_str());
        std::fflush(stderr);
    }
    if (handle == nullptr) return nullptr;
    using Entry = const DesktopModule* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "ostreldesktopmodule"));
    if (entry == nullptr) {
        gate::unloadmodule(handle);
        return nullptr;
    }
    return entry();
}

}  // namespace

const DesktopModule* desktopmodule() {
    static const DesktopModule* const module = loadmodule();
    return module;
}

}  // namespace ostrel::platform
