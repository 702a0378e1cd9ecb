// The 32 functions an extension module exports, declared once for the program (which looks them
// up by name in a loaded module) and for the modules (which define them). Blocks cross as
// LibraryValueBlock handles; a LibraryValueBlock& is an out-parameter the caller sets to null
// and frees after the call. Object ids are the ids the module handed out in module-object
// blocks.
//
// OstrelModuleExports is how the program reaches one loaded module: a lookup of an export by
// its name, at every call, so that a missing export is answered by the caller's fallback.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/extensions/moduleblocks.h"

#define OSTREL_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

using ostrel::LibraryValueBlock;

OSTREL_MODULE_EXPORT bool module_init(int64_t moduleid);
OSTREL_MODULE_EXPORT void module_exit();
OSTREL_MODULE_EXPORT bool existslivevariable(LibraryValueBlock name);
OSTREL_MODULE_EXPORT LibraryValueBlock livevariable_create(LibraryValueBlock name);
OSTREL_MODULE_EXPORT bool existsconstant(LibraryValueBlock name);
OSTREL_MODULE_EXPORT bool getconstantvalue(LibraryValueBlock name, LibraryValueBlock& value);
OSTREL_MODULE_EXPORT bool finduserfunction(LibraryValueBlock name, int32_t argumentcount,
                                           LibraryValueBlock& prototype);
OSTREL_MODULE_EXPORT bool calluserfunction(LibraryValueBlock name, LibraryValueBlock arguments,
                                           LibraryValueBlock& result, LibraryValueBlock& error,
                                           LibraryValueBlock position);
OSTREL_MODULE_EXPORT LibraryValueBlock getsummary();
OSTREL_MODULE_EXPORT bool unittests(LibraryValueBlock& report);

OSTREL_MODULE_EXPORT void datahandler_destroy(int64_t id);
OSTREL_MODULE_EXPORT bool datahandler_copyreference(int64_t id);
OSTREL_MODULE_EXPORT LibraryValueBlock datahandler_debuginfo(int64_t id);
OSTREL_MODULE_EXPORT LibraryValueBlock datahandler_tostring(int64_t id);
OSTREL_MODULE_EXPORT LibraryValueBlock datahandler_duplicate(int64_t id);
OSTREL_MODULE_EXPORT bool datahandler_castrvalue(int64_t id, LibraryValueBlock& value,
                                                 LibraryValueBlock& error);
OSTREL_MODULE_EXPORT bool datahandler_isstring(int64_t id);
OSTREL_MODULE_EXPORT bool datahandler_getstring(int64_t id, LibraryValueBlock& text,
                                                LibraryValueBlock& error);
OSTREL_MODULE_EXPORT bool datahandler_setstring(int64_t id, LibraryValueBlock text,
                                                LibraryValueBlock& error);
OSTREL_MODULE_EXPORT bool datahandler_isstructure(int64_t id);
OSTREL_MODULE_EXPORT bool datahandler_accessstructuremember(int64_t id, LibraryValueBlock name,
                                                            LibraryValueBlock& member,
                                                            LibraryValueBlock& error);
OSTREL_MODULE_EXPORT bool datahandler_getstructuremember(int64_t id, LibraryValueBlock name,
                                                         LibraryValueBlock& member,
                                                         LibraryValueBlock& error);
OSTREL_MODULE_EXPORT bool datahandler_getstructurefields(int64_t id, LibraryValueBlock& fields,
                                                         LibraryValueBlock& error);
OSTREL_MODULE_EXPORT bool datahandler_insertstructuremember(int64_t id, LibraryValueBlock name,
                                                            LibraryValueBlock value,
                                                            LibraryValueBlock& error);
OSTREL_MODULE_EXPORT bool datahandler_removestructuremember(int64_t id, LibraryValueBlock name,
                                                            LibraryValueBlock& error);
OSTREL_MODULE_EXPORT bool datahandler_isvector(int64_t id);
OSTREL_MODULE_EXPORT bool datahandler_vectorsize(int64_t id, int64_t& size,
                                                 LibraryValueBlock& error);
OSTREL_MODULE_EXPORT bool datahandler_accessvectorelement(int64_t id, int64_t index,
                                                          LibraryValueBlock& element,
                                                          LibraryValueBlock& error);
OSTREL_MODULE_EXPORT bool datahandler_pushvectorelement(int64_t id, LibraryValueBlock value,
                                                        bool byreference, LibraryValueBlock& error);
OSTREL_MODULE_EXPORT bool datahandler_getvectorelement(int64_t id, int64_t index,
                                                       LibraryValueBlock& element,
                                                       LibraryValueBlock& error);
OSTREL_MODULE_EXPORT bool datahandler_removevectorelements(int64_t id, int64_t first, int64_t last,
                                                           LibraryValueBlock& error);
OSTREL_MODULE_EXPORT bool datahandler_popvectorelement(int64_t id, LibraryValueBlock& element,
                                                       LibraryValueBlock& error);

namespace ostrel {

class OstrelModuleExports {
public:
    OstrelModuleExports() = default;
    OstrelModuleExports(const OstrelModuleExports&) = delete;
    OstrelModuleExports& operator=(const OstrelModuleExports&) = delete;
    virtual ~OstrelModuleExports() = default;

    // The module's id, which its module-object blocks carry.
    virtual int64_t moduleid() const = 0;
    // The export of that name; null when the module has none.
    virtual void* findexport(const char* name) const = 0;
    // The path the module was loaded from, for messages; empty where none is known.
    virtual std::string modulename() const { return {}; }
};

// An export found by name and typed by its declaration: OSTREL_FINDEXPORT(exports, module_init).
template <class Function>
Function* findtypedexport(const OstrelModuleExports& exports, const char* name) {
    return reinterpret_cast<Function*>(exports.findexport(name));
}

}  // namespace ostrel

#define OSTREL_FINDEXPORT(exports, function) \
    ::ostrel::findtypedexport<decltype(::function)>((exports), #function)
