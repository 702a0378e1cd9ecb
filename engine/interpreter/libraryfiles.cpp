// Where the file of an extension module is looked for, and the library folders that come first.
// Loading the module is the module host's work.
#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/scriptfile.h"
#include "utility/fileops.h"
#include "utility/paths.h"
#include "utility/process.h"
#include "utility/stringbasics.h"
#include "utility/translatable.h"

namespace ostrel {

bool OstrelContextBase::findlibraryfile(const std::string& libraryname, std::string& path) {
    if (vivuzaderez::isabsolutepath(libraryname) && vivuzaderez::isexistingfile(libraryname)) {
        path = libraryname;
        return true;
    }
    const std::string filename =
        libraryname.find('.') == std::string::npos ? libraryname + ".so" : libraryname;
    const auto foundin = [&filename, &path](const std::string& folder) {
        if (folder.empty()) return false;
        std::string candidate = vivuzaderez::combinepath(folder, filename);
        if (!vivuzaderez::isexistingfile(candidate)) return false;
        path = std::move(candidate);
        return true;
    };
    for (const std::string& folder : libraryfolders) {
        if (foundin(folder)) return true;
    }
    if (vivuzaderez::isexistingfile(filename)) {
        path = filename;
        return true;
    }
    for (const ScriptSource& source : sourcecache) {
        if (foundin(vivuzaderez::extractfolder(source.name))) return true;
    }
    std::string candidate = vivuzaderez::getprogrampath(filename);
    if (vivuzaderez::isexistingfile(candidate)) {
        path = std::move(candidate);
        return true;
    }
    return vivuzaderez::findprograminpath(filename, path);
}

bool OstrelContextBase::loadlibrarymodule(const std::string& path, std::string& error) {
    error = vivuzaderez::TranslatableText("cannot load library", "interpreter") + ": " + path;
    return false;
}

bool uselibrarymodule(std::string& error, OstrelContextBase& context, const std::string& name) {
    std::string path;
    if (!context.findlibraryfile(name, path)) {
        error = vivuzaderez::TranslatableText("library not found", "interpreter") + ": " + name;
        return false;
    }
    for (const std::unique_ptr<OstrelUserExtension>& extension : context.extensions) {
        if (extension && vivuzaderez::isequalnocase(extension->getextensionname(), name)) {
            return true;
        }
    }
    return context.loadlibrarymodule(path, error);
}

bool addlibraryfolder(const std::string& folder, std::string& error, OstrelContextBase& context) {
    if (!vivuzaderez::folderexists(folder)) {
        error = "library folder does not found";
        return false;
    }
    const std::string fullpath = vivuzaderez::getlongfullpath(folder);
    if (!fullpath.empty()) context.libraryfolders.push_back(fullpath);
    error.clear();
    return true;
}

}  // namespace ostrel
