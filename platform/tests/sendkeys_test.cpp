#include "platform/sendkeys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::platform {
namespace {

std::string joined(const std::vector<std::string>& events) {
    std::string text;
    for (const std::string& event : events) {
        if (event.rfind("w25", 0) == 0 && event.size() == 3) continue;
        text += text.empty() ? event : " " + event;
    }
    return text;
}

// What the sink sees for a key text, with the 25 ms waits between events
// left out; "<fails>" when the text does not parse.
std::string sent(std::string_view text) {
    RecordingKeySink sink;
    const SentKeys result = sendkeys(text, sink);
    if (!result.parsed) return sink.events().empty() ? "<fails>" : "<fails but sent>";
    return joined(sink.events()) + result.untyped;
}

struct SentCase {
    const char* text;
    const char* events;
};

template <std::size_t n>
void expectsent(const SentCase (&cases)[n]) {
    for (const SentCase& c : cases) EXPECT_EQ(sent(c.text), c.events) << c.text;
}

TEST(SendKeys, KeyNameTable) {
    struct Case {
        const char* name;
        int code;
    } cases[] = {
        {"ENTER", 0x0D},    {"RETURN", 0x0D},  {"SPACE", 0x20},   {"ESC", 0x1B},
        {"F1", 0x70},       {"F12", 0x7B},     {"NUMPAD0", 0x60}, {"NUMPAD9", 0x69},
        {"MULTIPLY", 0x6A}, {"DIVIDE", 0x6F},  {"CLEAR", 0x0C},   {"CONTROL", 0x11},
        {"MENU", 0x12},     {"CAPITAL", 0x14}, {"PRIOR", 0x21},   {"HOME", 0x24},
        {"DOWN", 0x28},     {"RIGHT", 0x27},   {"SELECT", 0x29},  {"SNAPSHOT", 0x2C},
        {"INS", 0x2D},      {"DELETE", 0x2E},  {"HELP", 0x2F},    {"ESCAPE", -1},
        {"TAB", -1},        {"BACKSPACE", -1}, {"F13", -1},       {"enter", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(virtualkeycode(c.name), c.code) << c.name;
}

TEST(SendKeys, PlainCharactersOnAUsKeyboard) {
    const SentCase cases[] = {
        {"a", "+41 -41"},
        {"Z", "+10 +5A -5A -10"},
        {"0", "+30 -30"},
        {"!", "+10 +31 -31 -10"},
        {")", "+10 +30 -30 -10"},
        {";:", "+BA -BA +10 +BA -BA -10"},
        {"\"", "+10 +DE -DE -10"},
        {"~", "+10 +C0 -C0 -10"},
        {" ", "+20 -20"},
        // Characters no US key types are skipped, never sent as a chord.
        {"\x01\xe9x\xc3\xa9", "+58 -58"},
    };
    expectsent(cases);
}

// A display types what it can of the characters through its own keys; the rest goes through the
// US keys of the steps. It has no key for Greek letters and for the keypad's 1.
class TypingKeySink final : public RecordingKeySink {
public:
    bool key(int virtualkey, bool up) override {
        return virtualkey != 0x61 && RecordingKeySink::key(virtualkey, up);
    }
    Typed type(char32_t character) override {
        if (character == 'q') return Typed::bystep;
        if (character >= 0x391 && character <= 0x3C9) return Typed::untypable;
        char text[16];
        std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(character));
        typed += typed.empty() ? text : std::string(" ") + text;
        return Typed::typed;
    }
    std::string typed;
};

TEST(SendKeys, CharactersGoToTheDisplaysOwnKeys) {
    struct Case {
        const char* text;
        const char* typed;
        const char* keys;
    } cases[] = {
        // UTF-8, and a text that is not UTF-8 read as Windows-1252.
        {"\xc3\x84r \xe2\x82\xac", "U+00C4 U+0072 U+0020 U+20AC", ""},
        {"\xc4 \x80", "U+00C4 U+0020 U+20AC", ""},
        {"@;", "U+0040 U+003B", ""},
        // Groups, tab and line ends are keys, control characters nothing.
        {"{ENTER}\t\n\x01\x7f", "", "+0D -0D +09 -09 +0D -0D"},
        {"a{HOME}b", "U+0061 U+0062", "+24 -24"},
        // What the display cannot type goes through the US keys.
        {"Qq", "U+0051", "+51 -51"},
    };
    for (const Case& c : cases) {
        TypingKeySink sink;
        const SentKeys result = sendkeys(c.text, sink);
        EXPECT_TRUE(result.parsed && result.untyped.empty()) << c.text;
        EXPECT_EQ(sink.typed, c.typed) << c.text;
        EXPECT_EQ(joined(sink.events()), c.keys) << c.text;
    }
}

// Typing stops at what the display cannot type, which is named, and never falls back to a US key
// that may type another character; modifiers held for a key it cannot press are released.
TEST(SendKeys, TypingStopsAtWhatTheDisplayCannotType) {
    struct Case {
        const char* text;
        const char* typed;
        const char* keys;
        const char* untyped;
    } cases[] = {
        {"a\xce\xb9{ENTER}b", "U+0061", "", "'\xce\xb9' (U+03B9)"},
        {"\xce\xa9", "", "", "'\xce\xa9' (U+03A9)"},
        {"x{HOME}{SHIFT+NUMPAD1}y", "U+0078", "+24 -24 +10 -10", "{NUMPAD1}"},
        {"{NUMPAD2}{NUMPAD1}", "", "+62 -62", "{NUMPAD1}"},
    };
    for (const Case& c : cases) {
        TypingKeySink sink;
        const SentKeys result = sendkeys(c.text, sink);
        EXPECT_TRUE(result.parsed) << c.text;
        EXPECT_EQ(result.untyped, c.untyped) << c.text;
        EXPECT_EQ(sink.typed, c.typed) << c.text;
        EXPECT_EQ(joined(sink.events()), c.keys) << c.text;
    }
}

// A display that takes no keys refuses every text that parses, whole, and lets no delay pass;
// one that does not parse is not sent anywhere, as before.
TEST(SendKeys, ADisplayThatTakesNoKeysRefusesTheText) {
    const std::unique_ptr<KeySink> sink = makerefusingkeysink("no way in");
    for (const char* text : {"a", "{DELAY=100000}x", "{ENTER}", "\xce\xb9"}) {
        const SentKeys result = sendkeys(text, *sink);
        EXPECT_TRUE(result.parsed) << text;
        EXPECT_EQ(result.refused, "no way in") << text;
        EXPECT_EQ(result.untyped, "") << text;
    }
    const SentKeys unparsed = sendkeys("{HOME END}", *sink);
    EXPECT_FALSE(unparsed.parsed);
    EXPECT_EQ(unparsed.refused, "");
    RecordingKeySink recorder;
    EXPECT_EQ(sendkeys("a", recorder).refused, "");
}

// A run stopped from outside ends the text before the next step or within a slice of a long
// delay, never inside a keystroke; a run that is not stopped passes the delay whole in slices.
TEST(SendKeys, AStoppedRunEndsTheTextBetweenSteps) {
    struct Case {
        const char* text;
        int stopat;  // the question that first answers stopped; 0: never
        const char* keys;
        bool stopped;
    } cases[] = {
        {"A{DELAY=100000}b", 4, "+10 +41 -41 -10 w50", true},
        {"{DELAY=120}x", 0, "w50 w50 w20 +58 -58", false},
        {"ab", 2, "+41 -41", true},
        {"abc", 1, "", true},
    };
    for (const Case& c : cases) {
        RecordingKeySink sink;
        int asked = 0;
        const SentKeys result =
            sendkeys(c.text, sink, [&] { return c.stopat > 0 && ++asked >= c.stopat; });
        EXPECT_TRUE(result.parsed) << c.text;
        EXPECT_EQ(result.stopped, c.stopped) << c.text;
        EXPECT_EQ(result.untyped, "") << c.text;
        EXPECT_EQ(joined(sink.events()), c.keys) << c.text;
    }
}

TEST(SendKeys, Groups) {
    const SentCase cases[] = {
        {"Hi{ENTER}", "+10 +48 -48 -10 +49 -49 +0D -0D"},
        {"{enter}", "+0D -0D"},
        {"{CTRL+ALT+SHIFT+DEL}", "+10 +11 +12 +2E -2E -12 -11 -10"},
        {"{STRG-HOME}", "+11 +24 -24 -11"},
        // C is no table name: the modifier step sends nothing.
        {"{CTRL+C}", ""},
        {"{CTRL}c", "+43 -43"},
        // The modifier names come first; as keys these send the modifier itself.
        {"{CONTROL}", "+11 -11"},
        {"{MENU}", "+12 -12"},
        {"{FOO}x", "+58 -58"},
        {"{HOME END}", "<fails>"},
        {"{HOME=END}", "+23 -23"},
        {"{++::==}", ""},
        {"{}", ""},
        {"{DELAY=500}", "w500"},
        {"{DELAY:7}a", "w7 +41 -41"},
        {"{DELAY}", ""},
        {"{DELAY=}", ""},
        {"{DELAY=0}", ""},
        {"{ENTER DELAY=5}", "<fails>"},
        {"{ENTER+DELAY=5}", "w5"},
        {"{DELAY 500}", "<fails>"},
        {"{DELAY=5+ENTER}", "<fails>"},
        {"{DELAY=99999999999}", "w2147483647"},
    };
    expectsent(cases);
}

TEST(SendKeys, TheWholeTextParsesBeforeAnythingIsSent) {
    struct Case {
        const char* text;
    } cases[] = {{""}, {"abc{ENTER"}, {"abc{"}, {"{CTRL C}"}, {"ok{ }"}, {"x}{"}};
    for (const Case& c : cases) EXPECT_EQ(sent(c.text), "<fails>") << c.text;
}

TEST(SendKeys, EveryEventIsFollowedByAWait) {
    RecordingKeySink sink;
    ASSERT_TRUE(sendkeys("{SHIFT+F1}", sink).parsed);
    const std::vector<std::string> expected{"+10", "w25", "+70", "w25", "-70", "w25", "-10", "w25"};
    EXPECT_EQ(sink.events(), expected);
}

// Without a display the keys go nowhere and the 25 ms between events are only noted, but a
// delay the text asks for passes.
TEST(SendKeys, TheProcessSinkWithoutADisplayWaitsOnlyForDelays) {
    using clock = std::chrono::steady_clock;
    const auto elapsed = [](std::string_view text) {
        const clock::time_point start = clock::now();
        EXPECT_TRUE(sendkeys(text, keysink()).parsed) << text;
        return std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start).count();
    };
    EXPECT_GE(elapsed("{DELAY=300}"), 300);
    // 40 events, which a display would take a second for.
    EXPECT_LT(elapsed("abcdefghij"), 300);
}

TEST(SendKeys, ParsedSteps) {
    std::vector<KeyStep> steps;
    ASSERT_TRUE(parsekeysequence(steps, "a{ALT+F4}{DELAY:3}"));
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].virtualkey, 0x41);
    EXPECT_EQ(steps[0].delay, -1);
    EXPECT_TRUE(steps[1].alt);
    EXPECT_FALSE(steps[1].ctrl || steps[1].shift);
    EXPECT_EQ(steps[1].virtualkey, 0x73);
    EXPECT_EQ(steps[2].virtualkey, -1);
    EXPECT_EQ(steps[2].delay, 3);
}

}  // namespace
}  // namespace ostrel::platform
