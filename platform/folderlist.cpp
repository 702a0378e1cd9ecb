// Folder listing through the gate with readdir and fstatat, sorted.
#include "platform/folderlist.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/gate.h"

namespace ostrel::platform {

namespace {

unsigned char asciilower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

// What a listed name holds: what a link there leads to, where it leads anywhere and the rule of a
// shared folder lets it be followed; the link itself otherwise. False with errno where the name
// cannot be looked at; a look a signal broke is taken again.
bool entrystatus(int folder, const std::string& path, const std::string& name,
                 struct stat& status) {
    int looked;
    do looked = ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW);
    while (looked != 0 && errno == EINTR);
    if (looked != 0) return false;
    struct stat target;
    if (S_ISLNK(status.st_mode) && gate::status(path, target)) status = target;
    return true;
}

// The next entry, or nullptr at the end and (with errno) where the reading failed. A read a signal
// broke is taken again: it left the folder's position as it was.
const dirent* nextentry(DIR* listing) {
    const dirent* found;
    do {
        // readdir tells the end of the folder from a failure only by errno.
        errno = 0;
        found = ::readdir(listing);
    } while (found == nullptr && errno == EINTR);
    return found;
}

}  // namespace

bool folderitemnameless(const std::string& a, const std::string& b) {
    size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        unsigned char x = asciilower(static_cast<unsigned char>(a[i]));
        unsigned char y = asciilower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

bool listfolderitems(const std::string& folder, std::vector<FolderItem>& items) {
    items.clear();
    std::string base = folder.empty() ? std::string(".") : folder;
    std::unique_ptr<DIR, FolderCloser> listing(gate::openfolder(base));
    if (!listing) return false;
    if (base.back() != '/') base += '/';
    int failure = 0;
    while (failure == 0) {
        const dirent* found = nextentry(listing.get());
        if (found == nullptr) {
            failure = errno;
            break;
        }
        std::string name = found->d_name;
        if (name == "." || name == "..") continue;
        struct stat status;
        if (!entrystatus(::dirfd(listing.get()), base + name, name, status)) {
            // A name removed since the folder was read is no longer in it; one that cannot be
            // looked at is, and the listing would pass for the whole without it.
            if (errno != ENOENT) failure = errno;
            continue;
        }
        FolderItem item;
        item.name = std::move(name);
        item.isfolder = S_ISDIR(status.st_mode);
        item.size = item.isfolder ? 0 : static_cast<int64_t>(status.st_size);
        item.writetime = static_cast<int64_t>(status.st_mtime);
        items.push_back(std::move(item));
    }
    // A part of the folder would pass for the whole.
    if (failure != 0) {
        items.clear();
        return false;
    }
    std::sort(items.begin(), items.end(), [](const FolderItem& a, const FolderItem& b) {
        return folderitemnameless(a.name, b.name);
    });
    return true;
}

}  // namespace ostrel::platform
