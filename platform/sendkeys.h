// Key texts turned into keystrokes: the parser of plain characters and brace
// groups, the key-name table, and the sending of parsed steps to a key sink
// (a recorder in tests and headless runs, synthetic input on a desktop).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::platform {

// One key to send, with the modifiers held while it is pressed; -1 marks no
// key or no delay. A plain character of the text also carries the character
// itself (0 for the keys of a group and for tab and line ends), so that a
// display can type it through whichever of its keys produces it.
struct KeyStep {
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
    int virtualkey = -1;
    int delay = -1;
    char32_t character = 0;
};

// The pause after every key event, for the receiver to take it.
constexpr int keyeventwait = 25;

// What a sink made of a character: typed through its own keys; left to the key of the step, the
// one a US keyboard has (none for most characters beyond ASCII), which is all a recorder knows;
// or nothing, as no key of its keyboard types it and it has none to bind to it.
enum class Typed { typed, bystep, untypable };

// Where keystrokes go. Each press or release is one call of `key`, and the
// sender calls `wait` between events, so a recorder can note waits without
// sleeping; a delay the text asks for goes to `delay`.
class KeySink {
public:
    virtual ~KeySink() = default;
    // False, with nothing sent, for the press of a key that types a character (the keypad's)
    // that the sink cannot type, as for a character.
    virtual bool key(int virtualkey, bool up) = 0;
    virtual void wait(int milliseconds) = 0;
    virtual void delay(int milliseconds) { wait(milliseconds); }
    // Types the character through the sink's own keys, each event followed by a wait.
    virtual Typed type(char32_t /*character*/) { return Typed::bystep; }
    // Why the sink takes no keys at all (a display without synthetic input); empty where it
    // takes them.
    virtual std::string refusal() const { return {}; }
};

// A display that cannot take synthetic keys: it takes none, for the reason given.
std::unique_ptr<KeySink> makerefusingkeysink(std::string reason);

// Notes every event as text: "+41" a press, "-41" a release (hexadecimal,
// upper case), "w25" a wait.
class RecordingKeySink : public KeySink {
public:
    bool key(int virtualkey, bool up) override;
    void wait(int milliseconds) override;
    const std::vector<std::string>& events() const { return recorded; }

private:
    std::vector<std::string> recorded;
};

// The code of a key name (upper case), or -1 when the table lacks it.
int virtualkeycode(std::string_view name);

// The key and modifiers that type a character on a US keyboard; a character
// no such key types gives a step with the character but without a key, a
// control character one without either.
KeyStep characterstep(char32_t character);

// parsekeytoken reads UTF-8; parsekeysequence reads the text as the windows
// read theirs: as it is when valid UTF-8, else as Windows-1252.
bool parsekeytoken(std::string_view text, KeyStep& step, std::size_t& position);
bool parsekeysequence(std::vector<KeyStep>& steps, std::string_view text);
// False when the sink cannot type the step's character or key: nothing of it
// is typed (modifiers the step holds are pressed and released around it).
bool sendkeystep(const KeyStep& step, KeySink& sink);

// What became of a key text: not parsed, and nothing sent; refused whole by a
// sink that takes no keys, whose reason `refused` gives; or sent step by step
// up to the first character or key that the sink cannot type, which `untyped`
// names (the character and its code point, or the key's name in braces), and
// none after it; `untyped` is empty when the whole text went. A run that can
// be stopped from outside passes `stopped`: asked before each step and between
// slices of a delay, it ends the sending where it got to (`stopped` set), with
// no key held, so that a long text or delay does not keep a stopped run going.
struct SentKeys {
    bool parsed = false;
    std::string refused;
    std::string untyped;
    bool stopped = false;
};
SentKeys sendkeys(std::string_view text, KeySink& sink, const std::function<bool()>& stopped = {});

// Synthetic key events on the X display that the toolkit opened; a refusing
// sink where the display lacks the XTest extension (or the program was built
// without it); null where there is no display.
std::unique_ptr<KeySink> makedisplaykeysink();

// Where the program's keys go, chosen at the first call: the display's key
// events when the toolkit runs on one (start the window system first), else
// (no display at all) the process's recorder, which keeps them in memory
// without waiting between events but lets the delays the text asks for pass.
KeySink& keysink();

}  // namespace ostrel::platform
