// The private temporary folder of the self-tests.
#include "console/suites/selftestfolder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "utility/paths.h"

namespace ostrelunittests {

// Ties a temporary folder and the program-wide override that points to it to one object's
// lifetime: create makes both, and the destructor undoes them, with a non-empty folder member as
// the sign that there is something to undo.
SelfTestFolder::~SelfTestFolder() {
    if (folder.empty()) return;
    vivuzaderez::settemporaryfolderoverride(previousoverride);
    std::error_code ignored;
    // The error_code overload reports a failed removal in ignored instead of throwing
    // filesystem_error, which would end the program if it left a destructor.
    std::filesystem::remove_all(folder, ignored);
}

bool SelfTestFolder::create(std::string& error) {
    // A second call keeps the existing folder. Making another would overwrite previousoverride
    // with this object's own folder and lose the first one's path.
    if (!folder.empty()) {
        error.clear();
        return true;
    }
    // mkdtemp makes the folder with mode 0700 and never reuses an existing name.
    std::string pattern =
        vivuzaderez::combinepath(vivuzaderez::getsystemtempfolder(), "ostrel-tests-XXXXXX");
    // mkdtemp replaces the six X characters in place, so from here on pattern holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) {
        error = "cannot create temporary folder " + pattern + ": " + std::strerror(errno);
        return false;
    }
    // The earlier override must be read before the next line replaces it, or the destructor would
    // have nothing to go back to.
    previousoverride = vivuzaderez::gettemporaryfolderoverride();
    vivuzaderez::settemporaryfolderoverride(pattern);
    // Read back from the override, not copied from pattern, because path() promises a trailing
    // separator and pattern is built without one. Setting folder last also marks success for the
    // destructor.
    folder = vivuzaderez::gettemporaryfolderoverride();
    error.clear();
    return true;
}

}  // namespace ostrelunittests
