// Code-page conversions (Windows-1252 and UTF-8 to and from UTF-16), wide-text cutting and
// trimming, and hexadecimal code listings.
#include "utility/textconversions.h"

#include "platform/textencoding.h"
#include "utility/numbertext.h"
#include "utility/stringbasics.h"

#include <cstddef>
#include <string_view>
#include <type_traits>

namespace vivuzaderez {

namespace platform = ostrel::platform;

namespace {

constexpr char16_t replacementcharacter = 0xFFFD;

// Without a NUL, find returns npos and substr takes the whole text. The view points into the
// caller's string, which must outlive it.
std::string_view beforenul(const std::string& text) {
    return std::string_view(text).substr(0, text.find('\0'));
}

std::u16string_view beforenul(const std::u16string& text) {
    return std::u16string_view(text).substr(0, text.find(u'\0'));
}

bool ishighsurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool islowsurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Code points from 0x10000 up need two units. For U+1F600 the remainder is 0xF600: its upper bits
// give 0x3D and so 0xD83D, its lower ten bits 0x200 and so 0xDE00.
void appendutf16(std::u16string& output, char32_t codepoint) {
    if (codepoint < 0x10000) {
        output += static_cast<char16_t>(codepoint);
    } else {
        codepoint -= 0x10000;
        output += static_cast<char16_t>(0xD800 + (codepoint >> 10));
        output += static_cast<char16_t>(0xDC00 + (codepoint & 0x3FF));
    }
}

void ansitowide(std::string_view text, std::u16string& output) {
    output.reserve(text.size());
    for (char c : text) {
        // The cast matters where char is signed: a byte from 0x80 up would otherwise be negative.
        output += platform::windows1252character(static_cast<unsigned char>(c));
    }
}

char widetoansibyte(char32_t codepoint) {
    // In these two ranges Windows-1252 and Unicode use the same numbers. Only the bytes 0x80 to
    // 0x9F differ, so the loop searches them backwards through the decoding function: U+20AC, the
    // euro sign, is found at 0x80.
    if (codepoint < 0x80 || (codepoint >= 0xA0 && codepoint <= 0xFF))
        return static_cast<char>(codepoint);
    for (unsigned byte = 0x80; byte < 0xA0; ++byte)
        if (platform::windows1252character(static_cast<unsigned char>(byte)) == codepoint)
            return static_cast<char>(byte);
    return '?';
}

// Takes one character from the wide text at i, a surrogate pair as one; a surrogate without
// its partner gives U+FFFD.
char32_t nextcodepoint(std::u16string_view text, size_t& i) {
    char32_t unit = text[i++];
    // The size check comes first because a high surrogate may be the last unit of the view. A pair
    // moves i by two; a lone surrogate moves it by one, so the character after it is not lost.
    // 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200, which is 0x1F600.
    if (ishighsurrogate(unit) && i < text.size() && islowsurrogate(text[i]))
        return 0x10000 + ((unit - 0xD800) << 10) + (text[i++] - 0xDC00);
    if (ishighsurrogate(unit) || islowsurrogate(unit)) return replacementcharacter;
    return unit;
}

void widetoansi(std::u16string_view text, std::string& output) {
    output.reserve(text.size());
    // Because a surrogate pair is read as one character, it becomes a single "?" and not two.
    for (size_t i = 0; i < text.size();) output += widetoansibyte(nextcodepoint(text, i));
}

void widetoutf8(std::u16string_view text, std::string& output) {
    output.reserve(text.size());
    for (size_t i = 0; i < text.size();) platform::appendutf8(output, nextcodepoint(text, i));
}

// Each maximal piece of an ill-formed sequence becomes one U+FFFD.
void utf8towide(std::string_view text, std::u16string& output) {
    output.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const platform::Utf8Step step = platform::readutf8(text, i);
        if (step.wellformed)
            appendutf16(output, step.character);
        else
            output += replacementcharacter;
        // The loop relies on a length of at least 1 for ill-formed input too, otherwise it would
        // never end.
        i += step.length;
    }
}

bool iswidewhitespace(char16_t unit) {
    // The range test must come before the narrowing cast: U+0120 would otherwise be cut to 0x20
    // and pass for a blank.
    return unit < 0x80 && isasciiblank(static_cast<char>(unit));
}

template <typename Text>
std::string hexlisting(const Text& text) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i > 0) result += ' ';
        using Unit = std::make_unsigned_t<typename Text::value_type>;
        // Going through the unsigned type keeps the byte 0xE4 at 228. As a signed char it would
        // widen to -28 and no longer agree with the listing of the same wide unit.
        result += val2hexstr(static_cast<int32_t>(static_cast<Unit>(text[i])), 0);
    }
    return result;
}

}  // namespace

// A code page other than the two the engine knows converts nothing, as the platform's
// conversion did; only the wide-to-narrow direction reports that.
bool multibyte2wstring(const std::string& text, uint32_t codepage, std::u16string& output) {
    output.clear();
    if (codepage == codepageansi)
        ansitowide(beforenul(text), output);
    else if (codepage == codepageutf8)
        utf8towide(beforenul(text), output);
    return true;
}

bool wstring2multibyte(const std::u16string& text, uint32_t codepage, std::string& output) {
    output.clear();
    // An empty text succeeds before the code page is looked at, so an unknown code page is
    // reported only for a text that has something to convert.
    if (text.empty()) return true;
    if (codepage == codepageansi)
        widetoansi(beforenul(text), output);
    else if (codepage == codepageutf8)
        widetoutf8(beforenul(text), output);
    else
        return false;
    return true;
}

namespace {

std::u16string towide(const std::string& text, uint32_t codepage) {
    std::u16string result;
    // The return value can be ignored because this direction always returns true; an unknown code
    // page shows only as an empty result.
    multibyte2wstring(text, codepage, result);
    return result;
}

// A failed conversion leaves its output empty.
std::string narrowed(const std::u16string& text, uint32_t codepage) {
    std::string result;
    wstring2multibyte(text, codepage, result);
    return result;
}

}  // namespace

std::u16string ansi2wstring(const std::string& text) {
    return towide(text, codepageansi);
}

std::u16string utf82wstring(const std::string& text) {
    return towide(text, codepageutf8);
}

std::string wstring2ansi(const std::u16string& text) {
    return narrowed(text, codepageansi);
}

std::string wstring2utf8(const std::u16string& text) {
    return narrowed(text, codepageutf8);
}

void trim(std::u16string& text, bool trimstart) {
    // Both ends are found before anything is erased. The start scan stops at end, so a text of
    // blanks alone becomes empty. The tail has to go first, since erasing the front would shift
    // the text and make end point too far.
    size_t end = text.size();
    while (end > 0 && iswidewhitespace(text[end - 1])) --end;
    size_t start = 0;
    if (trimstart)
        while (start < end && iswidewhitespace(text[start])) ++start;
    if (end != text.size()) text.erase(end);
    if (start != 0) text.erase(0, start);
}

std::u16string left(const std::u16string& text, int64_t count) {
    // A negative count means the whole text. Testing for it first also keeps the cast from turning
    // it into a huge number.
    if (count < 0 || static_cast<size_t>(count) >= text.size()) return text;
    return text.substr(0, static_cast<size_t>(count));
}

std::u16string mid(const std::u16string& text, int64_t position, int64_t count) {
    // substr throws for a position beyond the end, so such positions are answered here. A count
    // that is too large needs no check, because substr cuts it to what is left.
    if (position < 0 || static_cast<size_t>(position) >= text.size()) return {};
    if (count < 0) return text.substr(static_cast<size_t>(position));
    return text.substr(static_cast<size_t>(position), static_cast<size_t>(count));
}

std::u16string right(const std::u16string& text, int64_t count) {
    // Unlike left, a negative count gives an empty text here. The size check that follows keeps
    // the subtraction below from wrapping around.
    if (count <= 0) return {};
    if (static_cast<size_t>(count) >= text.size()) return text;
    return text.substr(text.size() - static_cast<size_t>(count));
}

std::string wstring2hexstr(const std::u16string& text) {
    // The listing covers the full size of the text, so units after a NUL appear here although the
    // conversions above would drop them.
    return hexlisting(text);
}

std::string string2hexstr(const std::string& text) {
    return hexlisting(text);
}

}  // namespace vivuzaderez
