// Path texts, folders, special folders and folder listings.
#include "utility/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/folderlist.h"
#include "platform/gate.h"
#include "platform/specialfolders.h"
#include "utility/trustedfile.h"
#include "utility/wildcard.h"

namespace vivuzaderez {

namespace {

constexpr const char* pathseparators = "\\/:";

bool ispathseparator(char c) {
    return c == '\\' || c == '/' || c == ':';
}

// The separator a folder text wants: its own style when it is plainly Windows-style.
char separatorfor(const std::string& folder) {
    return folder.find('\\') != std::string::npos && folder.find('/') == std::string::npos ? '\\'
                                                                                           : '/';
}

// What the file system gets for a folder path: trailing '/' or '\' dropped, "/" kept.
std::string foldername(const std::string& path) {
    std::string name = path;
    while (name.size() > 1 && (name.back() == '/' || name.back() == '\\')) name.pop_back();
    return name;
}

// The folder for an empty name, else the folder joined with the name.
std::string joinedwith(const std::string& folder, const std::string& name) {
    return name.empty() ? folder : combinepath(folder, name);
}

std::string& temporaryfolderoverride() {
    static std::string folder;
    return folder;
}

}  // namespace

std::string extractfilename(const std::string& path) {
    std::string::size_type last = path.find_last_of(pathseparators);
    return last == std::string::npos ? path : path.substr(last + 1);
}

std::string extractfolder(const std::string& path) {
    std::string::size_type last = path.find_last_of(pathseparators);
    return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

std::string extractfiletitle(const std::string& path) {
    return stripfileextension(extractfilename(path));
}

std::string extractfileextension(const std::string& path) {
    std::string name = extractfilename(path);
    std::string::size_type dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string stripfileextension(const std::string& path) {
    std::string::size_type dot = path.rfind('.');
    if (dot == std::string::npos || path.find_first_of(pathseparators, dot) != std::string::npos) {
        return path;
    }
    return path.substr(0, dot);
}

PathParts splitpath(const std::string& path) {
    PathParts parts;
    parts.folder = extractfolder(path);
    std::string name = path.substr(parts.folder.size());
    std::string::size_type dot = name.rfind('.');
    if (dot == std::string::npos) {
        parts.title = std::move(name);
    } else {
        parts.title = name.substr(0, dot);
        parts.extension = name.substr(dot);
    }
    return parts;
}

bool issystempath(std::string_view path) {
    return path.find('\0') == std::string_view::npos;
}

void addtrailingseparator(std::string& text) {
    if (!text.empty() && !ispathseparator(text.back())) text += separatorfor(text);
}

void removetrailingseparator(std::string& text) {
    if (!text.empty() && ispathseparator(text.back())) text.pop_back();
}

bool isabsolutepath(const std::string& path) {
    if (path.empty()) return false;
    return path[0] == '\\' || path[0] == '/' || (path.size() >= 2 && path[1] == ':');
}

std::string combinepath(const std::string& folder, const std::string& name) {
    if (folder.empty() || isabsolutepath(name)) return name;
    std::string result = folder;
    addtrailingseparator(result);
    if (!name.empty() && name[0] == ':') {
        result.append(name, 1);
    } else {
        result += name;
    }
    return result;
}

// The text goes to /bin/sh. Outside quotes a backslash escapes and '=' can make a first word an
// assignment, so any character the shell gives a meaning makes the text quoted. Inside double
// quotes only '"', '$', '`' and '\' are live, so those are escaped; a backslash is doubled where
// the shell would otherwise read it as an escape.
std::string quotecommandargument(const std::string& text) {
    if (text.empty()) return "\"\"";
    if (text.find_first_of(" \t\r\n\"$`;&|<>()*?[]#~'!{}\\=") == std::string::npos) return text;
    std::string quoted = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\') {
            bool last = i + 1 == text.size();
            char next = last ? '\0' : text[i + 1];
            quoted += '\\';
            if (last || next == '\\' || next == '$' || next == '`' || next == '"' || next == '\n') {
                quoted += '\\';
            }
            continue;
        }
        if (c == '"' || c == '$' || c == '`') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string getcurrentfolder() {
    std::string folder;
    return ostrel::platform::currentfolder(folder) ? folder : std::string(".");
}

bool folderexists(const std::string& path) {
    if (path.empty()) return false;
    struct stat status;
    return ostrel::platform::gate::status(foldername(path), status) && S_ISDIR(status.st_mode);
}

// Creates the missing folders from the top down, splitting at '/' and '\'. Walking down
// instead of recursing keeps the stack flat for any length of path; the first folder that
// cannot be made (at the latest one longer than the system allows) ends the walk.
// A folder reached under the rule of a shared folder: one met only through another user's link
// there is none.
bool isreachablefolder(const std::string& path) {
    struct stat status;
    return ostrel::platform::gate::status(path, status) && S_ISDIR(status.st_mode);
}

bool createfolder(const std::string& path) {
    return !path.empty() && ostrel::platform::gate::makefolder(foldername(path), 0777);
}

bool createprivatefolder(const std::string& path) {
    return !path.empty() && ostrel::platform::gate::makefolder(foldername(path), 0700);
}

bool createfoldertree(const std::string& path) {
    if (path.empty()) return false;
    const std::string target = foldername(path);
    if (isreachablefolder(target)) return true;
    for (std::string::size_type slash = target.find_first_of("/\\", 1); slash != std::string::npos;
         slash = target.find_first_of("/\\", slash + 1)) {
        std::string parent = foldername(target.substr(0, slash));
        if (isreachablefolder(parent)) continue;
        if (!createfolder(parent) && !(errno == EEXIST && isreachablefolder(parent))) return false;
    }
    return createfolder(target) || (errno == EEXIST && isreachablefolder(target));
}

// Only a name the system looked up and found no folder at is done with; one it could not look at
// (too long, in a folder the user may not search) may still be a folder.
bool removefolder(const std::string& path) {
    if (path.empty()) return true;
    const std::string folder = foldername(path);
    struct stat status;
    if (::stat(folder.c_str(), &status) != 0) return errno == ENOENT || errno == ENOTDIR;
    return !S_ISDIR(status.st_mode) || ostrel::platform::gate::removefolder(folder);
}

std::string getresolvedpath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                         &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

namespace {

// Takes the last part off the absolute path (no trailing '/', empty for the root) as ".." does
// in the system: to the parent of what the path names, which for a symbolic link is the parent
// of the folder it leads to. False where the system could not tell (a link that leads nowhere).
bool parentof(std::string& path) {
    struct stat status;
    if (!path.empty() && ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        std::string target = getresolvedpath(path);
        if (target.empty()) return false;
        path = std::move(target);
    }
    path.resize(std::min(path.size(), path.rfind('/')));
    return true;
}

}  // namespace

// Like the runtime's full-path routine: relative to the current folder, "." and ".." resolved, so
// a path that does not exist comes back absolute too. ".." is resolved as the system resolves
// it, so that the full path names the file the path names: after a link it leads to the parent
// of the link's target. Links are otherwise kept.
std::string getlongfullpath(const std::string& path) {
    if (path.empty()) return path;
    std::string absolute = path;
    if (path[0] != '/') {
        std::string current;
        if (!ostrel::platform::currentfolder(current)) return path;
        absolute = current + "/" + path;
    }
    std::string result;
    // Once a ".." could not be resolved it stays, and so does everything after it.
    bool unresolved = false;
    std::string::size_type begin = 0;
    while (begin <= absolute.size()) {
        std::string::size_type end = absolute.find('/', begin);
        if (end == std::string::npos) end = absolute.size();
        std::string_view part(absolute.data() + begin, end - begin);
        begin = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == ".." && !unresolved && parentof(result)) continue;
        unresolved = unresolved || part == "..";
        result += '/';
        result += part;
    }
    if (result.empty() || path.back() == '/') result += '/';
    return result;
}

std::string getsystemtempfolder() {
    return getlongfullpath(ostrel::platform::systemtempfolder());
}

void settemporaryfolderoverride(const std::string& folder) {
    temporaryfolderoverride() = folder;
    addtrailingseparator(temporaryfolderoverride());
}

const std::string& gettemporaryfolderoverride() {
    return temporaryfolderoverride();
}

std::string gettemppath(const std::string& name) {
    const std::string& override = temporaryfolderoverride();
    return joinedwith(override.empty() ? getsystemtempfolder() : override, name);
}

std::string getdocumentsfolder() {
    std::string folder = ostrel::platform::documentsfolder(
        [](const std::string& path) { return trustoffile(path) == FileTrust::trusted; });
    if (folder.empty()) return folder;
    addtrailingseparator(folder);
    return getlongfullpath(folder);
}

std::string getdocumentspath(const std::string& name) {
    return joinedwith(getdocumentsfolder(), name);
}

std::string getpersonalpath(const std::string& name) {
    return getdocumentspath(name);
}

std::string getappdatafolder() {
    std::string folder = ostrel::platform::appdatafolder();
    addtrailingseparator(folder);
    return folder;
}

std::string getprogrampath(const std::string& name) {
    std::string folder = splitpath(ostrel::platform::programfilename()).folder;
    return joinedwith(getlongfullpath(folder), name);
}

bool readfolderentries(const std::string& folder, std::vector<DirectoryEntry>& files,
                       std::vector<DirectoryEntry>& folders, bool includefiles,
                       bool includefolders) {
    files.clear();
    folders.clear();
    std::vector<ostrel::platform::FolderItem> items;
    ostrel::platform::listfolderitems(folder, items);
    for (ostrel::platform::FolderItem& item : items) {
        if (item.isfolder ? !includefolders : !includefiles) continue;
        DirectoryEntry entry;
        entry.path = combinepath(folder, item.name);
        entry.isfolder = item.isfolder;
        entry.isfile = !item.isfolder;
        entry.size = item.size;
        entry.writetime = item.writetime;
        (item.isfolder ? folders : files).push_back(std::move(entry));
    }
    return true;
}

// A name without a dot gets one and the pattern "*" becomes "*.*", so that "*.*" and "*" match
// every name, and "x*." matches names without an extension.
bool matchfilepattern(const std::string& name, const std::string& pattern) {
    std::string text = extractfilename(name);
    if (text.find('.') == std::string::npos) text += '.';
    std::string wanted = pattern;
    if (wanted == "*") {
        wanted = "*.*";
    } else if (wanted.find('.') == std::string::npos) {
        wanted += '.';
    }
    wildcardcasesensitive = false;
    return wildcardmatch(text, wanted);
}

bool readfoldertree(const std::string& folder, const std::string& pattern,
                    std::vector<DirectoryEntry>& result, bool includefiles, bool includefolders) {
    result.clear();
    if (pattern.empty()) return false;
    std::vector<DirectoryEntry> files, folders;
    readfolderentries(folder, files, folders, includefiles, includefolders);
    for (std::vector<DirectoryEntry>* group : {&files, &folders}) {
        for (DirectoryEntry& entry : *group) {
            if (matchfilepattern(entry.path, pattern)) result.push_back(std::move(entry));
        }
    }
    return true;
}

bool listfolder(const std::string& folder, std::vector<DirectoryEntry>& result) {
    return readfoldertree(folder, "*.*", result, true, true);
}

bool listfolderfiles(const std::string& folder, std::vector<DirectoryEntry>& result) {
    return readfoldertree(folder, "*.*", result, true, false);
}

}  // namespace vivuzaderez
