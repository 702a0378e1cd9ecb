// Spellings told apart by reading the folder, which gives each entry's own.
#include "platform/namespellings.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/descriptorio.h"
#include "platform/gate.h"

namespace ostrel::platform {

namespace {

bool sametimes(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Alike in all but their inode numbers. Two files that are really two can be so too (of one size,
// written within one tick of the volume's clock): the caller's way must be right for them too.
bool alikebutinode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_mode == b.st_mode && a.st_nlink == b.st_nlink &&
           a.st_uid == b.st_uid && a.st_gid == b.st_gid && a.st_size == b.st_size &&
           sametimes(a.st_mtim, b.st_mtim) && sametimes(a.st_ctim, b.st_ctim);
}

// False too where the folder cannot be read.
bool listsname(const std::string& folder, const std::string& name) {
    const std::unique_ptr<DIR, int (*)(DIR*)> listed(gate::openfolder(folder), ::closedir);
    if (!listed) return false;
    while (const struct dirent* entry = ::readdir(listed.get())) {
        if (name == entry->d_name) return true;
    }
    return false;
}

}  // namespace

bool islistedasspelled(const std::string& path) {
    const std::filesystem::path named(path);
    const std::string name = named.filename().string();
    if (name.empty() || name == "." || name == "..") return true;
    // A folder reached under a spelling of its own (also through a link that is spelled so)
    // numbers its files anew: every name from the root down counts, as the system finds it.
    const std::unique_ptr<char, decltype(&std::free)> resolved(
        ::realpath(named.has_parent_path() ? named.parent_path().c_str() : ".", nullptr),
        &std::free);
    if (!resolved) return false;
    std::filesystem::path folder("/");
    for (const std::filesystem::path& part :
         std::filesystem::path(resolved.get()).relative_path()) {
        if (!listsname(folder.string(), part.string())) return false;
        folder /= part;
    }
    return listsname(folder.string(), name);
}

bool areotherspellings(const std::string& a, const std::string& b) {
    struct stat first, second;
    if (a.empty() || b.empty() || ::lstat(a.c_str(), &first) != 0 ||
        ::lstat(b.c_str(), &second) != 0) {
        return false;
    }
    return S_ISREG(first.st_mode) && !samefile(first, second) && alikebutinode(first, second) &&
           (!islistedasspelled(a) || !islistedasspelled(b));
}

}  // namespace ostrel::platform
