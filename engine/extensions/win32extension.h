// Win32UserExtension, the extension that gives scripts their windows: the "win32::" functions
// (message box, creating a window or control or taking over an existing one, showing, hiding,
// focusing, minimising and destroying it, the message loop with script callbacks, sending keys)
// and the "win32::" constants. Windows reach scripts as Win32Window values.
//
// The windows and their procedure belong to the process, not to one extension: the map of
// script windows and the window class outlive the context that made them, as the windows do.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/extensions/userextension.h"
#include "engine/extensions/win32window.h"

namespace ostrel {

class Win32UserExtension final : public OstrelUserExtension {
public:
    Win32UserExtension() { name = "WIN32"; }

    bool existsconstant(const std::string& constantname) override;
    bool getconstantvalue(const std::string& constantname, OstrelObjectPtr& value) override;
    const UserFunction* finduserfunction(const std::string& functionname,
                                         int32_t argumentcount) override;
    // Dispatches on the argument count first, then on the exact name.
    bool calluserfunction(const std::string& functionname, const OstrelObjectList& arguments,
                          OstrelObjectPtr& result, std::string& error,
                          const ScriptPosition* position) override;
    std::string getsummary() override { return ""; }

private:
    ExtensionFunctionCache functions;
};

}  // namespace ostrel
