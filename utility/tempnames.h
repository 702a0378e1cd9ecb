// Temporary names, and the deferred-delete list: files to delete when the program ends, kept
// in the settings file so that what cannot be deleted now is tried again at the next end.
//
// In the settings file the section (normally "DeleteLater") holds "NextID", the next free entry
// number (1 when missing), and "file1", "file2", ... with the absolute paths of the files.
#pragma once

#include <string>

namespace vivuzaderez {

// A path in the folder, prefix + number + extension (an empty extension becomes ".mid"), that
// names nothing at the moment: no file, folder or link, dangling links included. Numbers come
// from a process-wide counter with its own generator, so they never disturb a script's random
// sequence; consecutive calls get consecutive numbers. Nothing is created. The empty text when
// none of 10000 numbers gives a free name, or where the folder cannot be looked into: a taken
// name is never handed out.
std::string uniquetempname(const std::string& prefix, const std::string& extension,
                           const std::string& folder);
std::string uniquetemppath(const std::string& prefix, const std::string& extension);
std::string uniquenewtemppath(const std::string& extension);

// The program-wide list: the settings file (empty until the program sets it) and its section.
extern std::string deletelaterprofilepath;
extern std::string deletelatersection;

// Registers the file (made absolute) in the program-wide list; false when it is not on the list:
// the list has no settings file, no number is left, or the settings file cannot be written.
bool adddeletelaterfile(const std::string& path);

// Deletes the registered files of that settings file and section; the entries of files that are
// gone are removed, the others stay for the next time.
void deletelaterfiles(const std::string& profilepath, const std::string& section);

// Works off its list when it is destroyed: its own settings file and section, or the
// program-wide ones when its own path is empty. A program keeps one as a local of its main
// routine so that the list is worked off however main ends.
struct DeleteLaterList {
    std::string profilepath;
    std::string section = "DeleteLater";

    DeleteLaterList() = default;
    DeleteLaterList(const DeleteLaterList&) = delete;
    DeleteLaterList& operator=(const DeleteLaterList&) = delete;
    ~DeleteLaterList();
};

}  // namespace vivuzaderez
