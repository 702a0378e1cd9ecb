// The script value of a window that a script created or took over: a structure whose members
// name, handle and caption read the window, and whose members caption, x, y, width, height,
// handle and style can be reached as live values that read and write the window each time they
// are used. A value refers to its window only by handle, so a destroyed window leaves a value
// whose handle names nothing; every live member then fails, with the same script error
// wherever it is read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/values/simplevalues.h"
#include "engine/values/structurehandler.h"

namespace ostrel {

class Win32Window final : public OstrelObjectStructureHandlerAbstractBase {
public:
    explicit Win32Window(int32_t handle) : handle(handle) {}

    bool islive() const override { return false; }
    bool copyreference() const override { return true; }
    // Throws: a window cannot be copied.
    OstrelObjectPtr duplicate() override;
    // caption, x, y, width, height, handle and style as live values, any other name as
    // getstructuremember.
    bool accessstructuremember(const std::string& membername, OstrelObjectPtr& result,
                               std::string& error) override;
    bool getstructuremember(const std::string& membername, OstrelObjectPtr& result,
                            std::string& error) override;
    // name, handle and caption only.
    bool getstructurefields(std::vector<std::string>& names, std::string& error) override;
    bool removestructuremember(const std::string& membername, std::string& error) override;
    std::string debuginfo() override { return tostring(); }

    std::string name;
    int32_t handle;
    // Script functions the window procedure calls; empty for none.
    std::string closecallback;
    std::string lbuttoncallback;
    std::string commandcallback;
};

// A number of the window: "x", "y", "width", "height", "handle" or "style".
class Win32WindowAttributeLong final : public OstrelObjectLongHandlerAbstractBase {
public:
    Win32WindowAttributeLong(int32_t handle, std::string attributename)
        : handle(handle), attributename(std::move(attributename)) {}

    OstrelObjectPtr duplicate() override;
    // Throws the error of a read that fails, wherever the value is read.
    std::string tostring() override;
    bool getlong(int64_t& value, std::string& error) override;
    // Moving or sizing keeps the other coordinates; "handle" changes only this value's handle.
    bool setlong(int64_t value, std::string& error) override;
    std::string debuginfo() override { return "Win32WindowAttributeLong::" + attributename; }

private:
    int32_t handle;
    std::string attributename;
};

// The window's text: "caption" or "windowtext".
class Win32WindowAttributeString final : public OstrelObjectStringHandlerAbstractBase {
public:
    Win32WindowAttributeString(int32_t handle, std::string attributename)
        : handle(handle), attributename(std::move(attributename)) {}

    OstrelObjectPtr duplicate() override;
    // Throws the error of a read that fails, wherever the value is read.
    std::string tostring() override;
    // An empty caption is the empty text.
    bool getstring(std::string& text, std::string& error) override;
    bool setstring(const std::string& text, std::string& error) override;
    std::string debuginfo() override { return "Win32WindowAttributeString::" + attributename; }

private:
    int32_t handle;
    std::string attributename;
};

}  // namespace ostrel
