// Split and join of the vivuzaderez library: fields between separator texts, words between
// separator bytes, separator pairs, placeholders such as "[name]" or "%name%", and putting
// vectors of strings back together.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vivuzaderez {

// Fields between the separators, empty ones kept; a text ending on the separator gets one
// empty last field; an empty text gives none. An empty separator gives the whole text as one
// field.
void split(std::string_view text, std::string_view separator, std::vector<std::string>& fields);
// The same fields handed one by one to the visitor as views into the text, for a caller that
// builds something else of them than a list of strings.
template <class Visit>
void splitfields(std::string_view text, std::string_view separator, Visit&& visit) {
    if (text.empty()) return;
    // An empty separator would match at the same place for ever.
    if (separator.empty()) {
        visit(text);
        return;
    }
    size_t p = 0;
    for (;;) {
        const size_t found = text.find(separator, p);
        if (found == std::string_view::npos) {
            visit(text.substr(p));
            return;
        }
        visit(text.substr(p, found - p));
        p = found + separator.size();
        if (p == text.size()) {
            visit(std::string_view());
            return;
        }
    }
}
void splitbychar(std::string_view text, char separator, std::vector<std::string>& fields);
// The untrimmed parts before and after the first occurrence of the separator.
bool splitPair(std::string_view text, std::string_view separator, std::string& before,
               std::string& after);
// "3 / 4": both parts trimmed; first is -1 until it has been read.
bool parseIntPair(std::string_view text, std::string_view separator, int32_t& first,
                  uint32_t& second);
// Words between the bytes of separators (",;: \t\r\n" when empty); NUL always separates and a
// byte of 0x80 or more never does.
bool splitwordset(std::set<std::string>& words, std::string_view text, std::string_view separators);
bool splitwordlist(std::vector<std::string>& words, std::string_view text,
                   std::string_view separators);
// Each distinct placeholder from the open through the close byte, escapes kept in place; an
// unterminated placeholder ends the walk.
void parseplaceholders(std::vector<std::string>& placeholders, std::string_view text, char openchar,
                       char closechar, char escapechar);
// The separator goes before an element only when the result so far is not empty.
std::string join(const std::vector<std::string>& vector, std::string_view separator);
// Removes and returns the first element; empty for an empty vector.
std::string popfront(std::vector<std::string>& vector);

}  // namespace vivuzaderez
