// Keys sent as synthetic key events to the X display the toolkit opened, through the XTest
// extension: each virtual-key code becomes the keysym of the same key on a US keyboard, and the
// key of that keysym in the display's keymap is pressed or released. A character, and a keypad
// key, is typed with the key of the display's keymap that produces it in the layout group and
// with the locked modifiers in effect, with Shift or AltGr as its key's type needs; where no key
// does, a free keycode is bound to it, and where none is free either, an accent is typed with its
// dead key and a blank, and anything else is refused. A key guardian (keyguardian.h) hears of
// every binding and press, so that a run ended by a signal leaves nothing bound and no key down.
// A key's press and everything up to the release of the last key held go to the server in one
// piece, the waits between them as the server's own delays: the server ends the keystroke
// whatever becomes of the run meanwhile, so that a run stopped (Ctrl+Z, SIGSTOP) holds no key
// down while it stays stopped; the keys held do not auto-repeat meanwhile, so that a server that
// stalls types each character once. After each keystroke the toolkit runs, so that the program's own
// windows take the keys while they are sent.
#include "platform/sendkeys.h"

#if defined(OSTREL_HAVE_XTEST)
#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include "platform/desktop/heldstops.h"
#include "platform/desktop/keyguardian.h"
#include "platform/desktop/keyloans.h"
#include "platform/desktop/keymaptable.h"
#include "platform/desktop/xkeymap.h"
#include "platform/messagequeue.h"
#elif defined(OSTREL_HAVE_FLTK)
#include <FL/x.H>
#endif

namespace ostrel::platform {

#if defined(OSTREL_HAVE_XTEST)

namespace {

// Held back, a stop ends no hold early: the ungrab is flushed before the stop comes.
struct UnstoppedHold {
    explicit UnstoppedHold(Display* display) : hold(display) {}
    HeldStops stops;
    ServerHold hold;
};

struct KeySymbol {
    int virtualkey;
    KeySym symbol;
};

constexpr KeySymbol keysymbols[] = {
    {0x08, XK_BackSpace},   {0x09, XK_Tab},          {0x0C, XK_Clear},
    {0x0D, XK_Return},      {0x10, XK_Shift_L},      {0x11, XK_Control_L},
    {0x12, XK_Alt_L},       {0x13, XK_Pause},        {0x14, XK_Caps_Lock},
    {0x1B, XK_Escape},      {0x20, XK_space},        {0x21, XK_Prior},
    {0x22, XK_Next},        {0x23, XK_End},          {0x24, XK_Home},
    {0x25, XK_Left},        {0x26, XK_Up},           {0x27, XK_Right},
    {0x28, XK_Down},        {0x29, XK_Select},       {0x2A, XK_Print},
    {0x2B, XK_Execute},     {0x2C, XK_Print},        {0x2D, XK_Insert},
    {0x2E, XK_Delete},      {0x2F, XK_Help},         {0x6A, XK_KP_Multiply},
    {0x6B, XK_KP_Add},      {0x6C, XK_KP_Separator}, {0x6D, XK_KP_Subtract},
    {0x6E, XK_KP_Decimal},  {0x6F, XK_KP_Divide},    {0xBA, XK_semicolon},
    {0xBB, XK_equal},       {0xBC, XK_comma},        {0xBD, XK_minus},
    {0xBE, XK_period},      {0xBF, XK_slash},        {0xC0, XK_grave},
    {0xDB, XK_bracketleft}, {0xDC, XK_backslash},    {0xDD, XK_bracketright},
    {0xDE, XK_apostrophe},
};

// NoSymbol for a code no key of the table has.
KeySym keysymbol(int virtualkey) {
    if (virtualkey >= 0x41 && virtualkey <= 0x5A) return XK_a + (virtualkey - 0x41);
    if (virtualkey >= 0x30 && virtualkey <= 0x39) return XK_0 + (virtualkey - 0x30);
    if (virtualkey >= 0x60 && virtualkey <= 0x69) return XK_KP_0 + (virtualkey - 0x60);
    if (virtualkey >= 0x70 && virtualkey <= 0x7B) return XK_F1 + (virtualkey - 0x70);
    for (const KeySymbol& entry : keysymbols) {
        if (entry.virtualkey == virtualkey) return entry.symbol;
    }
    return NoSymbol;
}

// The keycodes that characters borrow, in their turns (keyloans.h). Only a keycode that is empty
// when it is taken is borrowed, and at the end only those that still hold what the run bound are
// given back: another program, another run among them, may bind keycodes meanwhile.
class BorrowedKeys {
public:
    BorrowedKeys(Display* display, KeyGuardian& guardian)
        : display_(display), guardian_(guardian) {}
    BorrowedKeys(const BorrowedKeys&) = delete;
    BorrowedKeys& operator=(const BorrowedKeys&) = delete;
    // The keymap as it was, for those who use the display after the program.
    ~BorrowedKeys() {
        if (loans_.loans().empty()) return;
        {
            const UnstoppedHold hold(display_);
            const KeymapTable table = readkeymaptable(display_);
            for (const KeyLoans::Loan& loan : loans_.loans()) {
                if (holdsonly(table, loan.keycode, loan.symbol))
                    bindkeycode(display_, loan.keycode, 0);
                listborrowed(display_, loan.keycode, false);
            }
        }
        // A broken connection gave nothing back: the guardian does.
        if (!serverdone(display_)) return;
        for (const KeyLoans::Loan& loan : loans_.loans())
            guardian_.note(GuardNote::given, loan.keycode);
    }

    // A keycode bound to the keysym; 0 when the keymap has no free keycode and the run none of
    // its own to bind anew. Waits (the server not held) for one of its own to have been read.
    int lend(KeySymbolNumber symbol) {
        for (;;) {
            const KeyLoans::Next next = take(symbol);
            // The server tells every client of the new mapping before the key events that follow.
            if (next.bind) XSync(display_, False);
            if (next.keycode != 0) return next.keycode;
            if (next.wait == KeyLoans::Clock::duration::zero()) return 0;
            messagequeue().wait(
                static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next.wait).count()));
        }
    }
    void pressed(int keycode) { loans_.pressed(keycode); }
    void released(int keycode) { loans_.released(keycode, KeyLoans::Clock::now()); }

private:
    // Reads and binds as one step: two runs never take the same free keycode.
    KeyLoans::Next take(KeySymbolNumber symbol) {
        const UnstoppedHold hold(display_);
        const KeymapTable table = readkeymaptable(display_);
        for (const int taken : loans_.forgettaken(table)) {
            guardian_.note(GuardNote::given, taken);
            listborrowed(display_, taken, false);
        }
        const KeyLoans::Next next =
            loans_.next(symbol, freekeycodes(table), KeyLoans::Clock::now());
        if (next.bind) {
            guardian_.note(GuardNote::bound, next.keycode, symbol);
            listborrowed(display_, next.keycode, true);
            bindkeycode(display_, next.keycode, symbol);
            loans_.lent(next.keycode, symbol, KeyLoans::Clock::now());
        }
        return next;
    }

    Display* display_;
    KeyGuardian& guardian_;
    KeyLoans loans_;
};

class XTestKeySink final : public KeySink {
public:
    explicit XTestKeySink(Display* display)
        : display_(display), guardian_(display), borrowed_(display, guardian_) {}
    XTestKeySink(const XTestKeySink&) = delete;
    XTestKeySink& operator=(const XTestKeySink&) = delete;
    // A keystroke cut short leaves no key down.
    ~XTestKeySink() override {
        while (!down_.empty()) send(down_.back(), true);
        settle();
    }

    // A key the keymap lacks is left out. The keypad's keys are typed as characters are, at the
    // level their type gives with NumLock as it is, else through a borrowed keycode: a digit of
    // the keypad types that digit whatever the layout and NumLock.
    bool key(int virtualkey, bool up) override {
        const KeySym symbol = keysymbol(virtualkey);
        if (virtualkey >= 0x60 && virtualkey <= 0x6F) return keypadkey(virtualkey, symbol, up);
        send(symbol != NoSymbol ? XKeysymToKeycode(display_, symbol) : 0, up);
        return true;
    }
    // While a key is held the server waits before the next event; the run waits as long once
    // the keystroke is the server's.
    void wait(int milliseconds) override {
        owed_ += milliseconds;
        if (!down_.empty()) {
            serverdelay_ += milliseconds;
            return;
        }
        messagequeue().wait(owed_);
        owed_ = 0;
        settle();
    }
    Typed type(char32_t character) override;

private:
    // The keymap without the keycodes that runs borrowed (xkeymap.h). Both are read under one
    // hold: a keycode another run gives back between the two reads would otherwise look like a
    // key of the layout still bound to its character, and be pressed empty.
    LayoutKeymap layoutkeys() const {
        const UnstoppedHold hold(display_);
        LayoutKeymap keys = readlayoutkeymap(display_);
        const std::vector<int> borrowed = borrowedkeycodes(display_);
        std::erase_if(keys.keys, [&borrowed](const LayoutKey& key) {
            return std::ranges::find(borrowed, key.keycode) != borrowed.end();
        });
        return keys;
    }
    // The guardian hears of a press before it happens and of the keystroke's releases once the
    // server has done them: the server drops what it still delays when the run's connection
    // closes. Only the keystroke's last release flushes: until then the run holds its events,
    // and a run stopped or ended before that has pressed nothing.
    void send(int keycode, bool up) {
        if (keycode == 0) return;
        if (!up) {
            if (down_.empty()) {
                settle();
                repeats_ = readkeyrepeats(display_);
            }
            guardian_.note(GuardNote::down, keycode);
            holdrepeat(keycode);
            down_.push_back(keycode);
            pressed_.push_back(keycode);
            borrowed_.pressed(keycode);
        } else {
            std::erase(down_, keycode);
        }
        XTestFakeKeyEvent(display_, static_cast<unsigned>(keycode), up ? False : True,
                          static_cast<unsigned long>(serverdelay_));
        serverdelay_ = 0;
        if (down_.empty()) {
            giverepeatback();
            XFlush(display_);
        }
    }
    // A server that stalls between a press and its release (stopped, swapped out) finds the
    // key's auto-repeat due when it goes on, and types the character again: a key held by a
    // keystroke does not repeat. Its repeat, as it was when the keystroke began, is turned on
    // again after the keystroke's last release, in the same piece.
    void holdrepeat(int keycode) {
        const auto index = static_cast<size_t>(keycode);
        if (keycode < 0 || index >= repeats_.repeating.size() || !repeats_.repeating[index] ||
            std::ranges::find(unrepeated_, keycode) != unrepeated_.end()) {
            return;
        }
        guardian_.note(GuardNote::norepeat, keycode, repeats_.explicitcomponents[index]);
        stopkeyrepeat(display_, keycode);
        unrepeated_.push_back(keycode);
    }
    void giverepeatback() {
        for (const int keycode : unrepeated_) {
            restorekeyrepeat(display_, keycode,
                             repeats_.explicitcomponents[static_cast<size_t>(keycode)]);
        }
        repeatgiven_.insert(repeatgiven_.end(), unrepeated_.begin(), unrepeated_.end());
        unrepeated_.clear();
    }
    // A round trip: the server has done every release and every repeat turned on again that was
    // sent, unless the connection broke, which leaves them to the guardian.
    void settle() {
        if (pressed_.empty() || !serverdone(display_)) return;
        for (const int released : pressed_) {
            guardian_.note(GuardNote::up, released);
            borrowed_.released(released);
        }
        pressed_.clear();
        for (const int repeats : repeatgiven_) guardian_.note(GuardNote::repeats, repeats);
        repeatgiven_.clear();
    }
    void press(int keycode, bool up) {
        send(keycode, up);
        wait(keyeventwait);
    }
    // The chosen key, else a keycode bound to the keysym; keycode 0 when neither is there.
    KeyChoice orborrowed(KeyChoice choice, KeySymbolNumber symbol) {
        if (choice.keycode == 0) choice.keycode = borrowed_.lend(symbol);
        return choice;
    }
    // The key pressed with the modifiers of its level held, or released before them; the last
    // event's wait is the caller's.
    void sendchosen(const KeyChoice& choice, bool up) {
        const int modifiers[] = {choice.shiftkey, choice.level3key};
        if (up) send(choice.keycode, true);
        for (int modifier : modifiers) {
            if (modifier == 0) continue;
            if (up) wait(keyeventwait);
            send(modifier, up);
            if (!up) wait(keyeventwait);
        }
        if (!up) send(choice.keycode, false);
    }
    // The key pressed and released, each event followed by a wait.
    void typechosen(const KeyChoice& choice) {
        sendchosen(choice, false);
        wait(keyeventwait);
        sendchosen(choice, true);
        wait(keyeventwait);
    }
    // The choice is made at the press and kept for the release.
    bool keypadkey(int virtualkey, KeySymbolNumber symbol, bool up) {
        if (!up) {
            const KeyChoice choice =
                orborrowed(choosekeysym(layoutkeys(), keyboardstate(display_), symbol), symbol);
            if (choice.keycode == 0) return false;
            keypad_[virtualkey] = choice;
        }
        const auto chosen = keypad_.find(virtualkey);
        if (chosen != keypad_.end()) sendchosen(chosen->second, up);
        return true;
    }

    Display* display_;
    KeyGuardian guardian_;
    BorrowedKeys borrowed_;
    // The keys of the keystroke not yet released, and those pressed since the server last
    // confirmed their releases.
    std::vector<int> down_;
    std::vector<int> pressed_;
    // The server's delay before the next event, and the time the run owes the receiver.
    int serverdelay_ = 0;
    int owed_ = 0;
    // The key each keypad key pressed was typed with, for its release.
    std::map<int, KeyChoice> keypad_;
    // How the keys repeated as the keystroke began, the keycodes whose repeat it turned off, and
    // those turned on again that the server has not yet been seen to have done.
    KeyRepeats repeats_;
    std::vector<int> unrepeated_;
    std::vector<int> repeatgiven_;
};

// The key is chosen in the group the keyboard is in now: the same key types other characters
// in another group. A character only another group has is typed through a borrowed keycode,
// which has one group and so types it in every group, rather than by switching the keyboard's
// group, which the user sees and which a run ended meanwhile would leave switched. Borrowed
// keycodes are no keys of the layout: the run's own are pressed through lend, which moves
// their turn last, and another run's never (xkeymap.h).
// With no keycode to borrow, an accent that a dead key makes is typed as the dead key and a
// blank; any other character is not typed at all, rather than as the key a US keyboard has for
// it, which may type another character.
Typed XTestKeySink::type(char32_t character) {
    const LayoutKeymap keys = layoutkeys();
    const KeyboardState state = keyboardstate(display_);
    const KeyChoice choice =
        orborrowed(choosekey(keys, state, character), charactersymbol(character));
    if (choice.keycode != 0) {
        typechosen(choice);
        return Typed::typed;
    }
    const DeadKeyChoice dead = choosedeadkey(keys, state, character);
    if (!dead.found()) return Typed::untypable;
    typechosen(dead.dead);
    typechosen(dead.blank);
    return Typed::typed;
}

}  // namespace

// A display that hides the extension (an untrusted ssh -X connection does) takes no synthetic
// keys: the script learns so, rather than believing its keys arrived.
std::unique_ptr<KeySink> makedisplaykeysink() {
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (fl_display == nullptr) return nullptr;
    if (!XTestQueryExtension(fl_display, &event, &error, &major, &minor)) {
        return makerefusingkeysink(
            "the display takes no synthetic keys (it has no XTEST extension)");
    }
    return std::make_unique<XTestKeySink>(fl_display);
}

#elif defined(OSTREL_HAVE_FLTK)

std::unique_ptr<KeySink> makedisplaykeysink() {
    if (fl_display == nullptr) return nullptr;
    return makerefusingkeysink("ostrel was built without the XTest library");
}

#else

std::unique_ptr<KeySink> makedisplaykeysink() {
    return nullptr;
}

#endif

}  // namespace ostrel::platform
