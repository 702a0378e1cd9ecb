// OstrelUserExtension: the interface of everything that offers scripts functions, constants and
// live variables beyond the built-in functions (a loaded module, the Win32 extension, the test
// extension, and the script context itself, which asks its registered extensions in turn).
// The operation names are those of a module's exports, so an extension in the program and one
// in a module answer the same questions the same way.
//
// Also findextensionfunction, the finduserfunction of an extension that describes its
// functions by a fixed table of prototype texts ("win32::MessageBox(options)").
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/interpreter/userfunction.h"
#include "engine/values/datahandler.h"

namespace ostrel {

struct ScriptPosition;

class OstrelUserExtension {
public:
    OstrelUserExtension() = default;
    OstrelUserExtension(const OstrelUserExtension&) = delete;
    OstrelUserExtension& operator=(const OstrelUserExtension&) = delete;
    virtual ~OstrelUserExtension();

    virtual bool module_init();
    virtual void module_exit();
    virtual bool existslivevariable(const std::string& variablename);
    // The data handler of a new live variable; empty when the extension makes none.
    virtual OstrelDataHandlerPtr livevariable_create(const std::string& variablename);
    // Asks this object's own getconstantvalue, so that an override of that one is enough.
    virtual bool existsconstant(const std::string& constantname);
    virtual bool getconstantvalue(const std::string& constantname, OstrelObjectPtr& value);
    // The record stays the extension's; callers never free it.
    virtual const UserFunction* finduserfunction(const std::string& functionname,
                                                 int32_t argumentcount) = 0;
    // Called only for a name and count that finduserfunction answered with a record.
    virtual bool calluserfunction(const std::string& functionname,
                                  const OstrelObjectList& arguments, OstrelObjectPtr& result,
                                  std::string& error, const ScriptPosition* position) = 0;
    virtual std::string getsummary();
    virtual bool unittests(std::string& report);

    std::string getextensionname() const { return name; }

protected:
    // Each derived constructor sets it: a module its resolved path, the Win32 extension
    // "WIN32"; a context leaves it empty.
    std::string name;
};

// The parsed records of a prototype table, by table index, filled on first use and kept for
// the extension's life.
using ExtensionFunctionCache = std::map<uint32_t, std::unique_ptr<UserFunction>>;

// The table-driven finduserfunction over a table of prototype texts that ends with an empty
// entry. An entry is parsed only when the name leads to it, and at most once; a malformed one
// throws OstrelErrorException with the parser's message.
const UserFunction* findextensionfunction(const char* const* table, ExtensionFunctionCache& cache,
                                          const std::string& functionname, int32_t argumentcount);

}  // namespace ostrel
