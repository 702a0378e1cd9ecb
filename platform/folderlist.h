// Listing one folder: the entries with their kind, size and last-write time, in a fixed order.
// The Linux stand-in for the runtime's find-first/find-next folder search.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::platform {

struct FolderItem {
    std::string name;
    bool isfolder = false;
    int64_t size = 0;       // bytes; 0 for folders
    int64_t writetime = 0;  // seconds since 1970-01-01 00:00 UTC
};

// Lists the folder (the current folder for an empty text) without "." and "..". Links are
// followed; a dangling link is listed as the link itself, and so is one the rule of a shared
// folder (gate.h) keeps from being followed, which also keeps the folder from being listed. Sorted by name ignoring ASCII case,
// ties by bytes, so a listing does not depend on the file system's order. False, with an empty
// list, when the folder cannot be read, also where its reading fails after some names or a name
// read cannot be looked at (a name removed meanwhile is left out).
bool listfolderitems(const std::string& folder, std::vector<FolderItem>& items);

// Byte order of two names with ASCII letters compared as lower case, the bytes deciding ties.
bool folderitemnameless(const std::string& a, const std::string& b);

}  // namespace ostrel::platform
