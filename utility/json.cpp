// JSON reader (a small scanner and a recursive-descent parser) and the indented writer of the
// vyjsontree model.
#include "utility/json.h"

#include "utility/escapes.h"
#include "utility/numbertext.h"
#include "utility/stringbasics.h"
#include "utility/textconversions.h"

#include <string_view>
#include <utility>

namespace vyjson {

namespace {

// Each container level costs a few stack frames; far below any stack we run on, and far above
// what real documents nest.
constexpr int32_t maxnesting = 1000;

// A token's kind is a character code. Punctuation stands for itself and the words true, false and
// null for their first letter, so these four values must stay clear of ',' ':' '{' '}' '[' ']' and
// of 't' 'f' 'n'. Zero is free for the end because a NUL never reaches the scanner.
constexpr int32_t tokenend = 0;
constexpr int32_t tokenstring = '"';
constexpr int32_t tokennumber = '0';
constexpr int32_t tokenerror = '?';

using vivuzaderez::isasciidigit;
using vivuzaderez::isasciiletter;

// The value of count hexadecimal digits at text[at], or -1 when they are not all there.
int32_t hexvalue(std::string_view text, size_t at, size_t count) {
    // The digits must lie wholly inside the text, so an escape cut off by the end of the input
    // gives -1 and no read past it.
    if (at + count > text.size()) return -1;
    int32_t value = 0;
    for (size_t i = at; i < at + count; ++i) {
        char c = text[i];
        if (!vivuzaderez::isasciihexdigit(c)) return -1;
        // Letters count from 10: 'e' becomes 'E', and 'E' - 'A' + 10 is 14. With "1F" the value
        // goes from 1 to 1 * 16 + 15 = 31.
        int32_t digit = isasciidigit(c) ? c - '0' : vivuzaderez::asciitoupper(c) - 'A' + 10;
        value = value * 16 + digit;
    }
    return value;
}

// Holds one current token, which next() replaces. The scanner only views the text it was built
// from, so that string must outlive it.
class jsonscanner {
public:
    // A NUL byte ends the input, as the end of a C text would.
    explicit jsonscanner(const std::string& text)
        : input(std::string_view(text).substr(0, text.find('\0'))) {}

    int32_t kind = tokenend;
    // The decoded text of the current token, or the message when kind is tokenerror. The parser
    // may move it out, since next() clears it first.
    std::string token;

    void next() {
        token.clear();
        while (pos < input.size() && (input[pos] == '\r' || input[pos] == '\n' ||
                                      input[pos] == '\t' || input[pos] == ' '))
            ++pos;
        // The position stays at the end, so further calls keep giving tokenend.
        if (pos == input.size()) {
            kind = tokenend;
            return;
        }
        char c = input[pos];
        if (c == '"') {
            scanstring();
        } else if (c == ',' || c == ':' || c == '{' || c == '}' || c == '[' || c == ']') {
            kind = c;
            token = c;
            ++pos;
        } else if (isasciidigit(c) || c == '+' || c == '-') {
            scannumber();
        } else if (isasciiletter(c)) {
            scanword();
        } else {
            kind = tokenerror;
            token = "unknown character found: ";
            token += c;
            ++pos;
        }
    }

private:
    std::string_view input;
    size_t pos = 0;
    std::u16string pendingunits;  // a run of \u escapes, converted together so pairs join

    void flushunits() {
        if (pendingunits.empty()) return;
        token += vivuzaderez::wstring2utf8(pendingunits);
        pendingunits.clear();
    }

    // Backslash escapes are decoded: those of JSON, and the \' \xNN \0 that the writer's
    // escaping produces, so that written text reads back equal. \u gives UTF-8; a surrogate
    // without its partner gives U+FFFD. An escape that is none of these stays as written.
    void scanstring() {
        kind = tokenstring;
        ++pos;
        for (;;) {
            if (pos >= input.size()) {
                kind = tokenerror;
                token = "literal missing \"";
                pendingunits.clear();
                return;
            }
            char c = input[pos];
            if (c == '\\' && pos + 1 < input.size() && input[pos + 1] == 'u') {
                int32_t unit = hexvalue(input, pos + 2, 4);
                // Units are only collected here, so that D83D followed by DE00 is converted as one
                // pair, U+1F600. Zero is handled apart below, and -1 (bad or missing digits) falls
                // through to the switch, where the backslash is kept as text.
                if (unit > 0) {
                    pendingunits += static_cast<char16_t>(unit);
                    pos += 6;
                    continue;
                }
                flushunits();
                if (unit == 0) {
                    // A NUL written as an escape becomes a real zero byte inside the string; only
                    // a raw NUL in the input ends the text.
                    token += '\0';
                    pos += 6;
                    continue;
                }
            }
            flushunits();
            if (c == '"') {
                ++pos;
                return;
            }
            // A backslash that is the very last byte is taken as plain text; the next round then
            // finds the end and reports the missing quote.
            if (c != '\\' || pos + 1 >= input.size()) {
                token += c;
                ++pos;
                continue;
            }
            char escaped = input[pos + 1];
            char decoded;
            switch (escaped) {
            case '"':
            case '\\':
            case '/':
            case '\'': decoded = escaped; break;
            case 'b': decoded = '\b'; break;
            case 'f': decoded = '\f'; break;
            case 'n': decoded = '\n'; break;
            case 'r': decoded = '\r'; break;
            case 't': decoded = '\t'; break;
            case '0': decoded = '\0'; break;
            case 'x':
            case 'X': {
                int32_t byte = hexvalue(input, pos + 2, 2);
                if (byte >= 0) {
                    // Gives one raw byte, not a character: \x41 is 'A', and a UTF-8 sequence can
                    // be built from several such escapes. The four bytes passed over are the
                    // backslash, the x and two digits.
                    token += static_cast<char>(byte);
                    pos += 4;
                    continue;
                }
                [[fallthrough]];
            }
            default:
                // Not an escape: the backslash stays and the next byte is read normally.
                token += c;
                ++pos;
                continue;
            }
            token += decoded;
            pos += 2;
        }
    }

    void takedigits() {
        while (pos < input.size() && isasciidigit(input[pos])) token += input[pos++];
    }

    // The number stays as its text and is never converted, so neither range nor precision is lost.
    // next() has already checked that the first byte is a digit or a sign.
    void scannumber() {
        kind = tokennumber;
        token += input[pos++];
        takedigits();
        if (pos < input.size() && input[pos] == '.') {
            token += input[pos++];
            takedigits();
        }
        if (pos < input.size() && (input[pos] == 'e' || input[pos] == 'E')) {
            token += input[pos++];
            if (pos < input.size() && input[pos] == '-') token += input[pos++];
            takedigits();
        }
    }

    // The whole run of letters and digits is taken before comparing, so "trueish" is an error and
    // not true with a rest. Case matters: "True" is refused.
    void scanword() {
        size_t start = pos;
        while (pos < input.size() && vivuzaderez::isasciialnum(input[pos])) ++pos;
        std::string_view word = input.substr(start, pos - start);
        if (word == "true" || word == "false" || word == "null") {
            kind = word[0];
            token = word;
        } else {
            kind = tokenerror;
            token = "invalid identifier ";
            token += word;
        }
    }
};

// Also decides what may stand as a member name in parseobject, so a number or word is accepted
// there as its text.
bool isvaluetoken(int32_t kind) {
    return kind == tokenstring || kind == tokennumber || kind == 't' || kind == 'f' || kind == 'n';
}

bool parsevalue(jsonscanner& scanner, vyjsontree& node, std::string& error, int32_t depth);

// Entered with '{' as the current token; on success the token after '}' is current. parsearray and
// parsevalue keep the same rule, which lets the callers look at the next token directly.
bool parseobject(jsonscanner& scanner, vyjsontree& node, std::string& error, int32_t depth) {
    node.type = jsonobject;
    scanner.next();
    for (;;) {
        if (isvaluetoken(scanner.kind)) {
            // The name must be taken before next() overwrites the token.
            std::string name = std::move(scanner.token);
            scanner.next();
            if (scanner.kind != ':') {
                error = "expected : ";
                return false;
            }
            scanner.next();
            vyjsontree member;
            if (!parsevalue(scanner, member, error, depth + 1)) return false;
            // With a repeated name the last value wins: {"a":1,"a":2} keeps 2.
            node.members.insert_or_assign(std::move(name), std::move(member));
            if (scanner.kind == ',') scanner.next();
        } else if (scanner.kind == '}') {
            scanner.next();
            return true;
        } else if (scanner.kind == tokenerror) {
            error = scanner.token;
            return false;
        } else {
            error = "expected }";
            return false;
        }
    }
}

bool parsearray(jsonscanner& scanner, vyjsontree& node, std::string& error, int32_t depth) {
    node.type = jsonarray;
    scanner.next();
    // The end is tested here so that an unclosed array reports the missing ']' rather than
    // parsevalue's general message. Each round either fails or uses up at least one token, so the
    // loop ends.
    while (scanner.kind != ']' && scanner.kind != tokenend) {
        vyjsontree item;
        if (!parsevalue(scanner, item, error, depth + 1)) return false;
        node.items.push_back(std::move(item));
        if (scanner.kind == ',') scanner.next();
    }
    if (scanner.kind == tokenend) {
        error = "expected ]";
        return false;
    }
    scanner.next();
    return true;
}

// depth counts the containers around the node.
bool parsevalue(jsonscanner& scanner, vyjsontree& node, std::string& error, int32_t depth) {
    // The caller's tree may hold an earlier document, so old content goes first.
    node.items.clear();
    node.members.clear();
    node.value.clear();
    if (isvaluetoken(scanner.kind)) {
        node.type = jsonvalue;
        node.value = std::move(scanner.token);
        scanner.next();
        return true;
    }
    if (scanner.kind == tokenerror) {
        error = scanner.token;
        return false;
    }
    if (scanner.kind == '{' || scanner.kind == '[') {
        // The outermost container has depth 0, so 1000 nested levels pass and the 1001st is
        // refused before any further recursion.
        if (depth >= maxnesting) {
            error = "json nesting too deep";
            return false;
        }
        return scanner.kind == '{' ? parseobject(scanner, node, error, depth)
                                   : parsearray(scanner, node, error, depth);
    }
    error = "expected json data";
    return false;
}

void indent(std::string& out, size_t level) {
    out.append(level * 4, ' ');
}

void writequoted(std::string& out, const std::string& text) {
    out += '"';
    out += vivuzaderez::escapestring(text, "");
    out += '"';
}

// Returns at unchanged when no digit is there, which isbarejsonnumber uses to spot an empty
// exponent.
size_t skipdigits(std::string_view text, size_t at) {
    while (at < text.size() && isasciidigit(text[at])) ++at;
    return at;
}

// An unsigned number written exactly as JSON and as the reader takes it back: digits without
// a leading zero, then an optional exponent with an optional '-'. Blanks, leading zeros or a
// '+' would make the bare text invalid JSON or read back different.
bool isbarejsonnumber(std::string_view text) {
    if (text.empty() || !isasciidigit(text[0])) return false;
    // After a leading 0 no more digits are taken, so "007" stops at 1 and fails the length test at
    // the end. "10e-2" runs through to 5, its full length; "1.5" stops at the point and is
    // therefore written in quotes.
    size_t at = text[0] == '0' ? 1 : skipdigits(text, 0);
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && text[at] == '-') ++at;
        const size_t digits = at;
        at = skipdigits(text, at);
        if (at == digits) return false;
    }
    return at == text.size();
}

// The caller has already indented the place where the node starts; only inner lines and the
// closing bracket are indented here. A nested container ends with a line break, so a comma after
// it begins the next line.
void writenode(std::string& out, const vyjsontree& node, size_t level) {
    // The node does not record whether its text came from a string, a number or a word, so the
    // form follows from the text alone: 12 is written bare, true in quotes. The reader gives the
    // same text for either form.
    if (node.type == jsonvalue) {
        if (isbarejsonnumber(node.value))
            out += node.value;
        else
            writequoted(out, node.value);
    } else if (node.type == jsonarray) {
        out += "[\n";
        for (size_t i = 0; i < node.items.size(); ++i) {
            indent(out, level + 1);
            writenode(out, node.items[i], level + 1);
            if (i + 1 < node.items.size()) out += ',';
            out += '\n';
        }
        indent(out, level);
        out += "]\n";
    } else if (node.type == jsonobject) {
        out += "{\n";
        // Map iteration has no index, so a countdown tells which member is last and gets no comma.
        size_t remaining = node.members.size();
        for (const auto& [name, member] : node.members) {
            indent(out, level + 1);
            // Names are escaped like values, or a quote in a name would break the text.
            writequoted(out, name);
            out += ": ";
            writenode(out, member, level + 1);
            if (--remaining > 0) out += ',';
            out += '\n';
        }
        indent(out, level);
        out += "}\n";
    }
}

}  // namespace

bool readjson(vyjsontree& tree, std::string& error, const std::string& text) {
    error.clear();
    jsonscanner scanner(text);
    // parsevalue works on the current token, so the first one must be loaded before it.
    scanner.next();
    if (!parsevalue(scanner, tree, error, 0)) return false;
    // The parser has already read one token past the value. "1 ?" fails here, while "1 2" succeeds
    // and leaves the 2 unread by anyone. On failure the tree may already be filled.
    if (scanner.kind == tokenerror) {
        error = scanner.token;
        return false;
    }
    return true;
}

std::string writejson(const vyjsontree& tree) {
    std::string out;
    writenode(out, tree, 0);
    return out;
}

}  // namespace vyjson
