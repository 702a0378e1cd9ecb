// Directories and file attributes. Creating and removing ask the context for "w", everything else
// for "i"; every message names the path right after its text. A path no file can have is asked
// nothing and fails as a missing one would. The folder work is the utility's.
#include "engine/sysfunctions/directoryfunctions.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/sysfunctions/dispatcher.h"
#include "engine/sysfunctions/fileaccess.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "utility/fileops.h"
#include "utility/paths.h"

namespace ostrel {

namespace {

using namespace vivuzaderez;

constexpr const char* nolisting = "no permission to access file information from ";
constexpr const char* nocreate = "no permission to create directory ";
constexpr const char* noremove = "no permission to remove directory ";
constexpr const char* noinformation = "no permission to access directory information ";
constexpr uint32_t noattributes = 0xFFFFFFFFu;

// The path argument, then the access asked for it; the refusal names the path.
PathArgument folderpath(SystemFunctionCall& call, size_t argument, char mode, const char* refusal,
                        std::string& path) {
    return pathwithaccess(call, argument, mode, refusal, path, true);
}

bool failedwith(SystemFunctionCall& call, const char* message, const std::string& path) {
    call.error = interpreterphrase(message) + path;
    return false;
}

bool readdirectoryentry(SystemFunctionCall& call) {
    std::string path;
    const PathArgument read = folderpath(call, 0, 'i', nolisting, path);
    if (read == PathArgument::failed) return false;
    std::vector<DirectoryEntry> entries;
    if (read == PathArgument::ready) listfolder(path, entries);
    std::vector<std::string> paths;
    paths.reserve(entries.size());
    for (DirectoryEntry& entry : entries) paths.push_back(std::move(entry.path));
    call.result = makestringvectorobject(paths);
    call.error.clear();
    return true;
}

// Exactly this folder: an existing one or a missing parent is a failure.
bool createdirectoryentry(SystemFunctionCall& call) {
    std::string path;
    const PathArgument read = folderpath(call, 0, 'w', nocreate, path);
    if (read == PathArgument::failed) return false;
    if (read == PathArgument::unusable || !createfolder(path)) {
        return failedwith(call, "failed to create directory ", path);
    }
    return resultbool(call, true);
}

bool createdirectoriesentry(SystemFunctionCall& call) {
    std::string path;
    const PathArgument read = folderpath(call, 0, 'w', nocreate, path);
    if (read == PathArgument::failed) return false;
    if (read == PathArgument::unusable || !createfoldertree(path)) {
        return failedwith(call, "failed to create directory ", path);
    }
    return resultbool(call, true);
}

bool deletedirectoryentry(SystemFunctionCall& call) {
    std::string path;
    const PathArgument read = folderpath(call, 0, 'w', noremove, path);
    if (read == PathArgument::failed) return false;
    if (read == PathArgument::unusable || !removefolder(path)) {
        return failedwith(call, "failed to delete directory ", path);
    }
    return resultbool(call, true);
}

bool directoryexistsentry(SystemFunctionCall& call) {
    std::string path;
    const PathArgument read = folderpath(call, 0, 'i', noinformation, path);
    if (read == PathArgument::failed) return false;
    return resultbool(call, read == PathArgument::ready && folderexists(path));
}

bool fileattributesentry(SystemFunctionCall& call) {
    std::string path;
    const PathArgument read = folderpath(call, 0, 'i', noinformation, path);
    if (read == PathArgument::failed) return false;
    if (path.empty()) return failedwith(call, "cannot get file attributes for ", path);
    return resultlong(call, read == PathArgument::ready ? getfileattributes(path) : noattributes);
}

// Each path in turn: converted, asked for, and it must name an existing file.
bool existingfile(SystemFunctionCall& call, size_t argument, std::string& path) {
    const PathArgument read = folderpath(call, argument, 'i', noinformation, path);
    if (read == PathArgument::failed) return false;
    if (read == PathArgument::unusable || !isexistingfile(path)) {
        return failedwith(call, "file not found ", path);
    }
    return true;
}

bool fileisnewerentry(SystemFunctionCall& call) {
    std::string first, second;
    if (!existingfile(call, 0, first) || !existingfile(call, 1, second)) return false;
    return resultbool(call, isfileolder(second, first));
}

constexpr SystemFunctionRow rows[] = {
    {"readdirectory(path)", &readdirectoryentry},
    {"createdirectory(path)", &createdirectoryentry},
    {"deletedirectory(path)", &deletedirectoryentry},
    {"createdirectories(path)", &createdirectoriesentry},
    {"fileattributes(path)", &fileattributesentry},
    {"directoryexists(path)", &directoryexistsentry},
    {"fileisnewer(path1,path2)", &fileisnewerentry},
};

}  // namespace

std::span<const SystemFunctionRow> directoryfunctionrows() {
    return rows;
}

}  // namespace ostrel
