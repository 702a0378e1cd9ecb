// Finding and replacing another user's home and XDG folders in the environment.
#include "platform/ownhome.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/specialfolders.h"
#include "platform/trustedfile.h"

extern char** environ;

namespace ostrel::platform {

namespace {

// A relative folder is taken from the current folder by the libraries and programs that read it
// (fontconfig, FLTK, xdg-open), though the run itself ignores it: it is judged where they would
// look.
bool isforeignfolder(const std::string& folder, bool relativetoo) {
    return !folder.empty() && (relativetoo || folder.front() == '/') &&
           trustofuserfile(folder) == FileTrust::foreign;
}

// Whether any folder of a value, a list separated by ':', fails the rule.
bool namesforeignfolder(std::string_view value, bool relativetoo) {
    for (size_t start = 0; start <= value.size();) {
        const size_t end = std::min(value.find(':', start), value.size());
        if (isforeignfolder(std::string(value.substr(start, end - start)), relativetoo)) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Whether an XDG variable names folders by the XDG rules (XDG_CONFIG_HOME, XDG_DATA_DIRS,
// XDG_RUNTIME_DIR, XDG_DOCUMENTS_DIR), where a word such as XDG_SESSION_TYPE's "tty" is no path.
bool isfoldervariable(std::string_view name) {
    return name.ends_with("_HOME") || name.ends_with("_DIR") || name.ends_with("_DIRS");
}

}  // namespace

HomeReplacement foreignhome() {
    HomeReplacement replacement;
    static constexpr std::string_view prefix = "XDG_";
    static constexpr std::string_view home = "HOME=";
    // Every entry, not only the first that getenv finds: an environment given HOME twice hands the
    // last one to a shell the run starts.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        if (text.starts_with(home)) {
            replacement.homereplaced = replacement.homereplaced ||
                                       isforeignfolder(std::string(text.substr(home.size())), true);
            continue;
        }
        const size_t equals = text.find('=');
        if (!text.starts_with(prefix) || equals == std::string_view::npos) continue;
        const std::string_view name = text.substr(0, equals);
        if (namesforeignfolder(text.substr(equals + 1), isfoldervariable(name))) {
            replacement.dropped.emplace_back(name);
        }
    }
    if (replacement.homereplaced) {
        const std::string own = passwordentryhome();
        if (!own.empty() && own.front() == '/') replacement.home = own;
    }
    std::sort(replacement.dropped.begin(), replacement.dropped.end());
    replacement.dropped.erase(std::unique(replacement.dropped.begin(), replacement.dropped.end()),
                              replacement.dropped.end());
    return replacement;
}

void replacehome(const HomeReplacement& replacement) {
    if (replacement.homereplaced) {
        // setenv would replace only the first of several entries.
        ::unsetenv("HOME");
        if (!replacement.home.empty()) ::setenv("HOME", replacement.home.c_str(), 1);
    }
    for (const std::string& name : replacement.dropped) ::unsetenv(name.c_str());
}

}  // namespace ostrel::platform
