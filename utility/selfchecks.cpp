// The library's self-checks. Each check is one line: its name, how the
// result is computed and what it must be. A check runs, and counts, only
// when the filter selects its name; the same name may appear more than once.
#include "utility/selfchecks.h"

#include <vector>

#include "platform/bstr.h"
#include "utility/csv.h"
#include "utility/dates.h"
#include "utility/escapes.h"
#include "utility/numbertext.h"
#include "utility/splitjoin.h"
#include "utility/stringbasics.h"
#include "utility/textconversions.h"
#include "utility/xmltag.h"

namespace vivuzaderez {

namespace {

// Runs the checks that the filter selects; the result is computed only for
// those.
class Checks {
public:
    // Keeps references to both arguments, so the test collector and the filter string must outlive
    // this object. The groups below meet this by building it as a local from their own parameters.
    Checks(vyunittest& tests, const std::string& filter) : tests_(tests), filter_(filter) {}

    template <class Compute>
    void text(const char* name, Compute compute, const std::string& expected) {
        // The callable runs inside the condition, so a check that is filtered out costs no library
        // call. The expected value is an ordinary argument and is built even when the name is not
        // selected.
        if (istestselected(filter_, name)) tests_.areequal(name, compute(), expected);
    }
    template <class Compute>
    void flag(const char* name, Compute compute, bool expected) {
        if (istestselected(filter_, name)) tests_.areequalbool(name, compute(), expected);
    }
    template <class Compute>
    void number(const char* name, Compute compute, int64_t expected) {
        // Results may be int32_t or size_t, as the callers below show, while the expected value is
        // int64_t so that one signature also covers -1 and large day counts.
        if (istestselected(filter_, name)) tests_.areequalvalues(name, compute(), expected);
    }

private:
    vyunittest& tests_;
    const std::string& filter_;
};

// Returns the fields by value so that a check can take size() or join() of them in a single
// expression.
std::vector<std::string> splitresult(const std::string& text, const std::string& separator) {
    std::vector<std::string> fields;
    split(text, separator, fields);
    return fields;
}

// Joins the records with a bar, which turns a whole list into one comparable text. The bar must
// not occur in the input, or a record boundary could not be told from data.
std::string joinedcsvlines(const std::string& text, const std::string& quotes) {
    std::vector<std::string> records;
    splitcsvlines(text, records, quotes);
    return join(records, "|");
}

std::string joinedcsvline(const std::string& line, const std::string& separators,
                          const std::string& quotes) {
    std::vector<std::string> fields;
    std::string error;
    // A parse failure becomes part of the returned text, so a check that expects fields fails with
    // the parser's own message instead of an empty result.
    if (!parsecsvline(line, fields, separators, quotes, error)) return "error: " + error;
    return join(fields, "|");
}

std::string joinedplaceholders(const std::string& text, char open, char close, char escape) {
    std::vector<std::string> placeholders;
    parseplaceholders(placeholders, text, open, close, escape);
    return join(placeholders, "|");
}

// Converts the text to the platform string and back. If the first conversion fails, back stays
// empty, which differs from a non-empty expected text and so shows up as a failed check.
std::string bstrroundtrip(const std::string& text) {
    ostrel_bstr converted = nullptr;
    std::string back;
    if (converttobstring(&converted, text)) convertfrombstring(converted, back);
    // This function owns the converted string and releases it after the text has been copied back
    // out; releasing it earlier would leave the second conversion reading freed memory.
    ostrel_bstr_free(converted);
    return back;
}

// Takes the text by value because trim works in place; the caller's constant stays unchanged and
// can serve several checks.
std::string trimmed(std::string text, bool left, bool right) {
    trim(text, left, right);
    return text;
}

std::string chomped(std::string text) {
    chomp(text);
    return text;
}

// The wide text "Mürbel Öfengruß" in its three forms.
const std::u16string murbelwide = u"M\u00FCrbel \u00D6fengru\u00DF";
// The literal is split after \xD6 because a hex escape takes as many hex digits as follow. The
// letters f and e would otherwise be read as part of the escape.
const std::string murbelansi =
    "M\xFCrbel \xD6"
    "fengru\xDF";
// Split for the same reason after \x96. Here each of the three non-ASCII letters takes two bytes,
// against one byte in the ANSI form.
const std::string murbelutf8 =
    "M\xC3\xBCrbel \xC3\x96"
    "fengru\xC3\x9F";

// The checks compare std::string values, so wide text is first rendered as hex. For plain ASCII
// both overloads give the same form, as in "61 62 63" for abc, which lets a wide result be
// compared with a narrow literal.
std::string hex(const std::u16string& text) {
    return wstring2hexstr(text);
}
std::string hex(const std::string& text) {
    return string2hexstr(text);
}

}  // namespace

// The lambdas below may capture locals by reference, since a selected check calls its lambda
// before the statement ends and nothing stores it.
bool runstringtests(vyunittest& tests, const std::string& filter) {
    Checks c(tests, filter);
    c.flag(
        "isequal1", [] { return isequal("abcde", "abcde"); }, true);
    c.flag(
        "isequal2", [] { return isequal("abcde", "ABCDE"); }, false);
    c.flag(
        "isequal3", [] { return isequal("", ""); }, true);
    c.flag(
        "isequalnocase1", [] { return isequalnocase("", ""); }, true);
    c.flag(
        "isequalnocase2", [] { return isequalnocase("ABCDE", "abcde"); }, true);
    c.flag(
        "isequalnocase3", [] { return isequalnocase("abcde", "abcd"); }, false);
    // An empty search text counts as found, unlike in containsword and startswith further down.
    c.flag(
        "contains1", [] { return contains("abcde", ""); }, true);
    c.flag(
        "contains2", [] { return contains("abcde", "DE"); }, false);
    c.flag(
        "contains3", [] { return contains("abcde", "cd"); }, true);
    c.flag(
        "contains4", [] { return contains("abcde", "abcdef"); }, false);
    // The third argument is the position where the search begins. From 3 only "de" is left, so
    // "ab" is not found; from 0 it is.
    c.flag(
        "contains5", [] { return contains("abcde", "ab", 3); }, false);
    c.flag(
        "contains5", [] { return contains("abcde", "ab", 0); }, true);
    c.flag(
        "containsnocase1", [] { return containsnocase("abcde", "aBCde", 0); }, true);
    c.flag(
        "containsnocase2", [] { return containsnocase("abcde", "aB", 3); }, false);
    c.flag(
        "containsnocase3", [] { return containsnocase("abcde", "", 0); }, true);
    c.flag(
        "containsnocase4", [] { return containsnocase("abcde", "DE", 0); }, true);
    c.flag(
        "containsnocase5", [] { return containsnocase("abcde", "xy", 0); }, false);
    // The start may equal the length: an empty search text is still contained at position 5 of a
    // five-letter text. The check indexnocase6 expects -1 for the same arguments, so the one
    // result cannot be derived from the other by testing for >= 0.
    c.flag(
        "containsnocase6", [] { return containsnocase("abcde", "", 5); }, true);
    c.number(
        "indexnocase1", [] { return indexnocase("abcde", "", 0); }, 0);
    c.number(
        "indexnocase2", [] { return indexnocase("abcde", "DE", 0); }, 3);
    c.number(
        "indexnocase3", [] { return indexnocase("abcde", "aB", 3); }, -1);
    c.number(
        "indexnocase4", [] { return indexnocase("abcde", "AB", 0); }, 0);
    c.number(
        "indexnocase5", [] { return indexnocase("abcde", "x", 0); }, -1);
    c.number(
        "indexnocase6", [] { return indexnocase("abcde", "", 5); }, -1);
    // The match must be a whole word: "bcde" is preceded by the letter a, so it does not count.
    c.flag(
        "containsword1", [] { return containsword("abcde", "bcde"); }, false);
    c.flag(
        "containsword2", [] { return containsword("abcd abcde abcd", "abcde"); }, true);
    // An underscore belongs to a word, so "abcde_" is one longer word, while the hyphens of the
    // next check are boundaries.
    c.flag(
        "containsword3", [] { return containsword("abcde_", "abcde"); }, false);
    c.flag(
        "containsword4", [] { return containsword("-abcde-", "abcde"); }, true);
    c.flag(
        "containsword5", [] { return containsword("", "abcde"); }, false);
    c.flag(
        "containsword6", [] { return containsword("abcde", ""); }, false);
    // The last argument names further characters that belong to a word. With "-" added, the
    // hyphens on both sides extend the word and the same text no longer matches.
    c.flag(
        "containsword7", [] { return containsword("-abcde-", "abcde", "-"); }, false);
    c.flag(
        "isSignedNumber1", [] { return isSignedNumber("+21"); }, true);
    c.flag(
        "isSignedNumber2", [] { return isSignedNumber("-21"); }, true);
    c.flag(
        "isSignedNumber3", [] { return isSignedNumber("21abcde"); }, false);
    c.flag(
        "isSignedNumber4", [] { return isSignedNumber("21"); }, true);
    c.flag(
        "isSignedNumber5", [] { return isSignedNumber("-0"); }, true);
    c.flag(
        "isNumber1", [] { return isNumber(std::string("21")); }, true);
    c.flag(
        "isNumber2", [] { return isNumber(std::string("21abcde")); }, false);
    c.flag(
        "isNumber3", [] { return isNumber(std::string()); }, false);
    // A sign is refused here even before a zero, whereas isSignedNumber accepts "+21", "-21" and
    // "-0". An empty text is no number either.
    c.flag(
        "isNumber4", [] { return isNumber(std::string("-21")); }, false);
    c.flag(
        "isNumber5", [] { return isNumber(std::string("-0")); }, false);
    c.flag(
        "isIdentifier1", [] { return isIdentifier(""); }, false);
    c.flag(
        "isIdentifier2", [] { return isIdentifier("21abcde"); }, false);
    c.flag(
        "isIdentifier3", [] { return isIdentifier("abcd_e"); }, true);
    c.flag(
        "isIdentifier4", [] { return isIdentifier(" "); }, false);
    c.text(
        "val2str1", [] { return val2str(0); }, "0");
    c.text(
        "val2str2", [] { return val2str(-1024); }, "-1024");
    c.text(
        "val2str3", [] { return val2str(9998); }, "9998");
    c.text(
        "char2str1", [] { return char2str(10); }, "\n");
    // The expected value is built by count because the literal "\0" would convert to an empty
    // string, while the result must hold one NUL character.
    c.text(
        "char2str2", [] { return char2str(0); }, std::string(1, '\0'));
    c.text(
        "doubleval2str1", [] { return doubleval2str(3.14, 2); }, "3.14");
    // The last place is rounded, not cut: 1.0000007 with six places becomes 1.000001, where
    // cutting would give 1.000000.
    c.text(
        "doubleval2str2", [] { return doubleval2str(1.0000007, 6); }, "1.000001");
    c.text(
        "doubleval2str3", [] { return doubleval2str(10010.0, 6); }, "10010.000000");
    c.text(
        "val2hexstr1", [] { return val2hexstr(0x7FE, 4); }, "07FE");
    // The width is a minimum. 2046 is 0x7FE and needs three digits, so a width of 1 removes
    // nothing, while a width of 4 gives 07FE.
    c.text(
        "val2hexstr2", [] { return val2hexstr(2046, 1); }, "7FE");
    c.text(
        "val2hexstr3", [] { return val2hexstr(0xA0, 6); }, "0000A0");
    c.text(
        "hugeval2hexstr1", [] { return hugeval2hexstr(0x7FE, 4); }, "07FE");
    // 4294967296 is 2 to the power of 32, the first value that does not fit in 32 bits; a
    // conversion that narrowed it would print 0.
    c.text(
        "hugeval2hexstr2", [] { return hugeval2hexstr(4294967296LL, 0); }, "100000000");
    // Ten times 2 to the power of 32 is A00000000 in hex, nine digits, so a width of 10 adds one
    // leading zero.
    c.text(
        "hugeval2hexstr3", [] { return hugeval2hexstr(42949672960LL, 10); }, "0A00000000");
    c.text(
        "buf2hexstr1", [] { return buf2hexstr("\x0A\x0B\x0C\x0D\x0E", 5); }, "0A 0B 0C 0D 0E");
    c.text(
        "buf2hexstr2", [] { return buf2hexstr("abc", 0); }, "");
    // The nine bytes give nine characters: carriage return and line feed each turn into a dot and
    // the real dot follows them, hence three dots. The blank stays as it is.
    c.text(
        "buf2previewstr1", [] { return buf2previewstr(9, "abc \r\n.de"); }, "abc ...de");
    c.text(
        "second2time1", [] { return second2time(0); }, "0:00:00");
    // 9769 seconds are 2 * 3600 + 42 * 60 + 49. Minutes and seconds are padded to two digits, the
    // hours are not.
    c.text(
        "second2time2", [] { return second2time(9769); }, "2:42:49");
    c.text(
        "millisecond2shorttime1", [] { return millisecond2shorttime(0); }, "0:00.000");
    // The short form has no hours, so the minutes run on past 59: 9769499 ms are 162 * 60000 +
    // 49499 ms. The long form shows the same value as 2:42:49.499.
    c.text(
        "millisecond2shorttime2", [] { return millisecond2shorttime(9769499); }, "162:49.499");
    c.text(
        "millisecond2time1", [] { return millisecond2time(0); }, "0:00:00.000");
    c.text(
        "millisecond2time2", [] { return millisecond2time(9769499); }, "2:42:49.499");
    // The blanks, the tab and the newline around the separator must survive, since splitPair does
    // not trim; parseIntPair, checked below on the same text, does.
    c.text(
        "splitPair1",
        [] {
            std::string before, after;
            bool found = splitPair("  \t  3  / \n 4    ", "/", before, after);
            return join({found ? "1" : "0", before, after}, "|");
        },
        "1|  \t  3  | \n 4    ");
    // Escaped brackets outside a placeholder are skipped and escaped ones inside it stay in the
    // result with their backslashes. The last bracket is closed only by an escaped one, so that
    // placeholder is dropped.
    c.text(
        "parseplaceholders1",
        [] {
            return joinedplaceholders(
                " \\[left\\\\\\] [placeholder1][placeholder\\[2\\]] \\[middle\\] "
                "[placeholderwrong\\]",
                '[', ']', '\\');
        },
        "[placeholder1]|[placeholder\\[2\\]]");
    // One character serves as opening, closing and escape sign. In "100%%%" the first two signs
    // are an escaped pair and the third closes the placeholder; the final "%option:wrong" has no
    // end and is left out.
    c.text(
        "parseplaceholders2",
        [] {
            return joinedplaceholders(
                " %%left%% %option:text=100%%% %param:value=70.5% "
                "%%right%% %option:wrong",
                '%', '%', '%');
        },
        "%option:text=100%%%|%param:value=70.5%");
    c.text(
        "parseIntPair1",
        [] {
            int32_t first = 0;
            uint32_t second = 0;
            bool ok = parseIntPair("  \t  3  / \n 4    ", "/", first, second);
            return join({ok ? "1" : "0", val2str(first), hugeval2str(second)}, "|");
        },
        "1|3|4");
    c.text(
        "join1", [] { return join({}, ","); }, "");
    c.text(
        "join2", [] { return join({"a"}, ","); }, "a");
    c.text(
        "join3",
        [] {
            return join({"a", "b", "c"}, ",");
        },
        "a,b,c");
    // The vector needs a name because popfront takes a non-const reference, which cannot bind to a
    // temporary.
    c.text(
        "popfront1",
        [] {
            std::vector<std::string> none;
            return popfront(none);
        },
        "");
    // The size is appended after the element, so "a0" shows both that the first element was
    // returned and that it was removed.
    c.text(
        "popfront2",
        [] {
            std::vector<std::string> one{"a"};
            std::string first = popfront(one);
            return first + val2str(static_cast<int32_t>(one.size()));
        },
        "a0");
    // The temporary argument lives until the end of the return expression, so the copy is made
    // while its characters still exist. Keeping the pointer for a later statement would leave it
    // dangling.
    c.text(
        "safecstr1", [] { return std::string(safecstr(std::string())); }, "");
    c.text(
        "safecstr2", [] { return std::string(safecstr(std::string("abc"))); }, "abc");
    c.text(
        "safecstr3", [] { return hex(std::u16string(safecstr(std::u16string()))); }, "");
    c.text(
        "safecstr4", [] { return hex(std::u16string(safecstr(std::u16string(u"abc")))); },
        "61 62 63");
    c.text(
        "safestring1", [] { return safestring(nullptr); }, "");
    c.text(
        "safestring2", [] { return safestring("abc"); }, "abc");
    // The explicit length of 8 keeps the blank and the NUL at the end of the first literal;
    // without it the string would stop before the NUL.
    const std::string escapeinput =
        std::string("abc\t\r\n \0", 8) + "\xA3\\.'.\".%.012\xE4\xF6\xFC\xDF\xC4\xD6\xDC.\\.";
    // The blank and the percent sign appear as \x20 and \x25 because the call names them as extra
    // characters to escape. The byte A3 is escaped as well, while the umlauts stay as raw bytes.
    const std::string escaped =
        "abc\\t\\r\\n\\x20\\0\\xA3\\\\.\\'.\\\".\\x25.012\xE4\xF6\xFC\xDF\xC4\xD6\xDC.\\\\.";
    c.text(
        "escapestring1", [&] { return escapestring(escapeinput, "% "); }, escaped);
    // Runs the pair backwards with the same two constants, so a change to the escaped form has to
    // be made in both directions.
    c.text(
        "unescapestring1", [&] { return unescapestring(escaped); }, escapeinput);
    // Covers a named, a decimal and a hexadecimal entity: 45 is the hyphen and hex 20 the blank.
    // The lone ampersand at the end begins no entity and stays.
    c.text(
        "unescapehtmlentities1", [] { return unescapehtmlentities("abc&quot;&#45;&#x20;&"); },
        "abc\"- &");
    c.text(
        "escapehtmlentities1", [] { return escapehtmlentities("abc\xE4\xF6\xFC&<tag>\x7F'"); },
        "abc&auml;&ouml;&uuml;&amp;&lt;tag&gt;&#127;&apos;");
    const std::string blanks = " \t\r\n    abc  \t\r\n\r\n";
    c.text(
        "trim1", [&] { return trimmed(blanks, true, true); }, "abc");
    c.text(
        "trimleft1", [&] { return trimmed(blanks, true, false); }, "abc  \t\r\n\r\n");
    c.text(
        "trimright1", [&] { return trimmed(blanks, false, true); }, " \t\r\n    abc");
    // One line end is removed, and a carriage return with its line feed counts as one; the pair
    // before it and the blanks stay.
    c.text(
        "chomp1", [&] { return chomped(blanks); }, " \t\r\n    abc  \t\r\n");
    c.text(
        "removelastmatchtillend1", [] { return removelastmatchtillend("filename.mid", "."); },
        "filename");
    c.text(
        "left1", [] { return left("", 3); }, "");
    c.text(
        "left2", [] { return left("abcde", 3); }, "abc");
    c.text(
        "left3", [] { return left("abcde", 0); }, "");
    // A length of -1 means up to the end of the text, and a start beyond the end gives an empty
    // text.
    c.text(
        "mid1", [] { return mid("", 3, -1); }, "");
    c.text(
        "mid2", [] { return mid("abcde", 3, -1); }, "de");
    c.text(
        "mid3", [] { return mid("abcde", 0, -1); }, "abcde");
    c.text(
        "mid4", [] { return mid("", 3, 1); }, "");
    c.text(
        "mid5", [] { return mid("abcde", 3, 1); }, "d");
    c.text(
        "mid6", [] { return mid("abcde", 5, 2); }, "");
    c.text(
        "right1", [] { return right("", 3); }, "");
    c.text(
        "right2", [] { return right("abcde", 3); }, "cde");
    c.text(
        "right3", [] { return right("abcde", 0); }, "");
    c.text(
        "fill1", [] { return fill("abcdefghij", 3, 5, "X"); }, "abcXXXXXij");
    // The count of 5 is in characters, not repetitions, so the three-letter pattern is cut in its
    // second round: XYZ, then XY.
    c.text(
        "fill2", [] { return fill("abcdefghij", 3, 5, "XYZ"); }, "abcXYZXYij");
    // The range is clipped to the text: from position 3 only seven characters are left, so 20
    // fills those seven and the length stays 10.
    c.text(
        "fill3", [] { return fill("abcdefghij", 3, 20, "XYZ"); }, "abcXYZXYZX");
    c.text(
        "right2", [] { return right("abcde", 3); }, "cde");
    c.text(
        "right3", [] { return right("abcde", 0); }, "");
    c.text(
        "replaceall1", [] { return replaceall("abcde", "pat", "repl"); }, "abcde");
    // The inserted text contains the pattern itself. It must not be searched again, or the
    // replacement would go on without end.
    c.text(
        "replaceall2", [] { return replaceall("abcbcd", "bc", "bcbc"); }, "abcbcbcbcd");
    c.text(
        "replaceall3", [] { return replaceall("", "a", "b"); }, "");
    // The second argument is a set of characters, not a word: b, c, b and c are replaced one by
    // one, which gives four copies.
    c.text(
        "replacecharacters1", [] { return replacecharacters("abcbcd", "bc", "REPL"); },
        "aREPLREPLREPLREPLd");
    c.text(
        "replacecharacters2", [] { return replacecharacters("abcde", "BC", "repl"); }, "abcde");
    c.text(
        "replacecharacters3", [] { return replacecharacters("abcde", "", "x"); }, "abcde");
    c.number(
        "split1", [] { return splitresult("abc|de|xx", "|").size(); }, 3);
    // Empty fields count, also at the end: five separators make six fields. An empty text is the
    // exception and gives none, as split4 expects.
    c.number(
        "split2", [] { return splitresult("abc|de||||", "|").size(); }, 6);
    c.number(
        "split3", [] { return splitresult("abc", "|").size(); }, 1);
    c.number(
        "split4", [] { return splitresult("", "|").size(); }, 0);
    c.text(
        "split5", [] { return join(splitresult("abc|de|xx", "|"), "|"); }, "abc|de|xx");
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
    // The limit includes the dots, so 10 leaves seven letters and three dots; with a limit of 3
    // only the dots remain.
    c.text(
        "shortcut1", [&] { return shortcut(alphabet, 10, "..."); }, "abcdefg...");
    c.text(
        "shortcut2", [] { return shortcut("abcdefghijkl", 6, "..."); }, "abc...");
    c.text(
        "shortcut3", [] { return shortcut("abcdefghijkl", 3, "..."); }, "...");
    c.text(
        "repeatedchar1", [] { return repeatedchar(10, 'x'); }, "xxxxxxxxxx");
    c.text(
        "repeatedchar2", [] { return repeatedchar(-3, 'x'); }, "");
    c.text(
        "shortmiddlecut1", [] { return shortmiddlecut("abcdefghij", 10, "..."); }, "abcdefghij");
    // Seven letters remain beside the dots; as the number is odd, the front gets the extra one:
    // four before and three after.
    c.text(
        "shortmiddlecut2", [&] { return shortmiddlecut(alphabet, 10, "..."); }, "abcd...xyz");
    c.text(
        "shortmiddlecut3", [] { return shortmiddlecut("abcdefghijkl", 3, "..."); }, "...");
    c.text(
        "padleft1", [] { return padleft("abcde", 10, '_'); }, "_____abcde");
    // The width is a minimum here too: a text that is already longer is returned uncut.
    c.text(
        "padleft2", [] { return padleft("abcde", 3, '_'); }, "abcde");
    c.text(
        "padleft3", [] { return padleft("", 10, '_'); }, "__________");
    c.text(
        "padright1", [] { return padright("abcde", 10, '_'); }, "abcde_____");
    c.text(
        "padright2", [] { return padright("abcde", 3, '_'); }, "abcde");
    c.text(
        "padright3", [] { return padright("", 10, '_'); }, "__________");
    // An empty text does not start with an empty prefix here, and endswith1 expects the same at
    // the other end.
    c.flag(
        "startswith1", [] { return startswith("", ""); }, false);
    c.flag(
        "startswith2", [] { return startswith("abcde", "ABC"); }, false);
    c.flag(
        "startswith3", [] { return startswith("abcde", "abc"); }, true);
    c.flag(
        "endswith1", [] { return endswith("", ""); }, false);
    c.flag(
        "endswith2", [] { return endswith("c:\\Windows\\", "\\"); }, true);
    c.flag(
        "endswith3", [] { return endswith("abcde", "CDE"); }, false);
    c.flag(
        "endswith4", [] { return endswith("abcde", "abcdef"); }, false);
    c.text(
        "convertnewlines1", [] { return convertnewlines("a\nb", "\r\n"); }, "a\r\nb");
    c.text(
        "convertnewlines2", [] { return convertnewlines("", "\r\n"); }, "");
    // A lone \r, a lone \n and the pair \r\n each become one line break. The reversed pair \n\r is
    // read as two separate breaks and therefore yields two.
    c.text(
        "convertnewlines3",
        [] {
            return convertnewlines(
                "this line not contains linefeed \r newline \n and both\r\n and reverse \n\r",
                "\r\n");
        },
        "this line not contains linefeed \r\n newline \r\n and both\r\n and reverse \r\n\r\n");
    c.text(
        "splitcsvlines1",
        [] {
            return joinedcsvlines(" \"ab \"\"  ' \", 'a long line\r\nends here'\n123;januar;;",
                                  "\"'");
        },
        " \"ab \"\"  ' \", 'a long line|ends here'|123;januar;;");
    // Doubled quotes inside a quoted field become one, and separators and line ends inside quotes
    // are data. The blanks before a quoted field and the line end after the last one are dropped.
    c.text(
        "parsecsvline1",
        [] { return joinedcsvline("  \t \"1, \"\"2\"\", 3\", \",;\t:\r\n\"\r\n", ",;:", "\"'"); },
        "1, \"2\", 3|,;\t:\r\n");
    c.text(
        "converttobstring", [] { return bstrroundtrip("M\xFCrbel"); }, "M\xFCrbel");
    c.text(
        "xmltagparsertest1", [] { return normalizetag("<br>"); }, "<br>");
    c.text(
        "xmltagparsertest2", [] { return normalizetag("<br />"); }, "<br>");
    c.text(
        "xmltagparsertest3", [] { return normalizetag("<br"); }, "error: tag missing closing >");
    // The normal form puts one blank between attributes, gives an attribute without a value an
    // empty one, and uses single quotes. The plain values xy and 0 stay unquoted.
    c.text(
        "xmltagparsertest4",
        [] {
            return normalizetag(
                "<ein_tag234 attr1=xy  attr2=0 attr3 attr4='hello friend'    "
                "\tattr5=\"\"   >");
        },
        "<ein_tag234 attr1=xy attr2=0 attr3='' attr4='hello friend' attr5=''>");
    // The opened quote takes in the closing bracket, so the expected error is about the value, not
    // about a missing bracket as in the check for "<br".
    c.text(
        "xmltagparsertest5", [] { return normalizetag("<wrongattr attr=\">"); },
        "error: attribute value missing ending ' or \"");
    c.text(
        "xmltagparsertest6",
        [] { return normalizetag("<extra chars='&lt;&amp;&gt;&quot;&apos;'>"); },
        "<extra chars='&lt;&amp;&gt;&quot;&apos;'>");
    return true;
}

// Some names, such as trim1 and left1, also occur in the string group, so a filter that selects
// one of them selects it in both groups.
bool runstringconversiontests(vyunittest& tests, const std::string& filter) {
    Checks c(tests, filter);
    const std::u16string abcde = u"abcde";
    c.text(
        "trim1",
        [] {
            std::u16string text = u" \t\r\n    abc  \t\r\n\r\n";
            trim(text, true);
            return hex(text);
        },
        hex(std::string("abc")));
    c.text(
        "left1", [] { return hex(left(std::u16string(), 3)); }, "");
    c.text(
        "left2", [&] { return hex(left(abcde, 3)); }, hex(std::string("abc")));
    c.text(
        "left3", [&] { return hex(left(abcde, 0)); }, "");
    c.text(
        "mid1", [] { return hex(mid(std::u16string(), 3, -1)); }, "");
    c.text(
        "mid2", [&] { return hex(mid(abcde, 3, -1)); }, hex(std::string("de")));
    c.text(
        "mid3", [&] { return hex(mid(abcde, 0, -1)); }, hex(std::string("abcde")));
    c.text(
        "mid4", [] { return hex(mid(std::u16string(), 3, 1)); }, "");
    c.text(
        "mid5", [&] { return hex(mid(abcde, 3, 1)); }, hex(std::string("d")));
    c.text(
        "mid6", [&] { return hex(mid(abcde, 5, 2)); }, "");
    c.text(
        "right1", [] { return hex(right(std::u16string(), 3)); }, "");
    c.text(
        "right2", [&] { return hex(right(abcde, 3)); }, hex(std::string("cde")));
    c.text(
        "right3", [&] { return hex(right(abcde, 0)); }, "");
    // The expected hex text is built from the shared constant, so the three encodings of the text
    // must be changed together.
    c.text(
        "ansi2wstring", [] { return hex(ansi2wstring(murbelansi)); }, hex(murbelwide));
    c.text(
        "wstring2ansi", [] { return hex(wstring2ansi(murbelwide)); }, hex(murbelansi));
    // The literal is joined from two parts for the reason given at the constants: the f after \x96
    // would be read as a hex digit.
    c.text(
        "utf82wstring",
        [] { return hex(utf82wstring(std::string("M\xC3\xBCrbel \xC3\x96") + "fengru\xC3\x9F")); },
        hex(murbelwide));
    c.text(
        "wstring2utf8", [] { return hex(wstring2utf8(murbelwide)); }, hex(murbelutf8));
    return true;
}

bool rundatetests(vyunittest& tests, const std::string& filter) {
    Checks c(tests, filter);
    // 2024 is divisible by 4 and not by 100, so February has 29 days and the twelve months add up
    // to 366.
    c.number(
        "monthdays1", [] { return monthdays(2, 2024); }, 29);
    c.number(
        "yeardays1",
        [] {
            int32_t days = 0;
            for (int32_t month = 1; month <= 12; ++month) days += monthdays(month, 2024);
            return days;
        },
        366);
    c.text(
        "dategerman1", [] { return dategerman(parsedatetext("27.2.2024")); }, "27.2.2024");
    c.text(
        "dateenglish1", [] { return dateenglish(parsedatetext("27.2.2024")); }, "2/27/2024");
    c.flag(
        "isdatebefore1",
        [] { return isdatebefore(parsedatetext("29.2.2024"), parsedatetext("1.3.2024")); }, true);
    c.text(
        "nextday1",
        [] {
            return dategerman(nextday(DateValue{29, 2, 2024}));
        },
        "1.3.2024");
    // The leap day of 2024 lies before the start date, so one year on is 365 days.
    c.number(
        "daysbetween1",
        [] {
            return daysbetween(DateValue{1, 3, 2024}, DateValue{1, 3, 2025});
        },
        365);
    // Two years of 365 days give 730 up to 1.1.2024; January with 31 and February with 29 days
    // bring it to 790.
    c.number(
        "daysbetween2",
        [] {
            return daysbetween(DateValue{1, 1, 2022}, DateValue{1, 3, 2024});
        },
        790);
    // The Gregorian leap rule applies back through the centuries: 1358 years give 495670 days, 329
    // leap days are added, and 13.2. to 27.11.2024 adds 288. Changing to the Julian calendar for
    // old dates would alter the total.
    c.number(
        "daysbetween3",
        [] { return daysbetween(parsedatetext("13.2.666"), parsedatetext("27.11.2024")); }, 496287);
    // Year 0 exists and is a leap year by the rule for multiples of 400, hence 366 days.
    c.number(
        "daysbetween4",
        [] { return daysbetween(parsedatetext("1.1.0000"), parsedatetext("1.1.0001")); }, 366);
    // Both weekday dates are Sundays, so the numbering of the week starts with Sunday as 0.
    c.number(
        "weekday1", [] { return weekday(parsedatetext("14.7.2024")); }, 0);
    c.number(
        "weekday2", [] { return weekday(parsedatetext("14.5.1967")); }, 0);
    // Two parts are read as minutes and seconds: 2 * 60 + 45 is 165. With three parts the first is
    // the hours, so 13:15:22 gives 46800 + 900 + 22.
    c.number(
        "short time seconds1", [] { return secondsofday(parsetimetext("2:45")); }, 165);
    c.number(
        "big time seconds1", [] { return secondsofday(parsetimetext("13:15:22")); }, 47722);
    c.text(
        "time string",
        [] {
            return timetext(TimeValue{13, 15, 22});
        },
        "13:15:22");
    return true;
}

void registerstringtests() {
    // Hands over the function without calling it; the filter arrives as an argument when the
    // registry calls it.
    unittestregistry.addtest(runstringtests);
}
void registerstringconversiontests() {
    unittestregistry.addtest(runstringconversiontests);
}
void registerdatetests() {
    unittestregistry.addtest(rundatetests);
}

}  // namespace vivuzaderez
