/*
 * Pins down how numbers are read from text and written to it, including the edges where a value
 * overflows, is missing or is followed by other text. Scanners take a cursor by reference and move
 * it past what they used, so the tests check success, value and distance moved together. Parsers
 * judge the whole text and fail when anything but the number remains. They differ in what they
 * leave in the result on failure, and the tests fix that too. The formatters are compared with
 * exact strings, since padding, rounding and sign are part of their contract.
 */
#include "utility/numbertext.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace vivuzaderez {
namespace {

using Ints = std::vector<int32_t>;

// What a scanner left behind: success, value and how far the cursor moved.
template <typename Value, typename Scan>
void expectscan(Scan scan, const char* text, bool ok, Value value, ptrdiff_t consumed) {
    // The checks below sit on the same lines for each input, so the trace is what tells which
    // input failed.
    SCOPED_TRACE(std::string("input '") + text + "'");
    const char* cursor = text;
    // Starts at zero, so a failed row that expects 0 passes whether the scanner stored zero or
    // left the value alone.
    Value out{};
    EXPECT_EQ(scan(cursor, out), ok);
    EXPECT_EQ(out, value);
    EXPECT_EQ(cursor - text, consumed);
}

TEST(NumberText, SkipBlanksAndSign) {
    EXPECT_EQ(skipblanks(nullptr), nullptr);
    const char* text = " \t\r\n\v\fx";
    EXPECT_EQ(skipblanks(text), text + 6);
    const char* high = " \xA0";
    // Byte A0 is a no-break space in Latin-1 but does not count as a blank. It is also negative
    // where char is signed, so it must not be used directly as a table index.
    EXPECT_EQ(skipblanks(high), high + 1);

    // Blanks before and after the sign are consumed: "  - 5" moves 4 characters, up to the digit.
    // Without a sign the result is 1, and leading blanks are still skipped. One sign is taken at
    // most, so "--5" stops at the second.
    struct {
        const char* text;
        int32_t sign;
        ptrdiff_t consumed;
    } const cases[] = {{"  - 5", -1, 4}, {"+5", 1, 1}, {" 5", 1, 1}, {"", 1, 0}, {"--5", -1, 1}};
    for (const auto& testcase : cases) {
        const char* cursor = testcase.text;
        EXPECT_EQ(scansign(cursor), testcase.sign) << testcase.text;
        EXPECT_EQ(cursor - testcase.text, testcase.consumed) << testcase.text;
    }
}

TEST(NumberText, ScanExponent) {
    const auto scan = [](const char*& c, int64_t& v) { return scanexponent(c, v); };
    expectscan<int64_t>(scan, "e12x", true, 12, 3);
    expectscan<int64_t>(scan, "E-3", true, -3, 3);
    expectscan<int64_t>(scan, "e+7", true, 7, 3);
    // Without a digit the cursor stays on the e, also when a sign follows it, so a caller can go
    // on as if there were no exponent.
    expectscan<int64_t>(scan, "e", false, 0, 0);
    expectscan<int64_t>(scan, "e+", false, 0, 0);
    expectscan<int64_t>(scan, "x1", false, 0, 0);
    // Thousands of exponent digits neither overflow nor stop the scan early.
    const std::string huge = "e" + std::string(5000, '9');
    const char* cursor = huge.c_str();
    int64_t exponent = 0;
    EXPECT_TRUE(scanexponent(cursor, exponent));
    // The exact value is left open. Above a million it is already far beyond any power of ten that
    // fits an integer or a double.
    EXPECT_GT(exponent, 1000000);
    EXPECT_EQ(cursor, huge.c_str() + huge.size());
}

TEST(NumberText, ScanUnsignedTable) {
    const auto scan = [](const char*& c, int32_t& v) { return scanunsigned(c, v); };
    expectscan<int32_t>(scan, "  42 x", true, 42, 4);
    expectscan<int32_t>(scan, "12e2", true, 1200, 4);
    // Digits after the decimal point are cut off, not rounded: 125e-1 is 12.5 and gives 12.
    expectscan<int32_t>(scan, "125e-1", true, 12, 6);
    expectscan<int32_t>(scan, "5e-9", true, 0, 4);
    // Zero stays zero whatever the exponent, so a huge one must not count as overflow here,
    // whereas 1e999999999 fails.
    expectscan<int32_t>(scan, "0e999999999999", true, 0, 14);
    expectscan<int32_t>(scan, "7e-999999999999", true, 0, 15);
    expectscan<int32_t>(scan, "2147483647", true, 2147483647, 10);
    expectscan<int32_t>(scan, "12e", true, 12, 2);  // no exponent digit: the number ends
    // Overflow and the end of the text restore the cursor.
    expectscan<int32_t>(scan, "2147483648", false, 0, 0);
    // The restored cursor is back before the leading blank, not just at the first digit.
    expectscan<int32_t>(scan, " 3e9", false, 0, 0);
    expectscan<int32_t>(scan, "1e999999999", false, 0, 0);
    expectscan<int32_t>(scan, "   ", false, 0, 0);
    // No digit: the cursor stays behind the blanks (and a lone exponent).
    expectscan<int32_t>(scan, "  x", false, 0, 2);
    expectscan<int32_t>(scan, " e5", false, 0, 3);
    expectscan<int32_t>(scan, " -5", false, 0, 1);
    expectscan<int32_t>(scan, "\xB9", false, 0, 0);

    // A null cursor is refused without being read or moved.
    const char* null = nullptr;
    int32_t value = 9;
    EXPECT_FALSE(scanunsigned(null, value));
    EXPECT_EQ(null, nullptr);
}

TEST(NumberText, ScanUnsigned64AndSigned) {
    const auto scan64 = [](const char*& c, int64_t& v) { return scanunsigned64(c, v); };
    expectscan<int64_t>(scan64, "9223372036854775807", true, INT64_MAX, 19);
    expectscan<int64_t>(scan64, "9223372036854775808", false, 0, 0);
    // 3e18 lies below the largest 64-bit value of about 9.22e18, while 1e19 is above it and fails
    // like a number written out in full.
    expectscan<int64_t>(scan64, "3e18", true, 3000000000000000000, 4);
    expectscan<int64_t>(scan64, "1e19", false, 0, 0);

    const auto signedint = [](const char*& c, int32_t& v) { return scansignedint(c, v); };
    expectscan<int32_t>(signedint, " - 12", true, -12, 5);
    expectscan<int32_t>(signedint, "+7", true, 7, 2);
    // The sign has been consumed when the missing digit is noticed, so the cursor stays behind it
    // despite the failure.
    expectscan<int32_t>(signedint, "-x", false, 0, 1);

    const char* cursor = "x";
    int32_t value = 55;
    EXPECT_FALSE(scannumber(cursor, value));
    EXPECT_EQ(value, 55);  // untouched on failure
    cursor = "66";
    EXPECT_TRUE(scannumber(cursor, value));
    EXPECT_EQ(value, 66);
}

TEST(NumberText, ScanDouble) {
    const auto scan = [](const char*& c, double& v) { return scandouble(c, v); };
    expectscan<double>(scan, " 2.5x", true, 2.5, 4);
    expectscan<double>(scan, "1.", true, 1.0, 2);
    expectscan<double>(scan, ".25", true, 0.25, 3);
    expectscan<double>(scan, "1.5e3", true, 1500.0, 5);
    expectscan<double>(scan, "1.5E-1", true, 0.15, 6);
    // The cursor stops before the e. The integer scanner differs: it consumes the e of "12e" as
    // well.
    expectscan<double>(scan, "2e", true, 2.0, 1);
    expectscan<double>(scan, ".", false, 0.0, 0);
    expectscan<double>(scan, "  ", false, 0.0, 0);
    // No sign is accepted here; parsedouble below reads signed text.
    expectscan<double>(scan, "-1", false, 0.0, 0);
    // Value and cursor agree: forms the C library would read further are cut where we stop.
    expectscan<double>(scan, "0x1A", true, 0.0, 1);
    expectscan<double>(scan, "inf", false, 0.0, 0);
    expectscan<double>(scan, "nan", false, 0.0, 0);
    // Too large a number succeeds as infinity and too small a one as zero. 1e-320 is below the
    // normal range of a double but still representable as a subnormal, so it must not be flushed
    // to zero.
    expectscan<double>(scan, "1e400", true, std::numeric_limits<double>::infinity(), 5);
    expectscan<double>(scan, "0.0001e-400", true, 0.0, 11);
    expectscan<double>(scan, "1e-320", true, 1e-320, 6);
}

TEST(NumberText, ScanHex) {
    const auto scan64 = [](const char*& c, uint64_t& v) { return scanhex64(c, v); };
    expectscan<uint64_t>(scan64, "fF0g", true, 0xFF0, 3);
    // Unlike the decimal scanners, the hex scanners do not skip leading blanks.
    expectscan<uint64_t>(scan64, " 1", false, 0, 0);
    expectscan<uint64_t>(scan64, "1FFFFFFFFFFFFFFFF", true, UINT64_MAX, 17);
    const auto scan32 = [](const char*& c, uint32_t& v) { return scanhex32(c, v); };
    // Nine digits do not fit 32 bits. The leading 1 is shifted out and the last eight digits
    // remain, with the cursor behind all nine.
    expectscan<uint32_t>(scan32, "123456789", true, 0x23456789u, 9);
}

TEST(NumberText, ScanBool) {
    const auto scan = [](const char*& c, bool& v) { return scanbool(c, v); };
    expectscan<bool>(scan, " yes", true, true, 4);
    // English and German words are accepted in any mix of upper and lower case.
    expectscan<bool>(scan, "Nein", true, false, 4);
    expectscan<bool>(scan, "jA", true, true, 2);
    expectscan<bool>(scan, "false ", true, false, 5);
    expectscan<bool>(scan, "0", true, false, 1);
    expectscan<bool>(scan, "7", true, true, 1);
    expectscan<bool>(scan, "00", true, false, 2);
    // A word must end where the known word ends. On failure the cursor returns to the start,
    // before any blanks.
    expectscan<bool>(scan, "TRUEX", false, false, 0);
    expectscan<bool>(scan, "  TRUEX", false, false, 0);
    // Numbers are less strict than words: the scan ends after the digits, and letters may follow
    // directly.
    expectscan<bool>(scan, "1abc", true, true, 1);
    expectscan<bool>(scan, "yes no", true, true, 3);
    expectscan<bool>(scan, "", false, false, 0);
    expectscan<bool>(scan, "no\xE4", true, false, 2);  // a high byte ends the token
    // Twenty digits overflow, and that is a failure and not simply a nonzero, true value.
    expectscan<bool>(scan, "12345678901234567890", false, false, 0);
}

TEST(NumberText, IntRanges) {
    // Commas, semicolons and blanks separate entries, a range may run downwards, and duplicates
    // are kept. The last row ends at the largest int32_t, where a loop that increments before it
    // compares would overflow.
    struct {
        const char* text;
        bool ok;
        Ints values;
    } const cases[] = {
        {"1,2 3;5-7 9", true, {1, 2, 3, 5, 6, 7, 9}},
        {" 5 - 1 ", true, {5, 4, 3, 2, 1}},
        {"  10  ", true, {10}},
        {"3,3", true, {3, 3}},
        {"", false, {}},
        {"   ", false, {}},
        {"a", false, {}},
        {"1,x", false, {1}},
        {"1-", false, {}},
        {"1,e5", false, {1}},
        {"2147483646-2147483647", true, {2147483646, 2147483647}},
    };
    for (const auto& testcase : cases) {
        // The old entry 99 must be gone after a successful parse: the result replaces the vector's
        // content and is not appended to it.
        Ints values = {99};
        EXPECT_EQ(parseintranges(testcase.text, values), testcase.ok) << testcase.text;
        // On failure the vector's content is not compared, so the values column counts for the
        // successful rows.
        if (testcase.ok) {
            EXPECT_EQ(values, testcase.values) << testcase.text;
        }
    }

    const char* text = "1-3 x";
    const char* cursor = text;
    Ints values;
    // The scanner succeeds and stops at the x. The whole-text parser refuses the same kind of
    // input.
    EXPECT_TRUE(scanintranges(cursor, values));
    EXPECT_EQ(values, (Ints{1, 2, 3}));
    EXPECT_EQ(*cursor, 'x');

    std::set<int32_t> set;
    cursor = "3, 1-2";
    EXPECT_TRUE(scanintrangeset(cursor, set));
    EXPECT_EQ(set, (std::set<int32_t>{1, 2, 3}));
    set.clear();
    cursor = "5-2";
    // Into a set, a downward range succeeds but adds nothing, whereas the vector form would give
    // 5, 4, 3, 2.
    EXPECT_TRUE(scanintrangeset(cursor, set));
    EXPECT_TRUE(set.empty());
}

TEST(NumberText, IntRangesHaveALimit) {
    Ints values;
    // About two thousand million values would exhaust memory, so the size has to be refused in
    // both directions.
    EXPECT_FALSE(parseintranges("0-2147483647", values));
    EXPECT_FALSE(parseintranges("2147483647-0", values));
    // A range from 1 to the maximum holds exactly the maximum number of values. One more entry
    // fails, although its value 1 is already in the list: the limit counts entries, not distinct
    // values.
    const std::string atthelimit = "1-" + std::to_string(maxintrangecount);
    EXPECT_TRUE(parseintranges(atthelimit, values));
    EXPECT_EQ(values.size(), maxintrangecount);
    EXPECT_FALSE(parseintranges(atthelimit + ",1", values));
    std::set<int32_t> set;
    const char* cursor = "0-2147483647";
    EXPECT_FALSE(scanintrangeset(cursor, set));

    // A caller's own maximum, and whether the size or the syntax failed.
    bool toolarge = false;
    EXPECT_TRUE(parseintranges("1-9, 10", values, 10, toolarge));
    EXPECT_FALSE(toolarge);
    EXPECT_FALSE(parseintranges("1-9, 10, 11", values, 10, toolarge));
    EXPECT_TRUE(toolarge);
    // The flag was true from the call before, so this also shows that each call sets it anew.
    EXPECT_FALSE(parseintranges("1-3 x", values, 10, toolarge));
    EXPECT_FALSE(toolarge);
    // The range exceeds the maximum before the x is reached, so size is reported although the
    // syntax is wrong too.
    EXPECT_FALSE(parseintranges("1-20 x", values, 10, toolarge));
    EXPECT_TRUE(toolarge);
}

TEST(NumberText, WholeTextParsers) {
    uint32_t u = 0;
    EXPECT_TRUE(parseunsigned(" 42 ", u));
    EXPECT_EQ(u, 42u);
    EXPECT_FALSE(parseunsigned("42x", u));
    EXPECT_EQ(u, 42u);  // stored although junk follows
    EXPECT_FALSE(parseunsigned("", u));
    // With no number to store, the result becomes the largest uint32_t, which is -1 converted to
    // unsigned, and not zero or the old value.
    EXPECT_EQ(u, 4294967295u);
    EXPECT_FALSE(parseunsigned("x", u));
    EXPECT_EQ(u, 4294967295u);
    // The limit is that of int32_t, so 2147483648 fails although a uint32_t could hold it.
    EXPECT_FALSE(parseunsigned("2147483648", u));

    int64_t i = 0;
    EXPECT_TRUE(parseint64(" - 9223372036854775807 ", i));
    EXPECT_EQ(i, -INT64_MAX);
    // The smallest value reads too; one past either end does not.
    EXPECT_TRUE(parseint64("-9223372036854775808", i));
    // The magnitude 9223372036854775808 does not fit a positive int64_t, so reading the digits
    // first and negating afterwards would fail for this value.
    EXPECT_EQ(i, INT64_MIN);
    EXPECT_FALSE(parseint64("-9223372036854775809", i));
    EXPECT_FALSE(parseint64("9223372036854775808", i));
    EXPECT_TRUE(parseint64("+12", i));
    EXPECT_EQ(i, 12);
    EXPECT_FALSE(parseint64("12 3", i));
    EXPECT_FALSE(parseint64("", i));
    EXPECT_FALSE(parseint64("1.5", i));

    double d = 9;
    EXPECT_TRUE(parsedouble(" -2.5e1 ", d));
    EXPECT_EQ(d, -25.0);
    EXPECT_FALSE(parsedouble("3.5kg", d));
    EXPECT_EQ(d, 3.5);
    EXPECT_FALSE(parsedouble("kg", d));
    // Text without a number stores 0, while the junk in "3.5kg" leaves the 3.5 that was read.
    EXPECT_EQ(d, 0.0);
    EXPECT_FALSE(parsedouble("0x10", d));

    d = 9;
    // This parser takes no sign and stores a value on full success alone, so the 9 survives both
    // failures, unlike with parsedouble.
    EXPECT_FALSE(parseunsigneddouble("-1", d));
    EXPECT_FALSE(parseunsigneddouble("3.5kg", d));
    EXPECT_EQ(d, 9.0);
    EXPECT_TRUE(parseunsigneddouble(" 3.5 ", d));
    EXPECT_EQ(d, 3.5);

    uint64_t h = 0;
    EXPECT_TRUE(parsehex("ff", h));
    EXPECT_EQ(h, 255u);
    // Blanks are refused on either side, though the decimal parsers above allow them.
    EXPECT_FALSE(parsehex(" ff", h));
    EXPECT_FALSE(parsehex("ff ", h));
    EXPECT_FALSE(parsehex("", h));
}

TEST(NumberText, IsNumber) {
    // Both checks accept surrounding blanks and a complete exponent; the signed one also takes a
    // leading sign. They look at the form and not the range, so twenty nines pass. "1e" is refused
    // here although the scanner accepts "12e".
    struct {
        const char* text;
        bool isnumber, issigned;
    } const cases[] = {
        {"21", true, true},        {" 21 ", true, true},  {"1e5", true, true},
        {"21abcde", false, false}, {"-21", false, true},  {"+21", false, true},
        {"-0", false, true},       {"1.5", false, false}, {"", false, false},
        {"  ", false, false},      {"1e", false, false},  {"99999999999999999999", true, true},
    };
    for (const auto& testcase : cases) {
        EXPECT_EQ(isNumber(std::string(testcase.text)), testcase.isnumber) << testcase.text;
        EXPECT_EQ(isNumber(testcase.text), testcase.isnumber) << testcase.text;
        EXPECT_EQ(isSignedNumber(testcase.text), testcase.issigned) << testcase.text;
    }
    // The cast selects the pointer overload, which has to answer false for null instead of
    // building a string from it.
    EXPECT_FALSE(isNumber(static_cast<const char*>(nullptr)));
}

TEST(NumberText, IntegerFormatters) {
    EXPECT_EQ(val2str(0), "0");
    EXPECT_EQ(val2str(-1024), "-1024");
    EXPECT_EQ(val2str(9998), "9998");
    // The smallest value has no positive counterpart in its type, so a formatter that negates
    // first would overflow.
    EXPECT_EQ(val2str(INT32_MIN), "-2147483648");
    EXPECT_EQ(hugeval2str(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(hugeval2str(0), "0");
    EXPECT_EQ(char2str('\n'), "\n");
    // A NUL still gives a string of length one, which a conversion through a C string would lose.
    EXPECT_EQ(char2str('\0'), std::string(1, '\0'));

    // A positive width is a minimum, so 7FE is not cut to one digit. Zero or a negative width pads
    // to 2, 4 or 8 digits, whichever fits first: A0 stays, 100 becomes 0100 and 10000 becomes
    // 00010000.
    struct {
        int64_t value;
        int32_t width;
        const char* expected;
    } const hex[] = {
        {0x7FE, 4, "07FE"},  {0x7FE, 1, "7FE"},   {0xA0, 6, "0000A0"},
        {0xA0, 0, "A0"},     {0x100, 0, "0100"},  {0x10000, 0, "00010000"},
        {-1, 0, "FFFFFFFF"}, {-1, 2, "FFFFFFFF"}, {5, -3, "05"},
    };
    for (const auto& testcase : hex) {
        // Both formatters share the table, so a negative 64-bit value must look like the 32-bit
        // one: -1 gives eight F, not sixteen.
        EXPECT_EQ(val2hexstr(static_cast<int32_t>(testcase.value), testcase.width),
                  testcase.expected)
            << testcase.value;
        EXPECT_EQ(hugeval2hexstr(testcase.value, testcase.width), testcase.expected)
            << testcase.value;
    }
    // 42949672960 is A00000000 in hex, nine digits, padded to ten.
    EXPECT_EQ(hugeval2hexstr(42949672960, 10), "0A00000000");
    EXPECT_EQ(hugeval2hexstr(INT64_MAX, 0), "7FFFFFFFFFFFFFFF");
    EXPECT_EQ(hugeval2hexstr(0x80000000, 0), "80000000");
    EXPECT_EQ(hugeval2hexstr(-0x100000001, 0), "FFFFFFFF");  // low 32 bits only
}

TEST(NumberText, DoubleFormatter) {
    // A negative number of decimals means six, the default of printf. Infinity and NaN ignore the
    // decimals, and NaN keeps its sign.
    struct {
        double value;
        int32_t decimals;
        const char* expected;
    } const cases[] = {
        {3.14, 2, "3.14"},
        {1.0000007, 6, "1.000001"},
        {10010.0, 6, "10010.000000"},
        {2.5, 6, "2.500000"},
        {-0.25, 6, "-0.250000"},
        {0.5, 0, "0"},  // round half to even, as printf
        {1.5, 0, "2"},
        {2.5, -1, "2.500000"},
        {std::numeric_limits<double>::infinity(), 6, "inf"},
        {-std::numeric_limits<double>::infinity(), 2, "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), 6, "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), 6, "-nan"},
    };
    for (const auto& testcase : cases) {
        EXPECT_EQ(doubleval2str(testcase.value, testcase.decimals), testcase.expected)
            << testcase.expected;
    }
    // Far longer than any fixed buffer: every digit is there.
    const std::string big = doubleval2str(1e300, 6);
    // 1e300 has 301 digits before the point; the point and six decimals add 7.
    EXPECT_EQ(big.size(), 301u + 7u);
    EXPECT_EQ(big.substr(0, 4), "1000");
    EXPECT_EQ(big.substr(big.size() - 7), ".000000");
    const std::string tiny = doubleval2str(5e-324, 1200);
    // 1200 decimals plus the leading "0." make 1202 characters.
    EXPECT_EQ(tiny.size(), 1202u);
    EXPECT_EQ(tiny.substr(0, 8), "0.000000");
    // 5e-324 is stored as the smallest subnormal double, about 4.94065645841246544e-324, so these
    // digits appear and not a plain 5.
    EXPECT_NE(tiny.find("494065645841246544"), std::string::npos);
}

// The process locale must not change how numbers are written or read.
TEST(NumberText, IgnoresProcessLocale) {
    // German locales use a decimal comma, which printf and strtod would follow. Systems name the
    // locale differently, so two spellings are tried.
    const char* set = std::setlocale(LC_ALL, "de_DE.UTF-8");
    if (!set) set = std::setlocale(LC_ALL, "de_DE");
    if (!set) GTEST_SKIP() << "no German locale installed";
    const std::string written = doubleval2str(2.5, 6);
    double read = 0;
    const bool parsed = parsedouble("2.5", read);
    // Both conversions have to run before this reset. The checks come after it, so a failing one
    // cannot leave later tests in the German locale.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(written, "2.500000");
    EXPECT_TRUE(parsed);
    EXPECT_EQ(read, 2.5);
}

TEST(NumberText, BufferFormatters) {
    EXPECT_EQ(buf2hexstr("\x0A\x0B\x0C\x0D\x0E", 5), "0A 0B 0C 0D 0E");
    EXPECT_EQ(buf2hexstr(nullptr, 5), "");
    EXPECT_EQ(buf2hexstr("x", 0), "");
    EXPECT_EQ(buf2previewstr(9, "abc \r\n.de"), "abc ...de");
    // 7F and E4 are replaced by dots, while ~ at 7E is the last printable ASCII character and
    // stays.
    EXPECT_EQ(buf2previewstr(3, "\x7F\xE4~"), "..~");
    EXPECT_EQ(buf2previewstr(3, nullptr), "");

    EXPECT_EQ(buf2hexdump("hello", 5), "0000: 68 65 6C 6C 6F\thello\n");
    EXPECT_EQ(buf2hexdump("hello", 0), "");
    const std::string text = "hello world out there!\r\nIs there anybody?";
    ASSERT_EQ(text.size(), 41u);
    // Each row shows 16 bytes. The 41 bytes fill two rows and leave 9, so 7 places of 3
    // characters, 21 blanks, keep the text column aligned.
    EXPECT_EQ(buf2hexdump(text.data(), text.size()),
              "0000: 68 65 6C 6C 6F 20 77 6F 72 6C 64 20 6F 75 74 20\thello world out \n"
              "0010: 74 68 65 72 65 21 0D 0A 49 73 20 74 68 65 72 65\tthere!..Is there\n"
              "0020: 20 61 6E 79 62 6F 64 79 3F" +
                  std::string(21, ' ') + "\t anybody?\n");
    // 10010 hex bytes reach one row past offset FFFF, where the offset has to grow to five digits
    // instead of wrapping to 0000.
    const std::string large(0x10010, 'a');
    const std::string dump = buf2hexdump(large.data(), large.size());
    EXPECT_NE(dump.find("\n10000: 61"), std::string::npos);
}

TEST(NumberText, Durations) {
    EXPECT_EQ(second2time(0), "0:00:00");
    // 9769 seconds are 2 hours (7200), 42 minutes (2520) and 49 seconds. Hours are not padded and
    // do not wrap into days.
    EXPECT_EQ(second2time(9769), "2:42:49");
    EXPECT_EQ(second2time(360000), "100:00:00");
    EXPECT_EQ(second2time(-61), "0:-1:-1");  // truncating division, as printf shows it
    // The short form has no hours, so the same time shows 162 minutes, 2 * 60 + 42.
    EXPECT_EQ(millisecond2shorttime(9769499), "162:49.499");
    EXPECT_EQ(millisecond2shorttime(5), "0:00.005");
    EXPECT_EQ(millisecond2time(0), "0:00:00.000");
    EXPECT_EQ(millisecond2time(9769499), "2:42:49.499");
    // The largest 32-bit unsigned value must be treated as unsigned; read as signed it would be
    // -1. It is 1193 hours, 2 minutes and 47.295 seconds.
    EXPECT_EQ(millisecond2time(4294967295u), "1193:02:47.295");
}

}  // namespace
}  // namespace vivuzaderez
