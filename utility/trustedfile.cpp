// The module rule, passed on from the platform layer, which the layers above do not see.
#include "utility/trustedfile.h"

#include "platform/gate.h"
#include "platform/trustedfile.h"

namespace vivuzaderez {

namespace {

// Forwards each call to the platform layer and hands its verdict back in this layer's own enum, so
// callers need no platform header. The two enums are converted by number in passedon, and this
// assertion ties their values together: reordering one alone stops the build instead of turning,
// say, foreign into trusted. An enumerator added to both needs its own line here.
static_assert(static_cast<int>(FileTrust::trusted) ==
                  static_cast<int>(ostrel::platform::FileTrust::trusted) &&
              static_cast<int>(FileTrust::absent) ==
                  static_cast<int>(ostrel::platform::FileTrust::absent) &&
              static_cast<int>(FileTrust::foreign) ==
                  static_cast<int>(ostrel::platform::FileTrust::foreign));

FileTrust passedon(ostrel::platform::FileTrust trust) {
    return static_cast<FileTrust>(trust);
}

}  // namespace

FileTrust trustoffile(const std::string& path) {
    return passedon(ostrel::platform::trustoffile(path));
}

FileTrust trustoffolder(const std::string& path) {
    return passedon(ostrel::platform::trustoffolder(path));
}

FileTrust trustofuserfile(const std::string& path) {
    return passedon(ostrel::platform::trustofuserfile(path));
}

// For callers that need only the bytes: the verdict lands in a local and is dropped.
bool readtrustedfile(const std::string& path, std::string& bytes) {
    FileTrust trust = FileTrust::absent;
    return readtrustedfile(path, bytes, trust);
}

bool readtrustedfile(const std::string& path, std::string& bytes, FileTrust& trust) {
    ostrel::platform::FileTrust judged = ostrel::platform::FileTrust::absent;
    const bool read = ostrel::platform::readtrustedfile(path, bytes, judged);
    // Set on failure too, so that a caller can tell from trust why false came back.
    trust = passedon(judged);
    return read;
}

void* loadnamedlibrary(const std::string& path, int flags) {
    return ostrel::platform::gate::loadmodule(path, flags);
}

void freenamedlibrary(void* library) {
    ostrel::platform::gate::unloadmodule(library);
}

}  // namespace vivuzaderez
