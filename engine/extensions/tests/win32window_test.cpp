// Window values over windows in memory: the members a structure read gives, the live attributes
// that read and write the window, and what is left of a value whose window is gone.
#include "engine/extensions/win32window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/extensions/win32extension.h"
#include "engine/testsupport/scriptrun.h"
#include "engine/values/scripterror.h"
#include "platform/windows.h"

namespace ostrel {
namespace {

using testing::expectscripts;
using testing::ScriptRunOptions;

// Checks window values from two sides. Scripts create windows and read or write their attributes,
// which shows what a script sees, including the errors once the window is destroyed; then the
// attribute classes are used directly on a window made through the platform layer, where failures
// come back as a false result with an error text. Both sides rest on the same idea: a value holds
// a handle, and its attributes go to the window at each access, so copies of a value see each
// other's changes.
const ScriptRunOptions withwin32{.setup = [](OstrelContextBase& context) {
    context.registerextension(std::make_unique<Win32UserExtension>());
}};

TEST(Win32Window, MembersAndLiveAttributesInScripts) {
    // This prefix is 81 characters long, so a statement after it starts at column 82, as the error
    // rows expect.
    const std::string make =
        "var w = win32::CreateWindow({name: 'title', x: 1, y: 2, width: 30, height: 40}); ";
    // Without a style the window gets the visible default, which the row writing style 5 depends
    // on: 268435456 + 5 = 268435461.
    const std::string bare = "var w = win32::CreateWindow({}); ";
    // The destroy call adds 25 characters, moving the next statement to column 107. From here on w
    // is a value without a window.
    const std::string gone = make + "win32::DestroyWindow(w); ";
    // Longer than 256 characters, so a title cut to a buffer of that size would show up as a
    // shorter length.
    const std::string longtitle(300, 'a');
    // The rows keep apart what is easily mixed up. The name option sets the caption, while the
    // member called name reads as empty. Position, size and style can be read but are not among
    // the keys. Assigning w to v or passing it to a function shares the window, whereas a variable
    // filled from w.handle can be changed without touching w. Handles vary, so tostring results
    // have their digits replaced by H before comparing.
    expectscripts(
        {
            {"fields", (make + "collectionkeys(w)").c_str(), "['name','handle','caption']"},
            {"read", (make + "[w.x, w.y, w.width, w.height, w.caption, w.name]").c_str(),
             "[1,2,30,40,'title','']"},
            {"read", (make + "w.foo").c_str(),
             "<error> read Line 1 Col 82 structure field not found: foo"},
            // The style reads unsigned; the constant is signed.
            {"style",
             "var w = win32::CreateWindow({style: win32::WS_POPUP}); "
             "[w.style, win32::WS_POPUP, w.style >= 2147483648]",
             "[2147483648,-2147483648,1]"},
            // Written as given; the visible bit is the window's own.
            {"style", (bare + "w.style = 5; w.style").c_str(), "268435461"},
            // Moving or sizing keeps the other coordinates.
            {"move", (make + "w.x = -7; w.height = 99; [w.x, w.y, w.width, w.height]").c_str(),
             "[-7,2,30,99]"},
            {"move", (make + "w.width = 'wide'").c_str(),
             "<error> move Line 1 Col 82 long value expected"},
            {"caption",
             (make + "w.caption = 'other'; [w.caption, tostring(w).substitute('[0-9]+', 'H')]")
                 .c_str(),
             "['other','{caption: \\'other\\', handle: H, name: \\'\\'}']"},
            // An empty title is the empty text, as the structure member and as the live value,
            // in a text and compared as much as copied.
            {"caption", (bare + "tostring(w).substitute('[0-9]+', 'H')").c_str(),
             "{caption: '', handle: H, name: ''}"},
            {"caption",
             (bare + "var c = w.caption; ['[' + w.caption + ']', w.caption == '', c, strlen(c)]")
                 .c_str(),
             "['[]',1,'',0]"},
            {"caption",
             ("var w = win32::CreateWindow({name: '" + longtitle + "'}); strlen(w.caption)")
                 .c_str(),
             "300"},
            // The handle attribute is the value's own.
            {"handle",
             (make + "var h = w.handle; var was = h; h = 77; [h == was, w.handle == was]").c_str(),
             "[0,1]"},
            {"shared", (make + "var v = w; v.x = 5; w.x").c_str(), "5"},
            {"shared", (make + "function f(a) { a.y = 6; } f(w); w.y").c_str(), "6"},
            {"duplicate", (make + "duplicate(w)").c_str(),
             "<error> duplicate Line 1 Col 82 cannot duplicate Window"},
            {"gone", (gone + "tostring(w)").c_str(), "{caption: '', handle: 0, name: ''}"},
            {"gone", (gone + "var x = w.x;").c_str(),
             "<error> gone Line 1 Col 107 Win32WindowAttributeLong::getstring()   window does "
             "not exist"},
            {"gone", (gone + "w.x = 1;").c_str(),
             "<error> gone Line 1 Col 107 Win32WindowAttributeLong::setstring()   window does "
             "not exist"},
            {"gone", (gone + "var c = w.caption;").c_str(),
             "<error> gone Line 1 Col 107 Win32WindowAttributeString::getstring()   window does "
             "not exist"},
            // A read that fails is the same error wherever the value is read, never a text.
            {"gone", (gone + "'[' + w.caption").c_str(),
             "<error> gone Line 1 Col 107 Win32WindowAttributeString::getstring()   window does "
             "not exist"},
            {"gone", (gone + "w.caption == ''").c_str(),
             "<error> gone Line 1 Col 107 Win32WindowAttributeString::getstring()   window does "
             "not exist"},
            {"gone", (gone + "'[' + w.x").c_str(),
             "<error> gone Line 1 Col 107 Win32WindowAttributeLong::getstring()   window does "
             "not exist"},
            {"gone", (gone + "w.height * 2").c_str(),
             "<error> gone Line 1 Col 107 Win32WindowAttributeLong::getstring()   window does "
             "not exist"},
            {"gone",
             (gone + "var r = ''; try { r = 'x' + w.width; } catch (var e) { r = e.what; } r")
                 .c_str(),
             "Win32WindowAttributeLong::getstring()   window does not exist"},
            {"gone", (gone + "w.caption = 'x';").c_str(),
             "<error> gone Line 1 Col 107 Win32WindowAttributeString::setstring()   window does "
             "not exist"},
        },
        withwin32);
}

// Uses the handlers without a script, so errors arrive through the error argument and carry no
// script name, line or column.
TEST(Win32Window, AttributeHandlersOnTheirOwn) {
    platform::WindowSystem& windows = platform::windowsystem();
    // A window can be created once its class is known, so the class is registered first. Its
    // handler answers 0 to each message, as no message matters here.
    windows.registerclass("attributetest", [](const platform::QueuedMessage&) { return 0; });
    // The four numbers are x, y, width and height, so the height read further down is 7. The cast
    // matches the 32-bit handle the attribute classes are built from.
    const auto handle =
        static_cast<int32_t>(windows.create({"attributetest", "t", 0, {4, 5, 6, 7}, 0}));
    std::string error;
    std::string text;
    int64_t number = 0;

    // An unsupported name is accepted by the constructor and is reported at the first read or
    // write, with the name in the text.
    Win32WindowAttributeLong unknown(handle, "depth");
    EXPECT_FALSE(unknown.getlong(number, error));
    EXPECT_EQ(error, "unknown attribute depth");
    EXPECT_FALSE(unknown.setlong(1, error));
    EXPECT_EQ(error, "unknown attribute depth");
    EXPECT_EQ(unknown.debuginfo(), "Win32WindowAttributeLong::depth");

    // The class knows the title as windowtext, not by the member name caption that scripts use.
    // The name "title" below is refused for the same reason as "depth".
    Win32WindowAttributeString windowtext(handle, "windowtext");
    EXPECT_TRUE(windowtext.getstring(text, error));
    EXPECT_EQ(text, "t");
    EXPECT_EQ(windowtext.debuginfo(), "Win32WindowAttributeString::windowtext");
    Win32WindowAttributeString other(handle, "title");
    EXPECT_FALSE(other.setstring("x", error));
    EXPECT_EQ(error, "unknown attribute title");

    // A copy reads the same window.
    Win32WindowAttributeLong height(handle, "height");
    // Attributes can be duplicated although the window value cannot. The copy keeps the handle and
    // the attribute name, so its text is the height read from the window.
    OstrelObjectPtr copy = height.duplicate();
    EXPECT_EQ(copy->tostring(), "7");

    Win32Window window(handle);
    EXPECT_FALSE(window.islive());
    // Agrees with the script rows where v = w and a function argument reach the same window
    // instead of a copy.
    EXPECT_TRUE(window.copyreference());
    // Caught by hand because the exception itself is examined: its text, an empty position, as no
    // script was running, and that it is not fatal. If duplicate returned normally, the next line
    // would record the failure.
    try {
        window.duplicate();
        ADD_FAILURE() << "a window was copied";
    } catch (const OstrelErrorException& thrown) {
        EXPECT_STREQ(thrown.what(), "cannot duplicate Window");
        EXPECT_EQ(thrown.getpositiontext(), "");
        EXPECT_FALSE(thrown.fatal);
    }
    // The window system is shared by the whole process, so the window made above is removed here
    // and does not stay behind for other tests.
    windows.destroy(handle);
}

}  // namespace
}  // namespace ostrel
