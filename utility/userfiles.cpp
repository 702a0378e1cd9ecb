// The home-file rule for the settings file, the trash and the clipboard store.
#include "utility/userfiles.h"

#include <iostream>

#include "platform/clipboardstore.h"
#include "platform/trash.h"
#include "utility/trustedfile.h"

namespace vivuzaderez {

namespace {

bool isusable(const std::string& path) {
    return !path.empty() && trustofuserfile(path) == FileTrust::trusted;
}

}  // namespace

std::string usablesettingsfile(const std::string& path, const std::string& program) {
    if (path.empty() || isusable(path)) return path;
    std::cerr << program << ": not using the settings file " << path
              << ": another user owns it or a folder on its way, or may change them\n";
    return std::string();
}

bool istrashusable() {
    const std::string trash = ostrel::platform::trashfolder();
    return isusable(trash + "/files") && isusable(trash + "/info");
}

bool isclipboardfileusable() {
    return isusable(ostrel::platform::clipboardfilepath());
}

}  // namespace vivuzaderez
