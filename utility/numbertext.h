// Number texts of the vivuzaderez library: cursor scanners over zero-terminated texts, parsers
// that accept a whole text holding one number, and formatters for integers, doubles, byte
// buffers and durations.
//
// Everything is locale-free: digits are ASCII, the decimal point is '.', whatever the process
// locale says. A cursor is a pointer into a NUL-terminated text, moved behind what a scanner
// used; a null cursor makes every scanner fail. Failures are false results, never exceptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace vivuzaderez {

// A range list that would expand to more numbers than this fails: "1-2147483647" must not
// exhaust memory.
inline constexpr size_t maxintrangecount = 1000000;

// ---- Cursor scanners ----

// First byte that is not a blank; null for null.
const char* skipblanks(const char* text);
// +1 or -1; a sign is consumed together with the blanks around it.
int32_t scansign(const char*& cursor);
// 'e' or 'E', an optional sign and at least one digit; else false with the cursor unchanged.
bool scanexponent(const char*& cursor, int64_t& exponent);
// A decimal number in 0..2147483647 after blanks, optionally scaled by an exponent.
bool scanunsigned(const char*& cursor, int32_t& value);
bool scanunsigned64(const char*& cursor, int64_t& value);
// scanunsigned that writes value only on success.
bool scannumber(const char*& cursor, int32_t& value);
bool scansignedint(const char*& cursor, int32_t& value);
// Digits, optional '.', digits, optional exponent; no sign.
bool scandouble(const char*& cursor, double& value);
// Hexadecimal digits right at the cursor (no blanks skipped); the low 64 / 32 bits are kept.
bool scanhex64(const char*& cursor, uint64_t& value);
bool scanhex32(const char*& cursor, uint32_t& value);
// "0", "1", TRUE/JA/YES, FALSE/NEIN/NO in any case, else a number (true when not 0).
bool scanbool(const char*& cursor, bool& value);
// Numbers and ranges "a-b", separated by blanks, ',' or ';'. Descending ranges count down.
// The forms with a maximum fail with toolarge set when the list would hold more numbers.
bool scanintranges(const char*& cursor, std::vector<int32_t>& values, size_t maximum,
                   bool& toolarge);
bool scanintranges(const char*& cursor, std::vector<int32_t>& values);
// The same into a set; a descending range adds nothing.
bool scanintrangeset(const char*& cursor, std::set<int32_t>& values);

// ---- Whole-text parsers (only blanks may follow the number) ----

// value is 4294967295 first, then the scanned value even when junk follows it.
bool parseunsigned(const std::string& text, uint32_t& value);
bool parseint64(const std::string& text, int64_t& value);
// value is 0 first, then the scanned value even when junk follows it.
bool parsedouble(const std::string& text, double& value);
// No sign; value is written only on success.
bool parseunsigneddouble(const std::string& text, double& value);
// Hexadecimal digits and nothing else, not even blanks.
bool parsehex(const std::string& text, uint64_t& value);
bool parseintranges(const std::string& text, std::vector<int32_t>& values, size_t maximum,
                    bool& toolarge);
bool parseintranges(const std::string& text, std::vector<int32_t>& values);
// Blanks, digits, an optional exponent, blanks; no sign and no decimal point.
bool isNumber(const char* text);
bool isNumber(const std::string& text);
bool isSignedNumber(const std::string& text);

// ---- Formatters ----

std::string val2str(int32_t value);
std::string hugeval2str(int64_t value);
// Fixed notation with the given decimals ("%.*f" in the C locale, a negative count means 6);
// never truncated. NaN and infinity give "nan", "-nan", "inf", "-inf".
std::string doubleval2str(double value, int32_t decimals);
std::string char2str(char c);
// Upper-case hexadecimal of the value as uint32_t, '0'-padded to width. A width of 0 or less
// picks 8 digits for negative values, else 2 below 256, 4 below 65536, 8 above.
std::string val2hexstr(int32_t value, int32_t width);
std::string hugeval2hexstr(int64_t value, int32_t width);
// Printable bytes (0x20..0x7E) as they are, every other byte as '.'.
std::string buf2previewstr(size_t length, const void* bytes);
// "0A 0B 0C".
std::string buf2hexstr(const void* bytes, size_t length);
// Lines of "OFFS: XX XX ...\tpreview\n", 16 bytes a line.
std::string buf2hexdump(const void* bytes, size_t length);
// "H:MM:SS".
std::string second2time(int32_t seconds);
// Total minutes ":" SS "." mmm.
std::string millisecond2shorttime(uint32_t milliseconds);
// H ":" MM ":" SS "." mmm.
std::string millisecond2time(uint32_t milliseconds);

}  // namespace vivuzaderez
