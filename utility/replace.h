// The replace engine of the vivuzaderez library: replaces a search text by a replacement,
// literally (optionally ignoring ASCII case, only whole words, only a match covering the whole
// text, first or every occurrence) or as an ECMAScript regular expression with a replacement
// format. VyReplaceOptions carries the choices and, through its virtual operations, what a word
// character is and how bytes of 0x80 or more are protected while the engine works.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vivuzaderez {

class VyReplaceOptions {
public:
    virtual ~VyReplaceOptions() = default;

    // ASCII letters and digits, '_' and the Windows-1252 letters äöüÄÖÜßáéíóúàèìòù.
    virtual bool iswordchar(char c) const;
    // A word character at position whose predecessor (if any) is none.
    virtual bool iswordstart(std::string_view text, int64_t position) const;
    // A word character at position whose successor (if any) is none; true for an empty text.
    virtual bool iswordend(std::string_view text, int64_t position) const;
    // Every byte of 0x80 or more as the marker "Q_xNN_E".
    virtual std::string escapenonascii(std::string_view text) const;
    // Every complete marker back to its byte.
    virtual std::string unescapenonascii(std::string_view text) const;

    bool ignorecase = false;
    bool regularexpressions = false;
    bool wordsonly = false;
    bool wholeonly = false;
    bool replaceall = true;
    bool encodenotascii = false;
};

// True with the result; false only for a regular expression that fails, with error set to
// "regular expression error". An empty search leaves the text unchanged.
bool replacetext(std::string_view text, std::string_view search, std::string_view replacement,
                 const VyReplaceOptions& options, std::string& result, std::string& error);

// The first occurrence of search at or after from (a negative from counts as 0), compared on
// upper-cased copies when ignoring case; start and end are -1 when there is none.
bool findtext(int64_t& start, int64_t& end, std::string_view text, std::string_view search,
              bool ignorecase, int64_t from);

// One step of the literal engine at position; true when it changed the working text.
bool replaceonce(std::string_view search, const VyReplaceOptions& options, std::string& working,
                 std::string_view replacement, int64_t& position);

// The regular-expression path of replacetext.
bool regexreplace(std::string& result, const VyReplaceOptions& options, std::string_view text,
                  std::string_view pattern, std::string_view format, std::string& error);

// Compiles pattern and replaces with format; flags may hold "g" (every match), "i" (ignore
// case) and "w" (pattern enclosed in "\b"). On failure result is left as it was.
bool regexsubstitute(std::string_view format, std::string_view flags, std::string_view text,
                     std::string_view pattern, std::string& result, std::string& error);

}  // namespace vivuzaderez
