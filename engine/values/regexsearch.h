// The regular-expression search behind the match functions and the "=~", "~" and "!~"
// comparisons: the first match of an ECMAScript expression anywhere in a text, with the texts
// of the whole match and of every capture group.
#pragma once

#include <string>
#include <vector>

namespace ostrel {

// Option letters, lower case only, anywhere in options: "i" ignores letter case, "w" encloses
// the pattern in "\b" (without a group, so in 'a|b' only the outer ends are bounded). The
// expression is compiled anew on every call. Always true with error emptied; "no match" is
// found == false. An invalid pattern throws vivuzaderez::RegexError ("regular expression
// error"), which is left to the caller.
bool regexsearch(const std::string& text, const std::string& pattern, const std::string& options,
                 bool& found, std::vector<std::string>& groups, std::string& error);

// regexsearch without the group texts.
bool regexmatches(const std::string& text, const std::string& pattern, const std::string& options,
                  bool& found, std::string& error);

}  // namespace ostrel
