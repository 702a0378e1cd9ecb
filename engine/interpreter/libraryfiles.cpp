// Where the file of an extension module is looked for, and the library folders that come first:
// only a file that no other user (root aside) controls is taken. Loading the module is the module
// host's work.
#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/scriptfile.h"
#include "engine/interpreter/trustedsearch.h"
#include "utility/fileops.h"
#include "utility/paths.h"
#include "utility/process.h"
#include "utility/stringbasics.h"
#include "utility/translatable.h"

namespace ostrel {

bool OstrelContextBase::findlibraryfile(const std::string& libraryname, std::string& path) {
    TrustedCandidates candidates(path);
    if (vivuzaderez::isabsolutepath(libraryname) && candidates.take(libraryname)) return true;
    const std::string filename =
        libraryname.find('.') == std::string::npos ? libraryname + ".so" : libraryname;
    // The program's own modules are those beside it, whatever else the search would meet first.
    const std::string besideprogram = vivuzaderez::getprogrampath(filename);
    if (candidates.take(besideprogram)) return true;
    for (const std::string& folder : libraryfolders) {
        if (candidates.intofolder(folder, filename)) return true;
    }
    if (candidates.take(filename)) return true;
    for (const ScriptSource& source : sourcecache) {
        if (candidates.intofolder(vivuzaderez::extractfolder(source.name), filename)) return true;
    }
    for (const std::string& folder : vivuzaderez::searchpathfolders()) {
        if (candidates.intofolder(folder, filename)) return true;
    }
    return candidates.none();
}

bool OstrelContextBase::loadlibrarymodule(const std::string& path, std::string& error) {
    error = vivuzaderez::TranslatableText("cannot load library", "interpreter") + ": " + path;
    return false;
}

bool uselibrarymodule(std::string& error, OstrelContextBase& context, const std::string& name) {
    std::string path;
    if (!context.findlibraryfile(name, path)) {
        error = vivuzaderez::TranslatableText("library not found", "interpreter") + ": " + name;
        error += refusednote(path);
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
