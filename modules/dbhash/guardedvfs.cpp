// A thin SQLite file layer over the system's: each name SQLite opens is claimed under the rule of
// a shared folder (platform/guardedopen.h) just before the system's layer opens it, which it does
// without following a link at the name; everything else is the system layer's own work.
#include "modules/dbhash/guardedvfs.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/atomicfile.h"
#include "platform/guardedopen.h"

namespace ostrel {

namespace {

// The mode of a new database as SQLite gives it; a journal, log or index starts private, and
// SQLite gives it the database's mode as it opens it.
constexpr mode_t databasemode = 0644;
constexpr mode_t sidefilemode = 0600;

// The system layer's file lies in the same allocation, after this.
struct GuardedFile {
    sqlite3_file base;
    const char* name;  // valid until the file is closed
    bool indexclaimed;
};
constexpr size_t realoffset = (sizeof(GuardedFile) + alignof(std::max_align_t) - 1) /
                              alignof(std::max_align_t) * alignof(std::max_align_t);

sqlite3_file* realfile(sqlite3_file* file) {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + realoffset);
}

GuardedFile* guardedfile(sqlite3_file* file) {
    return reinterpret_cast<GuardedFile*>(file);
}

sqlite3_vfs* systemlayer(sqlite3_vfs* layer) {
    return static_cast<sqlite3_vfs*>(layer->pAppData);
}

// A method of an open file, handed to the system layer's file.
template <auto Method>
struct FileCall;
template <typename Result, typename... Args,
          Result (*sqlite3_io_methods::*Method)(sqlite3_file*, Args...)>
struct FileCall<Method> {
    static Result call(sqlite3_file* file, Args... args) {
        sqlite3_file* real = realfile(file);
        return (real->pMethods->*Method)(real, args...);
    }
};

// A method of the layer, handed to the system layer.
template <auto Method>
struct LayerCall;
template <typename Result, typename... Args, Result (*sqlite3_vfs::*Method)(sqlite3_vfs*, Args...)>
struct LayerCall<Method> {
    static Result call(sqlite3_vfs* layer, Args... args) {
        sqlite3_vfs* system = systemlayer(layer);
        return (system->*Method)(system, args...);
    }
};

// The shared-memory index of a database in write-ahead mode is opened by the system layer inside
// its first mapping, by the database's name and "-shm": it is claimed before that, and again
// after an unmapping that may have removed it.
int mapindex(sqlite3_file* file, int page, int pagesize, int extend, void volatile** mapped) {
    GuardedFile* guarded = guardedfile(file);
    if (!guarded->indexclaimed) {
        if (!platform::claimforopen(std::string(guarded->name) + "-shm", true, sidefilemode)) {
            return SQLITE_CANTOPEN;
        }
        guarded->indexclaimed = true;
    }
    return FileCall<&sqlite3_io_methods::xShmMap>::call(file, page, pagesize, extend, mapped);
}

int unmapindex(sqlite3_file* file, int remove) {
    guardedfile(file)->indexclaimed = false;
    return FileCall<&sqlite3_io_methods::xShmUnmap>::call(file, remove);
}

constexpr sqlite3_io_methods methodsofversion(int version) {
    return {
        version,
        FileCall<&sqlite3_io_methods::xClose>::call,
        FileCall<&sqlite3_io_methods::xRead>::call,
        FileCall<&sqlite3_io_methods::xWrite>::call,
        FileCall<&sqlite3_io_methods::xTruncate>::call,
        FileCall<&sqlite3_io_methods::xSync>::call,
        FileCall<&sqlite3_io_methods::xFileSize>::call,
        FileCall<&sqlite3_io_methods::xLock>::call,
        FileCall<&sqlite3_io_methods::xUnlock>::call,
        FileCall<&sqlite3_io_methods::xCheckReservedLock>::call,
        FileCall<&sqlite3_io_methods::xFileControl>::call,
        FileCall<&sqlite3_io_methods::xSectorSize>::call,
        FileCall<&sqlite3_io_methods::xDeviceCharacteristics>::call,
        version >= 2 ? mapindex : nullptr,
        version >= 2 ? FileCall<&sqlite3_io_methods::xShmLock>::call : nullptr,
        version >= 2 ? FileCall<&sqlite3_io_methods::xShmBarrier>::call : nullptr,
        version >= 2 ? unmapindex : nullptr,
        version >= 3 ? FileCall<&sqlite3_io_methods::xFetch>::call : nullptr,
        version >= 3 ? FileCall<&sqlite3_io_methods::xUnfetch>::call : nullptr,
    };
}

// The file's methods offer what the system layer's file offers, no more.
const sqlite3_io_methods* methodsfor(int version) {
    static constexpr sqlite3_io_methods versions[] = {methodsofversion(1), methodsofversion(2),
                                                      methodsofversion(3)};
    return &versions[std::clamp(version, 1, 3) - 1];
}

// What SQLite opens by name is claimed first. A file it makes exclusively needs no claim (the
// system layer's open refuses whatever is at the name), and one without a name is a temporary the
// system layer names itself.
bool claim(const char* name, int flags) {
    if (name == nullptr || (flags & SQLITE_OPEN_EXCLUSIVE) != 0) return true;
    const mode_t mode = (flags & SQLITE_OPEN_MAIN_DB) != 0 ? databasemode : sidefilemode;
    return platform::claimforopen(name, (flags & SQLITE_OPEN_CREATE) != 0, mode);
}

int openfile(sqlite3_vfs* layer, sqlite3_filename name, sqlite3_file* file, int flags,
             int* outflags) {
    GuardedFile* guarded = guardedfile(file);
    guarded->base.pMethods = nullptr;
    guarded->name = name;
    guarded->indexclaimed = false;
    sqlite3_file* real = realfile(file);
    real->pMethods = nullptr;
    if (!claim(name, flags)) return SQLITE_CANTOPEN;
    sqlite3_vfs* system = systemlayer(layer);
    const int code = system->xOpen(system, name, real, flags, outflags);
    if (real->pMethods != nullptr) guarded->base.pMethods = methodsfor(real->pMethods->iVersion);
    return code;
}

// The name SQLite opens, and from which it names the journal and the rest: the path with the links
// at its end followed where the rule lets a writer follow them, and a link on the way only where
// it may be followed (followlinksforwriting). The system layer would follow every link itself.
int fullname(sqlite3_vfs*, const char* name, int size, char* full) {
    std::string target;
    if (!platform::followlinksforwriting(name, target)) return SQLITE_CANTOPEN;
    if (target.empty() || target.front() != '/') {
        char folder[PATH_MAX];
        if (::getcwd(folder, sizeof folder) == nullptr) return SQLITE_CANTOPEN;
        target = std::string(folder) + (std::strcmp(folder, "/") == 0 ? "" : "/") + target;
    }
    if (target.size() >= static_cast<size_t>(size)) {
        errno = ENAMETOOLONG;
        return SQLITE_CANTOPEN;
    }
    std::memcpy(full, target.c_str(), target.size() + 1);
    return SQLITE_OK;
}

// The layer lives as long as the code that made it: SQLite keeps a list of the registered ones,
// which must not keep this one once a module that holds it is unloaded.
class GuardedLayer {
public:
    GuardedLayer() {
        sqlite3_vfs* system = sqlite3_vfs_find("unix");
        if (system == nullptr) return;
        layer.iVersion = 2;
        layer.szOsFile = static_cast<int>(realoffset) + system->szOsFile;
        layer.mxPathname = system->mxPathname;
        // Each copy of this code (the program's, a module's) has a layer of its own.
        name = "ostrel-guarded-" + std::to_string(reinterpret_cast<uintptr_t>(this));
        layer.zName = name.c_str();
        layer.pAppData = system;
        layer.xOpen = openfile;
        layer.xDelete = LayerCall<&sqlite3_vfs::xDelete>::call;
        layer.xAccess = LayerCall<&sqlite3_vfs::xAccess>::call;
        layer.xFullPathname = fullname;
        layer.xDlOpen = LayerCall<&sqlite3_vfs::xDlOpen>::call;
        layer.xDlError = LayerCall<&sqlite3_vfs::xDlError>::call;
        layer.xDlSym = LayerCall<&sqlite3_vfs::xDlSym>::call;
        layer.xDlClose = LayerCall<&sqlite3_vfs::xDlClose>::call;
        layer.xRandomness = LayerCall<&sqlite3_vfs::xRandomness>::call;
        layer.xSleep = LayerCall<&sqlite3_vfs::xSleep>::call;
        layer.xCurrentTime = LayerCall<&sqlite3_vfs::xCurrentTime>::call;
        layer.xGetLastError = LayerCall<&sqlite3_vfs::xGetLastError>::call;
        layer.xCurrentTimeInt64 = LayerCall<&sqlite3_vfs::xCurrentTimeInt64>::call;
        registered = sqlite3_vfs_register(&layer, 0) == SQLITE_OK;
    }
    ~GuardedLayer() {
        if (registered) sqlite3_vfs_unregister(&layer);
    }
    GuardedLayer(const GuardedLayer&) = delete;
    GuardedLayer& operator=(const GuardedLayer&) = delete;

    std::string name;
    sqlite3_vfs layer{};
    bool registered = false;
};

}  // namespace

const char* guardedvfsname() {
    // SQLite's list of layers is the process's; the one registration is made on first use.
    static GuardedLayer layer;
    return layer.registered ? layer.name.c_str() : nullptr;
}

}  // namespace ostrel
