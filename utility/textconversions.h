// Conversions between narrow texts (Windows-1252 "ANSI" bytes or UTF-8) and wide UTF-16 texts,
// the wide forms of trim, left, mid and right, and hexadecimal code listings of both kinds of
// text for comparing them.
#pragma once

#include <cstdint>
#include <string>

namespace vivuzaderez {

// The two code pages the engine uses. The active code page is Windows-1252 whatever the
// locale says.
constexpr uint32_t codepageansi = 0;
constexpr uint32_t codepageutf8 = 65001;

// Only the bytes (units) before the first NUL are converted. Invalid UTF-8 becomes U+FFFD, a
// character Windows-1252 cannot hold becomes '?'. The output is emptied first.
bool multibyte2wstring(const std::string& text, uint32_t codepage, std::u16string& output);
bool wstring2multibyte(const std::u16string& text, uint32_t codepage, std::string& output);

std::u16string ansi2wstring(const std::string& text);
std::u16string utf82wstring(const std::string& text);
std::string wstring2ansi(const std::u16string& text);
std::string wstring2utf8(const std::u16string& text);

// Always trims white space from the end, from the start only when asked. Units of 128 and
// above are never white space.
void trim(std::u16string& text, bool trimstart);
std::u16string left(const std::u16string& text, int64_t count);
// Unlike the narrow form, a negative position gives an empty text.
std::u16string mid(const std::u16string& text, int64_t position, int64_t count = -1);
std::u16string right(const std::u16string& text, int64_t count);

// Upper-case hexadecimal code numbers separated by blanks; units below 256 take two digits in
// both forms, so equal code values give equal listings.
std::string wstring2hexstr(const std::u16string& text);
std::string string2hexstr(const std::string& text);

}  // namespace vivuzaderez
