// Paths and folders: taking path texts apart and joining them, quoting for a command line,
// testing, creating and removing folders, the special folders of the user and the program,
// and listing one folder.
//
// A path is plain text. '\', '/' and ':' all end a folder part, so Windows-style texts keep their
// meaning. Where a separator is inserted it is '\' when the folder text holds '\' and no '/',
// else '/'. At the file system a name is used as it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vivuzaderez {

struct PathParts {
    std::string folder;     // up to and including the last separator
    std::string title;      // the name without its extension
    std::string extension;  // from the last dot of the name, dot included
};

struct DirectoryEntry {
    std::string path;  // the listed folder joined with the entry's name
    bool isfolder = false;
    bool isfile = false;
    int64_t size = -1;       // bytes; 0 for folders
    int64_t writetime = -1;  // seconds since 1970-01-01 00:00 UTC
};

// Name parts.
std::string extractfilename(const std::string& path);
std::string extractfolder(const std::string& path);
std::string extractfiletitle(const std::string& path);
std::string extractfileextension(const std::string& path);
std::string stripfileextension(const std::string& path);
PathParts splitpath(const std::string& path);

// Joining and testing.
// Whether the system can be given the text as a name: a NUL byte would end the name early there,
// so that a call would act on a shorter name than the one given.
bool issystempath(std::string_view path);
void addtrailingseparator(std::string& text);
void removetrailingseparator(std::string& text);
bool isabsolutepath(const std::string& path);
// An empty folder gives the name; an absolute name is returned whole.
std::string combinepath(const std::string& folder, const std::string& name);
// One argument for a /bin/sh command line: quoted when it holds blanks, quotes, backslashes or
// other characters the shell gives a meaning, with '"', '$' and '`' escaped inside the quotes.
std::string quotecommandargument(const std::string& text);

// Folders.
std::string getcurrentfolder();
bool folderexists(const std::string& path);
// Creating and removing folders follow a link in a shared folder (sticky and world-writable, as
// /tmp) only where it belongs to the user or the folder's owner. createfolder makes exactly this
// folder (its parent must exist), createprivatefolder one that only the user may enter (errno
// EEXIST where something is there already); createfoldertree the missing ones on the way too.
bool createfolder(const std::string& path);
bool createprivatefolder(const std::string& path);
bool createfoldertree(const std::string& path);
bool removefolder(const std::string& path);
// The absolute form, "." and ".." resolved (the path need not exist): ".." after a symbolic link
// leads where the system goes, to the parent of the link's target; other links are kept.
std::string getlongfullpath(const std::string& path);
// The absolute path of what the path names with every link resolved; empty where it names
// nothing (or a link that leads nowhere).
std::string getresolvedpath(const std::string& path);
std::string getsystemtempfolder();
// The temporary folder (the override when set, else the system's) joined with the name; the
// folder itself, ending in a separator, for an empty name.
std::string gettemppath(const std::string& name);
// The folder that replaces the system's temporary folder for gettemppath; empty means none.
void settemporaryfolderoverride(const std::string& folder);
const std::string& gettemporaryfolderoverride();
std::string getdocumentsfolder();
std::string getdocumentspath(const std::string& name);
std::string getpersonalpath(const std::string& name);
std::string getappdatafolder();
std::string getprogrampath(const std::string& name);

// Listings of one folder (never its subfolders), sorted by name.
bool readfolderentries(const std::string& folder, std::vector<DirectoryEntry>& files,
                       std::vector<DirectoryEntry>& folders, bool includefiles,
                       bool includefolders);
bool matchfilepattern(const std::string& name, const std::string& pattern);
bool readfoldertree(const std::string& folder, const std::string& pattern,
                    std::vector<DirectoryEntry>& result, bool includefiles, bool includefolders);
bool listfolder(const std::string& folder, std::vector<DirectoryEntry>& result);
bool listfolderfiles(const std::string& folder, std::vector<DirectoryEntry>& result);

}  // namespace vivuzaderez
