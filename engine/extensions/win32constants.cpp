// The "win32::" constant table: our own literal numbers, which scripts combine as style bits.
#include "engine/extensions/win32constants.h"

namespace ostrel::extensions {

namespace {

// Turns a prefixed name into a number by stripping "win32::" and walking a fixed table for an
// exact, case-sensitive match. The table is constexpr and nothing here changes it, so lookups
// share no mutable state. Bits are held unsigned because a value such as 0x80000000 does not fit a
// signed 32-bit field, and they become signed only when win32constant returns them.
struct Win32Constant {
    std::string_view name;
    std::uint32_t bits;
};

// Two names share this value, which equals caption, system menu, thick frame, minimize box and
// maximize box combined: 0x00C00000 + 0x00080000 + 0x00040000 + 0x00020000 + 0x00010000.
constexpr std::uint32_t overlappedwindow = 0x00CF0000;

constexpr Win32Constant constants[] = {
    {"WS_OVERLAPPED", 0x00000000},
    {"WS_POPUP", 0x80000000},
    {"WS_CHILD", 0x40000000},
    {"WS_MINIMIZE", 0x20000000},
    {"WS_VISIBLE", 0x10000000},
    {"WS_DISABLED", 0x08000000},
    {"WS_CLIPSIBLINGS", 0x04000000},
    {"WS_CLIPCHILDREN", 0x02000000},
    {"WS_CAPTION", 0x00C00000},
    {"WS_BORDER", 0x00800000},
    {"WS_DLGFRAME", 0x00400000},
    {"WS_VSCROLL", 0x00200000},
    {"WS_HSCROLL", 0x00100000},
    {"WS_SYSMENU", 0x00080000},
    {"WS_THICKFRAME", 0x00040000},
    {"WS_GROUP", 0x00020000},
    {"WS_TABSTOP", 0x00010000},
    {"WS_MAXIMIZEBOX", 0x00010000},
    {"WS_MINIMIZEBOX", 0x00020000},
    {"WS_TILED", 0x00000000},
    {"WS_ICONIC", 0x20000000},
    {"WS_SIZEBOX", 0x00040000},
    {"WS_TILEDWINDOW", overlappedwindow},
    {"WS_OVERLAPPEDWINDOW", overlappedwindow},
    {"WS_POPUPWINDOW", 0x80880000},
    {"WS_CHILDWINDOW", 0x40000000},
    {"BS_PUSHBUTTON", 0x0},
    {"BS_DEFPUSHBUTTON", 0x1},
    {"BS_CHECKBOX", 0x2},
    {"BS_AUTOCHECKBOX", 0x3},
    {"BS_RADIOBUTTON", 0x4},
    {"BS_3STATE", 0x5},
    {"BS_AUTO3STATE", 0x6},
    {"BS_GROUPBOX", 0x7},
    {"BS_USERBUTTON", 0x8},
    {"BS_AUTORADIOBUTTON", 0x9},
    {"BS_PUSHBOX", 0xA},
    {"BS_OWNERDRAW", 0xB},
    {"BS_TYPEMASK", 0xF},
    {"BS_LEFTTEXT", 0x20},
    {"BS_TEXT", 0x0},
    {"BS_ICON", 0x40},
    {"BS_BITMAP", 0x80},
    {"BS_LEFT", 0x100},
    {"BS_RIGHT", 0x200},
    {"BS_CENTER", 0x300},
    {"BS_TOP", 0x400},
    {"BS_BOTTOM", 0x800},
    {"BS_VCENTER", 0xC00},
    {"BS_PUSHLIKE", 0x1000},
    {"BS_MULTILINE", 0x2000},
    {"BS_NOTIFY", 0x4000},
    {"BS_FLAT", 0x8000},
    {"BS_RIGHTBUTTON", 0x20},
    {"IDOK", 1},
    {"IDCANCEL", 2},
    {"IDABORT", 3},
    {"IDRETRY", 4},
    {"IDIGNORE", 5},
    {"IDYES", 6},
    {"IDNO", 7},
};

constexpr std::string_view prefix = "win32::";

}  // namespace

std::optional<std::int32_t> win32constant(std::string_view name) {
    // substr clamps to the length of the name, so a text shorter than the prefix compares unequal
    // instead of throwing, and remove_prefix below never cuts too much.
    if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
    name.remove_prefix(prefix.size());
    for (const Win32Constant& constant : constants) {
        // The bit pattern is kept and the sign may change: "win32::WS_POPUP" gives -2147483648.
        if (constant.name == name) return static_cast<std::int32_t>(constant.bits);
    }
    return std::nullopt;
}

}  // namespace ostrel::extensions
