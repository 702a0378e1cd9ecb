// The one door to the standard library's regular expressions: the ECMAScript grammar of
// std::regex in the "C" locale, every failure of it turned into a RegexError whose text is
// exactly "regular expression error", and matching that cannot overflow the stack.
//
// libstdc++ matches ECMAScript expressions by recursive backtracking, several frames for every
// byte a match runs over, so a long subject could exhaust the caller's stack and kill the
// process. Here the matcher reads the subject through an iterator that checks, at every byte,
// how much stack is left. A small expression runs on the caller's thread within a fixed stack
// budget; when that runs out (or when the expression itself is large) the work is done again on
// a helper thread with a large stack, and only when that is exhausted too does the call fail
// with RegexError. Deeply nested groups are refused before compiling for the same reason.
//
// Backtracking can also run for minutes without growing the stack ("(a*)*b"), or rescan a long
// subject from every position. The iterator therefore also counts the matcher's steps, and a
// match that uses up a budget of some ten million steps plus a share per subject byte fails
// with RegexError as well.
#pragma once

#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace vivuzaderez {

inline constexpr const char* regexerrortext = "regular expression error";

// Also refused: a "\x" escape above 7F, groups nested more than this deep, a subject whose
// match would need more stack than the helper thread has, and a match beyond the step budget.
inline constexpr int maxregexnesting = 1000;

// std::regex_error with the fixed text; code() keeps the library's reason.
class RegexError : public std::regex_error {
public:
    explicit RegexError(std::regex_constants::error_type code) : std::regex_error(code) {}
    const char* what() const noexcept override { return regexerrortext; }
};

// The first (leftmost) match of pattern in text. When found, groups holds the whole match and
// then every capture group in the order of its opening parenthesis ("" for a group that took no
// part); else groups is empty.
bool regexsearchfirst(std::string_view text, std::string_view pattern, bool ignorecase,
                      std::vector<std::string>& groups);

// text with the first or every match replaced by format ("$&", "$1", "$$" as in ECMAScript);
// text outside the matches is copied.
std::string regexreplaceformat(std::string_view text, std::string_view pattern,
                               std::string_view format, bool ignorecase, bool replaceall);

}  // namespace vivuzaderez
