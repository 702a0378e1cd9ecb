// Number texts: cursor scanners, whole-text parsers and formatters, all in the C locale.
#include "utility/numbertext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "utility/stringbasics.h"

namespace vivuzaderez {

namespace {

constexpr int32_t int32limit = std::numeric_limits<int32_t>::max();
constexpr int64_t int64limit = std::numeric_limits<int64_t>::max();
// Exponents saturate here: anything beyond already scales every value to 0 or to overflow,
// and saturating keeps the accumulation itself from overflowing.
constexpr int64_t exponentlimit = int64_t{1} << 40;

// The -1 for every other byte, the terminating NUL included, is what ends the loop in
// scanhexdigits.
int hexdigitvalue(char c) {
    if (isasciidigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The common start of the scanners: the first byte behind the blanks, or null when nothing
// but blanks is left. Scanners move the cursor only once they know where it ends, so a
// failure that restores the cursor simply leaves it alone.
const char* firstnonblank(const char* cursor) {
    // scandecimal, scandouble and scanbool have no null check of their own and rely on this one.
    if (!cursor) return nullptr;
    const char* p = skipblanks(cursor);
    return *p == '\0' ? nullptr : p;
}

// The steps of scanunsigned, shared by the 32-bit and the 64-bit form.
template <typename Int>
bool scandecimal(const char*& cursor, Int& value, Int limit) {
    value = 0;
    const char* p = firstnonblank(cursor);
    if (!p) return false;
    Int result = 0;
    bool anydigit = false;
    for (; isasciidigit(*p); ++p) {
        const Int digit = static_cast<Int>(*p - '0');
        // Tests result * 10 + digit <= limit without computing it. With the limit 2147483647 and
        // result 214748364, digit 7 gives 2147483640 / 10 = 214748364 and passes, digit 8 gives
        // 214748363 and fails. The cursor has not moved by then.
        if (result > (limit - digit) / 10) return false;
        result = result * 10 + digit;
        anydigit = true;
    }
    int64_t exponent = 0;
    if (scanexponent(p, exponent)) {
        // The test for 0 keeps "0e999999999" from looping through its whole exponent. Any other
        // value passes the limit after a few rounds: "1e10" in 32 bits reaches 1000000000 and
        // fails at the tenth.
        for (; exponent > 0 && result != 0; --exponent) {
            if (result > limit / 10) return false;
            result *= 10;
        }
        // Each division cuts off, nothing is rounded: "1999e-3" goes 199, 19, 1. The loop ends
        // early once 0 is reached.
        for (; exponent < 0 && result != 0; ++exponent) result /= 10;
    }
    // Set before the digit check, so a text without digits fails with the cursor behind the blanks
    // and behind an exponent such as "e5". Callers that need the old position pass a copy, as
    // scanranges does.
    cursor = p;
    if (!anydigit) return false;
    value = result;
    return true;
}

// Int must be an unsigned type: surplus leading digits are shifted out at the top by the wrapping
// multiplication. In 32 bits "123456789" yields 0x23456789 and still succeeds.
template <typename Int>
bool scanhexdigits(const char*& cursor, Int& value) {
    value = 0;
    if (!cursor) return false;
    const char* p = cursor;
    Int result = 0;
    for (int digit; (digit = hexdigitvalue(*p)) >= 0; ++p) {
        result = static_cast<Int>(result * 16 + static_cast<Int>(digit));
    }
    if (p == cursor) return false;
    value = result;
    cursor = p;
    return true;
}

// The pointer must not be null, because the result of skipblanks is read at once.
bool onlyblanksfollow(const char* p) {
    return *skipblanks(p) == '\0';
}

// Decimal exponent of the leading significant digit of a validated "digits[.digits]" span,
// used only to tell overflow from underflow when the conversion reports a range error.
int64_t leadingdigitmagnitude(std::string_view mantissa) {
    // Without a point, find gives npos and the minimum turns it into the length, so the point
    // counts as standing behind the last digit.
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    for (size_t i = 0; i < mantissa.size(); ++i) {
        if (mantissa[i] >= '1' && mantissa[i] <= '9') {
            // "250" gives 3 - 0 = 3 and "0.004" gives -(4 - 1) = -3. For integers this is one more
            // than the true exponent, which does not matter as far from 1 as a range error occurs.
            return i < point ? static_cast<int64_t>(point - i) : -static_cast<int64_t>(i - point);
        }
    }
    return 0;
}

// Appends the value '0'-padded to the given width, a sign included (as printf's "%0Nd").
void appendpadded(std::string& out, int64_t value, size_t digits) {
    if (value < 0) {
        out.push_back('-');
        value = -value;
        // The sign uses up one place of the width: -5 with 3 digits becomes "-05". A width of 0
        // stays 0 instead of wrapping around.
        digits = digits > 0 ? digits - 1 : 0;
    }
    // An int64_t has at most 19 digits, so the conversion always fits and its error code can be
    // ignored.
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    const size_t length = static_cast<size_t>(end - buffer);
    if (length < digits) out.append(digits - length, '0');
    out.append(buffer, length);
}

bool israngeseparator(char c) {
    return c == ',' || c == ';';
}

// The item loop shared by scanintranges and scanintrangeset; add(first, second) records one
// item and returns false when the list would grow beyond maxintrangecount.
template <typename Add>
bool scanranges(const char*& cursor, Add add) {
    if (!cursor) return false;
    const char* p = skipblanks(cursor);
    if (*p == '\0') return false;
    bool anyitem = false;
    for (;;) {
        // A failed attempt must not move the cursor (scanunsigned would step over blanks and
        // a stray exponent), so that whatever ends the list is still under the cursor.
        const char* attempt = p;
        int32_t first = 0;
        if (!scanunsigned(attempt, first)) break;
        p = skipblanks(attempt);
        int32_t second = first;
        if (*p == '-') {
            p = skipblanks(p + 1);
            // Once a '-' has been read a number must follow. Here p itself moves, so on failure
            // the cursor stops at what stands in place of the second number: at the "x" of "5-x".
            if (!scanunsigned(p, second)) {
                cursor = p;
                return false;
            }
        }
        // A refused item has already been read, so the cursor ends up behind it.
        if (!add(first, second)) {
            cursor = p;
            return false;
        }
        anyitem = true;
        p = skipblanks(p);
        // At most one separator is skipped, and none is needed after a blank. "1," is therefore a
        // complete list, while in "1,,2" the next attempt fails at the second comma and the scan
        // ends there, successful because of the 1.
        if (israngeseparator(*p)) p = skipblanks(p + 1);
        if (*p == '\0') break;
    }
    cursor = p;
    return anyitem;
}

}  // namespace

// ---- Cursor scanners ----

const char* skipblanks(const char* text) {
    if (!text) return nullptr;
    while (isasciiblank(*text)) ++text;
    return text;
}

int32_t scansign(const char*& cursor) {
    if (!cursor) return 1;
    // Leading blanks are consumed even when no sign follows, so the cursor may move although the
    // result is the default +1.
    cursor = skipblanks(cursor);
    if (*cursor == '+' || *cursor == '-') {
        const int32_t sign = *cursor == '-' ? -1 : 1;
        // One sign is taken: for "--5" the cursor stays on the second '-', where a digit scanner
        // then fails.
        cursor = skipblanks(cursor + 1);
        return sign;
    }
    return 1;
}

bool scanexponent(const char*& cursor, int64_t& exponent) {
    exponent = 0;
    if (!cursor || (*cursor != 'e' && *cursor != 'E')) return false;
    const char* p = cursor + 1;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    // Without a digit the 'e' is not part of the number: "5e" and "5e+" leave the cursor on the
    // 'e', and a whole-text parser then rejects the text.
    if (!isasciidigit(*p)) return false;
    int64_t result = 0;
    for (; isasciidigit(*p); ++p) {
        // Digits beyond the limit are still stepped over, so the cursor ends behind the whole
        // exponent however long it is.
        if (result < exponentlimit) result = result * 10 + (*p - '0');
    }
    exponent = negative ? -result : result;
    cursor = p;
    return true;
}

bool scanunsigned(const char*& cursor, int32_t& value) {
    return scandecimal<int32_t>(cursor, value, int32limit);
}

bool scanunsigned64(const char*& cursor, int64_t& value) {
    return scandecimal<int64_t>(cursor, value, int64limit);
}

bool scannumber(const char*& cursor, int32_t& value) {
    // scanunsigned sets its output to 0 before it reads anything; the local variable keeps that
    // away from the caller's value.
    int32_t scanned = 0;
    if (!scanunsigned(cursor, scanned)) return false;
    value = scanned;
    return true;
}

bool scansignedint(const char*& cursor, int32_t& value) {
    value = 0;
    if (!cursor) return false;
    const int32_t sign = scansign(cursor);
    int32_t scanned = 0;
    if (!scanunsigned(cursor, scanned)) return false;
    // The magnitude is at most 2147483647, so the product cannot overflow; the lowest value that
    // can be read is -2147483647.
    value = sign * scanned;
    return true;
}

bool scandouble(const char*& cursor, double& value) {
    value = 0;
    const char* const start = firstnonblank(cursor);
    if (!start) return false;
    const char* p = start;
    bool anydigit = false;
    for (; isasciidigit(*p); ++p) anydigit = true;
    if (*p == '.') {
        for (++p; isasciidigit(*p); ++p) anydigit = true;
    }
    // Digits on one side of the point are enough: "5." and ".5" pass, "." alone fails with the
    // cursor unmoved.
    if (!anydigit) return false;
    const char* const mantissaend = p;
    int64_t exponent = 0;
    // The result may be ignored, since without a valid exponent p stays at the end of the mantissa
    // and exponent is 0.
    scanexponent(p, exponent);
    // Only the span validated above is converted, so that the C library never reads a
    // hexadecimal, "inf" or "nan" form that the cursor does not cover.
    const auto [end, ec] = std::from_chars(start, p, value, std::chars_format::general);
    (void)end;
    // from_chars leaves value untouched on a range error, so it is chosen here. "1e400" gives 1 +
    // 400 > 0 and infinity, "1e-400" gives 1 - 400 and 0. Both count as successful scans.
    if (ec == std::errc::result_out_of_range) {
        const int64_t magnitude = leadingdigitmagnitude(
            std::string_view(start, static_cast<size_t>(mantissaend - start)));
        value = magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    cursor = p;
    return true;
}

bool scanhex64(const char*& cursor, uint64_t& value) {
    return scanhexdigits(cursor, value);
}

bool scanhex32(const char*& cursor, uint32_t& value) {
    return scanhexdigits(cursor, value);
}

bool scanbool(const char*& cursor, bool& value) {
    value = false;
    const char* p = firstnonblank(cursor);
    if (!p) return false;
    size_t length = 0;
    // The token runs to the next blank, not to punctuation: "YES," matches no word and fails,
    // while "1," falls through to the number scan, which leaves the cursor on the comma.
    while (length < 19 && p[length] != '\0' && !isasciiblank(p[length]) &&
           static_cast<unsigned char>(p[length]) < 0x80) {
        ++length;
    }
    const std::string_view token(p, length);
    struct Word {
        std::string_view text;
        bool value;
    };
    static constexpr Word words[] = {{"TRUE", true},   {"JA", true},    {"YES", true},
                                     {"FALSE", false}, {"NEIN", false}, {"NO", false}};
    bool matched = false;
    if (token == "0" || token == "1") {
        value = token == "1";
        matched = true;
    } else {
        for (const Word& word : words) {
            // Whole tokens are compared, so "YESNO" is not taken for YES.
            if (isequalnocase(token, word.text)) {
                value = word.value;
                matched = true;
                break;
            }
        }
    }
    if (matched) {
        cursor = p + length;
        return true;
    }
    int32_t number = 0;
    // Reads what the words do not cover, such as "10" or "007". The scan moves p alone, so on
    // failure the cursor stays where the caller had it.
    if (scanunsigned(p, number)) {
        value = number != 0;
        cursor = p;
        return true;
    }
    return false;
}

bool scanintranges(const char*& cursor, std::vector<int32_t>& values, size_t maximum,
                   bool& toolarge) {
    values.clear();
    toolarge = false;
    return scanranges(cursor, [&values, maximum, &toolarge](int32_t first, int32_t second) {
        // Computed in 64 bits because "0-2147483647" has 2147483648 numbers, one more than an
        // int32_t holds.
        const size_t count = static_cast<size_t>(std::abs(int64_t{second} - first)) + 1;
        // The minimum keeps the subtraction from wrapping. With a maximum of 5 and 3 values held,
        // "7-9" needs 3 places where 2 are left and is refused whole; the values of earlier items
        // stay in the list.
        if (count > maximum - std::min(maximum, values.size())) {
            toolarge = true;
            return false;
        }
        // Grown geometrically: reserving exactly for every item would copy the whole list
        // again for each of "1,2,3,...".
        if (values.capacity() - values.size() < count)
            values.reserve(std::max(values.size() + count, 2 * values.capacity()));
        const int32_t step = second < first ? -1 : 1;
        // The end is tested after the push and before the step, so a range ending at 2147483647
        // never increments past it. "5-3" yields 5, 4, 3.
        for (int32_t v = first;; v += step) {
            values.push_back(v);
            if (v == second) break;
        }
        return true;
    });
}

bool scanintranges(const char*& cursor, std::vector<int32_t>& values) {
    bool toolarge = false;
    return scanintranges(cursor, values, maxintrangecount, toolarge);
}

bool scanintrangeset(const char*& cursor, std::set<int32_t>& values) {
    // The set keeps what the caller put there; only the range sizes count against the limit.
    size_t added = 0;
    return scanranges(cursor, [&values, &added](int32_t first, int32_t second) {
        // Returning true lets the descending range count as an item: "5-3" alone is a successful
        // scan that adds nothing.
        if (second < first) return true;
        const size_t count = static_cast<size_t>(int64_t{second} - first) + 1;
        // added never exceeds the maximum, so the difference cannot wrap. Overlapping ranges count
        // in full each time: "1-10,1-10" uses up 20.
        if (count > maxintrangecount - added) return false;
        added += count;
        // The counter is 64 bits wide so that it can pass an upper end of 2147483647 and finish
        // the loop.
        for (int64_t v = first; v <= second; ++v)
            values.insert(values.end(), static_cast<int32_t>(v));
        return true;
    });
}

// ---- Whole-text parsers ----

bool parseunsigned(const std::string& text, uint32_t& value) {
    // Stays in place when no number can be read. As scanunsigned ends at 2147483647, a caller can
    // tell it from any scanned value.
    value = std::numeric_limits<uint32_t>::max();
    if (text.empty()) return false;
    const char* p = text.c_str();
    int32_t scanned = 0;
    if (!scanunsigned(p, scanned)) return false;
    value = static_cast<uint32_t>(scanned);
    return onlyblanksfollow(p);
}

bool parseint64(const std::string& text, int64_t& value) {
    if (text.empty()) return false;
    const char* p = text.c_str();
    const int32_t sign = scansign(p);
    // The magnitude of the smallest value is one above the largest, so it is read unsigned.
    const uint64_t limit = sign < 0 ? uint64_t{1} << 63 : static_cast<uint64_t>(int64limit);
    uint64_t scanned = 0;
    if (!scandecimal<uint64_t>(p, scanned, limit) || !onlyblanksfollow(p)) return false;
    // The subtraction is done unsigned, where it may wrap: for "-9223372036854775808" scanned is
    // 2^63, and 0 - 2^63 is the bit pattern of the smallest int64_t. Negating a signed value would
    // overflow there.
    value = static_cast<int64_t>(sign < 0 ? 0 - scanned : scanned);
    return true;
}

bool parsedouble(const std::string& text, double& value) {
    value = 0;
    if (text.empty()) return false;
    const char* p = text.c_str();
    const int32_t sign = scansign(p);
    double scanned = 0;
    if (!scandouble(p, scanned)) return false;
    // Negated rather than subtracted from 0, so "-0" keeps its sign as -0.0.
    value = sign < 0 ? -scanned : scanned;
    return onlyblanksfollow(p);
}

bool parseunsigneddouble(const std::string& text, double& value) {
    if (text.empty()) return false;
    const char* p = text.c_str();
    double scanned = 0;
    if (!scandouble(p, scanned) || !onlyblanksfollow(p)) return false;
    value = scanned;
    return true;
}

bool parsehex(const std::string& text, uint64_t& value) {
    if (text.empty()) return false;
    const char* p = text.c_str();
    uint64_t scanned = 0;
    // The end is compared directly instead of through onlyblanksfollow, which would let trailing
    // blanks pass. More than 16 digits are no error; scanhex64 drops the leading ones.
    if (!scanhex64(p, scanned) || *p != '\0') return false;
    value = scanned;
    return true;
}

bool parseintranges(const std::string& text, std::vector<int32_t>& values, size_t maximum,
                    bool& toolarge) {
    values.clear();
    toolarge = false;
    if (text.empty()) return false;
    const char* p = text.c_str();
    // A false result does not mean an empty list: items read before the failure, or before
    // trailing junk, remain in values.
    return scanintranges(p, values, maximum, toolarge) && onlyblanksfollow(p);
}

bool parseintranges(const std::string& text, std::vector<int32_t>& values) {
    bool toolarge = false;
    return parseintranges(text, values, maxintrangecount, toolarge);
}

bool isNumber(const char* text) {
    if (!text) return false;
    const char* p = skipblanks(text);
    // The digit is required before the exponent is tried, so "e5" is no number. The size is not
    // checked: "99999999999" passes here although scanunsigned rejects it.
    if (!isasciidigit(*p)) return false;
    while (isasciidigit(*p)) ++p;
    int64_t exponent = 0;
    scanexponent(p, exponent);
    return onlyblanksfollow(p);
}

bool isNumber(const std::string& text) {
    return !text.empty() && isNumber(text.c_str());
}

bool isSignedNumber(const std::string& text) {
    const char* p = text.c_str();
    // Blanks after the sign are skipped as well, so "- 5" is accepted.
    scansign(p);
    return isNumber(p);
}

// ---- Formatters ----

std::string val2str(int32_t value) {
    return hugeval2str(value);
}

std::string hugeval2str(int64_t value) {
    // The longest text is 20 characters, 19 digits and a '-', so to_chars cannot run out of room.
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    return std::string(buffer, end);
}

std::string doubleval2str(double value, int32_t decimals) {
    // A NaN compares false with everything, so its sign has to come from the sign bit.
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // As in printf, a negative precision means the default of 6.
    const size_t wanted = decimals < 0 ? 6 : static_cast<size_t>(decimals);
    // A double's exact decimal expansion ends within 1074 fractional digits; further decimals
    // are zeros and need no formatting.
    constexpr size_t exactdecimals = 1100;
    const size_t precision = std::min(wanted, exactdecimals);
    // Sign, up to 309 integral digits and the point.
    const size_t needed = precision + 320;
    char local[400];
    std::string large;
    char* buffer = local;
    // The local array serves up to 80 decimals (80 + 320 = 400); beyond that a string provides the
    // room. Either way the buffer holds the longest result, which is why the error code is
    // ignored.
    if (needed > sizeof local) {
        large.resize(needed);
        buffer = large.data();
    }
    const auto [end, ec] = std::to_chars(buffer, buffer + needed, value, std::chars_format::fixed,
                                         static_cast<int>(precision));
    (void)ec;
    std::string result;
    result.reserve(static_cast<size_t>(end - buffer) + (wanted - precision));
    result.append(buffer, end);
    // Adds the zeros cut off above: 1200 decimals are formatted with 1100, and 100 zeros follow.
    result.append(wanted - precision, '0');
    return result;
}

std::string char2str(char c) {
    return std::string(1, c);
}

namespace {

std::string hexdigits(uint64_t value, size_t width) {
    char buffer[16];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    (void)ec;
    const size_t length = static_cast<size_t>(end - buffer);
    std::string result;
    result.reserve(std::max(length, width));
    // The width is a minimum; longer values are not shortened.
    if (length < width) result.append(width - length, '0');
    for (const char* p = buffer; p != end; ++p) result.push_back(asciitoupper(*p));
    return result;
}

}  // namespace

std::string val2hexstr(int32_t value, int32_t width) {
    // The width depends on the signed value: 255 gives "FF", 256 gives "0100", 65536 gives
    // "00010000" and -1 gives "FFFFFFFF".
    if (width <= 0) width = value < 0 ? 8 : value < 256 ? 2 : value < 65536 ? 4 : 8;
    return hexdigits(static_cast<uint32_t>(value), static_cast<size_t>(width));
}

std::string hugeval2hexstr(int64_t value, int32_t width) {
    // No automatic width applies to these values: with a width of 0 or less, 4294967296 gives the
    // bare "100000000".
    if (value > int32limit) return hexdigits(static_cast<uint64_t>(value), width < 0 ? 0 : width);
    // Negative values come out as their low 32 bits.
    return val2hexstr(static_cast<int32_t>(static_cast<uint32_t>(value)), width);
}

std::string buf2previewstr(size_t length, const void* bytes) {
    if (!bytes || length == 0) return {};
    const char* p = static_cast<const char*>(bytes);
    std::string result(p, length);
    for (char& c : result) {
        // The length alone bounds the text, so zero bytes do not end it but show up as '.'.
        if (!isasciiprintable(c)) c = '.';
    }
    return result;
}

namespace {

constexpr char hexupper[] = "0123456789ABCDEF";

// The byte must come in unsigned: a negative char would make the shift yield an index in front of
// the table.
void appendhexbyte(std::string& out, unsigned char byte) {
    out.push_back(hexupper[byte >> 4]);
    out.push_back(hexupper[byte & 0x0F]);
}

}  // namespace

std::string buf2hexstr(const void* bytes, size_t length) {
    if (!bytes || length == 0) return {};
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    std::string result;
    result.reserve(length * 3);
    for (size_t i = 0; i < length; ++i) {
        if (i > 0) result.push_back(' ');
        appendhexbyte(result, p[i]);
    }
    return result;
}

std::string buf2hexdump(const void* bytes, size_t length) {
    if (!bytes || length == 0) return {};
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    // A buffer shorter than 16 bytes narrows the line to its own length, so a single-line dump has
    // no empty columns before the preview.
    const size_t linewidth = std::min<size_t>(16, length);
    // Rounds up: 20 bytes give (20 + 15) / 16 = 2 lines. The length check above rules out a
    // division by 0.
    const size_t lines = (length + linewidth - 1) / linewidth;
    std::string result;
    // A line takes 5 characters for offset and colon, 3 per column, 1 per preview byte, a tab and
    // a newline: 4 * linewidth + 7. The remaining 3 leave room for offsets longer than four
    // digits.
    result.reserve(lines * (linewidth * 4 + 10));
    for (size_t pos = 0; pos < length; pos += linewidth) {
        // Offsets beyond 32 bits cannot be shown by the 32-bit formatter; dumps are far smaller.
        result.append(val2hexstr(static_cast<int32_t>(pos), 4)).push_back(':');
        const size_t present = std::min(linewidth, length - pos);
        for (size_t column = 0; column < linewidth; ++column) {
            result.push_back(' ');
            // Missing bytes of the last line are filled with blanks to keep its preview aligned:
            // 20 bytes leave 4 in the second line and 12 empty columns.
            if (column < present) {
                appendhexbyte(result, p[pos + column]);
            } else {
                result.append(2, ' ');
            }
        }
        result.push_back('\t');
        result.append(buf2previewstr(present, p + pos)).push_back('\n');
    }
    return result;
}

namespace {

// "H:MM:SS" with the hours never wrapped.
void appendclock(std::string& out, int64_t hours, int64_t minutes, int64_t seconds) {
    appendpadded(out, hours, 1);
    out.push_back(':');
    appendpadded(out, minutes, 2);
    out.push_back(':');
    appendpadded(out, seconds, 2);
}

// "H:MM:SS.mmm", or total minutes in place of hours and minutes.
std::string durationtext(uint32_t milliseconds, bool withhours) {
    // Cuts the fraction off, which is appended separately below. 3661234 splits into 3661000 and
    // 234 and gives "1:01:01.234" with hours, "61:01.234" without.
    const uint32_t whole = milliseconds - milliseconds % 1000;
    std::string result;
    if (withhours) {
        appendclock(result, whole / 3600000, whole / 60000 % 60, whole / 1000 % 60);
    } else {
        appendpadded(result, whole / 60000, 1);
        result.push_back(':');
        appendpadded(result, whole / 1000 % 60, 2);
    }
    result.push_back('.');
    appendpadded(result, milliseconds % 1000, 3);
    return result;
}

}  // namespace

std::string second2time(int32_t seconds) {
    std::string result;
    // For 90061 the parts are 25, 1501 % 60 = 1 and 1, hence "25:01:01".
    appendclock(result, seconds / 3600, seconds / 60 % 60, seconds % 60);
    return result;
}

std::string millisecond2shorttime(uint32_t milliseconds) {
    return durationtext(milliseconds, false);
}

std::string millisecond2time(uint32_t milliseconds) {
    return durationtext(milliseconds, true);
}

}  // namespace vivuzaderez
