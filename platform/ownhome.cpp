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

bool isforeignfolder(const std::string& folder) {
    return !folder.empty() && folder.front() == '/' &&
           trustofuserfile(folder) == FileTrust::foreign;
}

// Whether any folder of a value, a list separated by ':', fails the rule.
bool namesforeignfolder(std::string_view value) {
    for (size_t start = 0; start <= value.size();) {
        const size_t end = std::min(value.find(':', start), value.size());
        if (isforeignfolder(std::string(value.substr(start, end - start)))) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

HomeReplacement foreignhome() {
    HomeReplacement replacement;
    const char* home = std::getenv("HOME");
    if (home != nullptr && isforeignfolder(home)) {
        replacement.homereplaced = true;
        const std::string own = passwordentryhome();
        if (!own.empty() && own.front() == '/') replacement.home = own;
    }
    static constexpr std::string_view prefix = "XDG_";
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const size_t equals = text.find('=');
        if (!text.starts_with(prefix) || equals == std::string_view::npos) continue;
        if (namesforeignfolder(text.substr(equals + 1))) {
            replacement.dropped.emplace_back(text.substr(0, equals));
        }
    }
    std::sort(replacement.dropped.begin(), replacement.dropped.end());
    return replacement;
}

void replacehome(const HomeReplacement& replacement) {
    if (replacement.homereplaced) {
        if (replacement.home.empty()) {
            ::unsetenv("HOME");
        } else {
            ::setenv("HOME", replacement.home.c_str(), 1);
        }
    }
    for (const std::string& name : replacement.dropped) ::unsetenv(name.c_str());
}

}  // namespace ostrel::platform
