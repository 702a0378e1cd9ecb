// Keys sent as synthetic key events to the X display the toolkit opened, through the XTest
// extension: each virtual-key code becomes the keysym of the same key on a US keyboard (the
// keypad's digits those of the main row), and the key of that keysym in the display's keymap is
// pressed or released. A character is typed with the key of the display's keymap that produces
// it, with Shift or AltGr as its level needs; where no key does, a free keycode is bound to it.
// Between events the toolkit runs, so that the program's own windows take the keys while they
// are sent.
#include "platform/sendkeys.h"

#if defined(OSTREL_HAVE_XTEST)
#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <vector>

#include "platform/desktop/keymaptable.h"
#include "platform/messagequeue.h"
#endif

namespace ostrel::platform {

#if defined(OSTREL_HAVE_XTEST)

namespace {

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
    // The keypad's own digit keys type a digit only while NumLock is on, which the sender
    // cannot know; the digits of the main row type one whatever its state.
    if (virtualkey >= 0x60 && virtualkey <= 0x69) return XK_0 + (virtualkey - 0x60);
    if (virtualkey >= 0x70 && virtualkey <= 0x7B) return XK_F1 + (virtualkey - 0x70);
    for (const KeySymbol& entry : keysymbols) {
        if (entry.virtualkey == virtualkey) return entry.symbol;
    }
    return NoSymbol;
}

KeymapTable readkeymap(Display* display) {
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

// The free keycodes that characters borrow, taken in turn: a binding changes only when its
// turn comes round again, long after the receiver read the key it was pressed for (rebinding
// at once would race the receiver, which looks the key up when it reads the event).
class BorrowedKeys {
public:
    explicit BorrowedKeys(Display* display) : display_(display) {}
    BorrowedKeys(const BorrowedKeys&) = delete;
    BorrowedKeys& operator=(const BorrowedKeys&) = delete;
    // The keymap as it was, for those who use the display after the program.
    ~BorrowedKeys() {
        for (int keycode : keycodes_) bind(keycode, NoSymbol);
        if (!keycodes_.empty()) XSync(display_, False);
    }

    // A keycode bound to the character's keysym; 0 when the keymap has no free keycode.
    int lend(const KeymapTable& table, char32_t character) {
        if (keycodes_.empty()) {
            keycodes_ = freekeycodes(table);
            if (keycodes_.size() > turns) keycodes_.resize(turns);
            if (keycodes_.empty()) return 0;
        }
        const int keycode = keycodes_[next_];
        next_ = (next_ + 1) % keycodes_.size();
        bind(keycode, charactersymbol(character));
        // The server tells every client of the new mapping before the key events that follow.
        XSync(display_, False);
        return keycode;
    }

private:
    static constexpr size_t turns = 8;
    void bind(int keycode, KeySym symbol) {
        // The same keysym on both levels: the shift state then does not matter.
        KeySym symbols[2] = {symbol, symbol};
        XChangeKeyboardMapping(display_, keycode, 2, symbols, 1);
    }

    Display* display_;
    std::vector<int> keycodes_;
    size_t next_ = 0;
};

class XTestKeySink final : public KeySink {
public:
    explicit XTestKeySink(Display* display) : display_(display), borrowed_(display) {}

    // A key the keymap lacks is left out.
    void key(int virtualkey, bool up) override {
        const KeySym symbol = keysymbol(virtualkey);
        send(symbol != NoSymbol ? XKeysymToKeycode(display_, symbol) : 0, up);
    }
    void wait(int milliseconds) override { messagequeue().wait(milliseconds); }
    bool type(char32_t character) override;

private:
    void send(int keycode, bool up) {
        if (keycode == 0) return;
        XTestFakeKeyEvent(display_, static_cast<unsigned>(keycode), up ? False : True, CurrentTime);
        XFlush(display_);
    }
    void press(int keycode, bool up) {
        send(keycode, up);
        wait(keyeventwait);
    }

    Display* display_;
    BorrowedKeys borrowed_;
};

bool XTestKeySink::type(char32_t character) {
    const KeymapTable table = readkeymap(display_);
    KeyChoice choice = choosekey(table, character);
    if (choice.keycode == 0) choice.keycode = borrowed_.lend(table, character);
    if (choice.keycode == 0) return false;
    const int modifiers[] = {
        choice.shift ? XKeysymToKeycode(display_, XK_Shift_L) : 0,
        choice.level3 ? XKeysymToKeycode(display_, XK_ISO_Level3_Shift) : 0,
    };
    for (int modifier : modifiers) {
        if (modifier != 0) press(modifier, false);
    }
    press(choice.keycode, false);
    press(choice.keycode, true);
    for (int modifier : modifiers) {
        if (modifier != 0) press(modifier, true);
    }
    return true;
}

}  // namespace

std::unique_ptr<KeySink> makedisplaykeysink() {
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (fl_display == nullptr || !XTestQueryExtension(fl_display, &event, &error, &major, &minor)) {
        return nullptr;
    }
    return std::make_unique<XTestKeySink>(fl_display);
}

#else

std::unique_ptr<KeySink> makedisplaykeysink() {
    return nullptr;
}

#endif

}  // namespace ostrel::platform
