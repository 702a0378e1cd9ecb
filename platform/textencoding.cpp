// Windows-1252 and UTF-8 for desktop text.
#include "platform/textencoding.h"

namespace ostrel::platform {

namespace {

// Windows-1252 differs from Latin-1 only in 80..9F.
constexpr char16_t windows1252high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// How many continuation bytes follow a lead byte and the range the first of them must lie in:
// the narrowed ranges exclude overlong forms, surrogates and values above U+10FFFF.
struct Lead {
    // -1 marks a byte that starts no multi-byte sequence: a continuation byte, C0, C1, or F5 and
    // above.
    int follow;
    char32_t bits;
    // low and high bound only the first continuation byte; readutf8 resets them to 80..BF once
    // that byte is accepted.
    unsigned char low;
    unsigned char high;
};

Lead leadof(unsigned char byte) {
    // C0 and C1 are left out because their five bits could only give characters below 0x80, which
    // one byte already holds.
    if (byte >= 0xC2 && byte <= 0xDF) return {1, char32_t(byte & 0x1F), 0x80, 0xBF};
    if (byte >= 0xE0 && byte <= 0xEF) {
        // E0 80 would start a value below 0x800, an overlong form, and ED A0 would start D800, the
        // first surrogate.
        const unsigned char low = byte == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = byte == 0xED ? 0x9F : 0xBF;
        return {2, char32_t(byte & 0x0F), low, high};
    }
    if (byte >= 0xF0 && byte <= 0xF4) {
        // F0 needs 90 or more to reach 0x10000, and F4 followed by more than 8F would pass
        // 0x10FFFF.
        const unsigned char low = byte == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = byte == 0xF4 ? 0x8F : 0xBF;
        return {3, char32_t(byte & 0x07), low, high};
    }
    return {-1, 0, 0, 0};
}

}  // namespace

char16_t windows1252character(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? windows1252high[byte - 0x80] : char16_t(byte);
}

// The caller must keep at below text.size(), since the first byte is read without a check.
Utf8Step readutf8(std::string_view text, size_t at) {
    const auto byteat = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    if (byteat(at) < 0x80) return {byteat(at), 1, true};
    Lead lead = leadof(byteat(at));
    if (lead.follow < 0) return {0, 1, false};
    char32_t character = lead.bits;
    size_t i = at + 1;
    for (int k = 0; k < lead.follow; ++k, ++i) {
        // The offending byte is not counted, so the next step starts on it: E2 82 41 gives an
        // ill-formed piece of length 2, then 41 is read as 'A'.
        if (i == text.size() || byteat(i) < lead.low || byteat(i) > lead.high) {
            return {0, i - at, false};
        }
        // Each continuation byte adds six bits: for E2 82 AC the value goes from 2 to 0x82 to
        // 0x20AC.
        character = (character << 6) | (byteat(i) & 0x3F);
        lead.low = 0x80;
        lead.high = 0xBF;
    }
    return {character, i - at, true};
}

void appendutf8(std::string& output, char32_t character) {
    if (character < 0x80) {
        output += static_cast<char>(character);
    } else if (character < 0x800) {
        output += static_cast<char>(0xC0 | (character >> 6));
        output += static_cast<char>(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        output += static_cast<char>(0xE0 | (character >> 12));
        output += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        output += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        output += static_cast<char>(0xF0 | (character >> 18));
        output += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
        output += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        output += static_cast<char>(0x80 | (character & 0x3F));
    }
}

bool iswellformedutf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const Utf8Step step = readutf8(text, i);
        if (!step.wellformed) return false;
        i += step.length;
    }
    return true;
}

size_t utf8cut(std::string_view text, size_t limit) {
    size_t kept = 0;
    while (kept < text.size()) {
        const size_t length = readutf8(text, kept).length;
        // A character that would pass the limit is dropped whole: 61 C3 A9 with limit 2 keeps only
        // the 61.
        if (kept + length > limit) break;
        kept += length;
    }
    return kept;
}

std::string desktoptext(const std::string& text) {
    // The text is judged as a whole. A single ill-formed byte makes every byte count as
    // Windows-1252, so in C3 A9 FF the valid pair becomes two characters as well.
    if (iswellformedutf8(text)) return text;
    std::string output;
    output.reserve(text.size() * 2);
    for (char byte : text)
        appendutf8(output, windows1252character(static_cast<unsigned char>(byte)));
    return output;
}

std::string desktopboxtext(const std::string& text) {
    std::string shown = desktoptext(text);
    if (shown.find('\0') == std::string::npos) return shown;
    std::string marked;
    marked.reserve(shown.size() + 8);
    // Going byte by byte is enough, because in well-formed UTF-8 a zero byte occurs only as the
    // NUL character itself.
    for (const char byte : shown) {
        if (byte == '\0')
            marked += nulsymbol;
        else
            marked += byte;
    }
    return marked;
}

std::u32string desktopcharacters(const std::string& text) {
    const std::string shown = desktoptext(text);
    std::u32string characters;
    for (size_t i = 0; i < shown.size();) {
        const Utf8Step step = readutf8(shown, i);
        // wellformed needs no check here, since desktoptext returns only well-formed UTF-8.
        characters += step.character;
        i += step.length;
    }
    return characters;
}

}  // namespace ostrel::platform
