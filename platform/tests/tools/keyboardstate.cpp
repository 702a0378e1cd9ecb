// keyboardstate COMMAND: the keyboard of the X display as the GUI tests need to see and set it,
// without tools the server's packages may lack.
//   down               the keycodes held down now, blank-separated (an empty line for none)
//   keysyms CODE       the keysyms on the keycode, as hexadecimal numbers, blank-separated
//                      (the names of Unicode keysyms would be memory the X library never frees)
//   bind CODE KEYSYM   binds the keysym (a name) to the keycode, as xmodmap would; NoSymbol
//                      empties it
//   held KEYSYM...     those of the keysyms (names) that some keycode holds, blank-separated
//   freecode           the lowest keycode without any keysym
//   fill KEYSYM LEAVE  binds the keysym to every keycode without any but the highest LEAVE, as
//                      xmodmap would, leaving no keycode to borrow when LEAVE is 0
//   lockgroup N        locks the keyboard's layout group N (0 for the first)
//   lockmods NAME...   locks the modifiers named (Shift, Lock, Mod2 for NumLock), unlocks the rest
//   locked             the names of the locked modifiers, blank-separated
//   norepeat           the keycodes whose auto-repeat is off, blank-separated
//   repeat CODE on|off turns the auto-repeat of the keycode on or off, as xset would
//   repeatrate DELAY INTERVAL  the milliseconds a key is held before it repeats, and between
//                      repeats
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

void printdown(Display* display) {
    char keys[32];
    XQueryKeymap(display, keys);
    std::string line;
    for (int code = 0; code < 256; ++code) {
        if ((keys[code / 8] >> (code % 8)) & 1)
            line += (line.empty() ? "" : " ") + std::to_string(code);
    }
    std::puts(line.c_str());
}

// The keysyms of keycodes first to last, perkey a key; null on failure.
KeySym* keymap(Display* display, int& first, int& count, int& perkey) {
    int last = 0;
    XDisplayKeycodes(display, &first, &last);
    count = last - first + 1;
    return XGetKeyboardMapping(display, static_cast<KeyCode>(first), count, &perkey);
}

int printkeysyms(Display* display, int keycode) {
    int first = 0;
    int count = 0;
    int perkey = 0;
    KeySym* symbols = keymap(display, first, count, perkey);
    if (symbols == nullptr || keycode < first || keycode >= first + count) return 1;
    std::string line;
    for (int column = 0; column < perkey; ++column) {
        const KeySym symbol = symbols[(keycode - first) * perkey + column];
        char number[24];
        std::snprintf(number, sizeof number, "0x%lx", symbol);
        if (symbol != NoSymbol) line += (line.empty() ? "" : " ") + std::string(number);
    }
    XFree(symbols);
    std::puts(line.c_str());
    return 0;
}

// The keycodes without any keysym, in order; false on failure.
bool freecodes(Display* display, std::vector<int>& free) {
    int first = 0;
    int count = 0;
    int perkey = 0;
    KeySym* symbols = keymap(display, first, count, perkey);
    if (symbols == nullptr) return false;
    for (int key = 0; key < count; ++key) {
        bool empty = true;
        for (int column = 0; column < perkey; ++column)
            empty = empty && symbols[key * perkey + column] == NoSymbol;
        if (empty) free.push_back(first + key);
    }
    XFree(symbols);
    return true;
}

int printfreecode(Display* display) {
    std::vector<int> free;
    if (!freecodes(display, free) || free.empty()) return 1;
    std::printf("%d\n", free.front());
    return 0;
}

// Each keycode on its own: a binding of several would rebind the keys between them, and the
// server would make new types for them out of their core keysyms.
int fill(Display* display, const std::string& name, int leave) {
    std::vector<int> free;
    KeySym bound[2] = {XStringToKeysym(name.c_str()), XStringToKeysym(name.c_str())};
    if (!freecodes(display, free) || bound[0] == NoSymbol || leave < 0) return 1;
    for (size_t index = 0; index + static_cast<size_t>(leave) < free.size(); ++index)
        XChangeKeyboardMapping(display, free[index], 2, bound, 1);
    return 0;
}

int bind(Display* display, int keycode, const std::string& name) {
    KeySym symbols[2] = {XStringToKeysym(name.c_str()), XStringToKeysym(name.c_str())};
    if (symbols[0] == NoSymbol && name != "NoSymbol") return 1;
    XChangeKeyboardMapping(display, keycode, 2, symbols, 1);
    return 0;
}

int printheld(Display* display, char** names, int count) {
    int first = 0;
    int keys = 0;
    int perkey = 0;
    KeySym* symbols = keymap(display, first, keys, perkey);
    if (symbols == nullptr) return 1;
    std::string line;
    for (int name = 0; name < count; ++name) {
        const KeySym wanted = XStringToKeysym(names[name]);
        bool held = false;
        for (int index = 0; index < keys * perkey && !held; ++index)
            held = symbols[index] == wanted;
        if (held) line += (line.empty() ? "" : " ") + std::string(names[name]);
    }
    XFree(symbols);
    std::puts(line.c_str());
    return 0;
}

constexpr std::pair<const char*, unsigned> modifiernames[] = {
    {"Shift", ShiftMask}, {"Lock", LockMask}, {"Control", ControlMask}, {"Mod1", Mod1Mask},
    {"Mod2", Mod2Mask},   {"Mod3", Mod3Mask}, {"Mod4", Mod4Mask},       {"Mod5", Mod5Mask},
};

int lockmodifiers(Display* display, char** names, int count) {
    unsigned mask = 0;
    for (int name = 0; name < count; ++name) {
        bool known = false;
        for (const auto& [modifier, bit] : modifiernames) {
            if (std::string(names[name]) == modifier) {
                mask |= bit;
                known = true;
            }
        }
        if (!known) return 2;
    }
    return XkbLockModifiers(display, XkbUseCoreKbd, 0xFF, mask) ? 0 : 1;
}

int printlocked(Display* display) {
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return 1;
    std::string line;
    for (const auto& [modifier, bit] : modifiernames) {
        if ((state.locked_mods & bit) != 0)
            line += (line.empty() ? "" : " ") + std::string(modifier);
    }
    std::puts(line.c_str());
    return 0;
}

void printnorepeat(Display* display) {
    XKeyboardState state{};
    XGetKeyboardControl(display, &state);
    std::string line;
    for (int code = 8; code < 256; ++code) {
        if (((state.auto_repeats[code / 8] >> (code % 8)) & 1) == 0)
            line += (line.empty() ? "" : " ") + std::to_string(code);
    }
    std::puts(line.c_str());
}

int setrepeat(Display* display, int keycode, const std::string& mode) {
    if (mode != "on" && mode != "off") return 2;
    XKeyboardControl control{};
    control.key = keycode;
    control.auto_repeat_mode = mode == "on" ? AutoRepeatModeOn : AutoRepeatModeOff;
    XChangeKeyboardControl(display, KBKey | KBAutoRepeatMode, &control);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    const std::string command = argv[1];
    int status = 2;
    if (command == "down" && argc == 2) {
        printdown(display);
        status = 0;
    } else if (command == "keysyms" && argc == 3) {
        status = printkeysyms(display, std::atoi(argv[2]));
    } else if (command == "bind" && argc == 4) {
        status = bind(display, std::atoi(argv[2]), argv[3]);
    } else if (command == "held") {
        status = printheld(display, argv + 2, argc - 2);
    } else if (command == "freecode" && argc == 2) {
        status = printfreecode(display);
    } else if (command == "fill" && argc == 4) {
        status = fill(display, argv[2], std::atoi(argv[3]));
    } else if (command == "lockgroup" && argc == 3) {
        status =
            XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned>(std::atoi(argv[2]))) ? 0 : 1;
    } else if (command == "lockmods") {
        status = lockmodifiers(display, argv + 2, argc - 2);
    } else if (command == "locked" && argc == 2) {
        status = printlocked(display);
    } else if (command == "norepeat" && argc == 2) {
        printnorepeat(display);
        status = 0;
    } else if (command == "repeat" && argc == 4) {
        status = setrepeat(display, std::atoi(argv[2]), argv[3]);
    } else if (command == "repeatrate" && argc == 4) {
        status =
            XkbSetAutoRepeatRate(display, XkbUseCoreKbd, static_cast<unsigned>(std::atoi(argv[2])),
                                 static_cast<unsigned>(std::atoi(argv[3])))
                ? 0
                : 1;
    }
    XSync(display, False);
    XCloseDisplay(display);
    return status;
}
