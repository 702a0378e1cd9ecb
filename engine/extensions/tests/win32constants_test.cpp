// The "win32::" constants: signed values, combined styles and exact names only.
#include "engine/extensions/win32constants.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace ostrel::extensions {
namespace {

// Looks constants up by their full script name: one test walks a table of names and expected
// numbers, the other a list of near misses that must give no value. Both rely on win32constant
// returning an optional, which keeps a constant whose value is 0 apart from an unknown name.
TEST(Win32Constants, Values) {
    struct Case {
        const char* name;
        // Holds the signed reading of the 32 bits: 0x80880000 is 2156396544 - 4294967296 =
        // -2138570752.
        std::int64_t value;
    } cases[] = {
        {"win32::WS_OVERLAPPED", 0},
        {"win32::WS_POPUP", -2147483648LL},
        {"win32::WS_POPUPWINDOW", -2138570752},
        {"win32::WS_OVERLAPPEDWINDOW", 13565952},
        {"win32::WS_TILEDWINDOW", 13565952},
        {"win32::WS_CHILD", 0x40000000},
        {"win32::WS_CHILDWINDOW", 0x40000000},
        {"win32::WS_VISIBLE", 0x10000000},
        {"win32::WS_ICONIC", 0x20000000},
        {"win32::WS_SIZEBOX", 0x00040000},
        {"win32::WS_MINIMIZEBOX", 0x00020000},
        {"win32::WS_MAXIMIZEBOX", 0x00010000},
        {"win32::BS_PUSHBUTTON", 0},
        {"win32::BS_TYPEMASK", 15},
        {"win32::BS_CENTER", 0x300},
        {"win32::BS_VCENTER", 0xC00},
        {"win32::BS_RIGHTBUTTON", 0x20},
        {"win32::BS_FLAT", 0x8000},
        {"win32::IDOK", 1},
        {"win32::IDYES", 6},
        {"win32::IDNO", 7},
    };
    for (const auto& c : cases) {
        std::optional<std::int32_t> value = win32constant(c.name);
        // Ends the test on an unknown name, because dereferencing an empty optional below would be
        // undefined.
        ASSERT_TRUE(value.has_value()) << c.name;
        EXPECT_EQ(*value, c.value) << c.name;
    }
}

TEST(Win32Constants, OnlyExactPrefixedNames) {
    // Covers a letter too many or too few, a missing prefix, wrong case, a single colon, nothing
    // after the prefix, and WS_MAXIMIZE, which has no value although WS_MAXIMIZEBOX does.
    for (const char* name :
         {"win32::IDYESX", "win32::IDYE", "WS_VISIBLE", "WIN32::IDOK", "win32:IDOK",
          "win32::ws_visible", "win32::", "", "win32::WS_MAXIMIZE"}) {
        EXPECT_FALSE(win32constant(name).has_value()) << name;
    }
}

}  // namespace
}  // namespace ostrel::extensions
