#include "utility/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vivuzaderez {
namespace {

using Texts = std::vector<std::string>;

TEST(Csv, SeparatorAndQuoteSets) {
    struct {
        std::string text, separators;
    } const separatorcases[] = {
        {",;:\t", ",;:\t"},
        {"a;b ;", ";;"},     // letters and blanks drop out, duplicates stay
        {"\"'x1", ",;:\t"},  // nothing usable: the default
        {std::string("\0|\xA6", 3), "|"},
        {"\x01", "\x01"},  // a control byte that is no blank separates
    };
    for (const auto& testcase : separatorcases) {
        EXPECT_EQ(csvseparatorchars(testcase.text), testcase.separators) << testcase.text;
    }
    EXPECT_EQ(csvquotechars("\"'"), "\"");
    EXPECT_EQ(csvquotechars("'"), "\"'");
    EXPECT_EQ(csvquotechars(""), "\"'");
    EXPECT_EQ(csvquotechars("x\"y\""), "\"\"");
}

TEST(Csv, SplitLines) {
    struct {
        std::string text, quotes;
        Texts records;
    } const cases[] = {
        {" \"ab \"\"  ' \", 'a long line\r\nends here'\n123;januar;;",
         "\"'",
         {" \"ab \"\"  ' \", 'a long line", "ends here'", "123;januar;;"}},
        {"a;b;\n\"c\nd\";\"e f\";", "\"'", {"a;b;", "\"c\nd\";\"e f\";"}},
        {"", "\"'", {}},
        {"a\r\r\r\nb", "\"'", {"a", "b"}},  // CRs, then one LF
        {"a\r\n\nb", "\"'", {"a", "", "b"}},
        {"\n\r", "\"'", {"", ""}},  // nothing is skipped after an LF
        {"a\n", "\"'", {"a"}},
        // Without a double quote in the quote text both quotes count, until the first one seen
        // narrows the set: here the double quote no longer quotes, the single one goes on to.
        {"'x\ny'\n\"p\"\nq'\n'", "", {"'x\ny'", "\"p\"", "q'\n'"}},
    };
    for (const auto& testcase : cases) {
        Texts records{"stale"};
        splitcsvlines(testcase.text, records, testcase.quotes);
        EXPECT_EQ(records, testcase.records) << testcase.text;
    }
}

TEST(Csv, ParseLine) {
    struct {
        std::string line, separators, quotes;
        bool ok;
        Texts fields;
        std::string error;
    } const cases[] = {
        {"  \t \"1, \"\"2\"\", 3\", \",;\t:\r\n\"\r\n",
         ",;:",
         "\"'",
         true,
         {"1, \"2\", 3", ",;\t:\r\n"},
         ""},
        {"a;b,c", ",;\t", "\"'", true, {"a", "b,c"}, ""},
        {"\"abc", ",;:\t", "\"'", false, {}, "missing ending quote"},
        {"a,b\nc", ",;:\t", "\"'", false, {"a"}, "extra characters before end of line"},
        {"a,b,", ",;:\t", "\"'", true, {"a", "b"}, ""},
        {"a,,b", ",;:\t", "\"'", true, {"a", "", "b"}, ""},
        {"a;b;\"c d\"", ",;:\t", "\"'", true, {"a", "b", "c d"}, ""},
        {"a,b \r\n  ", ",;:\t", "\"'", true, {"a", "b "}, ""},
        {"", ",;:\t", "\"'", true, {}, ""},
        // A quoted empty last field is a field.
        {"a,\"\"", ",;:\t", "\"'", true, {"a", ""}, ""},
        // Blanks before an opening quote vanish, other text before it stays; blanks after the
        // closing quote are kept.
        {" x \"y\" ,z", ",", "\"'", true, {"xy ", "z"}, ""},
        // The quote text of the usual callers leaves the single quote alone.
        {"O'Brien,x", ",;:\t", "\"'", true, {"O'Brien", "x"}, ""},
        {"a,'b,c'", ",", "\"'", true, {"a", "'b", "c'"}, ""},
        // Without a double quote in the quote text both quotes count, and a quote inside an
        // unquoted field opens a quote.
        {"O'Brien,x", ",;:\t", "", false, {}, "missing ending quote"},
        {"a,'b,c'", ",", "'", true, {"a", "b,c"}, ""},
        {"'a\"b',\"c\"", ",", "", true, {"a\"b", "\"c\""}, ""},
    };
    for (const auto& testcase : cases) {
        Texts fields{"stale"};
        std::string error = "stale";
        EXPECT_EQ(parsecsvline(testcase.line, fields, testcase.separators, testcase.quotes, error),
                  testcase.ok)
            << testcase.line;
        EXPECT_EQ(fields, testcase.fields) << testcase.line;
        EXPECT_EQ(error, testcase.error) << testcase.line;
    }
}

TEST(Csv, MakeFieldAndLine) {
    struct {
        std::string separators, value, field;
    } const fields[] = {
        {",", "abc", "abc"},
        {",", "a\"b", "\"a\"\"b\""},
        {",", "it's", "\"it's\""},
        {",", "a,b", "\"a,b\""},
        {";", "a,b", "a,b"},
        {",", "a\tb", "\"a\tb\""},
        {",", "\xE4\xF6", "\xE4\xF6"},  // bytes of 0x80 or more alone never quote
        {",", "", ""},
    };
    for (const auto& testcase : fields) {
        EXPECT_EQ(makecsvfield(testcase.separators, testcase.value), testcase.field)
            << testcase.value;
    }
    struct {
        Texts values;
        char separator;
        std::string line;
    } const lines[] = {
        {{"a", "b c", "d"}, ',', "a,\"b c\",d\n"},
        {{"a", "b\"c"}, ',', "a,\"b\"\"c\"\n"},
        {{"a", "b"}, 'x', "a,b\n"},
        {{"a", "b"}, '\0', "a,b\n"},
        {{"a", "b"}, '\xA6', "a,b\n"},
        {{"a", "b"}, ' ', "a,b\n"},
        {{"a", "b;"}, ';', "a;\"b;\"\n"},
        {{"a", "b"}, '\t', "a\tb\n"},
        {{"a", "b"}, '|', "a|b\n"},
        {{}, ';', "\n"},
    };
    for (const auto& testcase : lines) {
        EXPECT_EQ(makecsvline(testcase.values, testcase.separator), testcase.line)
            << testcase.separator;
    }
}

TEST(Csv, WrittenLinesReadBack) {
    const Texts values = {"plain",      "with blank", "quote \" inside", "",
                          "semi;colon", "it's",       "\xC4rger"};
    for (const char separator : {',', ';', '\t', ':'}) {
        const std::string line = makecsvline(values, separator);
        Texts fields;
        std::string error;
        ASSERT_TRUE(parsecsvline(line, fields, std::string(1, separator), "\"", error)) << line;
        EXPECT_EQ(fields, values) << line;
    }
}

TEST(Csv, StripQuotes) {
    EXPECT_EQ(stripquotes("\"abc\"", '"'), "abc");
    EXPECT_EQ(stripquotes("\"", '"'), "\"");
    EXPECT_EQ(stripquotes("\"\"", '"'), "");
    EXPECT_EQ(stripquotes("\"\"x\"\"", '"'), "\"x\"");  // one pair only
    EXPECT_EQ(stripquotes("'abc'", '"'), "'abc'");
    EXPECT_EQ(stripquotes("\"abc", '"'), "\"abc");
}

}  // namespace
}  // namespace vivuzaderez
