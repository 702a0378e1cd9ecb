// Loading a module file the gate opened and judged: by its path where no other user can change
// what the path leads to, as the system's loader loads it, else by its descriptor's name in /proc,
// the descriptor held for as long as the module stays loaded.
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/descriptorio.h"
#include "platform/gate.h"
#include "platform/trustedfile.h"

namespace ostrel::platform {

namespace {

// How many descriptor numbers a module's load tries for one the loader knows no object by.
constexpr size_t maxmodulenumbers = 64;

// Where the names of this process's descriptors lie.
constexpr std::string_view descriptorfolder = "/proc/self/fd/";

std::string descriptorname(int fd) {
    return std::string(descriptorfolder) + std::to_string(fd);
}

// Whether the loader knows an object by the name: it takes a name it knows (the one an object was
// loaded by, any it was loaded by again since, its soname) for that object without opening
// anything. A name it does not know it opens, and where it finds no module there it finds nothing.
bool loaderknows(const std::string& name) {
    void* known = ::dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (known != nullptr) ::dlclose(known);
    return known != nullptr;
}

// The names the loader knows its loaded objects by, the program's own (the empty name) left out.
int notename(dl_phdr_info* info, size_t /*size*/, void* data) {
    if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0') return 0;
    try {
        static_cast<std::vector<std::string>*>(data)->emplace_back(info->dlpi_name);
        return 0;
    } catch (...) {
        return 1;
    }
}

// Whether the loader knows the module by the name it was loaded by.
bool loadedas(void* module, const std::string& name) {
    struct link_map* map = nullptr;
    return ::dlinfo(module, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr &&
           map->l_name != nullptr && name == map->l_name;
}

// The descriptors modules were loaded through. The loader knows such a module by the
// descriptor's name in /proc: dladdr gives that name, and a module that reads its own file opens
// it. So the descriptor stays open, its number naming no other file, for as long as the module
// stays loaded: the gate's loads of it are counted, and once the last is unloaded the descriptor
// goes with the module (or stays, where something else still holds the module loaded). Held for
// the whole program, as the loader's own list of modules is.
class HeldModules {
public:
    // A load of the module, which the gate made through fd (-1 for one by name): fd is held for
    // the module where the loader knows the module by fd's name, and closed otherwise (the file
    // was loaded already, by another name).
    void loaded(void* module, int fd) {
        const std::lock_guard lock(mutex_);
        auto entry = find(module);
        // The module an entry was held for was unloaded by others meanwhile, and this is another.
        if (entry != held_.end() && !loadedas(module, descriptorname(entry->fd))) {
            ::close(entry->fd);
            held_.erase(entry);
            entry = held_.end();
        }
        if (entry != held_.end()) {
            ++entry->loads;
        } else if (fd >= 0 && loadedas(module, descriptorname(fd))) {
            held_.push_back({module, fd, 1});
            return;
        }
        if (fd >= 0) ::close(fd);
    }

    // After the module's unload: the descriptor goes once the gate's last load of it is unloaded
    // and the module is gone.
    void unloaded(void* module) {
        const std::lock_guard lock(mutex_);
        const auto entry = find(module);
        if (entry == held_.end() || --entry->loads > 0) return;
        void* still = ::dlopen(descriptorname(entry->fd).c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (still != nullptr) {
            ::dlclose(still);
            return;
        }
        ::close(entry->fd);
        held_.erase(entry);
    }

private:
    struct Held {
        void* module;
        int fd;
        int loads;
    };

    std::vector<Held>::iterator find(void* module) {
        return std::find_if(held_.begin(), held_.end(),
                            [&](const Held& held) { return held.module == module; });
    }

    std::mutex mutex_;
    std::vector<Held> held_;
};

HeldModules& heldmodules() {
    static HeldModules held;
    return held;
}

// dlopen of the file fd holds by its descriptor's name in /proc, under a number the loader knows
// no object by: an earlier module loaded by a name of that number would come back in place of
// this one. A number is held first by a folder, no module, and the loader asked about its name
// so: a number it knows is kept held, and the next one tried. The number loaded through comes
// back in number, for the caller to hold.
void* loadthroughdescriptor(int fd, int flags, int& number) {
    std::vector<int> tried;
    void* module = nullptr;
    number = -1;
    errno = EMFILE;
    while (tried.size() < maxmodulenumbers) {
        const int candidate = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (candidate < 0) break;
        tried.push_back(candidate);
        if (loaderknows(descriptorname(candidate))) continue;
        if (::dup3(fd, candidate, O_CLOEXEC) < 0) break;
        tried.pop_back();
        number = candidate;
        module = ::dlopen(descriptorname(number).c_str(), flags);
        break;
    }
    const int reason = errno;
    for (const int held : tried) ::close(held);
    errno = reason;
    return module;
}

}  // namespace

namespace gate {

void* loadheldmodule(int fd, const std::string& path, bool ownway, int flags) {
    // By its path, the module knows itself by it (dladdr) and finds the libraries beside it
    // through its own folder ($ORIGIN). A name the loader knows already may stand for another
    // file, one that was at the name before: the loader would take that one without opening.
    // The loader reads $ORIGIN, $LIB and $PLATFORM in a name as folders of its own choosing, so
    // a path with '$' names another file for it than the one judged. And it looks for the
    // libraries the module needs in the folder its path names ($ORIGIN): one in a folder others
    // may write (sticky, as /tmp) would find another user's there.
    const bool loaderreadsitasis = path.find('$') == std::string::npos;
    if (ownway && loaderreadsitasis && !othersmaynameinfolder(parentfolder(path)) &&
        leadsto(path, fd) && !loaderknows(path)) {
        void* module = ::dlopen(path.c_str(), flags);
        if (module != nullptr) heldmodules().loaded(module, -1);
        return module;
    }
    // Without /proc (a bare chroot) by path, which the caller found to lead to the same file.
    struct stat shown {};
    if (::stat(descriptorname(fd).c_str(), &shown) != 0) {
        if (loaderreadsitasis) return ::dlopen(path.c_str(), flags);
        errno = ENOENT;
        return nullptr;
    }
    int number = -1;
    void* module = loadthroughdescriptor(fd, flags, number);
    if (module != nullptr) {
        heldmodules().loaded(module, number);
    } else if (number >= 0) {
        ::close(number);
    }
    return module;
}

void unloadmodule(void* module) {
    if (module == nullptr) return;
    ::dlclose(module);
    heldmodules().unloaded(module);
}

void* holdloadedmodule(const void* handle) {
    if (handle == nullptr) return nullptr;
    std::vector<std::string> names;
    ::dl_iterate_phdr(notename, &names);
    for (const std::string& name : names) {
        void* held = ::dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (held == handle) return held;
        if (held != nullptr) ::dlclose(held);
    }
    return nullptr;
}

std::string loadedmodulefile(void* handle) {
    link_map* map = nullptr;
    if (handle == nullptr || ::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr ||
        map->l_name == nullptr) {
        return {};
    }
    const std::string name = map->l_name;
    if (!name.starts_with(descriptorfolder)) return name;
    std::string mappings;
    const OwnedDescriptor maps(::open("/proc/self/maps", O_RDONLY | O_CLOEXEC));
    if (maps.get() < 0 || !readtoend(maps.get(), mappings, wholereadlimit(maps.get()))) {
        return name;
    }
    // "start-end perms offset device inode   path", one mapping a line; the object's dynamic
    // section lies in one of its own.
    const auto address = reinterpret_cast<uintptr_t>(map->l_ld);
    size_t line = 0;
    while (line < mappings.size()) {
        size_t end = mappings.find('\n', line);
        if (end == std::string::npos) end = mappings.size();
        const std::string entry = mappings.substr(line, end - line);
        line = end + 1;
        unsigned long long first = 0;
        unsigned long long last = 0;
        int path = 0;
        if (std::sscanf(entry.c_str(), "%llx-%llx %*s %*s %*s %*s %n", &first, &last, &path) < 2 ||
            address < first || address >= last || path <= 0 ||
            static_cast<size_t>(path) >= entry.size()) {
            continue;
        }
        return entry.substr(static_cast<size_t>(path));
    }
    return name;
}

}  // namespace gate

}  // namespace ostrel::platform
