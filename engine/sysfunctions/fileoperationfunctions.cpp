// File tests, copies, moves, deletion and backups. Every handler converts its path arguments
// first (a source before its destination), then asks the context for each in turn, and only then
// touches a file; the file work itself is the utility's. Failures of the file system are results
// (false, 0 or an empty text), not errors, and so is a path no file can have, which is asked
// nothing.
#include "engine/sysfunctions/fileoperationfunctions.h"

#include <string>

#include "engine/interpreter/contextbase.h"
#include "engine/sysfunctions/dispatcher.h"
#include "engine/sysfunctions/fileaccess.h"
#include "engine/values/casts.h"
#include "engine/values/conversions.h"
#include "engine/values/openfile.h"
#include "utility/fileops.h"
#include "utility/tempnames.h"

namespace ostrel {

namespace {

using namespace vivuzaderez;

constexpr const char* noinformation = "no permission to access file information";
constexpr const char* noread = "no permission to read file";
constexpr const char* nowrite = "no permission to write file";
constexpr const char* nomove = "no permission to move file";
constexpr const char* nodelete = "no permission to delete file";
constexpr const char* nosource = "error: copybinaryfile src file not existing";
constexpr const char* nopart = "error: copybinaryfile copy part from this position failed";

bool fileexistsentry(SystemFunctionCall& call) {
    std::string path;
    const PathArgument read = pathwithaccess(call, 0, 'i', noinformation, path);
    if (read == PathArgument::failed) return false;
    return resultbool(call, read == PathArgument::ready && isexistingfile(path));
}

bool equalfilesentry(SystemFunctionCall& call) {
    std::string first, second;
    const PathArgument read = bothpaths(call, 0, first, 1, second);
    if (read == PathArgument::failed) return false;
    if (read == PathArgument::unusable) return resultbool(call, false);
    if (!askfileaccess(call, first, 'r', noread) || !askfileaccess(call, second, 'r', noread)) {
        return false;
    }
    return resultbool(call, equalfilecontents(first, second));
}

// The source (argument 1) and the destination (argument 0), converted and asked for in that
// order; only paths the system gets whole are asked for.
PathArgument sourceanddestination(SystemFunctionCall& call, const char* sourcerefusal,
                                  const char* destinationrefusal, std::string& source,
                                  std::string& destination) {
    const PathArgument read = bothpaths(call, 1, source, 0, destination);
    if (read == PathArgument::ready &&
        (!askfileaccess(call, source, 'r', sourcerefusal) ||
         !askfileaccess(call, destination, 'w', destinationrefusal))) {
        return PathArgument::failed;
    }
    return read;
}

bool copyfileentry(SystemFunctionCall& call) {
    std::string source, destination;
    const PathArgument read = sourceanddestination(call, noread, nowrite, source, destination);
    if (read == PathArgument::failed) return false;
    return resultbool(call, read == PathArgument::ready && copyfilecontents(source, destination));
}

bool movefileentry(SystemFunctionCall& call) {
    std::string source, destination;
    const PathArgument read = sourceanddestination(call, nomove, nomove, source, destination);
    if (read == PathArgument::failed) return false;
    return resultbool(call, read == PathArgument::ready && movefilebycopy(source, destination));
}

bool failed(SystemFunctionCall& call, const char* message) {
    call.error = message;
    return false;
}

// copybinaryfile(destpath, destwritepos, srcpath, srcpos[, copysize]). A source no file can have
// is missing, a destination no file can have cannot take the copy.
bool copybinaryfileentry(SystemFunctionCall& call) {
    std::string source, destination;
    const PathArgument sourceread = valuetopath(call.argument(2), source, call.error);
    if (sourceread == PathArgument::failed) return false;
    const PathArgument destinationread = valuetopath(call.argument(0), destination, call.error);
    if (destinationread == PathArgument::failed) return false;
    if (sourceread == PathArgument::unusable) return failed(call, nosource);
    if (destinationread == PathArgument::unusable) return failed(call, nopart);
    if (!askfileaccess(call, source, 'r', noread)) return false;
    if (!isexistingfile(source)) return failed(call, nosource);
    if (!askfileaccess(call, destination, 'w', nowrite)) return false;
    const int64_t sourcesize = getcopysize(source);
    const int64_t destinationsize = getfilesize(destination);
    int64_t destinationposition = 0, sourceposition = 0, count = 0;
    if (!valuetolonginrange(call.argument(1), 0, destinationsize, destinationposition,
                            call.error) ||
        !valuetolonginrange(call.argument(3), 0, sourcesize, sourceposition, call.error)) {
        return false;
    }
    if (call.arguments.size() > 4) {
        if (!valuetolonginrange(call.argument(4), 0, sourcesize, count, call.error)) return false;
    } else {
        count = sourcesize - sourceposition;
    }
    if (!copyfilepart(source, destination, destinationposition, sourceposition, count)) {
        return failed(call, nopart);
    }
    return resultbool(call, true);
}

// Nothing to delete is success at once, without a question to the context; a path no file can
// have is no such thing, since the system would delete a file of a shorter name.
template <bool (*remove)(const std::string&)>
bool deleteentry(SystemFunctionCall& call) {
    std::string path;
    const PathArgument read = valuetopath(call.argument(0), path, call.error);
    if (read == PathArgument::failed) return false;
    if (read == PathArgument::unusable) return resultbool(call, false);
    if (isdeleted(path)) return resultbool(call, true);
    if (!askfileaccess(call, path, 'w', nodelete)) return false;
    remove(path);
    return resultbool(call, isdeleted(path));
}

// A path no file can have is not put on the list: it would stand for a shorter name there.
bool deletefilelaterentry(SystemFunctionCall& call) {
    std::string path;
    const PathArgument read = valuetopath(call.argument(0), path, call.error);
    if (read == PathArgument::failed) return false;
    if (read == PathArgument::unusable) return resultbool(call, false);
    if (path.empty()) return resultbool(call, true);
    const std::string settings = call.context.getsettingspath();
    if (settings.empty()) {
        call.error = "no settings path defined";
        return false;
    }
    // The list follows the settings file of the latest caller, also for entries made later.
    deletelaterprofilepath = settings;
    deletelatersection = "DeleteLater";
    if (!askfileaccess(call, path, 'w', nodelete)) return false;
    return resultbool(call, adddeletelaterfile(path));
}

bool createfilebackupentry(SystemFunctionCall& call) {
    std::string source, folder;
    const PathArgument read = call.arguments.size() > 1
                                  ? bothpaths(call, 0, source, 1, folder)
                                  : valuetopath(call.argument(0), source, call.error);
    if (read == PathArgument::failed) return false;
    if (read == PathArgument::unusable) return resulttext(call, std::string());
    if (!askfileaccess(call, source, 'r', noread)) return false;
    OstrelContextBase& context = call.context;
    const auto maywrite = [&context](const std::string& path) {
        return context.checkfileaccess(path, 'w');
    };
    return resulttext(call, makebackupcopy(source, folder, maywrite));
}

constexpr SystemFunctionEntry backupentry = &createfilebackupentry;
constexpr SystemFunctionEntry copybinaryentry = &copybinaryfileentry;

constexpr SystemFunctionRow rows[] = {
    {"fileexists(path)", &fileexistsentry},
    {"filesize(path)", &filesizeentry},
    {"equalfiles(path1,path2)", &equalfilesentry},
    {"copyfile(destpath, srcpath)", &copyfileentry},
    {"copybinaryfile(destpath, destwritepos, srcpath, srcpos, copysize)", copybinaryentry},
    {"copybinaryfile(destpath, destwritepos, srcpath, srcpos)", copybinaryentry},
    {"movefile(destpath, srcpath)", &movefileentry},
    {"createfilebackup(srcpath)", backupentry},
    {"createfilebackup(srcpath, destfolder)", backupentry},
    {"isbackupfilename(srcpath)",
     [](SystemFunctionCall& call) {
         std::string path;
         if (!valuetostring(call.argument(0), path, call.error)) return false;
         return resultbool(call, hasbackupstamp(path));
     }},
    {"deletefile(path)", &deleteentry<deletefiletorecyclebin>},
    {"deletefileforever(path)", &deleteentry<deletefilepermanently>},
    {"deletefilelater(path)", &deletefilelaterentry},
};

}  // namespace

bool filesizeentry(SystemFunctionCall& call) {
    OstrelOpenFile* file = nullptr;
    std::string ignored;
    if (valuetoopenfile(call.argument(0), file, ignored)) {
        return resultlong(call, file->buffered().size());
    }
    std::string path;
    const PathArgument read = pathwithaccess(call, 0, 'i', noinformation, path);
    if (read == PathArgument::failed) return false;
    return resultlong(call, read == PathArgument::ready ? getfilesize(path) : 0);
}

std::span<const SystemFunctionRow> fileoperationfunctionrows() {
    return rows;
}

}  // namespace ostrel
