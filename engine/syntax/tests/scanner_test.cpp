// The scanner as a table of script text -> token listing (or the error's full text), and the
// position and token-name texts it prints with.
#include <gtest/gtest.h>

#include <string>

#include "engine/syntax/scriptscanner.h"
#include "engine/values/scripterror.h"
#include "utility/translatable.h"

namespace ostrel {
namespace {

// The listing as the console's scan option prints it; an error ends it with "<error> " and the
// error's full text, marked when it is not fatal.
std::string listing(const std::string& text, const std::string& name = "") {
    // The empty default name matters to the table below: its rows expect lines that start directly
    // with L1C1, while a named source puts its name and a blank in front.
    ScriptSource source;
    source.name = name;
    source.settext(text);
    ScriptScanner scanner(source);
    std::string out;
    try {
        // The reset call makes the first token current, so the loop body runs once per token and
        // the end of text adds no line. Both reset and nexttoken can throw and both run inside the
        // try block. Lines gathered before a bad token therefore stay in the result: "a $" gives
        // the line for a, then the error.
        for (scanner.reset(); scanner.tokentype != token::endoffile; scanner.nexttoken()) {
            out += scanner.tokenlistingline() + "\n";
        }
    } catch (const OstrelErrorException& error) {
        // No expected text in this document contains the "not fatal" mark, so a row that expects
        // an error also checks that the error is fatal.
        out += "<error> " + error.getfulltext() + (error.fatal ? "" : " (not fatal)");
    }
    return out;
}

// Both fields are plain C strings, so a text ends at its first zero byte. Scripts that contain one
// can't be rows here and have their own test with explicit lengths.
struct ScanCase {
    const char* text;
    const char* expected;
};

// Lines and columns count from 1, and a token with several parts is placed at its start: "
// __multiline__(" is reported at column 4, not at its quote. Decimal numbers keep their spelling
// (00 stays 00, 2E+7 stays 2E+7), while hexadecimal ones are printed as signed 64-bit decimals, so
// 0xFFFFFFFFFFFFFFFF becomes -1. A kind name equal to the token's text is printed once, which is
// why 'LITERAL' lists as just LITERAL, and an empty literal leaves a blank at the line's end.
// Backslashes are doubled for C++: the row with \\x41 scans \x41.
const ScanCase scancases[] = {
    // Empty texts and comments only.
    {"", ""},
    {"  \t\r\n // line comment\n /* block */ /*/ ", ""},
    {"/*/ x", "L1C5 IDENTIFIER x\n"},
    {"a // rest\nb", "L1C1 IDENTIFIER a\nL2C1 IDENTIFIER b\n"},
    // Operators longest first, and what they are not.
    {"a=&b", "L1C1 IDENTIFIER a\nL1C2 =&\nL1C4 IDENTIFIER b\n"},
    {"a = &b", "L1C1 IDENTIFIER a\nL1C3 =\nL1C5 &\nL1C6 IDENTIFIER b\n"},
    {"a=~b!~c", "L1C1 IDENTIFIER a\nL1C2 =~\nL1C4 IDENTIFIER b\nL1C5 !~\nL1C7 IDENTIFIER c\n"},
    {"x=-1", "L1C1 IDENTIFIER x\nL1C2 =\nL1C3 -\nL1C4 NUMBER 1\n"},
    {"!= %= && &= *= /= ^= |= ++ += -- -= .. ... << <<= <= == >= >> >>= ||",
     "L1C1 !=\nL1C4 %=\nL1C7 &&\nL1C10 &=\nL1C13 *=\nL1C16 /=\nL1C19 ^=\nL1C22 |=\n"
     "L1C25 ++\nL1C28 +=\nL1C31 --\nL1C34 -=\nL1C37 ..\nL1C40 ...\nL1C44 <<\nL1C47 <<=\n"
     "L1C51 <=\nL1C54 ==\nL1C57 >=\nL1C60 >>\nL1C63 >>=\nL1C67 ||\n"},
    {"!%&()*+,-./:;< =>?[]^{|}~",
     "L1C1 !\nL1C2 %\nL1C3 &\nL1C4 (\nL1C5 )\nL1C6 *\nL1C7 +\nL1C8 ,\nL1C9 -\nL1C10 .\n"
     "L1C11 /\nL1C12 :\nL1C13 ;\nL1C14 <\nL1C16 =\nL1C17 >\nL1C18 ?\nL1C19 [\nL1C20 ]\n"
     "L1C21 ^\nL1C22 {\nL1C23 |\nL1C24 }\nL1C25 ~\n"},
    {"....", "L1C1 ...\nL1C4 .\n"},
    // Numbers.
    {"1..5", "L1C1 NUMBER 1\nL1C2 ..\nL1C4 NUMBER 5\n"},
    {"1.5e-3 1e5 2E+7 1.e5 3e",
     "L1C1 NUMBER 1.5e-3\nL1C8 NUMBER 1e5\nL1C12 NUMBER 2E+7\n"
     "L1C17 NUMBER 1\nL1C18 .\nL1C19 IDENTIFIER e5\n"
     "L1C22 NUMBER 3\nL1C23 IDENTIFIER e\n"},
    {"12abc", "L1C1 NUMBER 12\nL1C3 IDENTIFIER abc\n"},
    {"0x1F 0X10 0x 0xFFFFFFFFFFFFFFFF 0x000000000000000008000000000000000",
     "L1C1 NUMBER 31\nL1C6 NUMBER 16\nL1C11 NUMBER 0\nL1C14 NUMBER -1\n"
     "L1C33 NUMBER -9223372036854775808\n"},
    // Beyond 64 bits, leading zeros aside.
    {"x 0x10000000000000000",
     "L1C1 IDENTIFIER x\n<error> Line 1 Col 3 invalid syntax: hexadecimal number too large"},
    {"0x010000000000000001", "<error> Line 1 Col 1 invalid syntax: hexadecimal number too large"},
    {"0x1_", "L1C1 NUMBER 1\nL1C4 IDENTIFIER _\n"},
    {"00x1", "L1C1 NUMBER 00\nL1C3 IDENTIFIER x1\n"},
    {"x 0x1g",
     "L1C1 IDENTIFIER x\n<error> Line 1 Col 3 invalid syntax: invalid character found: g"},
    // Names and keywords.
    {"a::b::c ::x _a1", "L1C1 IDENTIFIER a::b::c\nL1C9 IDENTIFIER ::x\nL1C13 IDENTIFIER _a1\n"},
    {"a:b", "L1C1 IDENTIFIER a\nL1C2 :\nL1C3 IDENTIFIER b\n"},
    {"a:::b", "<error> Line 1 Col 1 invalid syntax: invalid namespace in identifier"},
    {"a::", "<error> Line 1 Col 1 invalid syntax: invalid namespace in identifier"},
    {" ::", "<error> Line 1 Col 2 invalid syntax: invalid namespace in identifier"},
    {"var spaceA::::x;",
     "L1C1 VARIABLE var\n<error> Line 1 Col 5 invalid syntax: invalid namespace in identifier"},
    {"var spaceA::x:: ;",
     "L1C1 VARIABLE var\n<error> Line 1 Col 5 invalid syntax: invalid namespace in identifier"},
    {"If NULL iffy", "L1C1 IDENTIFIER If\nL1C4 IDENTIFIER NULL\nL1C9 IDENTIFIER iffy\n"},
    {"auto break case catch continue default do else false for foreach function goto if in",
     "L1C1 AUTO auto\nL1C6 BREAK break\nL1C12 CASE case\nL1C17 CATCH catch\n"
     "L1C23 CONTINUE continue\nL1C32 DEFAULT default\nL1C40 DO do\nL1C43 ELSE else\n"
     "L1C48 FALSE false\nL1C54 FOR for\nL1C58 FOREACH foreach\nL1C66 FUNCTION function\n"
     "L1C75 GOTO goto\nL1C80 IF if\nL1C83 IN in\n"},
    {"last next null repeat return switch true try undef until var while",
     "L1C1 LAST last\nL1C6 NEXT next\nL1C11 NULL null\nL1C16 REPEAT repeat\n"
     "L1C23 RETURN return\nL1C30 SWITCH switch\nL1C37 TRUE true\nL1C42 TRY try\n"
     "L1C46 UNDEFINE undef\nL1C52 UNTIL until\nL1C58 VARIABLE var\nL1C62 WHILE while\n"},
    // Invalid bytes outside literals.
    {"#", "<error> Line 1 Col 1 invalid syntax: invalid character found: #"},
    {"a $", "L1C1 IDENTIFIER a\n<error> Line 1 Col 3 invalid syntax: invalid character found: $"},
    {"`", "<error> Line 1 Col 1 invalid syntax: invalid character found: `"},
    {"\\", "<error> Line 1 Col 1 invalid syntax: invalid character found: \\"},
    {"@", "<error> Line 1 Col 1 invalid syntax: invalid character found: @"},
    {"\xE4", "<error> Line 1 Col 1 invalid syntax: invalid character found: \xE4"},
    {"\v", "<error> Line 1 Col 1 invalid syntax: invalid character found: \v"},
    // Literals: each quote closes only itself.
    {"'it''s' \"it's\"", "L1C1 LITERAL it\nL1C5 LITERAL s\nL1C9 LITERAL it's\n"},
    {"'LITERAL' ''", "L1C1 LITERAL\nL1C11 LITERAL \n"},
    {"\"abc\nx", "<error> Line 1 Col 1 invalid syntax: string is not ending before end of line"},
    {"x \"abc\r\"",
     "L1C1 IDENTIFIER x\n<error> Line 1 Col 3 invalid syntax: string is not ending before end of "
     "line"},
    {"'abc", "<error> Line 1 Col 1 invalid syntax: string is not ending before end of line"},
    // Escapes.
    {"'\\\"\\'\\\\\\b\\f\\n\\r\\t'", "L1C1 LITERAL \"'\\\b\f\n\r\t\n"},
    {"'\\x41\\x4a' '\\x414' '\\X7e'", "L1C1 LITERAL AJ\nL1C12 LITERAL A4\nL1C20 LITERAL ~\n"},
    {"'\\x{41}' '\\x{0000000000000041}' '\\x{fF}'",
     "L1C1 LITERAL A\nL1C10 LITERAL A\nL1C33 LITERAL \xFF\n"},
    {"'\\x{100}'", "<error> Line 1 Col 1 invalid syntax: \\xHH too large"},
    {"'\\x{10000000001}'", "<error> Line 1 Col 1 invalid syntax: \\xHH too large"},
    {"'\\x{41'", "<error> Line 1 Col 1 invalid syntax: \\x{ missing closing }"},
    {"'\\x{", "<error> Line 1 Col 1 invalid syntax: \\x{ missing closing }"},
    {"'\\xyz' '\\x{}' '\\X{}'", "L1C1 LITERAL \\xyz\nL1C8 LITERAL \\x{}\nL1C15 LITERAL \\X{}\n"},
    {"'\\0\\q'", "L1C1 LITERAL 0q\n"},
    {"'ab\\", "<error> Line 1 Col 1 invalid syntax: string is not ending before end of line"},
    // Literal directives.
    {"__multiline__(\"a\nb\")", "L1C1 LITERAL a\nb\n"},
    {"__multiline__(\"a\r\nb\rc\")", "L1C1 LITERAL a\nb\rc\n"},
    {"__multiline__ /* c */ ( // c\n 'x' /* c */ )", "L1C1 LITERAL x\n"},
    {"   __multiline__('hello\nworld   ",
     "<error> Line 1 Col 4 invalid syntax: __multiline__ string is not ending before end of code"},
    {"__noescape__('a\\nb')", "L1C1 LITERAL a\\nb\n"},
    {"__multiline__(__noescape__('C:\\temp'))", "L1C1 LITERAL C:\\temp\n"},
    {"__noescape__(__escape__('\\t'))", "L1C1 LITERAL \t\n"},
    {"__multiline__(__singleline__('a\nb'))",
     "<error> Line 1 Col 1 invalid syntax: string is not ending before end of line"},
    {"__multiline__() __noescape__( )", "L1C1 LITERAL \nL1C17 LITERAL \n"},
    {"__multiline__ 'x'", "<error> Line 1 Col 1 invalid syntax: __multiline__ missing ("},
    {"__multiline__x", "<error> Line 1 Col 1 invalid syntax: __multiline__ missing ("},
    {"__noescape__", "<error> Line 1 Col 1 invalid syntax: __noescape__ missing ("},
    {"__escape__ x", "<error> Line 1 Col 1 invalid syntax: __escape__ missing ("},
    {"__singleline__", "<error> Line 1 Col 1 invalid syntax: __singleline__ missing ("},
    {"__multiline__('a' 'b')",
     "<error> Line 1 Col 1 invalid syntax: __multiline__ string missing closing ) before end of "
     "code"},
    {"__noescape__('a'",
     "<error> Line 1 Col 1 invalid syntax: __noescape__ string missing closing )"},
    {"__escape__(x)", "<error> Line 1 Col 1 invalid syntax: __escape__ string missing closing )"},
    {"__singleline__('a';",
     "<error> Line 1 Col 1 invalid syntax: __singleline__ string missing closing ) before end of "
     "line"},
    {"__multi x", "L1C1 IDENTIFIER __multi\nL1C9 IDENTIFIER x\n"},
    // Unclosed block comments are reported at the token before them.
    {"/* never closed",
     "<error> Line 1 Col 1 invalid syntax: block comment started in line 1 not closed by */"},
    {"x = 1; /* open",
     "L1C1 IDENTIFIER x\nL1C3 =\nL1C5 NUMBER 1\nL1C6 ;\n"
     "<error> Line 1 Col 6 invalid syntax: block comment started in line 1 not closed by */"},
    {"a\n\n  /* x *",
     "L1C1 IDENTIFIER a\n<error> Line 1 Col 1 invalid syntax: block comment started in line 3 not "
     "closed by */"},
    // Positions: CR LF is one line end, a lone CR returns to column 1, a tab is one column.
    {"a\r\nb\rc\td",
     "L1C1 IDENTIFIER a\nL2C1 IDENTIFIER b\nL2C1 IDENTIFIER c\nL2C3 IDENTIFIER d\n"},
};

TEST(Scanner, ListsTokensOrFailsAtTheToken) {
    // EXPECT_EQ records a failure and carries on, so one bad row doesn't hide the later ones. The
    // script text is added to the message because several rows share the same expected error.
    for (const ScanCase& testcase : scancases)
        EXPECT_EQ(listing(testcase.text), testcase.expected) << "text: " << testcase.text;
}

TEST(Scanner, ListingLinesCarryTheSourceName) {
    // The name leads each token line, and the columns stay those of the script: the name's length
    // doesn't shift them.
    EXPECT_EQ(listing("var x = 42;", "demo.ostrel"),
              "demo.ostrel L1C1 VARIABLE var\ndemo.ostrel L1C5 IDENTIFIER x\n"
              "demo.ostrel L1C7 =\ndemo.ostrel L1C9 NUMBER 42\ndemo.ostrel L1C11 ;\n");
    EXPECT_EQ(listing("x ^= 3", "s"), "s L1C1 IDENTIFIER x\ns L1C3 ^=\ns L1C6 NUMBER 3\n");
    // In an error the name comes after the "<error> " mark that listing adds, and it keeps its
    // directory part.
    EXPECT_EQ(listing("'open", "dir/demo.ostrel"),
              "<error> dir/demo.ostrel Line 1 Col 1 invalid syntax: string is not ending before "
              "end of line");
}

// A zero byte must not end the script unnoticed: outside a literal it is an invalid character,
// inside one an ordinary byte, and a comment passes over it.
TEST(Scanner, ZeroByteIsAnInvalidCharacterOutsideLiterals) {
    // The std::string fields are built with a length because the constructor taking only a C
    // string would stop at the first zero byte. The length must match the bytes: "a\0b c" is 5,
    // and the expected 35 is 17 for the literal's line plus 18 for the line of c. A wrong count
    // would cut the text or read past the array. In the error text the byte appears as two
    // characters, a backslash and a 0, so those expected texts need no length.
    struct {
        std::string text, expected;
    } const cases[] = {
        {std::string("a\0b c", 5),
         "L1C1 IDENTIFIER a\n<error> Line 1 Col 2 invalid syntax: invalid character found: \\0"},
        {std::string("x;\n\0", 4),
         "L1C1 IDENTIFIER x\nL1C2 ;\n<error> Line 2 Col 1 invalid syntax: invalid character "
         "found: \\0"},
        {std::string("'a\0b' c", 7), std::string("L1C1 LITERAL a\0b\nL1C7 IDENTIFIER c\n", 35)},
        {std::string("// \0\n/* \0 */ y", 14), "L2C9 IDENTIFIER y\n"},
        {std::string("'a\0", 3),
         "<error> Line 1 Col 1 invalid syntax: string is not ending before end of line"},
    };
    for (const auto& c : cases) EXPECT_EQ(listing(c.text), c.expected) << c.expected;
}

TEST(Scanner, EndOfTextRepeatsAndResetRewinds) {
    ScriptSource source;
    source.settext("a b");
    ScriptScanner scanner(source);
    // Before reset there is no current token and the kind already reads as end of text, so a loop
    // that forgot reset would see an empty script instead of the first token.
    EXPECT_EQ(scanner.tokentype, token::endoffile);
    EXPECT_EQ(scanner.reset(), token::identifier);
    // Reset leaves no real previous token: the kind before the first token reads as end of text.
    EXPECT_EQ(scanner.previoustokentype, token::endoffile);
    EXPECT_EQ(scanner.nexttoken(), token::identifier);
    // Each step moves the current token into the previous one, kind and position together. With b
    // current, the previous token is a at column 1.
    EXPECT_EQ(scanner.previoustokentype, token::identifier);
    EXPECT_EQ(scanner.previoustokenposition.column, 1);
    EXPECT_EQ(scanner.nexttoken(), token::endoffile);
    // Stepping past the end is allowed and changes nothing, so a caller may ask again without
    // checking.
    EXPECT_EQ(scanner.nexttoken(), token::endoffile);
    // The end lies one past the last character: "a b" has 3 characters, hence column 4.
    EXPECT_EQ(scanner.gettokenposition().column, 4);
    // Reset also works once the end has been reached and starts again at the first token.
    EXPECT_EQ(scanner.reset(), token::identifier);
    EXPECT_EQ(scanner.gettokentext(), "a");

    // No text was ever set here, and that scans as an empty script. The temporary source is gone
    // when the declaration ends, before reset runs, so the scanner must not depend on the caller's
    // source object staying alive.
    ScriptScanner notext{ScriptSource{}};
    EXPECT_EQ(notext.reset(), token::endoffile);
}

TEST(Scanner, ExpectSkipsOrNamesTheMissingKind) {
    ScriptSource source;
    source.settext("( x");
    ScriptScanner scanner(source);
    scanner.reset();
    // A matching expect consumes the token, so the x after the parenthesis becomes current.
    scanner.expect('(');
    EXPECT_EQ(scanner.gettokentext(), "x");
    // Both rounds use the same scanner and both must report column 3, so a failed expect has to
    // leave the current token in place. The braces around ')' make it a TokenType, since the list
    // needs a single element type.
    for (const TokenType kind : {TokenType{')'}, token::kwvar}) {
        try {
            scanner.expect(kind);
            // Without this line an expect that returned normally would let the test pass, as the
            // checks sit only in the catch block.
            ADD_FAILURE() << "expect passed";
        } catch (const OstrelErrorException& error) {
            EXPECT_TRUE(error.fatal);
            // A kind that is a single character is named by that character, a keyword by its
            // listing name: VARIABLE, not var.
            EXPECT_EQ(error.getfulltext(), "Line 1 Col 3 invalid syntax: missing " +
                                               std::string(kind == ')' ? ")" : "VARIABLE"));
        }
    }
}

TEST(Scanner, LabelAheadSkipsBlanksButNotComments) {
    struct Case {
        const char* text;
        bool label;
    };
    // Line ends count as blanks, so the colon may stand on a later line. In "lbl ::x" the colons
    // begin a name of their own and don't make lbl a label.
    for (const Case testcase :
         {Case{"lbl :x", true}, Case{"lbl\r\n\t:", true}, Case{"lbl /*c*/ :", false},
          Case{"lbl ::x", false}, Case{"lbl", false}, Case{"lbl ;", false}}) {
        ScriptSource source;
        source.settext(testcase.text);
        ScriptScanner scanner(source);
        // The question is asked with lbl as the current token, so reset has to come first.
        scanner.reset();
        EXPECT_EQ(scanner.islabelahead(), testcase.label) << testcase.text;
    }
}

TEST(TokenTypeName, NamesEveryKind) {
    // The kinds are given as bare numbers, so renumbering a token constant makes this test fail
    // even where the scanner itself would still agree with the constant.
    EXPECT_EQ(tokentypename(0), "Endoffile");
    EXPECT_EQ(tokentypename(34), "LITERAL");
    EXPECT_EQ(tokentypename(48), "NUMBER");
    EXPECT_EQ(tokentypename(105), "IDENTIFIER");
    EXPECT_EQ(tokentypename(86), "VARIABLE");
    EXPECT_EQ(tokentypename(245), "UNDEFINE");
    EXPECT_EQ(tokentypename(263), "^=");
    EXPECT_EQ(tokentypename(252), "||");
    EXPECT_EQ(tokentypename(261), "|=");
    EXPECT_EQ(tokentypename(77), "=~");
    // A named kind above 255 gives its own name, not its low 8 bits: 302 would otherwise be 46, a
    // single dot.
    EXPECT_EQ(tokentypename(302), "...");
    EXPECT_EQ(tokentypename(41), ")");
    EXPECT_EQ(tokentypename('+'), "+");
    // 256 + 44 is 300, and 300 & 255 is 44, the comma.
    EXPECT_EQ(tokentypename(256 + 44), ",");  // no name: the low 8 bits
}

TEST(ScriptPositionText, PrintsLineAndColumnWithOrWithoutTheName) {
    const ScriptPosition windows{3, 7, 0, "C:\\scripts\\demo.ostrel"};
    EXPECT_EQ(windows.totext(), "C:\\scripts\\demo.ostrel L3C7");
    // The short text drops all up to the last separator. Backslash, slash and colon each count as
    // one whatever the platform, so "c:x" shortens to x.
    EXPECT_EQ(windows.toshorttext(), "demo.ostrel L3C7");
    EXPECT_EQ(windows.linecolumntext(), "L3C7");
    EXPECT_EQ((ScriptPosition{12, 5, 0, "/home/u/x.ostrel"}).toshorttext(), "x.ostrel L12C5");
    EXPECT_EQ((ScriptPosition{1, 1, 0, "c:x"}).toshorttext(), "x L1C1");

    const ScriptPosition unnamed{1, 1, 0, ""};
    // Without a name the blank goes too, and the three texts are the same.
    EXPECT_EQ(unnamed.totext(), "L1C1");
    EXPECT_EQ(unnamed.toshorttext(), "L1C1");
    EXPECT_EQ(unnamed.linecolumntext(), "L1C1");
    // A short name that is empty gets no blank.
    EXPECT_EQ((ScriptPosition{2, 1, 0, "dir/"}).toshorttext(), "L2C1");

    EXPECT_EQ((ScriptPosition{0, 4, 0, "a"}).linecolumntext(), "");
    EXPECT_EQ((ScriptPosition{0, 4, 0, "a"}).totext(), "a ");
    EXPECT_EQ((ScriptPosition{0, 4, 0, ""}).totext(), "");
}

TEST(ScriptPositionText, TranslatesTheTwoLetters) {
    // Only texts asked for with the context "scriptscanner" get the angle brackets, so the
    // expected result also checks that L and C are passed with that context.
    struct Letters : vivuzaderez::VyPhraseTranslator {
        std::string translate(const std::string& text, const std::string& context) const override {
            return context == "scriptscanner" ? "<" + text + ">" : text;
        }
    } letters;
    // The translator is a global pointer and now points at a local object. It must be cleared
    // before this test ends, or later position texts would go through a destroyed object. Taking
    // the text first and comparing after the pointer is cleared keeps the translator installed for
    // that one call.
    vivuzaderez::currenttranslator = &letters;
    const std::string text = (ScriptPosition{2, 9, 0, "n"}).totext();
    vivuzaderez::currenttranslator = nullptr;
    // Name, blank and numbers stay as they are; just the two letters are translated, each by
    // itself.
    EXPECT_EQ(text, "n <L>2<C>9");
}

TEST(ScriptSourceText, SharesOneTextAndIsNeverNull) {
    ScriptSource source;
    // A source whose text was never set still gives an empty string, so readers need no null
    // check.
    EXPECT_EQ(source.gettext(), "");
    source.settext("first");
    // This copies the pointer, not the characters. The next settext must put a new string in place
    // instead of changing the old one, so whoever holds the earlier text still reads "first".
    const auto held = source.text;
    source.settext(std::string("second"));
    EXPECT_EQ(*held, "first");
    EXPECT_EQ(source.gettext(), "second");
    const ScriptSource copy = source;
    // Comparing addresses shows that copying a source shares its string; equal contents alone
    // would not prove that.
    EXPECT_EQ(copy.text.get(), source.text.get());
}

}  // namespace
}  // namespace ostrel
