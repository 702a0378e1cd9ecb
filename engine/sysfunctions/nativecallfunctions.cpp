// loadlibrary, freelibrary and calllibrary: prototypes parsed into type codes, the five shapes
// of call, and the context's table of opened libraries. A library path with a NUL byte is asked
// nothing and loads nothing: the system would load a shorter name.
#include "engine/sysfunctions/nativecallfunctions.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstring>

#include "engine/interpreter/contextbase.h"
#include "engine/sysfunctions/dispatcher.h"
#include "engine/sysfunctions/fileaccess.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "utility/splitjoin.h"
#include "utility/stringbasics.h"
#include "utility/trustedfile.h"

namespace ostrel {

namespace {

// One accepted spelling of a C type and its code. Later steps see only the code, so spellings that
// share one are interchangeable. A known type need not be callable: "char" has the code c, yet no
// supported shape uses c.
struct LibraryType {
    const char* name;
    char code;
};

// Handles and the integer-or-handle slots are pointer-sized (l); texts are 8-bit (p).
constexpr LibraryType librarytypetable[] = {
    {"void", 'v'},        {"char", 'c'},         {"unsigned char", 'c'}, {"bool", 'i'},
    {"BOOL", 'i'},        {"int", 'i'},          {"INT", 'i'},           {"UINT", 'i'},
    {"unsigned", 'i'},    {"unsigned int", 'i'}, {"HANDLE", 'l'},        {"HWND", 'l'},
    {"HICON", 'l'},       {"HBITMAP", 'l'},      {"HRGN", 'l'},          {"HCURSOR", 'l'},
    {"const char*", 'p'}, {"char*", 'p'},        {"LPCTSTR", 'p'},
};

// Each shape number selects the case of invokelibraryfunction that casts and calls, so a new row
// needs a new case there. For example "int f(HWND, LPCTSTR, LPCTSTR, UINT)" becomes i with "lppi",
// which is shape 5.
constexpr LibrarySignature librarysignaturetable[] = {
    {'v', "", 1}, {'i', "", 2}, {'l', "", 3}, {'i', "i", 4}, {'i', "lppi", 5},
};

// Returns false so that a caller can set the message and leave in one statement.
bool fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

std::string trimmed(std::string text) {
    vivuzaderez::trim(text);
    return text;
}

bool isnamebyte(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return (value >= 'a' && value <= 'z') || (value >= 'A' && value <= 'Z') ||
           (value >= '0' && value <= '9') || value == '_';
}

// An opened library that closes when its last holder lets go. The system's loader takes an
// empty name for the running program, which is no library a script may call into.
std::shared_ptr<void> openlibrary(const std::string& path) {
    if (path.empty()) return nullptr;
    // RTLD_NOW resolves the library's symbols here, so a missing one fails the load and not a
    // later call. RTLD_LOCAL keeps its names from serving libraries loaded afterwards.
    void* handle = vivuzaderez::loadnamedlibrary(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    return std::shared_ptr<void>(handle, &vivuzaderez::freenamedlibrary);
}

// The library a call names: one that loadlibrary opened, by its handle, or one opened from a
// path for this call alone.
bool librarytocall(const OstrelObjectPtr& libraryorhandle, OstrelContextBase& context,
                   std::shared_ptr<void>& library, std::string& error) {
    int64_t handle = 0;
    std::string ignored;
    // The handle reading comes first and its error is dropped, since failing it only means that
    // the value is a path. A value that does read as a number is never tried as a path.
    if (valuetolong(libraryorhandle, handle, ignored)) {
        const auto found = context.nativelibraries.find(handle);
        if (found == context.nativelibraries.end()) return fail(error, "library not found");
        // The copy shares ownership, so the library stays open for this call even if its table
        // entry is erased meanwhile.
        library = found->second;
        return true;
    }
    std::string path;
    const PathArgument read = valuetopath(libraryorhandle, path, error);
    if (read == PathArgument::failed) return false;
    // An unusable path leaves library null and ends in the same message as a failed load. This
    // relies on the caller passing library in empty.
    if (read == PathArgument::ready) library = openlibrary(path);
    if (!library) return fail(error, "loading library failed: " + path);
    return true;
}

// The address from dlsym carries no type, so Function must match the real function's parameters
// and return value.
template <class Function>
Function* functionat(void* address) {
    return reinterpret_cast<Function*>(address);
}

// The arguments are the script's whole list: 0 is the library, 1 the prototype, and the function's
// own parameters start at 2. The caller must already have matched their count to the signature, as
// the indexes here are not checked. A void function leaves result untouched.
bool invokelibraryfunction(void* function, OstrelObjectPtr& result,
                           const LibrarySignature& signature, const OstrelObjectList& arguments,
                           std::string& error) {
    error.clear();
    switch (signature.shape) {
    case 1: functionat<void()>(function)(); return true;
    case 2: result = makelongobject(functionat<int32_t()>(function)()); return true;
    case 3:
        // Read at pointer width, because an int32_t return type would cut a 64-bit handle in half.
        result = makelongobject(static_cast<int64_t>(functionat<intptr_t()>(function)()));
        return true;
    case 4: {
        int32_t number = 0;
        if (!valuetointchecked(arguments[2], number, error)) return false;
        result = makelongobject(functionat<int32_t(int32_t)>(function)(number));
        return true;
    }
    case 5: {
        int64_t handle = 0;
        std::string first;
        std::string second;
        int32_t number = 0;
        // All four values are converted before the call, so a bad argument stops here and the
        // function does not run.
        if (!valuetolong(arguments[2], handle, error) ||
            !valuetostring(arguments[3], first, error) ||
            !valuetostring(arguments[4], second, error) ||
            !valuetointchecked(arguments[5], number, error)) {
            return false;
        }
        // The two text pointers refer to the local strings and are valid only until this case
        // returns; the called function must not keep them.
        result = makelongobject(functionat<int32_t(intptr_t, const char*, const char*, int32_t)>(
            function)(static_cast<intptr_t>(handle), first.c_str(), second.c_str(), number));
        return true;
    }
    default:
        return fail(error,
                    std::string("calling signature not supported: ") + signature.parametercodes);
    }
}

}  // namespace

char librarytypecode(const std::string& typename_) {
    for (const LibraryType& type : librarytypetable) {
        if (typename_ == type.name) return type.code;
    }
    return 0;
}

// The codes must match as a whole, not as a prefix. The pointer refers to the constant table, so
// it stays valid and nobody frees it.
const LibrarySignature* findlibrarysignature(char returncode, const std::string& parametercodes) {
    for (const LibrarySignature& signature : librarysignaturetable) {
        if (signature.returncode == returncode && parametercodes == signature.parametercodes) {
            return &signature;
        }
    }
    return nullptr;
}

// Cuts the text at the first "(" and the first ")". For "int f(HANDLE, const char*)" the "(" is at
// 5, the head is "int f", and the name scan stops at 4, which gives "f", "int" and the two
// parameter types. On failure the outputs may be partly filled.
bool parselibraryprototype(std::string& error, std::string& returntype,
                           const std::string& prototype, std::string& functionname,
                           std::vector<std::string>& parameters) {
    error.clear();
    returntype.clear();
    functionname.clear();
    parameters.clear();
    const size_t open = prototype.find('(');
    const size_t close = prototype.find(')');
    if (open == std::string::npos || close == std::string::npos || open == 0 || close < open) {
        return fail(error, "prototype for library function call missing e.g. int funcname(int)");
    }
    // Blanks may follow the ")" but a semicolon may not. This also refuses nested parentheses: in
    // "int f(void (*)(int))" the first ")" leaves "(int))" behind it.
    if (!trimmed(prototype.substr(close + 1)).empty()) {
        return fail(error,
                    "prototype for library function must end after ) e.g. int funcname(int, "
                    "const char*)");
    }
    const std::string head = trimmed(prototype.substr(0, open));
    // The name is read backwards from the end of the head, so a return type may hold blanks or a
    // star: "const char* f" and "const char*f" both give "const char*" and "f".
    size_t namestart = head.size();
    while (namestart > 0 && isnamebyte(head[namestart - 1])) --namestart;
    functionname = head.substr(namestart);
    returntype = trimmed(head.substr(0, namestart));
    if (functionname.empty() || returntype.empty()) {
        return fail(error,
                    "prototype for library function missing return type and function name e.g. "
                    "int funcname(int, const char*)");
    }
    vivuzaderez::split(prototype.substr(open + 1, close - open - 1), ",", parameters);
    for (std::string& parameter : parameters) vivuzaderez::trim(parameter);
    // A lone empty entry means no parameters. In a longer list an empty entry stays and is refused
    // below as an unknown type. "(void)" counts as one parameter, which no shape supports, so an
    // empty list is written "()".
    if (parameters.size() == 1 && parameters.front().empty()) parameters.clear();
    if (librarytypecode(returntype) == 0) {
        return fail(error,
                    "prototype for library function has unknown return type e.g. int "
                    "funcname(int, const char*)");
    }
    for (const std::string& parameter : parameters) {
        if (librarytypecode(parameter) == 0) {
            return fail(error, "prototype for library function contains unknown parameter type: " +
                                   parameter);
        }
    }
    return true;
}

bool loadlibraryhandler(const OstrelObjectPtr& path, OstrelContextBase& context,
                        OstrelObjectPtr& result, std::string& error) {
    std::string name;
    const PathArgument read = valuetopath(path, name, error);
    if (read == PathArgument::failed) return false;
    if (read == PathArgument::unusable) return fail(error, "loading library failed: " + name);
    // Permission comes before opening, because loading a library already runs its initialisers.
    if (!context.checkexecutecommand(name, error)) return false;
    std::shared_ptr<void> library = openlibrary(name);
    if (!library) return fail(error, "loading library failed: " + name);
    // The counter rises only after a successful load and is not lowered on freeing, so a freed
    // handle does not come to mean a later library.
    const int64_t handle = ++context.lastnativelibrary;
    context.nativelibraries[handle] = std::move(library);
    result = makelongobject(handle);
    error.clear();
    return true;
}

bool freelibraryhandler(const OstrelObjectPtr& handle, OstrelContextBase& context,
                        std::string& error) {
    int64_t key = 0;
    if (!valuetolong(handle, key, error)) return false;
    // Erasing an unknown or already freed handle does nothing and still succeeds. The library
    // closes once no running call shares it.
    context.nativelibraries.erase(key);
    error.clear();
    return true;
}

// Permission is asked with the prototype text, not the library. Parsing, the count and the shape
// are checked before any library is opened, so an unsupported prototype loads nothing.
bool calllibraryhandler(const OstrelObjectList& arguments, OstrelContextBase& context,
                        OstrelObjectPtr& result, std::string& error) {
    std::string prototype;
    if (arguments.size() < 2 || !valuetostring(arguments[1], prototype, error)) return false;
    if (!context.checkexecutecommand(prototype, error)) return false;
    std::string returntype;
    std::string functionname;
    std::vector<std::string> parameters;
    if (!parselibraryprototype(error, returntype, prototype, functionname, parameters)) {
        return false;
    }
    std::string parametercodes;
    for (const std::string& parameter : parameters) parametercodes += librarytypecode(parameter);
    // The size check above keeps this subtraction from wrapping below zero. Four parameters, for
    // instance, need six arguments.
    if (arguments.size() - 2 != parametercodes.size()) {
        return fail(error,
                    "library call parameters count does not match the prototype parameters "
                    "count: " +
                        prototype);
    }
    const LibrarySignature* signature =
        findlibrarysignature(librarytypecode(returntype), parametercodes);
    if (signature == nullptr) return fail(error, "library prototype not supported: " + prototype);
    // A library opened from a path for this call closes when the call is done.
    std::shared_ptr<void> library;
    if (!librarytocall(arguments[0], context, library, error)) return false;
    // The name is looked up exactly as written, so a C++ function is found only if it was exported
    // with C linkage.
    void* function = dlsym(library.get(), functionname.c_str());
    if (function == nullptr) return fail(error, "function not found in library: " + prototype);
    // The local library pointer outlives this call, so the code stays loaded until the result has
    // become a script value.
    return invokelibraryfunction(function, result, *signature, arguments, error);
}

namespace {

// calllibrary hands on the whole argument list, since its length depends on the prototype; the
// other two take a single argument. freelibrary sets no result.
constexpr SystemFunctionRow rows[] = {
    {"loadlibrary(path)",
     [](SystemFunctionCall& call) {
         return loadlibraryhandler(call.argument(0), call.context, call.result, call.error);
     }},
    {"freelibrary(hmodule)",
     [](SystemFunctionCall& call) {
         return freelibraryhandler(call.argument(0), call.context, call.error);
     }},
    {"calllibrary(library_or_module, prototype, ...)",
     [](SystemFunctionCall& call) {
         return calllibraryhandler(call.arguments, call.context, call.result, call.error);
     }},
};

}  // namespace

std::span<const SystemFunctionRow> nativecallfunctionrows() {
    return rows;
}

}  // namespace ostrel
