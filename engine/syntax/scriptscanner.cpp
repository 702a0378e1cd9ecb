// The scanner: blanks and comments, numbers, names and keywords, operators, quoted literals
// with their escapes, and the literal directives that switch multi-line reading and escape
// processing.
#include "engine/syntax/scriptscanner.h"

#include <cstring>
#include <vector>

#include "engine/values/scripterror.h"
#include "utility/numbertext.h"
#include "utility/stringbasics.h"
#include "utility/translatable.h"

namespace ostrel {

using vivuzaderez::TranslatableText;

namespace {

// Character classes are fixed: ASCII only, whatever the locale.
bool isdigitbyte(unsigned char c) {
    return vivuzaderez::isasciidigit(static_cast<char>(c));
}
bool isletterbyte(unsigned char c) {
    return vivuzaderez::isasciiletter(static_cast<char>(c));
}
bool isnamebyte(unsigned char c) {
    return vivuzaderez::isasciialnum(static_cast<char>(c)) || c == '_';
}
// Only these four separate tokens; other control bytes are invalid characters.
bool isblankbyte(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Gives -1 for a byte that is no hex digit; the callers test for that to stop or to refuse the
// text.
int hexdigitvalue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Returns 0 for a name that is no keyword, and readname() then leaves it an identifier. The
// comparison is case-sensitive, so "While" is a plain name.
TokenType keywordcode(std::string_view name) {
    struct Keyword {
        std::string_view text;
        TokenType code;
    };
    // A new keyword that is longer than 8 letters or starts after 'w' also needs the length and
    // first-letter test below widened, or it would never be found.
    static constexpr Keyword keywords[] = {
        {"auto", token::kwauto},
        {"break", token::kwbreak},
        {"case", token::kwcase},
        {"catch", token::kwcatch},
        {"continue", token::kwcontinue},
        {"default", token::kwdefault},
        {"do", token::kwdo},
        {"else", token::kwelse},
        {"false", token::kwfalse},
        {"for", token::kwfor},
        {"foreach", token::kwforeach},
        {"function", token::kwfunction},
        {"goto", token::kwgoto},
        {"if", token::kwif},
        {"in", token::kwin},
        {"last", token::kwlast},
        {"next", token::kwnext},
        {"null", token::kwnull},
        {"repeat", token::kwrepeat},
        {"return", token::kwreturn},
        {"switch", token::kwswitch},
        {"true", token::kwtrue},
        {"try", token::kwtry},
        {"undef", token::kwundef},
        {"until", token::kwuntil},
        {"var", token::kwvar},
        {"while", token::kwwhile},
    };
    // Every keyword is 2 to 8 lower-case letters; most names fail the cheap tests below.
    if (name.size() < 2 || name.size() > 8 || name[0] < 'a' || name[0] > 'w') return 0;
    for (const Keyword& keyword : keywords) {
        if (keyword.text == name) return keyword.code;
    }
    return 0;
}

// How each directive sets the two literal switches.
enum class Directive { multiline, noescape, escape, singleline };

const char* missingopentext(Directive directive) {
    switch (directive) {
    case Directive::multiline: return "__multiline__ missing (";
    case Directive::noescape: return "__noescape__ missing (";
    case Directive::escape: return "__escape__ missing (";
    case Directive::singleline: return "__singleline__ missing (";
    }
    return "";
}

// The uneven wording is the program's own: only two of the four name what ends the search.
const char* missingclosetext(Directive directive) {
    switch (directive) {
    case Directive::multiline: return "__multiline__ string missing closing ) before end of code";
    case Directive::noescape: return "__noescape__ string missing closing )";
    case Directive::escape: return "__escape__ string missing closing )";
    case Directive::singleline: return "__singleline__ string missing closing ) before end of line";
    }
    return "";
}

}  // namespace

// Reads no token yet: reset() has to run before the first token can be used. textbegin points into
// the text the source returns, so that text must stay unchanged while the scanner is in use.
ScriptScanner::ScriptScanner(const ScriptSource& scriptsource) : source(scriptsource) {
    const std::string& text = source.gettext();
    textbegin = text.data();
    // Positions are 32-bit; a text beyond that is cut.
    textend = std::min<size_t>(text.size(), INT32_MAX - 1);
    tokenposition.filename = source.name;
    readposition.filename = source.name;
}

TokenType ScriptScanner::reset() {
    tokentype = token::endoffile;
    previoustokentype = token::endoffile;
    tokentext.clear();
    tokenposition = ScriptPosition{1, 1, 0, source.name};
    readposition = ScriptPosition{1, 1, 0, source.name};
    previoustokenposition = ScriptPosition{};
    return nexttoken();
}

// Makes the current token the previous one, then reads the next, choosing the reader by the first
// bytes after blanks and comments. At the end of the text the token is endoffile with an empty
// text, however often this is called.
TokenType ScriptScanner::nexttoken() {
    previoustokenposition = tokenposition;
    previoustokentype = tokentype;
    tokentext.clear();
    tokentype = token::endoffile;
    skipblanksandcomments();
    // Set before the token is read, because the raise functions report tokenposition: an error far
    // inside a long literal points at the literal's start. The file name is the same for all
    // tokens, so only the three numbers are copied.
    tokenposition.line = readposition.line;
    tokenposition.column = readposition.column;
    tokenposition.charpos = readposition.charpos;
    if (atend()) return tokentype;
    // Literals are tried first: a directive keyword starts with '_' and would otherwise be read as
    // a name.
    if (readliteral()) {
        tokentype = token::literal;
        return tokentype;
    }
    const unsigned char c = peek();
    if (isdigitbyte(c)) {
        readnumber();
    } else if (isletterbyte(c) || c == '_' || (c == ':' && peek(1) == ':')) {
        readname();
    } else {
        readoperator();
    }
    return tokentype;
}

// The remaining length is tested first, so memcmp does not read past textend. This relies on the
// read position not being beyond textend, or the unsigned subtraction would wrap.
bool ScriptScanner::startswithhere(std::string_view text) const {
    const size_t at = static_cast<size_t>(readposition.charpos);
    return textend - at >= text.size() &&
           std::memcmp(textbegin + at, text.data(), text.size()) == 0;
}

// Stops at the first byte that is neither blank nor part of a comment, or at the end. A "//"
// comment stops before its line feed, which the next turn takes as a blank.
void ScriptScanner::skipblanksandcomments() {
    for (;;) {
        const unsigned char c = peek();
        if (isblankbyte(c)) {
            take();
        } else if (c == '/' && peek(1) == '/') {
            while (!atend() && peek() != '\n') take();
        } else if (c == '/' && peek(1) == '*') {
            // Kept for the message, because tokenposition is not moved to the comment and the
            // error's own position would not show where the comment began.
            const int32_t startline = readposition.line;
            take();
            take();
            // The '*' of the opening counts, so "/*/" is a whole comment.
            bool afterstar = true;
            for (;;) {
                if (atend()) {
                    raisesyntaxerror(
                        TranslatableText("block comment started in line", "scriptscanner") + " " +
                        vivuzaderez::val2str(startline) + " " +
                        TranslatableText("not closed by", "scriptscanner") + " */");
                }
                const unsigned char inside = take();
                if (inside == '/' && afterstar) break;
                afterstar = inside == '*';
            }
        } else {
            return;
        }
    }
}

// Reads a quoted literal or a literal directive at the read position into tokentext. Nothing is
// consumed when neither starts here. Directives nest (__multiline__(__noescape__('...'))); the
// nesting is followed with a small stack instead of recursion, so no text can exhaust the stack.
bool ScriptScanner::readliteral() {
    // Holds the directives whose "(" has been taken and whose ")" is still due, innermost last.
    std::vector<Directive> open;
    // Without a directive a literal must end on its own line, and its backslash escapes are
    // processed.
    bool multiline = false;
    bool escapes = true;
    for (;;) {
        const unsigned char c = peek();
        if (c == '"' || c == '\'') {
            readquoted(multiline, escapes);
            break;
        }
        Directive directive = Directive::multiline;
        size_t keywordlength = 0;
        if (c == '_') {
            for (size_t i = 0; i < scannerdirectivekeywords.size(); ++i) {
                // Only the beginning is compared, so a name that merely starts with a directive
                // keyword is taken as the directive and then fails for want of a "(".
                if (startswithhere(scannerdirectivekeywords[i])) {
                    // The index becomes the enum value, so scannerdirectivekeywords and Directive
                    // must keep the same order.
                    directive = static_cast<Directive>(i);
                    keywordlength = scannerdirectivekeywords[i].size();
                    break;
                }
            }
        }
        if (keywordlength == 0) {
            // False is returned only while nothing has been taken, so nexttoken() can read a name,
            // number or operator from the same byte.
            if (open.empty()) return false;
            break;  // "(" directly followed by ")": the empty literal
        }
        for (size_t i = 0; i < keywordlength; ++i) take();
        skipblanksandcomments();
        if (peek() != '(') raisescannererror(missingopentext(directive));
        take();
        skipblanksandcomments();
        open.push_back(directive);
        // Each directive sets one switch and leaves the other alone, so nested ones add up. Where
        // two set the same switch, the inner one wins: __multiline__(__singleline__('a')) is read
        // as a single-line literal.
        switch (directive) {
        case Directive::multiline: multiline = true; break;
        case Directive::singleline: multiline = false; break;
        case Directive::noescape: escapes = false; break;
        case Directive::escape: escapes = true; break;
        }
    }
    // Takes one ")" for each open directive, innermost first, with blanks and comments allowed
    // between them. A second quoted string inside a directive fails here, since it is not a ")".
    // The error names the innermost directive still open.
    while (!open.empty()) {
        skipblanksandcomments();
        if (peek() != ')') raisescannererror(missingclosetext(open.back()));
        take();
        open.pop_back();
    }
    return true;
}

// Starts on the opening quote and ends after the matching one; the other kind of quote is ordinary
// text inside. The content is added to tokentext without its quotes.
void ScriptScanner::readquoted(bool multiline, bool escapes) {
    const unsigned char quote = take();
    const char* unterminated = multiline ? "__multiline__ string is not ending before end of code"
                                         : "string is not ending before end of line";
    for (;;) {
        if (atend()) raisescannererror(unterminated);
        const unsigned char c = take();
        // An escaped quote does not get here, because readescape() has taken it. With escapes off
        // a backslash is an ordinary byte, so a matching quote right after it ends the literal.
        if (c == quote) return;
        if (c == '\n' || c == '\r') {
            if (!multiline) raisescannererror(unterminated);
            // CR LF becomes one LF; a lone CR stays.
            if (c == '\r' && peek() == '\n') continue;
            tokentext += static_cast<char>(c);
        } else if (c == '\\' && escapes) {
            readescape();
        } else {
            tokentext += static_cast<char>(c);
        }
    }
}

// After a backslash inside a quoted literal.
void ScriptScanner::readescape() {
    // A backslash as the last byte of the text is kept; readquoted() then finds the end and raises
    // its unterminated error.
    if (atend()) {
        tokentext += '\\';
        return;
    }
    const unsigned char c = take();
    switch (c) {
    case 'b': tokentext += '\b'; return;
    case 'f': tokentext += '\f'; return;
    case 'n': tokentext += '\n'; return;
    case 'r': tokentext += '\r'; return;
    case 't': tokentext += '\t'; return;
    case 'x':
    case 'X': break;
    default: tokentext += static_cast<char>(c); return;  // \" \' \\ and any other byte
    }
    if (peek() == '{') {
        take();
        // The value saturates above 255, so leading zeros are harmless and no digit count can
        // wrap an overlong value back into range.
        uint32_t value = 0;
        size_t digits = 0;
        for (;;) {
            const unsigned char d = peek();
            if (d == '}') break;
            const int digit = hexdigitvalue(d);
            if (digit < 0) raisesyntaxerror("\\x{ missing closing }");
            take();
            ++digits;
            // \x{41} gives 4, then 4 * 16 + 1 = 65, the letter A. \x{100} reaches 256 and is
            // refused below; further digits would leave the value at 256.
            if (value <= 255) value = value * 16 + static_cast<uint32_t>(digit);
        }
        take();
        // \x{} has no digits and is kept as written, with the x or X that was used.
        if (digits == 0) {
            tokentext += '\\';
            tokentext += static_cast<char>(c);
            tokentext += "{}";
            return;
        }
        if (value > 255) raisesyntaxerror("\\xHH too large");
        tokentext += static_cast<char>(value);
        return;
    }
    // -1 means no digit was found, which tells \xg, kept as text, from \x0, a zero byte. At most
    // two digits are taken, so \x414 is an A followed by a 4.
    int value = -1;
    for (int i = 0; i < 2; ++i) {
        const int digit = hexdigitvalue(peek());
        if (digit < 0) break;
        take();
        value = (value < 0 ? 0 : value * 16) + digit;
    }
    if (value < 0) {
        tokentext += '\\';
        tokentext += static_cast<char>(c);
    } else {
        tokentext += static_cast<char>(value);
    }
}

// Leaves the number as text in tokentext: decimals as written, hexadecimals rewritten in decimal.
// A sign in front is not part of the number but an operator token of its own.
void ScriptScanner::readnumber() {
    tokentype = token::number;
    while (isdigitbyte(peek())) tokentext += static_cast<char>(take());
    // Hexadecimal needs exactly one 0 before the x. The x is dropped and the digits follow that 0,
    // so 0x1F is gathered as "01F" and becomes "31"; 0x without digits gives "0".
    if (tokentext == "0" && (peek() == 'x' || peek() == 'X')) {
        take();
        while (hexdigitvalue(peek()) >= 0) tokentext += static_cast<char>(take());
        if (isletterbyte(peek())) raiseinvalidcharacter(peek());
        // Sixteen digits after the leading zeros fill the 64 bits; a value above that would
        // silently lose its high digits.
        if (tokentext.size() - std::min(tokentext.find_first_not_of('0'), tokentext.size()) > 16) {
            raisescannererror("hexadecimal number too large");
        }
        // The digits are written as a signed number, so sixteen digits from 8 up are negative.
        uint64_t value = 0;
        const char* cursor = tokentext.c_str();
        vivuzaderez::scanhex64(cursor, value);
        tokentext = vivuzaderez::hugeval2str(static_cast<int64_t>(value));
        return;
    }
    // The dot is taken only with a digit after it, so "1..5" is read as 1, the range operator and
    // 5.
    if (peek() == '.' && isdigitbyte(peek(1))) {
        tokentext += static_cast<char>(take());
        while (isdigitbyte(peek())) tokentext += static_cast<char>(take());
    }
    // An e without digits after it is left for the next token: "2e" gives the number 2 and the
    // name e, while "2e-5" is one number. The sign is looked past before anything is taken, since
    // nothing can be put back.
    if (peek() == 'e' || peek() == 'E') {
        const bool signeddigits = (peek(1) == '+' || peek(1) == '-') && isdigitbyte(peek(2));
        if (isdigitbyte(peek(1)) || signeddigits) {
            tokentext += static_cast<char>(take());
            if (signeddigits) tokentext += static_cast<char>(take());
            while (isdigitbyte(peek())) tokentext += static_cast<char>(take());
        }
    }
}

void ScriptScanner::readname() {
    tokentype = token::identifier;
    bool hasnamespace = false;
    for (;;) {
        const unsigned char c = peek();
        if (isnamebyte(c)) {
            tokentext += static_cast<char>(take());
        } else if (c == ':' && peek(1) == ':') {
            tokentext += static_cast<char>(take());
            tokentext += static_cast<char>(take());
            hasnamespace = true;
        } else {
            break;
        }
    }
    if (hasnamespace) {
        // A namespace mark has added two colons, so length is at least 2 and length - 2 cannot
        // wrap.
        const size_t length = tokentext.size();
        const bool endsinnamespace = tokentext.compare(length - 2, 2, "::") == 0;
        // "::a" and "a::b" pass. "a::" and "a:::b" end in "::", since a single colon stops the
        // loop, and "a::::b" is caught by the search for ":::".
        if (endsinnamespace || tokentext.find(":::") != std::string::npos) {
            raisescannererror("invalid namespace in identifier");
        }
        // A name with a namespace skips the keyword test, so "::if" is an identifier.
        return;
    }
    if (const TokenType keyword = keywordcode(tokentext)) tokentype = keyword;
}

// Reads one operator of one to three bytes and prefers the longer form: "a+++b" gives a, ++, + and
// b.
void ScriptScanner::readoperator() {
    const unsigned char c = take();
    const unsigned char next = peek();
    // A one-byte operator uses its own byte value as its token code; follows() and extends()
    // replace it when a longer operator matches.
    TokenType kind = c;
    // next is read once, so the calls joined by || test the same second byte and stop at the first
    // that takes it. extends() peeks afresh, because by then the second byte is gone.
    auto follows = [&](unsigned char second, TokenType code) {
        if (next != second) return false;
        take();
        kind = code;
        return true;
    };
    // A third character after a two-character operator: "...", "<<=", ">>=".
    auto extends = [&](unsigned char third, TokenType code) {
        if (peek() != third) return;
        take();
        kind = code;
    };
    switch (c) {
    case '!': follows('=', token::notequal) || follows('~', token::notmatch); break;
    case '%': follows('=', token::modassign); break;
    case '*': follows('=', token::mulassign); break;
    case '/': follows('=', token::divassign); break;
    case '^': follows('=', token::xorassign); break;
    case '|': follows('=', token::orassign) || follows('|', token::logicalor); break;
    case '&': follows('&', token::logicaland) || follows('=', token::andassign); break;
    case '+': follows('+', token::increment) || follows('=', token::addassign); break;
    case '-': follows('-', token::decrement) || follows('=', token::subassign); break;
    case '.':
        if (follows('.', token::range)) extends('.', token::ellipsis);
        break;
    case '<':
        if (follows('<', token::shiftleft))
            extends('=', token::shiftleftassign);
        else
            follows('=', token::lessequal);
        break;
    case '>':
        // For ">>=" follows() takes the second '>' and sets shiftright, then extends() sees '='
        // and makes it shiftrightassign. For ">=" the first test takes nothing, so the else branch
        // can still match.
        if (follows('>', token::shiftright))
            extends('=', token::shiftrightassign);
        else
            follows('=', token::greaterequal);
        break;
    case '=':
        follows('=', token::equal) || follows('~', token::match) ||
            follows('&', token::referenceassign);
        break;
    // These have no longer form. A ':' that gets here stands alone, because nexttoken() sends "::"
    // to readname().
    case '(':
    case ')':
    case ',':
    case ':':
    case ';':
    case '?':
    case '[':
    case ']':
    case '{':
    case '}':
    case '~': break;
    default: raiseinvalidcharacter(c);
    }
    tokentype = kind;
    // The text is the slice from the token's start to the read position: "<<=" starting at 4
    // leaves the read position at 7, which gives 3 bytes.
    tokentext.assign(textbegin + tokenposition.charpos,
                     static_cast<size_t>(readposition.charpos - tokenposition.charpos));
}

// Tests the current token, not the one after it, and then moves on. On a mismatch it throws at the
// current token's position and reads nothing further.
void ScriptScanner::expect(TokenType kind) {
    if (tokentype != kind) {
        raisesyntaxerror(TranslatableText("missing", "scriptscanner") + " " + tokentypename(kind));
    }
    nexttoken();
}

std::string ScriptScanner::tokenlistingline() const {
    std::string line = tokenposition.totext();
    const std::string name = tokentypename(tokentype);
    line += ' ';
    line += name;
    // A token whose text equals its name is written once.
    if (tokentext != name) {
        line += ' ';
        line += tokentext;
    }
    return line;
}

// Throws in every case. Callers rely on that: readescape(), for one, would otherwise go on with a
// digit value of -1.
void ScriptScanner::raisesyntaxerror(const std::string& detail) const {
    throw OstrelErrorException(TranslatableText("invalid syntax:", "scriptscanner") + " " + detail,
                               tokenposition.filename, tokenposition.line, tokenposition.column,
                               true);
}

void ScriptScanner::raisescannererror(const char* phrase) const {
    raisesyntaxerror(TranslatableText(phrase, "scriptscanner").totext());
}

void ScriptScanner::raiseinvalidcharacter(unsigned char byte) const {
    // A zero byte is named by its escape: messages travel as C strings, which it would end.
    raisesyntaxerror(TranslatableText("invalid character found", "scriptscanner") + ": " +
                     (byte == 0 ? std::string("\\0") : std::string(1, static_cast<char>(byte))));
}

// Looks past the blanks after the current token for a single ':' and moves nothing, so the parser
// can decide before it reads on. A ':' as the last byte counts, a "::" does not, and a comment
// before the colon is not skipped.
bool ScriptScanner::islabelahead() const {
    size_t at = static_cast<size_t>(readposition.charpos);
    while (at < textend && isblankbyte(static_cast<unsigned char>(textbegin[at]))) ++at;
    return at < textend && textbegin[at] == ':' && (at + 1 >= textend || textbegin[at + 1] != ':');
}

}  // namespace ostrel
