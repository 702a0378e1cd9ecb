// HTML entities, backslash escapes and the wide-string bridge of the module exchange.
#include "utility/escapes.h"

#include <limits>

#include "platform/bstr.h"
#include "utility/numbertext.h"
#include "utility/stringbasics.h"

namespace vivuzaderez {

namespace {

// The name is the whole entity text with its '&' and ';', so a slice of the input can be compared
// with it directly.
struct HtmlEntity {
    std::string_view name;
    unsigned char byte;
};

// Read in both directions: escapehtmlentities searches by byte, htmlentityvalue by name. A second
// name for a byte already listed would be decoded, but never written, since escaping takes the
// first match.
constexpr HtmlEntity htmlentities[] = {
    {"&amp;", '&'},   {"&lt;", '<'},    {"&gt;", '>'},    {"&quot;", '"'},
    {"&apos;", '\''}, {"&auml;", 0xE4}, {"&ouml;", 0xF6}, {"&uuml;", 0xFC},
    {"&Auml;", 0xC4}, {"&Ouml;", 0xD6}, {"&Uuml;", 0xDC}, {"&szlig;", 0xDF},
};

// Windows-1252 umlauts and sharp s, which the backslash form keeps as they are.
bool isgermanletter(unsigned char c) {
    switch (c) {
    case 0xE4:
    case 0xF6:
    case 0xFC:
    case 0xDF:
    case 0xC4:
    case 0xD6:
    case 0xDC: return true;
    default: return false;
    }
}

// The number of "&#...;" or "&#x...;": the digits must be read completely, only blanks may
// follow them. digits is the part between "&#" (or "&#x") and ";".
bool entitynumber(std::string_view digits, bool hex, uint32_t& value) {
    const std::string copy(digits);  // the scanners read zero-terminated text
    const char* cursor = copy.c_str();
    bool ok = false;
    if (hex) {
        ok = scanhex32(cursor, value);
    } else {
        int32_t decimal = 0;
        ok = scanunsigned(cursor, decimal);
        value = static_cast<uint32_t>(decimal);
    }
    // The end comes from the size, not from the terminator, so a NUL inside the digits leaves the
    // cursor short of it and the number is refused.
    return ok && skipblanks(cursor) == copy.c_str() + copy.size();
}

}  // namespace

bool scanhexbyte(char high, char low, uint32_t& value) {
    const char digits[3] = {high, low, '\0'};
    const char* cursor = digits;
    return scanhex32(cursor, value) && skipblanks(cursor) == digits + 2;
}

// The bytes are unsigned, 0 to 255, so -1 can't be mistaken for a decoded byte. The match is
// exact: "&AMP;" gives -1.
int32_t htmlentityvalue(std::string_view entity) {
    for (const HtmlEntity& e : htmlentities) {
        if (e.name == entity) return e.byte;
    }
    return -1;
}

int32_t htmlentityvalue(const char* entity) {
    // The explicit string_view selects the other overload; passing the pointer on would call this
    // function again without end.
    return entity == nullptr ? -1 : htmlentityvalue(std::string_view(entity));
}

// Works in one pass over the input, so the '&' of an entity just written is not escaped again,
// while one already in the text is: "&lt;" becomes "&amp;lt;".
std::string escapehtmlentities(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, 0xE4 would be -28: it would match no table entry and be written as
        // a negative number.
        const auto byte = static_cast<unsigned char>(c);
        bool named = false;
        for (const HtmlEntity& e : htmlentities) {
            if (e.byte == byte) {
                result += e.name;
                named = true;
                break;
            }
        }
        if (named) continue;
        // The number is the byte's value, not a Unicode code point: 0x80 becomes "&#128;", and a
        // UTF-8 "ü" (C3 BC) becomes "&#195;&#188;".
        if (byte >= 0x80 || !isasciiprintable(c)) {
            result += "&#";
            result += std::to_string(byte);
            result += ';';
        } else {
            result += c;
        }
    }
    return result;
}

std::string unescapehtmlentities(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    // The next ';' is remembered, so a text full of '&' without ';' stays linear.
    size_t semicolon = 0;
    bool semicolonknown = false;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '&') {
            result += text[i++];
            continue;
        }
        // A remembered ';' still ahead of i is still the nearest one, and npos is final, since no
        // later start can find one either.
        if (!semicolonknown || (semicolon != std::string_view::npos && semicolon <= i)) {
            semicolon = text.find(';', i + 1);
            semicolonknown = true;
        }
        const size_t end = semicolon == std::string_view::npos ? text.size() : semicolon + 1;
        const std::string_view candidate = text.substr(i, end - i);
        int32_t byte = -1;
        if (candidate.size() >= 3 && candidate[1] == '#' && candidate.back() == ';') {
            const bool hex = candidate[2] == 'x' || candidate[2] == 'X';
            const size_t first = hex ? 3 : 2;
            uint32_t value = 0;
            // The length leaves out the prefix and the ';': "&#xE4;" has 6 characters and first is
            // 3, so the 2 characters "E4" are read.
            if (candidate.size() > first &&
                entitynumber(candidate.substr(first, candidate.size() - 1 - first), hex, value)) {
                // The mask also keeps the result from being negative, which would read as "not
                // found" below. "&#8364;" is 0x20AC and gives 0xAC.
                byte = static_cast<int32_t>(value & 0xFF);
            }
        }
        if (byte < 0) byte = htmlentityvalue(candidate);
        if (byte < 0) {
            // Only the '&' is given up, because the candidate may hold a real entity further on:
            // in "&x &lt;" the second '&' is tried against the same ';'.
            result += '&';
            ++i;
        } else {
            result += static_cast<char>(byte);
            // Continues behind the ';', so the decoded byte is not read again and one level is
            // undone: "&amp;lt;" gives "&lt;".
            i = end;
        }
    }
    return result;
}

std::string escapestring(std::string_view text, std::string_view extra) {
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        // These bytes get their short form before extra is looked at, so listing one of them in
        // extra changes nothing.
        switch (c) {
        case '\0': result += "\\0"; continue;
        case '\t': result += "\\t"; continue;
        case '\n': result += "\\n"; continue;
        case '\r': result += "\\r"; continue;
        case '"': result += "\\\""; continue;
        case '\'': result += "\\'"; continue;
        case '\\': result += "\\\\"; continue;
        default: break;
        }
        const auto byte = static_cast<unsigned char>(c);
        // extra wins over both kept groups: with 'A' in it, 'A' is written as "\x41".
        const bool keep = extra.find(c) == std::string_view::npos &&
                          (isasciiprintable(c) || isgermanletter(byte));
        if (keep) {
            result += c;
        } else {
            result += "\\x";
            result += val2hexstr(byte, 2);
        }
    }
    return result;
}

std::string unescapestring(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const char c = text[i];
        // A backslash at the very end is copied, which also keeps the read of text[i + 1] in
        // range.
        if (c != '\\' || i + 1 == n) {
            result += c;
            ++i;
            continue;
        }
        const char next = text[i + 1];
        switch (next) {
        case '"':
        case '\'':
        case '\\':
            result += next;
            i += 2;
            continue;
        case 'n':
            result += '\n';
            i += 2;
            continue;
        case 'r':
            result += '\r';
            i += 2;
            continue;
        case 't':
            result += '\t';
            i += 2;
            continue;
        // Takes just the one digit, so "\01" is a NUL followed by '1', as escapestring writes
        // those two bytes.
        case '0':
            result += '\0';
            i += 2;
            continue;
        default: break;
        }
        uint32_t value = 0;
        // Needs all four bytes, so "\x4" at the end stays as text. Both digits are tested first
        // because scanhexbyte would accept a blank as the second. Further digits are plain text:
        // "\x414" gives "A4".
        if ((next == 'x' || next == 'X') && i + 3 < n && isasciihexdigit(text[i + 2]) &&
            isasciihexdigit(text[i + 3]) && scanhexbyte(text[i + 2], text[i + 3], value)) {
            result += static_cast<char>(value);
            i += 4;
            continue;
        }
        // Not an escape: the backslash stays and the next byte is read on its own.
        result += c;
        ++i;
    }
    return result;
}

// A string already in *out is overwritten, not freed.
bool converttobstring(char16_t** out, std::string_view text) {
    if (out == nullptr) return false;
    *out = nullptr;
    // The allocator takes a 32-bit length; a longer text would be cut by the cast below.
    if (text.size() > std::numeric_limits<uint32_t>::max()) return false;
    std::u16string units(text.size(), u'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        // Going through signed char gives the same units whether plain char is signed or not.
        units[i] = static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(text[i])));
    }
    *out = ostrel_bstr_alloc(units.data(), static_cast<uint32_t>(units.size()));
    return *out != nullptr;
}

// The result tells a null string from an empty one: both leave text empty, but only the empty one
// returns true.
bool convertfrombstring(const char16_t* bstr, std::string& text) {
    text.clear();
    if (bstr == nullptr) return false;
    const uint32_t length = ostrel_bstr_length(bstr);
    text.resize(length);
    // Undoes the widening of converttobstring, 0xFFFC back to 0xFC, and takes a unit widened
    // without sign, 0x00FC, just as well. Other high bytes are lost.
    for (uint32_t i = 0; i < length; ++i) text[i] = static_cast<char>(bstr[i] & 0xFF);
    return true;
}

void freebstring(char16_t* bstr) {
    ostrel_bstr_free(bstr);
}

}  // namespace vivuzaderez
