// Keys sent as synthetic key events to the X display the toolkit opened, through the XTest
// extension: each virtual-key code becomes the keysym of the same key on a US keyboard (the
// keypad's digits those of the main row), and the key of that keysym in the display's keymap is pressed or released. Between events the toolkit
// runs, so that the program's own windows take the keys while they are sent.
#include "platform/sendkeys.h"

#if defined(OSTREL_HAVE_XTEST)
#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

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

class XTestKeySink final : public KeySink {
public:
    explicit XTestKeySink(Display* display) : display_(display) {}

    // A key the keymap lacks is left out.
    void key(int virtualkey, bool up) override {
        const KeySym symbol = keysymbol(virtualkey);
        const KeyCode code = symbol != NoSymbol ? XKeysymToKeycode(display_, symbol) : 0;
        if (code == 0) return;
        XTestFakeKeyEvent(display_, code, up ? False : True, CurrentTime);
        XFlush(display_);
    }
    void wait(int milliseconds) override { messagequeue().wait(milliseconds); }

private:
    Display* display_;
};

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
