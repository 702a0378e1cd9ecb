// sprintf, the print family and logmessage: the format engine reads its own format (32-bit
// integers, letters outside "duxXcfs" refused, a missing value leaving the
// rest of the format as written, every conversion limited), the print rows write to their
// stream and only the line rows flush, and logmessage logs through the context.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/sysfunctions/printfunctions.h"
#include "engine/sysfunctions/tests/systemcall.h"
#include "engine/testsupport/scriptrun.h"
#include "engine/values/object.h"

namespace ostrel::calltest {
namespace {

TEST(PrintFunctions, SprintfConversions) {
    expectscripts({
        {"sprintf('%05d-%s=%c%5.3f', 23, 'tax', 43, 3.14)", "00023-tax=+3.140"},
        {"sprintf('%0*d-%s=%c%*.*f', 5, 23, 'tax', 43, 5, 3, 3.14)", "00023-tax=+3.140"},
        {"sprintf('%04X %03x', 63, 0x2A)", "003F 02a"},
        {"sprintf('%4.3f', 3.1415927) == (string)('3.142')", "1"},
        // Integers are the low 32 bits: signed for d, unsigned for u, x and X.
        {"sprintf('%d', 4294967297)", "1"},
        {"sprintf('%d', 2147483648)", "-2147483648"},
        {"sprintf('%u', -1)", "4294967295"},
        {"sprintf('%x|%X', -1, 3054)", "ffffffff|BEE"},
        {"sprintf('%d', '3.9')", "3"},
        // %c writes the low 8 bits.
        {"sprintf('%c', 321)", "A"},
        {"strlen(sprintf('a%cb', 0))", "3"},
        {"strlen(sprintf('%s', 'a' + chr(0) + 'b'))", "3"},
        // Flags, widths and precisions as in C.
        {"sprintf('%-5d|%+d|%+d|%05d|%.3d|%5.3d|%.0d|', 7, 7, -7, -7, 7, 7, 0)",
         "7    |+7|-7|-0007|007|  007||"},
        {"sprintf('%+u %+x %-4x|', 5, 255, 10)", "5 ff a   |"},
        {"sprintf('%s|%-5s|%5s|%.2s|%05s', 'abc', 'ab', 'ab', 'xyz', 'ab')",
         "abc|ab   |   ab|xy|   ab"},
        {"sprintf('%05c|%-3c|', 65, 66)", "    A|B  |"},
        {"sprintf('%f|%.0f|%.f|%+.1f|%08.2f|%-7.1f|', 1.5, 2.5, 3.5, 2, -3.14159, 2)",
         "1.500000|2|4|+2.0|-0003.14|2.0    |"},
        // A negative star width aligns left; a negative star precision counts as none.
        {"sprintf('%*d|%-*d|%.*f', -4, 1, 3, 2, -1, 2.5)", "1   |2  |2.500000"},
        {"sprintf('%.*s', 2, 'abcdef')", "ab"},
        {"sprintf('100%%')", "100%"},
        {"sprintf('x')", "x"},
        {"sprintf('%d', 1, 2, 3)", "1"},
        // No value left: the rest of the format stays as written, whatever it holds.
        {"sprintf('%d %d', 7)", "7 %d"},
        {"sprintf('%d %e %%', 7)", "7 %e %%"},
        {"sprintf('abc %')", "abc %"},
        {"sprintf('%*.*d|', 1, 2)", "%*.*d|"},
        // The result is a text of type string: + joins it instead of adding.
        {"sprintf('%d', 5) + 1", "51"},
    });
}

TEST(PrintFunctions, SprintfRefusals) {
    expectscripts({
        {"sprintf('')", "t Line 1 Col 1 sprintf requires format parameter as first argument"},
        {"sprintf(null, 1)", "t Line 1 Col 1 sprintf requires format parameter as first argument"},
        {"sprintf('% d', 1)", "t Line 1 Col 1 invalid sprintf format character:  "},
        {"sprintf('%#x', 1)", "t Line 1 Col 1 invalid sprintf format character: #"},
        {"sprintf('%e', 1)", "t Line 1 Col 1 invalid sprintf format character: e"},
        {"sprintf('%g', 1)", "t Line 1 Col 1 invalid sprintf format character: g"},
        {"sprintf('%i', 1)", "t Line 1 Col 1 invalid sprintf format character: i"},
        {"sprintf('%ld', 1)", "t Line 1 Col 1 invalid sprintf format character: l"},
        {"sprintf('%5', 1)", "t Line 1 Col 1 invalid sprintf format character: "},
        // Characters of the flag run out of C's order of flags, width and precision.
        {"sprintf('%1.2.3d', 1)", "t Line 1 Col 1 invalid sprintf format character: ."},
        {"sprintf('%5-d', 1)", "t Line 1 Col 1 invalid sprintf format character: -"},
        {"sprintf('%**d', 1, 2, 3)", "t Line 1 Col 1 invalid sprintf format character: *"},
        {"sprintf('%***d', 1, 2, 3, 4)", "t Line 1 Col 1 too many format * arguments"},
        {"sprintf('%d', 'x')", "t Line 1 Col 1 long value expected"},
        {"sprintf('%f', 'x')", "t Line 1 Col 1 double value expected"},
        {"sprintf('%c', 'x')", "t Line 1 Col 1 long value expected"},
        {"sprintf('%*d', 'w', 1)", "t Line 1 Col 1 long value expected"},
        // Every conversion is limited to 16 MB.
        {"strlen(sprintf('%*d', 16777216, 1))", "16777216"},
        {"sprintf('%*d', 16777217, 1)", "t Line 1 Col 1 sprintf conversion too large"},
        {"sprintf('%2147483647d', 1)", "t Line 1 Col 1 sprintf conversion too large"},
        {"sprintf('%99999999999999999999999d', 1)", "t Line 1 Col 1 sprintf conversion too large"},
        {"sprintf('%.16777217s', 'a')", "t Line 1 Col 1 sprintf conversion too large"},
        {"sprintf('%.16777000f', 1e300)", "t Line 1 Col 1 sprintf conversion too large"},
    });
}

struct PrintCase {
    const char* script;
    const char* result;
    const char* output;
    const char* errors;
};

TEST(PrintFunctions, PrintRowsWriteToTheirStream) {
    const PrintCase cases[] = {
        {"print('abcdef'+'ghijklmnopqrst'+'uvwxyz\\n')", "1", "abcdefghijklmnopqrstuvwxyz\n", ""},
        {"println('abcdef'+'ghijklmnopqrst'+'uvwxyz')", "1", "abcdefghijklmnopqrstuvwxyz\n", ""},
        {"printf('%04X %03x', 63, 0x2A)", "1", "003F 02a", ""},
        {"print('abcdef','ghijklmnopqrst','uvwxyz\\n')", "1", "abcdefghijklmnopqrstuvwxyz\n", ""},
        {"println()", "1", "\n", ""},
        {"print('hello')", "1", "hello", ""},
        {"println('hello')", "1", "hello\n", ""},
        {"printerror('abcdef'+'ghijklmnopqrst'+'uvwxyz\\n')", "1", "",
         "abcdefghijklmnopqrstuvwxyz\n"},
        {"printerrorln('abcdef'+'ghijklmnopqrst'+'uvwxyz')", "1", "",
         "abcdefghijklmnopqrstuvwxyz\n"},
        {"printerrorf('%04X %03x', 63, 0x2A)", "1", "", "003F 02a"},
        {"printerror('abcdef','ghijklmnopqrst','uvwxyz\\n')", "1", "",
         "abcdefghijklmnopqrstuvwxyz\n"},
        {"printerrorln()", "1", "", "\n"},
        {"printerror('hello')", "1", "", "hello"},
        {"printerrorln('hello')", "1", "", "hello\n"},
        {"print('a', null, 1, [2, 3], '')", "1", "a1[2,3]", ""},
        {"println('', null)", "1", "\n", ""},
        {"printf('%d %d', 7)", "1", "7 %d", ""},
        // A failing format prints nothing; what was printed before stays.
        {"print('a'); printf('%q', 1)",
         "<error> t Line 1 Col 13 invalid printf(format,...) format character: q", "a", ""},
        {"printf('')",
         "<error> t Line 1 Col 1 printf(format,...) requires format parameter "
         "as first argument",
         "", ""},
        {"printerrorf('%e', 1)",
         "<error> t Line 1 Col 1 invalid printerrorf(format,...) format character: e", "", ""},
    };
    for (const PrintCase& testcase : cases) {
        const testing::ScriptRun run = testing::runtestscript(testcase.script);
        EXPECT_EQ(run.result, testcase.result) << testcase.script;
        EXPECT_EQ(run.output, testcase.output) << testcase.script;
        EXPECT_EQ(run.errors, testcase.errors) << testcase.script;
    }
}

TEST(PrintFunctions, OnlyLineRowsFlush) {
    const testing::ScriptRun plain = testing::runtestscript(
        "print('a'); printf('%d', 1); printerror('b'); "
        "printerrorf('%d', 2)");
    EXPECT_EQ(plain.output, "a1");
    EXPECT_EQ(plain.errors, "b2");
    EXPECT_EQ(plain.outputflushes, 0);
    EXPECT_EQ(plain.errorflushes, 0);
    const testing::ScriptRun lines =
        testing::runtestscript("println('a'); println(); printerrorln('b')");
    EXPECT_EQ(lines.outputflushes, 2);
    EXPECT_EQ(lines.errorflushes, 1);
}

TEST(PrintFunctions, PrintSkipsEmptyHolders) {
    std::ostringstream stream;
    OstrelObjectPtr result;
    std::string error = "stale";
    ASSERT_TRUE(printhandler({text("a"), missing(), text("b")}, "print(format,...)", &stream,
                             result, error));
    EXPECT_EQ(stream.str(), "ab");
    EXPECT_EQ(result->tostring(), "1");
    EXPECT_EQ(error, "");
}

TEST(PrintFunctions, LogmessageLogsThroughTheContext) {
    const testing::ScriptRun run = testing::runtestscript("logmessage('hello world');");
    EXPECT_EQ(run.result, "hello world");
    EXPECT_EQ(run.logged, std::vector<std::string>{"hello world"});
    const testing::ScriptRun joined = testing::runtestscript("logmessage('12', null, 3) + 1");
    // The logged text's type comes from its text, so the number adds.
    EXPECT_EQ(joined.result, "124");
    EXPECT_EQ(joined.logged, std::vector<std::string>{"123"});
    EXPECT_EQ(joined.output, "");
}

}  // namespace
}  // namespace ostrel::calltest
