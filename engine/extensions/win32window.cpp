// The window value and its live members over the window system in use.
#include "engine/extensions/win32window.h"

#include "engine/values/factories.h"
#include "engine/values/scripterror.h"
#include "platform/windows.h"

namespace ostrel {

namespace {

// Gives scripts a window as a structure whose fields are asked from the window system at the time
// of use. A plain read goes through getstructuremember and yields an ordinary value, while
// accessstructuremember hands out attribute objects that carry the handle and a field name, so
// that a later read or write reaches the window itself. Windows can vanish between two uses, so
// the attributes check that theirs exists before each read or write.
bool iswindow(int32_t handle) {
    return platform::windowsystem().exists(handle);
}

// Empty for a window that does not exist.
std::string windowtext(int32_t handle) {
    // The outcome of the text call is not needed: the string starts empty and is returned as it is
    // when nothing was filled in.
    std::string text;
    platform::windowsystem().text(handle, text);
    return text;
}

// Decides which fields become number attributes. The names have to agree with the branches of
// getlong and setlong, which reject others as unknown.
bool isnumberattribute(const std::string& name) {
    return name == "x" || name == "y" || name == "width" || name == "height" || name == "handle" ||
           name == "style";
}

// Whether the window of an attribute still exists; the error names the attribute's kind and
// the operation when not.
bool windowexists(int32_t handle, const char* kind, const char* operation, std::string& error) {
    if (iswindow(handle)) return true;
    error = std::string(kind) + "::" + operation + "()   window does not exist";
    return false;
}

// Whether a text attribute can be read or written: its window exists and it names a text.
bool textusable(int32_t handle, const std::string& name, const char* operation,
                std::string& error) {
    // Existence is tested before the name, so a vanished window is reported as such even when the
    // attribute is unknown too.
    if (!windowexists(handle, "Win32WindowAttributeString", operation, error)) return false;
    error.clear();
    if (name != "caption" && name != "windowtext") {
        error = "unknown attribute " + name;
        return false;
    }
    return true;
}

// The coordinate of the rectangle that the attribute names; null for another name.
int32_t* coordinate(platform::WindowRect& rect, const std::string& name) {
    // The pointer leads into the caller's rectangle, which lets setlong change one part in place
    // and write the whole back. It is valid only as long as that rectangle.
    if (name == "x") return &rect.left;
    if (name == "y") return &rect.top;
    if (name == "width") return &rect.width;
    if (name == "height") return &rect.height;
    return nullptr;
}

}  // namespace

// A window has no copy, so copying its value throws; the attribute classes below can be
// duplicated, because a copy just names the same window and field.
OstrelObjectPtr Win32Window::duplicate() {
    throw OstrelErrorException("cannot duplicate Window");
}

bool Win32Window::accessstructuremember(const std::string& membername, OstrelObjectPtr& result,
                                        std::string& error) {
    if (membername == "caption") {
        result =
            makeobjectfromhandler(std::make_shared<Win32WindowAttributeString>(handle, membername));
        return true;
    }
    if (isnumberattribute(membername)) {
        result =
            makeobjectfromhandler(std::make_shared<Win32WindowAttributeLong>(handle, membername));
        return true;
    }
    // Fields without a live attribute, such as "name", are given as plain values; unknown names
    // get their error there.
    return getstructuremember(membername, result, error);
}

bool Win32Window::getstructuremember(const std::string& membername, OstrelObjectPtr& result,
                                     std::string& error) {
    result.reset();
    error.clear();
    if (membername == "handle") {
        // A vanished window reads as 0, so a script can test the handle without causing an error.
        result = makelongobject(iswindow(handle) ? handle : 0);
    } else if (membername == "name") {
        result = makestringobject(name, typetagnone);
    } else if (membername == "caption") {
        result = makestringobject(windowtext(handle), typetagnone);
    } else {
        error = "structure field not found: " + membername;
        return false;
    }
    return true;
}

bool Win32Window::getstructurefields(std::vector<std::string>& names, std::string& /*error*/) {
    // Appends to the caller's list without clearing it. The three names are exactly those
    // getstructuremember answers, so code that walks the fields meets no unknown one; "x" or
    // "style" are reachable by name only.
    names.insert(names.end(), {"name", "handle", "caption"});
    return true;
}

bool Win32Window::removestructuremember(const std::string& /*membername*/, std::string& /*error*/) {
    return false;
}

OstrelObjectPtr Win32WindowAttributeLong::duplicate() {
    return makeobjectfromhandler(std::make_shared<Win32WindowAttributeLong>(handle, attributename));
}

std::string Win32WindowAttributeLong::tostring() {
    return readtextorthrow(*this);
}

bool Win32WindowAttributeLong::getlong(int64_t& value, std::string& error) {
    if (!windowexists(handle, "Win32WindowAttributeLong", "getstring", error)) return false;
    platform::WindowSystem& windows = platform::windowsystem();
    platform::WindowRect rect;
    windows.rect(handle, rect);
    // The rectangle is fetched anew for each read, so a window moved since the last read gives its
    // current position.
    if (const int32_t* part = coordinate(rect, attributename)) {
        value = *part;
    } else if (attributename == "handle") {
        value = handle;
    } else if (attributename == "style") {
        uint32_t style = 0;
        windows.style(handle, style);
        // The style widens without a sign: 0x80000000 reads as 2147483648, while the constant
        // "win32::WS_POPUP" is -2147483648. Only their low 32 bits agree.
        value = style;
    } else {
        error = "unknown attribute " + attributename;
        return false;
    }
    return true;
}

bool Win32WindowAttributeLong::setlong(int64_t value, std::string& error) {
    if (!windowexists(handle, "Win32WindowAttributeLong", "setstring", error)) return false;
    platform::WindowSystem& windows = platform::windowsystem();
    platform::WindowRect rect;
    windows.rect(handle, rect);
    // The system takes a whole rectangle, so one part is replaced in the current one: setting x to
    // 50 on 10, 20, 300, 200 writes 50, 20, 300, 200.
    if (int32_t* part = coordinate(rect, attributename)) {
        *part = static_cast<int32_t>(value);
        windows.setrect(handle, rect);
    } else if (attributename == "handle") {
        // Changes which window this attribute refers to and moves nothing on screen; the new
        // handle is checked by the next getlong or setlong.
        handle = static_cast<int32_t>(value);
    } else if (attributename == "style") {
        // The cast keeps the low 32 bits, so a style built from signed constants arrives with the
        // intended bits.
        windows.setstyle(handle, static_cast<uint32_t>(value));
    } else {
        error = "unknown attribute " + attributename;
        return false;
    }
    return true;
}

OstrelObjectPtr Win32WindowAttributeString::duplicate() {
    return makeobjectfromhandler(
        std::make_shared<Win32WindowAttributeString>(handle, attributename));
}

std::string Win32WindowAttributeString::tostring() {
    return readtextorthrow(*this);
}

bool Win32WindowAttributeString::getstring(std::string& text, std::string& error) {
    text.clear();
    if (!textusable(handle, attributename, "getstring", error)) return false;
    // The window was there a moment ago, so a failure here is reported separately from a missing
    // window.
    if (!platform::windowsystem().text(handle, text)) {
        error = "GetWindowText failed";
        return false;
    }
    return true;
}

bool Win32WindowAttributeString::setstring(const std::string& text, std::string& error) {
    if (!textusable(handle, attributename, "setstring", error)) return false;
    platform::windowsystem().settext(handle, text);
    return true;
}

}  // namespace ostrel
