// Reading the keymap through the core protocol and through the keyboard extension, whose
// description alone tells which group and level of a key gives which keysym. Built only with
// XTest: nothing else reads the keymap.
#if defined(OSTREL_HAVE_XTEST)
#include "platform/desktop/xkeymap.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <bit>

namespace ostrel::platform {

namespace {

// The real modifier that AltGr sets: the one the keys of ISO_Level3_Shift are mapped to. 0 when
// the keymap has no such key.
unsigned level3modifier(XkbDescPtr xkb) {
    unsigned modifiers = 0;
    for (int code = xkb->min_key_code; code <= xkb->max_key_code; ++code) {
        if (XkbKeyNumGroups(xkb, code) > 0 &&
            XkbKeySymEntry(xkb, code, 0, 0) == XK_ISO_Level3_Shift) {
            modifiers |= xkb->map->modmap[code];
        }
    }
    return modifiers;
}

// The fewest modifiers of Shift and AltGr that reach the level of the type; false when only
// other modifiers do.
bool levelmodifiers(const XkbKeyTypeRec& type, int level, unsigned usable, unsigned& modifiers) {
    if (level == 0) {
        modifiers = 0;
        return true;
    }
    bool found = false;
    for (int entry = 0; entry < type.map_count; ++entry) {
        const XkbKTMapEntryRec& map = type.map[entry];
        const unsigned mask = map.mods.mask;
        if (!map.active || map.level != level || mask == 0 || (mask & ~usable) != 0) continue;
        if (!found || std::popcount(mask) < std::popcount(modifiers)) modifiers = mask;
        found = true;
    }
    return found;
}

GroupRange grouprange(unsigned char info) {
    switch (XkbOutOfRangeGroupAction(info)) {
    case XkbClampIntoRange: return GroupRange::clamp;
    case XkbRedirectIntoRange: return GroupRange::redirect;
    default: return GroupRange::wrap;
    }
}

std::vector<KeyLevel> grouplevels(XkbDescPtr xkb, int code, int group, unsigned level3) {
    std::vector<KeyLevel> levels;
    const XkbKeyTypeRec& type = *XkbKeyKeyType(xkb, code, group);
    const unsigned usable = ShiftMask | level3;
    for (int level = 0; level < type.num_levels; ++level) {
        const KeySym symbol = XkbKeySymEntry(xkb, code, level, group);
        unsigned modifiers = 0;
        if (symbol == NoSymbol || !levelmodifiers(type, level, usable, modifiers)) continue;
        levels.push_back({symbol, (modifiers & ShiftMask) != 0, (modifiers & level3) != 0});
    }
    return levels;
}

Atom borrowedproperty(Display* display) {
    return XInternAtom(display, "_OSTREL_BORROWED_KEYCODES", False);
}

}  // namespace

KeymapTable readkeymaptable(Display* display) {
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display, &first, &last);
    int perkey = 0;
    KeySym* symbols =
        XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &perkey);
    KeymapTable table;
    table.firstcode = first;
    if (symbols == nullptr) return table;
    table.perkey = perkey;
    table.symbols.assign(symbols, symbols + static_cast<size_t>(last - first + 1) * perkey);
    XFree(symbols);
    return table;
}

LayoutKeymap readlayoutkeymap(Display* display) {
    LayoutKeymap keymap;
    const unsigned parts = XkbKeyTypesMask | XkbKeySymsMask | XkbModifierMapMask;
    XkbDescPtr xkb = XkbGetMap(display, parts, XkbUseCoreKbd);
    if (xkb == nullptr) return keymap;
    const unsigned level3 = level3modifier(xkb);
    for (int code = xkb->min_key_code; code <= xkb->max_key_code; ++code) {
        LayoutKey key;
        key.keycode = code;
        const unsigned char info = XkbKeyGroupInfo(xkb, code);
        key.outofrange = grouprange(info);
        key.redirect = XkbOutOfRangeGroupNumber(info);
        for (int group = 0; group < XkbKeyNumGroups(xkb, code); ++group) {
            key.groups.push_back(grouplevels(xkb, code, group, level3));
        }
        keymap.push_back(std::move(key));
    }
    XkbFreeKeyboard(xkb, XkbAllComponentsMask, True);
    return keymap;
}

int activegroup(Display* display) {
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return 0;
    return state.group;
}

void bindkeycode(Display* display, int keycode, KeySymbolNumber symbol) {
    KeySym symbols[2] = {symbol, symbol};
    XChangeKeyboardMapping(display, keycode, 2, symbols, 1);
}

std::vector<int> borrowedkeycodes(Display* display) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<int> keycodes;
    // 256 entries: more keycodes than X has.
    if (XGetWindowProperty(display, DefaultRootWindow(display), borrowedproperty(display), 0, 256,
                           False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        type == XA_CARDINAL && format == 32) {
        // Format 32 comes as longs, whatever their size.
        const long* values = reinterpret_cast<const long*>(data);
        keycodes.assign(values, values + count);
    }
    if (data != nullptr) XFree(data);
    return keycodes;
}

void listborrowed(Display* display, int keycode, bool borrowed) {
    std::vector<int> keycodes = borrowedkeycodes(display);
    const bool listed = std::ranges::find(keycodes, keycode) != keycodes.end();
    if (listed == borrowed) return;
    if (borrowed) {
        keycodes.push_back(keycode);
    } else {
        std::erase(keycodes, keycode);
    }
    const Window root = DefaultRootWindow(display);
    if (keycodes.empty()) {
        XDeleteProperty(display, root, borrowedproperty(display));
        return;
    }
    const std::vector<long> values(keycodes.begin(), keycodes.end());
    XChangeProperty(display, root, borrowedproperty(display), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
}

ServerHold::ServerHold(Display* display) : display_(display) {
    XGrabServer(display_);
}

ServerHold::~ServerHold() {
    XUngrabServer(display_);
    XFlush(display_);
}

}  // namespace ostrel::platform

#endif
