// Reading the keymap through the core protocol and through the keyboard extension, whose
// description alone tells which group and level of a key gives which keysym. Built only with
// XTest: nothing else reads the keymap.
#if defined(OSTREL_HAVE_XTEST)
#include "platform/desktop/xkeymap.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>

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

GroupRange grouprange(unsigned char info) {
    switch (XkbOutOfRangeGroupAction(info)) {
    case XkbClampIntoRange: return GroupRange::clamp;
    case XkbRedirectIntoRange: return GroupRange::redirect;
    default: return GroupRange::wrap;
    }
}

KeyType keytype(const XkbKeyTypeRec& type) {
    KeyType made{type.mods.mask, {}};
    for (int entry = 0; entry < type.map_count; ++entry) {
        const XkbKTMapEntryRec& map = type.map[entry];
        if (!map.active) continue;
        const unsigned preserve = type.preserve != nullptr ? type.preserve[entry].mask : 0;
        made.map.push_back({map.mods.mask, map.level, preserve});
    }
    return made;
}

KeyGroup keygroup(XkbDescPtr xkb, int code, int group) {
    const XkbKeyTypeRec& type = *XkbKeyKeyType(xkb, code, group);
    KeyGroup made{keytype(type), {}};
    for (int level = 0; level < type.num_levels; ++level) {
        made.levels.push_back(XkbKeySymEntry(xkb, code, level, group));
    }
    return made;
}

// Binds the keysym to both levels of the alphabetic type, which consumes Lock: the type the server
// gives a key bound through the core protocol to two equal keysyms leaves Lock to the receiver,
// which turns a small letter into a capital while Caps Lock is on. One request, so that other
// clients, a window manager among them, see one change of the keymap, as for a core binding.
// False when the keyboard extension refuses.
bool bindalphabetic(Display* display, int keycode, KeySymbolNumber symbol) {
    XkbDescPtr xkb = XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (xkb == nullptr) return false;
    int types[XkbNumKbdGroups] = {XkbAlphabeticIndex};
    XkbMapChangesRec changes{};
    const bool bound =
        XkbChangeTypesOfKey(xkb, keycode, 1, XkbGroup1Mask, types, &changes) == Success;
    if (bound) {
        KeySym* symbols = XkbKeySymsPtr(xkb, keycode);
        symbols[0] = symbol;
        symbols[1] = symbol;
        changes.changed |= XkbKeySymsMask;
        changes.first_key_sym = static_cast<KeyCode>(keycode);
        changes.num_key_syms = 1;
        XkbChangeMap(display, xkb, &changes);
    }
    XkbFreeKeyboard(xkb, XkbAllComponentsMask, True);
    return bound;
}

Atom borrowedproperty(Display* display) {
    return XInternAtom(display, "_OSTREL_BORROWED_KEYCODES", False);
}

// The keymap is one for the whole display, whichever screen a run was started on: so is the
// list, kept on the first screen's root window.
Window borrowedlistwindow(Display* display) {
    return RootWindow(display, 0);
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
    keymap.level3 = level3modifier(xkb);
    for (int code = xkb->min_key_code; code <= xkb->max_key_code; ++code) {
        LayoutKey key;
        key.keycode = code;
        const unsigned char info = XkbKeyGroupInfo(xkb, code);
        key.outofrange = grouprange(info);
        key.redirect = XkbOutOfRangeGroupNumber(info);
        for (int group = 0; group < XkbKeyNumGroups(xkb, code); ++group) {
            key.groups.push_back(keygroup(xkb, code, group));
        }
        keymap.keys.push_back(std::move(key));
    }
    XkbFreeKeyboard(xkb, XkbAllComponentsMask, True);
    return keymap;
}

KeyboardState keyboardstate(Display* display) {
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return {};
    return {state.group, state.mods};
}

void bindkeycode(Display* display, int keycode, KeySymbolNumber symbol) {
    if (symbol != NoSymbol && bindalphabetic(display, keycode, symbol)) return;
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
    if (XGetWindowProperty(display, borrowedlistwindow(display), borrowedproperty(display), 0, 256,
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
    const Window root = borrowedlistwindow(display);
    if (keycodes.empty()) {
        XDeleteProperty(display, root, borrowedproperty(display));
        return;
    }
    const std::vector<long> values(keycodes.begin(), keycodes.end());
    XChangeProperty(display, root, borrowedproperty(display), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
}

KeyRepeats readkeyrepeats(Display* display) {
    KeyRepeats repeats;
    XKeyboardState state{};
    XGetKeyboardControl(display, &state);
    if (state.global_auto_repeat == AutoRepeatModeOn) {
        for (size_t keycode = 0; keycode < repeats.repeating.size(); ++keycode) {
            repeats.repeating[keycode] =
                ((state.auto_repeats[keycode / 8] >> (keycode % 8)) & 1) != 0;
        }
    }
    XkbDescPtr xkb = XkbGetMap(display, XkbExplicitComponentsMask, XkbUseCoreKbd);
    if (xkb == nullptr) return repeats;
    if (xkb->server != nullptr && xkb->server->c_explicit != nullptr) {
        for (int keycode = xkb->min_key_code; keycode <= xkb->max_key_code; ++keycode) {
            repeats.explicitcomponents[static_cast<size_t>(keycode)] =
                xkb->server->c_explicit[keycode];
        }
    }
    XkbFreeKeyboard(xkb, 0, True);
    return repeats;
}

namespace {

void setcorerepeat(Display* display, int keycode, int mode) {
    XKeyboardControl control{};
    control.key = keycode;
    control.auto_repeat_mode = mode;
    XChangeKeyboardControl(display, KBKey | KBAutoRepeatMode, &control);
}

}  // namespace

void stopkeyrepeat(Display* display, int keycode) {
    setcorerepeat(display, keycode, AutoRepeatModeOff);
}

// The description is made here, not read: the requests must not wait for a reply, so that they
// go to the server in one piece with the keystroke they end.
void restorekeyrepeat(Display* display, int keycode, unsigned explicitcomponents) {
    setcorerepeat(display, keycode, AutoRepeatModeOn);
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display, &first, &last);
    XkbDescPtr xkb = XkbAllocKeyboard();
    if (xkb == nullptr) return;
    xkb->dpy = display;
    xkb->device_spec = XkbUseCoreKbd;
    xkb->min_key_code = static_cast<KeyCode>(first);
    xkb->max_key_code = static_cast<KeyCode>(last);
    if (keycode >= first && keycode <= last &&
        XkbAllocServerMap(xkb, XkbExplicitComponentsMask, 0) == Success) {
        xkb->server->c_explicit[keycode] = static_cast<unsigned char>(explicitcomponents);
        XkbMapChangesRec changes{};
        changes.changed = XkbExplicitComponentsMask;
        changes.first_key_explicit = static_cast<KeyCode>(keycode);
        changes.num_key_explicit = 1;
        XkbChangeMap(display, xkb, &changes);
    }
    XkbFreeKeyboard(xkb, 0, True);
}

bool serverdone(Display* display) {
    // A request whose reply the X library reports: XSync says nothing of a broken connection.
    Window root = None;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    return XGetGeometry(display, RootWindow(display, 0), &root, &x, &y, &width, &height, &border,
                        &depth) != 0;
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
