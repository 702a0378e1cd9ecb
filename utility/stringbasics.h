// String basics of the vivuzaderez library: the fixed ASCII character classes, comparison and
// search (also without regard to letter case), case changes, cutting and trimming, building
// (fill, pad, repeat, shorten, replace), line breaks, and the bridges between zero-terminated
// texts and strings.
//
// Texts are bytes; no operation looks at the process locale or converts code pages. Positions
// and counts are byte offsets from 0. Nothing here fails or throws (apart from running out of
// memory): positions and counts that lie outside a text are clamped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vivuzaderez {

// ---- Character classes (ASCII only; a byte of 0x80 or more is never in any of them) ----

// Space, TAB, LF, VT, FF and CR. NUL is not a blank.
constexpr bool isasciiblank(char c) noexcept {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool isasciidigit(char c) noexcept {
    return c >= '0' && c <= '9';
}
constexpr bool isasciiletter(char c) noexcept {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
constexpr bool isasciialnum(char c) noexcept {
    return isasciiletter(c) || isasciidigit(c);
}
constexpr bool isasciihexdigit(char c) noexcept {
    return isasciidigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
// 0x20 to 0x7E.
constexpr bool isasciiprintable(char c) noexcept {
    return c >= 0x20 && c <= 0x7E;
}
constexpr char asciitoupper(char c) noexcept {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}
constexpr char asciitolower(char c) noexcept {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// ---- Comparison and search ----

bool isequal(std::string_view a, std::string_view b);
bool isequalnocase(std::string_view a, std::string_view b);
// A negative start counts as 0; a start behind the end finds nothing.
bool contains(std::string_view text, std::string_view part, int64_t start = 0);
bool containsnocase(std::string_view text, std::string_view part, int64_t start = 0);
// Position of the first occurrence at or after start, else -1; -1 at once for a start outside
// the text (also for an empty part).
int64_t indexnocase(std::string_view text, std::string_view part, int64_t start = 0);
// The word as a whole word: neither neighbour is an ASCII letter or digit, '_', one of the
// Windows-1252 letters E4 F6 FC C4 D6 DC DF, or a byte of extrawordchars.
bool containsword(std::string_view text, std::string_view word,
                  std::string_view extrawordchars = {});
bool startswith(std::string_view text, std::string_view part);
bool endswith(std::string_view text, std::string_view part);
bool indexinvector(const std::vector<std::string>& vector, std::string_view text, size_t& index);
bool indexinvectornocase(const std::vector<std::string>& vector, std::string_view text,
                         size_t& index);

// ---- Case and identifiers ----

void makeupper(std::string& text);
void makelower(std::string& text);
bool isIdentifier(std::string_view text);

// ---- Cutting ----

// A negative position counts as 0; a negative count means to the end.
std::string mid(std::string_view text, int64_t position, int64_t count = -1);
// A negative count gives the whole text.
std::string left(std::string_view text, int64_t count);
// Empty for a count of 0 or less; the whole text when the count reaches its length.
std::string right(std::string_view text, int64_t count);
// In place; the right end is trimmed before the left end.
void trim(std::string& text, bool left = true, bool right = true);
// trim of every element, always at the right end.
void trimvector(std::vector<std::string>& vector, bool left);
// Removes one trailing LF and a CR just before it.
void chomp(std::string& text);
// The text before the last occurrence of the match; the whole text when it does not occur.
std::string removelastmatchtillend(std::string_view text, std::string_view match);

// ---- Building ----

// Overwrites [position, position + count) (cut at the end) with the repeated pattern; the text
// never grows. A count below 1, a position outside the text or an empty pattern change nothing.
std::string fill(std::string_view text, int64_t position, int64_t count, std::string_view pattern);
std::string padleft(std::string_view text, int64_t length, char fillchar);
std::string padright(std::string_view text, int64_t length, char fillchar);
std::string repeatedchar(int64_t count, char c);
std::string shortcut(std::string_view text, int64_t maxlength, std::string_view ellipsis);
std::string shortmiddlecut(std::string_view text, int64_t maxlength, std::string_view ellipsis);
// Non-overlapping, left to right; an inserted replacement is never searched again.
std::string replaceall(std::string_view text, std::string_view search,
                       std::string_view replacement);
std::string replacecharacters(std::string_view text, std::string_view characterset,
                              std::string_view replacement);

// ---- Lines ----

// CR LF, lone CR and lone LF each become linebreak; the text ends at its first NUL.
std::string convertnewlines(std::string_view text, std::string_view linebreak);
// The line from position up to and including the next LF (or to the end); false when the
// position is not inside the text.
bool nextline(std::string_view text, size_t& position, std::string& line);
void splitintolines(std::string_view text, std::vector<std::string>& lines);

// ---- Zero-terminated bridges ----

std::string safestring(const char* text);
std::string safestringmaxlen(const char* buffer, size_t maximum);
const char* safecstr(const std::string& text);
const char16_t* safecstr(const std::u16string& text);

}  // namespace vivuzaderez
