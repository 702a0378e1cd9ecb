// Temporary names from a private counter, and the deferred-delete list in the settings file.
#include "utility/tempnames.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <random>

#include "platform/gate.h"
#include "utility/iniprofile.h"
#include "utility/numbertext.h"
#include "utility/paths.h"
#include "utility/stringbasics.h"

namespace vivuzaderez {

// Not constinit: clang does not take the string constructors of libstdc++ as constant. Nothing
// reads them before main.
std::string deletelaterprofilepath;
std::string deletelatersection = "DeleteLater";

namespace {

// -1 until the first name is asked for; then it only grows, one step per attempt.
int64_t namecounter = -1;

// The first number of a process lies in 1..99999, from the tick count and the process id, so
// that two programs starting together rarely try the same names.
void seednamecounter() {
    struct timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t ticks = static_cast<uint64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    std::minstd_rand generator(static_cast<uint32_t>(ticks ^ static_cast<uint64_t>(::getpid())));
    namecounter = generator() % 99999;
}

enum class NameState { free, taken, unknown };

// Anything in the directory counts as taken, a dangling link too: writing through a link
// someone else left in a shared folder would write wherever it points. A name that cannot be
// looked up (a folder the user may not search, a name too long) may be taken as well.
NameState namestate(const std::string& path) {
    struct stat status;
    if (::lstat(path.c_str(), &status) == 0) return NameState::taken;
    return errno == ENOENT ? NameState::free : NameState::unknown;
}

// The path to keep on the list: the file the name leads to now, its folder with every link
// resolved, so that a link changed before the list is worked off leads nowhere else. The name
// itself stays as it is: deleting a link deletes the link.
std::string listedpath(const std::string& path) {
    const std::string full = getlongfullpath(path);
    const std::string::size_type slash = full.rfind('/');
    if (slash == std::string::npos) return full;
    const std::string folder = getresolvedpath(slash == 0 ? "/" : full.substr(0, slash));
    if (folder.empty()) return full;
    return (folder == "/" ? std::string() : folder) + full.substr(slash);
}

// The number in a key "file<n>" as the lookup "file" + decimal n would find it; 0 otherwise.
int32_t entrynumber(const std::string& key) {
    if (key.size() <= 4 || !isequalnocase(std::string_view(key).substr(0, 4), "file")) return 0;
    const char* cursor = key.c_str() + 4;
    int32_t number = 0;
    if (!isasciidigit(*cursor) || !scanunsigned(cursor, number) || *cursor != '\0') return 0;
    return val2str(number) == key.substr(4) ? number : 0;
}

}  // namespace

std::string uniquetempname(const std::string& prefix, const std::string& extension,
                           const std::string& folder) {
    const std::string ending = extension.empty() ? std::string(".mid") : extension;
    for (int32_t attempt = 0; attempt < 10000; ++attempt) {
        if (namecounter < 0) seednamecounter();
        ++namecounter;
        std::string candidate = combinepath(folder, prefix + hugeval2str(namecounter) + ending);
        const NameState state = namestate(candidate);
        if (state == NameState::free) return candidate;
        if (state == NameState::unknown) break;  // the next numbers fare no better
    }
    return std::string();
}

std::string uniquetemppath(const std::string& prefix, const std::string& extension) {
    return uniquetempname(prefix, extension, gettemppath(""));
}

std::string uniquenewtemppath(const std::string& extension) {
    return uniquetemppath("new", extension);
}

// The path is stored absolute and resolved: the list is worked off at the end of the program, or
// at a later run, perhaps in another current folder.
bool adddeletelaterfile(const std::string& path) {
    if (path.empty() || deletelaterprofilepath.empty() || deletelatersection.empty()) return false;
    // Listed with its folder resolved, a path through another user's link in a shared folder
    // would be deleted at the end wherever the link led. A folder still to be made is no such
    // link: the name is listed, and its way is held to the rule again when the list is worked off.
    if (!ostrel::platform::gate::mayfollow(path, false) && errno != ENOENT) return false;
    int32_t next = readprofileint(deletelatersection, "NextID", deletelaterprofilepath);
    if (next == INT32_MAX) return false;  // no number left to hand out
    // An entry at or above NextID is never visited: the file is on the list only once both land.
    return storeprofilestring("file" + val2str(next), deletelatersection, deletelaterprofilepath,
                              listedpath(path), false) &&
           storeprofileint(next + 1, deletelatersection, "NextID", deletelaterprofilepath);
}

// Entries are visited from NextID - 1 down. "NextID" is lowered past the run of finished entries
// at the top; a missing or empty entry, or one whose file stays, keeps the numbers above it.
// The section is read once and only the entries that are there are visited, so a damaged,
// huge NextID costs nothing.
void deletelaterfiles(const std::string& profilepath, const std::string& section) {
    if (profilepath.empty() || section.empty()) return;
    const int32_t next = readprofileint(section, "NextID", profilepath);
    std::vector<std::pair<std::string, std::string>> keys;
    readprofilesection(section, profilepath, keys);
    std::map<int32_t, std::string, std::greater<int32_t>> entries;
    for (const auto& [key, value] : keys) {
        int32_t number = entrynumber(key);
        if (number >= 1 && number < next) entries.emplace(number, value);  // the first one wins
    }
    int32_t newnext = next;
    for (const auto& [number, file] : entries) {
        if (file.empty()) continue;
        if (!ostrel::platform::gate::removelisted(file)) continue;
        if (newnext == number + 1) newnext = number;
        deleteprofilekey(section, "file" + val2str(number), profilepath);
    }
    if (newnext != next) storeprofileint(newnext, section, "NextID", profilepath);
}

DeleteLaterList::~DeleteLaterList() {
    try {
        if (!profilepath.empty()) {
            deletelaterfiles(profilepath, section);
        } else {
            deletelaterfiles(deletelaterprofilepath, deletelatersection);
        }
    } catch (...) {
        // Nothing may leave a destructor; the entries stay for the next run.
    }
}

}  // namespace vivuzaderez
