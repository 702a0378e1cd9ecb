// OstrelUserExtension: the interface of everything that offers scripts functions, constants and
// live variables beyond the built-in functions (a loaded module, the Win32 extension, the test
// extension, and the script context itself, which asks its registered extensions in turn).
// The operation names are those of a module's exports, so an extension in the program and one
// in a module answer the same questions the same way.
//
// It lives with the interpreter because the context is one; the extensions layer builds on it.
#pragma once

#include <cstdint>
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

}  // namespace ostrel
