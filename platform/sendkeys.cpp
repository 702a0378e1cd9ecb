// Key texts into keystrokes: the key-name table, a fixed US layout for plain
// characters, the group parser and the press/release order of a step.
#include "platform/sendkeys.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/desktopmodule.h"
#include "platform/messagequeue.h"
#include "platform/textencoding.h"

namespace ostrel::platform {

namespace {

// The three codes equal the SHIFT, CONTROL and MENU entries of keynames, so a modifier held for a
// step and the same key named alone in a group reach the sink as the same key.
constexpr int shiftkey = 0x10;
constexpr int ctrlkey = 0x11;
constexpr int altkey = 0x12;
// The slices a delay passes in where the run can be stopped: a stop is seen within one.
constexpr int stoppabledelayslice = 50;

struct KeyName {
    std::string_view name;
    int code;
};

// readword yields only upper-case letters and digits, so a name with any other character would
// never match. Several names may share a code; their order matters, because stepname reports the
// first one: 0x0D comes back as {ENTER}, not {RETURN}.
constexpr KeyName keynames[] = {
    {"ENTER", 0x0D},     {"RETURN", 0x0D},   {"SPACE", 0x20},    {"ESC", 0x1B},
    {"F1", 0x70},        {"F2", 0x71},       {"F3", 0x72},       {"F4", 0x73},
    {"F5", 0x74},        {"F6", 0x75},       {"F7", 0x76},       {"F8", 0x77},
    {"F9", 0x78},        {"F10", 0x79},      {"F11", 0x7A},      {"F12", 0x7B},
    {"NUMPAD0", 0x60},   {"NUMPAD1", 0x61},  {"NUMPAD2", 0x62},  {"NUMPAD3", 0x63},
    {"NUMPAD4", 0x64},   {"NUMPAD5", 0x65},  {"NUMPAD6", 0x66},  {"NUMPAD7", 0x67},
    {"NUMPAD8", 0x68},   {"NUMPAD9", 0x69},  {"MULTIPLY", 0x6A}, {"ADD", 0x6B},
    {"SEPARATOR", 0x6C}, {"SUBTRACT", 0x6D}, {"DECIMAL", 0x6E},  {"DIVIDE", 0x6F},
    {"CLEAR", 0x0C},     {"SHIFT", 0x10},    {"CONTROL", 0x11},  {"CTRL", 0x11},
    {"MENU", 0x12},      {"PAUSE", 0x13},    {"CAPITAL", 0x14},  {"PRIOR", 0x21},
    {"NEXT", 0x22},      {"END", 0x23},      {"HOME", 0x24},     {"LEFT", 0x25},
    {"UP", 0x26},        {"DOWN", 0x28},     {"RIGHT", 0x27},    {"PRINT", 0x2A},
    {"EXECUTE", 0x2B},   {"SELECT", 0x29},   {"SNAPSHOT", 0x2C}, {"INSERT", 0x2D},
    {"INS", 0x2D},       {"DEL", 0x2E},      {"DELETE", 0x2E},   {"HELP", 0x2F},
};

// Punctuation keys of a US keyboard: the key, its plain character and the
// character it types with shift.
struct PunctuationKey {
    int code;
    char plain;
    char shifted;
};

constexpr PunctuationKey punctuationkeys[] = {
    {0xBA, ';', ':'},  {0xBB, '=', '+'}, {0xBC, ',', '<'},  {0xBD, '-', '_'},
    {0xBE, '.', '>'},  {0xBF, '/', '?'}, {0xC0, '`', '~'},  {0xDB, '[', '{'},
    {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'},
};

// The characters shift gives on the digit keys 0 to 9.
constexpr std::string_view shifteddigits = ")!@#$%^&*(";

// Compares ASCII ranges directly, so the result does not depend on the locale, and the bytes of
// multibyte UTF-8 characters are not letters.
bool isletter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isdigit(char c) {
    return c >= '0' && c <= '9';
}
// Between the words of a group these all mean the same: {CTRL+F1} and {CTRL-F1} give one step. A
// blank is not among them, so {CTRL F1} fails to parse.
bool isseparator(char c) {
    return c == '+' || c == '-' || c == ':' || c == '=';
}

KeyStep keystep(int code, bool shift) {
    KeyStep step;
    step.virtualkey = code;
    step.shift = shift;
    return step;
}

// The US key of an ASCII character; a step without a key for any other.
KeyStep uskeystep(char32_t character) {
    // Letter keys carry the code of the upper-case letter, so 'c' becomes 0x43 without shift and
    // 'C' the same 0x43 with it.
    if (character >= 'a' && character <= 'z') return keystep(character - 'a' + 0x41, false);
    if (character >= 'A' && character <= 'Z') return keystep(static_cast<int>(character), true);
    if (character >= '0' && character <= '9') return keystep(static_cast<int>(character), false);
    if (character == ' ') return keystep(0x20, false);
    // Must come before the narrowing to char: cut to its low byte, U+0121 would become 0x21 and be
    // taken for '!'.
    if (character > 0x7F) return KeyStep{};
    const char ascii = static_cast<char>(character);
    // The position in the string is the digit itself: '$' stands at 4, which gives '0' + 4 = 0x34
    // with shift.
    if (auto digit = shifteddigits.find(ascii); digit != std::string_view::npos) {
        return keystep(static_cast<int>('0' + digit), true);
    }
    for (const PunctuationKey& key : punctuationkeys) {
        if (ascii == key.plain) return keystep(key.code, false);
        if (ascii == key.shifted) return keystep(key.code, true);
    }
    return KeyStep{};
}

bool iscontrol(char32_t character) {
    return character < 0x20 || (character >= 0x7F && character < 0xA0);
}

// Moves the position past the word and returns it in upper case, the form the group words and
// keynames are compared in. Empty, with the position unmoved, when no letter or digit stands
// there.
std::string readword(std::string_view text, std::size_t& position) {
    std::string word;
    while (position < text.size() && (isletter(text[position]) || isdigit(text[position]))) {
        char c = text[position++];
        word += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return word;
}

int readdelay(std::string_view text, std::size_t& position) {
    long long milliseconds = 0;
    while (position < text.size() && isdigit(text[position])) {
        milliseconds = milliseconds * 10 + (text[position++] - '0');
        // Capping at each digit keeps the next multiplication within long long however many digits
        // follow; all of them are still consumed, so the position ends behind the number.
        if (milliseconds > INT_MAX) milliseconds = INT_MAX;
    }
    return static_cast<int>(milliseconds);
}

// One word of a group; false when no word starts at the position, which
// would otherwise leave the group loop without progress.
bool readgroupword(std::string_view text, KeyStep& step, std::size_t& position, bool& ended) {
    std::string word = readword(text, position);
    if (word.empty()) return false;
    if (word == "ALT") {
        step.alt = true;
    } else if (word == "CTRL" || word == "STRG") {
        step.ctrl = true;
    } else if (word == "SHIFT") {
        step.shift = true;
    } else if (word == "DELAY") {
        // A delay takes away a key named earlier in the same group, and sendkeystep returns before
        // the modifiers when there is no key, so such a step only passes time. {DELAY} without a
        // number is a delay of 0.
        step.virtualkey = -1;
        step.delay = 0;
        if (position < text.size() && (text[position] == '=' || text[position] == ':')) {
            ++position;
            step.delay = readdelay(text, position);
        }
        // Ends the loop of parsegroup, which then accepts nothing but the closing brace:
        // {DELAY=100} parses, {DELAY=100+F1} does not.
        ended = true;
    } else if (int code = virtualkeycode(word); code >= 0) {
        step.virtualkey = code;
    }
    return true;
}

// Expects the position just behind the opening brace and leaves it just behind the closing one. On
// false the step may already be partly filled.
bool parsegroup(std::string_view text, KeyStep& step, std::size_t& position) {
    bool ended = false;
    while (!ended && position < text.size() && text[position] != '}') {
        if (isseparator(text[position])) {
            ++position;
        } else if (!readgroupword(text, step, position, ended)) {
            return false;
        }
    }
    if (position >= text.size() || text[position] != '}') return false;
    ++position;
    return true;
}

// Without a display nothing takes the keys, yet a script that asked for a
// delay still expects the time to pass.
class HeadlessKeySink final : public RecordingKeySink {
public:
    void delay(int milliseconds) override {
        // The inherited delay goes through the virtual wait and so notes the time as one "w"
        // event. The pauses between key events reach wait alone and are noted without time
        // passing.
        RecordingKeySink::delay(milliseconds);
        messagequeue().wait(milliseconds);
    }
};

// sendkeys asks for the refusal first and sends nothing. The other answers serve a caller that
// hands a step straight to sendkeystep, which then fails on its character or key. The reason must
// not be empty, as sendkeys takes an empty one for a sink that accepts keys.
class RefusingKeySink final : public KeySink {
public:
    explicit RefusingKeySink(std::string reason) : reason_(std::move(reason)) {}
    bool key(int /*virtualkey*/, bool /*up*/) override { return false; }
    void wait(int /*milliseconds*/) override {}
    void delay(int /*milliseconds*/) override {}
    Typed type(char32_t /*character*/) override { return Typed::untypable; }
    std::string refusal() const override { return reason_; }

private:
    std::string reason_;
};

// The pause follows only an event the sink accepted.
bool press(KeySink& sink, int code, bool up) {
    if (!sink.key(code, up)) return false;
    sink.wait(keyeventwait);
    return true;
}

// The modifiers of the step, pressed in order or released in the reverse order.
void pressmodifiers(KeySink& sink, const KeyStep& step, bool up) {
    const std::array<std::pair<bool, int>, 3> modifiers{
        {{step.shift, shiftkey}, {step.ctrl, ctrlkey}, {step.alt, altkey}}};
    for (std::size_t index = 0; index < modifiers.size(); ++index) {
        // On release the index runs backwards: 2, 1, 0 gives alt, ctrl, shift.
        const auto& [held, code] = modifiers[up ? modifiers.size() - 1 - index : index];
        if (held) press(sink, code, up);
    }
}

// The step's character as the script wrote it with its code point, else its key's name.
std::string stepname(const KeyStep& step) {
    if (step.character != 0) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(step.character));
        std::string name = "'";
        appendutf8(name, step.character);
        return name + "' (" + code + ")";
    }
    for (const KeyName& entry : keynames) {
        if (entry.code == step.virtualkey) return "{" + std::string(entry.name) + "}";
    }
    return {};
}

}  // namespace

bool RecordingKeySink::key(int virtualkey, bool up) {
    char text[16];
    std::snprintf(text, sizeof text, "%c%02X", up ? '-' : '+', virtualkey);
    recorded.emplace_back(text);
    return true;
}

void RecordingKeySink::wait(int milliseconds) {
    recorded.push_back("w" + std::to_string(milliseconds));
}

int virtualkeycode(std::string_view name) {
    for (const KeyName& entry : keynames) {
        if (entry.name == name) return entry.code;
    }
    return -1;
}

KeyStep characterstep(char32_t character) {
    // Tab and line ends are control characters too, so they are picked out before iscontrol drops
    // the rest. Their character stays 0, which makes sendkeystep use the key and never ask the
    // sink to type them.
    if (character == '\t') return keystep(0x09, false);
    if (character == '\r' || character == '\n') return keystep(0x0D, false);
    if (iscontrol(character)) return KeyStep{};
    KeyStep step = uskeystep(character);
    // Set even when no US key was found, so that the sink is still offered the character.
    step.character = character;
    return step;
}

bool parsekeytoken(std::string_view text, KeyStep& step, std::size_t& position) {
    if (position >= text.size()) return false;
    // Only the opening brace is special here; a '}' outside a group is a plain character, key 0xDD
    // with shift.
    if (text[position] != '{') {
        const Utf8Step character = readutf8(text, position);
        step = characterstep(character.character);
        position += character.length;
        return true;
    }
    ++position;
    return parsegroup(text, step, position);
}

// Appends to steps and may leave the ones read before a failure in it, so the result counts only
// on true. An empty text gives no step and, with an empty list, false.
bool parsekeysequence(std::vector<KeyStep>& steps, std::string_view given) {
    const std::string text = desktoptext(std::string(given));
    std::size_t position = 0;
    while (position < text.size()) {
        KeyStep step;
        if (!parsekeytoken(text, step, position)) return false;
        steps.push_back(step);
    }
    return !steps.empty();
}

// The delay passes first, then the sink may type the character by itself, and only Typed::bystep
// goes on to the key. On a recorder 'A' gives +10 w25 +41 w25 -41 w25 -10 w25.
bool sendkeystep(const KeyStep& step, KeySink& sink) {
    if (step.delay > 0) sink.delay(step.delay);
    if (step.character != 0) {
        const Typed typed = sink.type(step.character);
        if (typed != Typed::bystep) return typed == Typed::typed;
    }
    if (step.virtualkey < 0) return true;
    pressmodifiers(sink, step, false);
    const bool pressed = press(sink, step.virtualkey, false);
    if (pressed) press(sink, step.virtualkey, true);
    // Runs even when the key was refused, since the modifiers are already down and would otherwise
    // stay held.
    pressmodifiers(sink, step, true);
    return pressed;
}

std::unique_ptr<KeySink> makerefusingkeysink(std::string reason) {
    return std::make_unique<RefusingKeySink>(std::move(reason));
}

// The whole text is parsed before the first key goes out, so a bad group at its end leaves nothing
// half sent.
SentKeys sendkeys(std::string_view text, KeySink& sink, const std::function<bool()>& stopped) {
    SentKeys sent;
    std::vector<KeyStep> steps;
    sent.parsed = parsekeysequence(steps, text);
    if (!sent.parsed) return sent;
    sent.refused = sink.refusal();
    if (!sent.refused.empty()) return sent;
    // Keeps the first true answer and does not ask again; without a callback it stays false.
    const auto isstopped = [&] {
        if (stopped && !sent.stopped) sent.stopped = stopped();
        return sent.stopped;
    };
    // A copy, because the slices count its delay down.
    for (KeyStep step : steps) {
        if (isstopped()) break;
        if (stopped) {
            // A delay of 120 passes as 50, 50 and 20 and ends at -30, so sendkeystep finds nothing
            // left to wait for. Without a callback the delay stays whole and sendkeystep passes it
            // in one call.
            for (; step.delay > 0 && !isstopped(); step.delay -= stoppabledelayslice) {
                sink.delay(std::min(step.delay, stoppabledelayslice));
            }
            // A stop during the delay drops the key of the same step as well.
            if (sent.stopped) break;
        }
        if (sendkeystep(step, sink)) continue;
        sent.untyped = stepname(step);
        break;
    }
    return sent;
}

KeySink& keysink() {
    static const std::unique_ptr<KeySink> chosen = [] {
        std::unique_ptr<KeySink> display = callindesktopmodule(&DesktopModule::makekeysink);
        // A refusing sink is not null and is therefore kept, so its reason reaches sendkeys; only
        // a null result falls back to the recorder.
        return display ? std::move(display) : std::make_unique<HeadlessKeySink>();
    }();
    return *chosen;
}

}  // namespace ostrel::platform
