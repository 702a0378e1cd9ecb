// The character encodings desktop text meets: the characters of Windows-1252, reading and
// writing one UTF-8 sequence, cutting a name between two characters, and the rule by which a
// script's text, bytes of no declared encoding, becomes the UTF-8 that dialogs, windows and
// pictures show.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ostrel::platform {

// The character a Windows-1252 byte stands for. The five bytes Windows leaves undefined (81,
// 8D, 8F, 90, 9D) stand for the C1 controls of the same value, as Windows maps them.
char16_t windows1252character(unsigned char byte);

// One step through UTF-8 text. A well-formed sequence gives its character and length; an
// ill-formed one gives the length of its maximal piece (a byte that cannot start a character,
// or a start with the continuation bytes that were still possible), at least 1.
struct Utf8Step {
    char32_t character;
    size_t length;
    bool wellformed;
};
Utf8Step readutf8(std::string_view text, size_t at);
void appendutf8(std::string& output, char32_t character);

// No overlong form, no surrogate, nothing above U+10FFFF, no sequence cut short.
bool iswellformedutf8(std::string_view text);

// The length of the longest start of the text of at most limit bytes that ends between two
// characters (of a piece that is not UTF-8, its end): a name cut there stays valid UTF-8 where it
// was, as the file systems that keep names in UTF-16 (exFAT, VFAT) require.
size_t utf8cut(std::string_view text, size_t limit);

// Well-formed UTF-8 stays as it is; any other text is read as Windows-1252.
std::string desktoptext(const std::string& text);
// The symbol for a NUL, which text boxes show in its place and the display draws as a mark.
inline constexpr unsigned nulcharacter = 0x2400;
inline constexpr std::string_view nulsymbol = "\u2400";
// desktoptext(text) for a text box, whose buffer ends a text at a NUL: each NUL is shown as
// nulsymbol, and what follows it is shown too.
std::string desktopboxtext(const std::string& text);
// The characters of desktoptext(text).
std::u32string desktopcharacters(const std::string& text);

}  // namespace ostrel::platform
