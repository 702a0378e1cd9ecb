// Escapes of the vivuzaderez library: HTML/XML character entities, backslash escapes (the
// literal form of script strings) and the length-carrying wide strings that carry texts across
// a module boundary.
//
// The entity and backslash decoders never fail: a malformed entity or escape is copied through.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vivuzaderez {

// The five XML entities, ä ö ü Ä Ö Ü ß by name, every other byte of 0x80 or more and every
// control byte as "&#N;".
std::string escapehtmlentities(std::string_view text);
// Named entities of the table (case-sensitive) and "&#N;" / "&#xH;" numbers (their low byte).
std::string unescapehtmlentities(std::string_view text);
// The byte of an entity text such as "&amp;", or -1.
int32_t htmlentityvalue(std::string_view entity);
int32_t htmlentityvalue(const char* entity);

// \0 \t \n \r \" \' \\ for those bytes; "\xNN" for the bytes of extra and for every byte
// outside printable ASCII other than E4 F6 FC DF C4 D6 DC.
std::string escapestring(std::string_view text, std::string_view extra);
// The escapes of escapestring; any other backslash stays as it is.
std::string unescapestring(std::string_view text);
// Two bytes read as hexadecimal digits by scanhex32, completely; only blanks may follow them.
bool scanhexbyte(char high, char low, uint32_t& value);

// A new wide string holding every byte of text widened as a signed byte (0xFC becomes 0xFFFC),
// embedded NULs included: an ostrel_bstr (platform/bstr.h), which the caller frees with
// ostrel_bstr_free. False for a null output or when memory runs out (the output is null then).
bool converttobstring(char16_t** out, std::string_view text);
// The low byte of every unit up to the stored length. False for a null string.
bool convertfrombstring(const char16_t* bstr, std::string& text);
// Releases a string of converttobstring; null is allowed.
void freebstring(char16_t* bstr);

}  // namespace vivuzaderez
