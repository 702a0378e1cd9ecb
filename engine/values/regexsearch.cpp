// Regular-expression search for the match functions, through the one regex adapter.
#include "engine/values/regexsearch.h"

#include "utility/regexadapter.h"

namespace ostrel {

bool regexsearch(const std::string& text, const std::string& pattern, const std::string& options,
                 bool& found, std::vector<std::string>& groups, std::string& error) {
    // Emptied before the search, so when the adapter throws on a bad pattern the caller is not
    // left with the groups of an earlier match; found and error then keep what they held.
    groups.clear();
    const bool ignorecase = options.find('i') != std::string::npos;
    const bool wholewords = options.find('w') != std::string::npos;
    // With "w", cat is searched as \bcat\b, which matches in "a cat" but not in "concat".
    found = vivuzaderez::regexsearchfirst(text, wholewords ? "\\b" + pattern + "\\b" : pattern,
                                          ignorecase, groups);
    error.clear();
    return true;
}

bool regexmatches(const std::string& text, const std::string& pattern, const std::string& options,
                  bool& found, std::string& error) {
    std::vector<std::string> groups;
    return regexsearch(text, pattern, options, found, groups, error);
}

}  // namespace ostrel
