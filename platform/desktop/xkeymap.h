// The display's keymap read into the tables of keymaptable.h, the binding of one keycode, the
// layout group in use, the auto-repeat of keys, a round trip that tells whether the server still answers and a short hold
// of the whole server: what the key sender and its key guardian both do on the display.
#pragma once

#include <X11/Xlib.h>

#include <array>
#include <bitset>
#include <vector>

#include "platform/desktop/keymaptable.h"

namespace ostrel::platform {

// The core protocol's keymap of every keycode.
KeymapTable readkeymaptable(Display* display);

// Every key with its type and levels in each of its groups, as the keyboard extension describes
// them.
LayoutKeymap readlayoutkeymap(Display* display);

// The keyboard's layout group and modifiers in effect now.
KeyboardState keyboardstate(Display* display);

// Binds the keysym to the keycode, the same on both levels and with Lock consumed, so that
// neither Shift nor Caps Lock changes what it types; NoSymbol empties the keycode.
void bindkeycode(Display* display, int keycode, KeySymbolNumber symbol);

// The keycodes that runs have borrowed, listed on the first screen's root window for every run
// of the display to see, whatever screen it is on: a run types only with keys of the layout and
// with keycodes it borrowed itself, never with another run's, which that run may bind to another
// character or give back before the receiver has read the key, and whose presses would meet its
// own on one key, where the server drops the second. Changed only while the server is held. A
// keycode listed by a run that ended without giving it back only keeps its character from being
// typed with it: it is then borrowed.
std::vector<int> borrowedkeycodes(Display* display);
void listborrowed(Display* display, int keycode, bool borrowed);

// How the keys repeat: the keycodes that repeat while held (none while auto-repeat is off for the
// whole keyboard), and the explicit components of each in the keyboard's description, which a
// change of its repeat through the core protocol marks.
struct KeyRepeats {
    std::bitset<256> repeating;
    std::array<unsigned char, 256> explicitcomponents{};
};
KeyRepeats readkeyrepeats(Display* display);
// Turns the auto-repeat of the one keycode off, for every device of the core keyboard (the one of
// synthetic keys among them); one request that changes no other key.
void stopkeyrepeat(Display* display, int keycode);
// Turns it on again, with its explicit components as given: as they were before.
void restorekeyrepeat(Display* display, int keycode, unsigned explicitcomponents);

// A round trip: true once the server has answered, so has done every request sent before; false
// when the connection has broken (xkill, a window manager's force-close), after which the server
// may have done none of them and the X library sends nothing more.
bool serverdone(Display* display);

// Other clients wait while it lives: reading the keymap and binding a keycode found free in it is
// then one step that no other program's binding can come between.
class ServerHold {
public:
    explicit ServerHold(Display* display);
    ServerHold(const ServerHold&) = delete;
    ServerHold& operator=(const ServerHold&) = delete;
    ~ServerHold();

private:
    Display* display_;
};

}  // namespace ostrel::platform
