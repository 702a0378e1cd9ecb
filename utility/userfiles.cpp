// The home-file rule for the settings file, the trash and the clipboard store.
#include "utility/userfiles.h"

#include <iostream>

#include "platform/clipboardstore.h"
#include "platform/ownhome.h"
#include "platform/trash.h"
#include "utility/trustedfile.h"

namespace vivuzaderez {

namespace {

// An empty path counts as unusable before trustofuserfile is asked, so callers need no check of
// their own for it.
bool isusable(const std::string& path) {
    return !path.empty() && trustofuserfile(path) == FileTrust::trusted;
}

constexpr const char* refusal = "another user owns it or a folder on its way, or may change them";

// What took the place of the refused home and XDG folders, for the line that tells of it.
std::string replacementtext(const ostrel::platform::HomeReplacement& replacement) {
    // The wording depends on which parts were replaced. With the home kept and two variables
    // dropped it reads "going on without A, B"; with no home to put in place it begins "going on
    // without a home" and lists the variables after ", without ".
    std::string text;
    if (replacement.homereplaced) {
        text = replacement.home.empty()
                   ? "going on without a home"
                   : "using the running user's own home " + replacement.home + " instead";
    }
    if (!replacement.dropped.empty()) {
        text += text.empty() ? "going on without " : ", without ";
        for (size_t i = 0; i < replacement.dropped.size(); ++i) {
            text += (i == 0 ? "" : ", ") + replacement.dropped[i];
        }
    }
    return text;
}

}  // namespace

std::string usablesettingsfile(const std::string& path, const std::string& program) {
    // An empty path comes back without a message, since there is no file to refuse.
    if (path.empty() || isusable(path)) return path;
    std::cerr << program << ": not using the settings file " << path << ": " << refusal << "\n";
    return std::string();
}

void useownhome(const std::function<std::string()>& settingspath, const std::string& program) {
    namespace platform = ostrel::platform;
    const platform::HomeReplacement replacement = platform::foreignhome();
    if (!replacement.needed()) return;
    // Asked before replacehome changes the environment, because afterwards the refused path could
    // no longer be named. settingspath must work out its answer afresh on each call, or the
    // comparison below finds no change and the line is never printed.
    const std::string given = settingspath();
    platform::replacehome(replacement);
    if (given.empty() || settingspath() == given) return;
    std::cerr << program << ": not using the settings file " << given << ": " << refusal << "; "
              << replacementtext(replacement) << "\n";
}

bool istrashusable() {
    const std::string trash = ostrel::platform::trashfolder();
    // Both folders must pass, and info is not looked at when files already fails.
    return isusable(trash + "/files") && isusable(trash + "/info");
}

bool isclipboardfileusable() {
    return isusable(ostrel::platform::clipboardfilepath());
}

}  // namespace vivuzaderez
