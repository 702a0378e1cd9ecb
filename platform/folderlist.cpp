// Folder listing with opendir/readdir and stat, sorted.
#include "platform/folderlist.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace ostrel::platform {

namespace {

unsigned char asciilower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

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
    std::unique_ptr<DIR, FolderCloser> listing(::opendir(base.c_str()));
    if (!listing) return false;
    if (base.back() != '/') base += '/';
    while (dirent* found = ::readdir(listing.get())) {
        std::string name = found->d_name;
        if (name == "." || name == "..") continue;
        std::string path = base + name;
        struct stat status;
        if (::stat(path.c_str(), &status) != 0 && ::lstat(path.c_str(), &status) != 0) continue;
        FolderItem item;
        item.name = std::move(name);
        item.isfolder = S_ISDIR(status.st_mode);
        item.size = item.isfolder ? 0 : static_cast<int64_t>(status.st_size);
        item.writetime = static_cast<int64_t>(status.st_mtime);
        items.push_back(std::move(item));
    }
    std::sort(items.begin(), items.end(), [](const FolderItem& a, const FolderItem& b) {
        return folderitemnameless(a.name, b.name);
    });
    return true;
}

}  // namespace ostrel::platform
