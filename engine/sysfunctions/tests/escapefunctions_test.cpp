// Escaping, quoting and CSV: the escape form at its byte boundaries, unquoting only what starts
// with a quote, the separator and quote rules of the CSV lines, and the suite's cases.
#include "engine/sysfunctions/escapefunctions.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/sysfunctions/tests/systemcall.h"
#include "engine/testsupport/scriptrun.h"

using namespace ostrel;
using namespace ostrel::calltest;

namespace {

std::string bytes(const char* text, size_t size) {
    return std::string(text, size);
}

TEST(EscapeFunctions, SuiteCases) {
    ostrel::testing::expectscripts({
        {"sysfuncescapestring1", "escapestring('\\'\\r\\n\\\\\xFC')", "\\'\\r\\n\\\\\xFC"},
        {"sysfuncquotestring1", "quotestring('hello \"world')", "'hello \\\"world'"},
        {"makecsvline1", "var vec = ['a','b c','d'];makecsvline(vec,',');", "a,\"b c\",d\n"},
        {"parsecsvline1", "join('|', parsecsvline('a;b;\"c d\"'));", "a|b|c d"},
        {"splitcsvlines1", "join('|', splitcsvlines('a;b;\\n\"c\\nd\";\"e f\";'));",
         "a;b;|\"c\nd\";\"e f\";"},
    });
}

TEST(EscapeFunctions, EscapeForms) {
    expectcalls({
        {"escapestring",
         {text(bytes("\x01\x1F\x7F\x80\xE9\xFF", 6))},
         "\\x01\\x1F\\x7F\\x80\\xE9\\xFF"},
        // The seven letters of the code page stay raw; UTF-8 is escaped byte by byte.
        {"escapestring", {text("\xE4\xF6\xFC\xDF\xC4\xD6\xDC")}, "\xE4\xF6\xFC\xDF\xC4\xD6\xDC"},
        {"escapestring", {text("\xC3\xBC")}, "\\xC3\\xBC"},
        {"escapestring", {text(bytes("a\0\tb\"", 5))}, "a\\0\\tb\\\""},
        {"escapestring", {number(-12)}, "-12"},
        {"escapestring", {missing()}, "string expected", true},
        {"quotestring", {text("")}, "''"},
        {"quotestring", {text("it's")}, "'it\\'s'"},
        {"unescapestring", {text("\\x41\\q\\0")}, bytes("A\\q\0", 4)},
        // An escape cut short stays as written, also a backslash at the very end.
        {"unescapestring", {text("a\\x4")}, "a\\x4"},
        {"unescapestring", {text("a\\")}, "a\\"},
        {"unescapestring", {text("\\X4a\\t")}, "J\t"},
        {"unquotestring", {text("abc")}, "abc"},
        {"unquotestring", {text("\\n")}, "\\n"},
        {"unquotestring", {text("'")}, "'"},
        {"unquotestring", {text("''")}, ""},
        {"unquotestring", {text("\"a\\tb\"")}, "a\tb"},
        // Starts with a quote, ends with another byte: both ends stay, the escapes go.
        {"unquotestring", {text("'a\\nb")}, "'a\nb"},
        {"unquotestring", {text("\"x'")}, "\"x'"},
    });
}

TEST(EscapeFunctions, QuoteRoundTrip) {
    std::string every;
    for (int byte = 0; byte < 256; ++byte) every += static_cast<char>(byte);
    const CallOutcome quotedtext = callbuiltin("quotestring", {text(every)});
    ASSERT_TRUE(quotedtext.ok);
    const CallOutcome back = callbuiltin("unquotestring", {quotedtext.value});
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.text, every);
}

TEST(EscapeFunctions, MakeCsvLine) {
    expectcalls({
        {"makecsvline", {list({text("a"), text("b c"), text("d")}), text(",")}, "a,\"b c\",d\n"},
        {"makecsvline", {list({}), text(";")}, "\n"},
        {"makecsvline", {list({text("x"), text("y")}), text("")}, "x,y\n"},
        // Only the first byte separates; a letter, a blank or a quote falls back to a comma.
        {"makecsvline", {list({text("a"), text("b")}), text(";,")}, "a;b\n"},
        {"makecsvline", {list({text("a"), text("b")}), text("x")}, "a,b\n"},
        {"makecsvline", {list({text("a"), text("b")}), text(" ")}, "a,b\n"},
        {"makecsvline", {list({text("a"), text("b")}), text("\t")}, "a\tb\n"},
        {"makecsvline",
         {list({text("a\"b"), text("it's"), text("x;y"), text("")}), text(";")},
         "\"a\"\"b\";\"it's\";\"x;y\";\n"},
        {"makecsvline", {list({text("\xFC"), number(5), nullvalue()}), text(",")}, "\xFC,5,\n"},
        {"makecsvline", {nullvalue(), text(";")}, "\n"},
        {"makecsvline", {missing(), text(";")}, "\n"},
        {"makecsvline", {number(5), text(",")}, "cannot cast value to vector", true},
        {"makecsvline", {text(""), text(";")}, "cannot cast value to vector", true},
        {"makecsvline", {list({}), missing()}, "string expected", true},
    });
    // A structure indexed 0..n-1 gives its members in index order.
    ostrel::testing::expectscripts(
        {{"t", "var s = {'1': 'b', '0': 'a'}; makecsvline(s, ',')", "a,b\n"}});
}

TEST(EscapeFunctions, ParseCsvLine) {
    expectcalls({
        {"parsecsvline", {text("a;b;\"c d\"")}, "['a','b','c d']"},
        // The first separator found serves for the whole line.
        {"parsecsvline", {text("a;b,c")}, "['a','b,c']"},
        {"parsecsvline", {text("a\tb:c")}, "['a','b:c']"},
        {"parsecsvline", {text("a,,b")}, "['a','','b']"},
        {"parsecsvline", {text("a,b,")}, "['a','b']"},
        {"parsecsvline", {text("\"x,y\",\"q\"\"r\"")}, "['x,y','q\\\"r']"},
        {"parsecsvline", {text("a|b,c"), text("|")}, "['a','b,c']"},
        {"parsecsvline", {text("a;b,c"), text("")}, "['a','b,c']"},
        {"parsecsvline", {text("a,b\r\n  ")}, "['a','b']"},
        {"parsecsvline", {text("a,\"b")}, "missing ending quote", true},
        {"parsecsvline", {text("a,b\nc")}, "extra characters before end of line", true},
        {"parsecsvline", {missing()}, "string expected", true},
    });
}

TEST(EscapeFunctions, SplitCsvLines) {
    expectcalls({
        {"splitcsvlines",
         {text("a;b;\n\"c\nd\";\"e f\";")},
         "['a;b;','\\\"c\\nd\\\";\\\"e f\\\";']"},
        {"splitcsvlines", {text("a\n\nb")}, "['a','','b']"},
        {"splitcsvlines", {text("a\n")}, "['a']"},
        {"splitcsvlines", {text("a\r\r\nb\r\n\nc")}, "['a','b','','c']"},
        {"splitcsvlines", {text("'x\ny'\nz")}, "['\\'x\\ny\\'','z']"},
        {"splitcsvlines", {text("")}, "[]"},
        {"splitcsvlines", {missing()}, "string expected", true},
    });
}

}  // namespace
