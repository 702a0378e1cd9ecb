// ScriptScanner: turns the text of a ScriptSource into tokens, one at a time, on demand. Every
// error it finds is a fatal OstrelErrorException "invalid syntax: ..." at the current token.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/syntax/scriptsource.h"
#include "engine/syntax/tokentype.h"

namespace ostrel {

// The four literal directives, tested in this order as plain prefixes.
inline constexpr std::array<std::string_view, 4> scannerdirectivekeywords = {
    "__multiline__", "__noescape__", "__escape__", "__singleline__"};

class ScriptScanner {
public:
    explicit ScriptScanner(const ScriptSource& source);
    ScriptScanner(const ScriptScanner&) = delete;
    ScriptScanner& operator=(const ScriptScanner&) = delete;

    // Rewinds to the start of the text and reads the first token.
    TokenType reset();
    // Reads the next token and returns its kind; keeps returning 0 at the end of the text.
    TokenType nexttoken();

    std::string gettokentext() const { return tokentext; }
    ScriptPosition gettokenposition() const { return tokenposition; }

    // Skips the current token when it has the given kind, else fails with "missing <name>".
    void expect(TokenType kind);
    // One line of the token listing for the current token (without the line end).
    std::string tokenlistingline() const;
    [[noreturn]] void raisesyntaxerror(const std::string& detail) const;
    // True when, after blanks (not comments), a ':' follows that is not part of "::".
    bool islabelahead() const;

    TokenType tokentype = token::endoffile;
    TokenType previoustokentype = token::endoffile;
    ScriptSource source;
    std::string tokentext;
    ScriptPosition tokenposition;
    ScriptPosition readposition;
    ScriptPosition previoustokenposition;

private:
    // The byte at offset ahead of the read position, 0 at or past the end of the text. A zero
    // byte inside the text reads as 0 too, so only atend tells the two apart.
    unsigned char peek(size_t ahead = 0) const {
        const size_t at = static_cast<size_t>(readposition.charpos) + ahead;
        return at < textend ? static_cast<unsigned char>(textbegin[at]) : 0;
    }
    bool atend() const { return static_cast<size_t>(readposition.charpos) >= textend; }
    // Reads one byte (never past the end) and returns it.
    unsigned char take() {
        const unsigned char byte = peek();
        if (!atend()) readposition.advancepast(byte);
        return byte;
    }
    bool startswithhere(std::string_view text) const;

    void skipblanksandcomments();
    bool readliteral();
    void readquoted(bool multiline, bool escapes);
    void readescape();
    void readnumber();
    void readname();
    void readoperator();
    [[noreturn]] void raisescannererror(const char* phrase) const;
    [[noreturn]] void raiseinvalidcharacter(unsigned char byte) const;

    const char* textbegin = nullptr;
    // A zero byte does not end the text: outside a literal it is an invalid character.
    size_t textend = 0;
};

}  // namespace ostrel
