// The filter text of FLTK's file chooser from the file chooser's file types.
#include "platform/desktop/fltkfilefilter.h"

#include <algorithm>
#include <string_view>

namespace ostrel::platform {

namespace {

// "*.*" matches only names with a dot where "*" is the pattern of every name.
std::string everyname(const std::string& pattern) {
    return pattern == "*.*" ? "*" : pattern;
}

}  // namespace

std::vector<std::string> filepatterns(const std::string& patterns) {
    std::vector<std::string> alternatives;
    for (size_t start = 0;;) {
        const size_t end = patterns.find(';', start);
        std::string_view pattern = std::string_view(patterns).substr(start, end - start);
        const size_t first = pattern.find_first_not_of(" \t");
        pattern = first == std::string_view::npos
                      ? std::string_view()
                      : pattern.substr(first, pattern.find_last_not_of(" \t") + 1 - first);
        const std::string name = everyname(std::string(pattern));
        if (!name.empty() &&
            std::find(alternatives.begin(), alternatives.end(), name) == alternatives.end())
            alternatives.push_back(name);
        if (end == std::string::npos) return alternatives;
        start = end + 1;
    }
}

namespace {

// FLTK's filter text ends a type at a line feed and its name at a tab; a second tab in a
// type's line crashes GTK's chooser. In a name they become blanks, in a pattern the "?" that
// matches them.
std::string withoutseparators(std::string text, char replacement) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n'; }, replacement);
    return text;
}

// FLTK's patterns for one file type: "*.txt;*.md" becomes "{*.txt,*.md}".
std::string fltkpatterns(const std::vector<std::string>& alternatives) {
    std::string joined;
    for (const std::string& pattern : alternatives) joined += (joined.empty() ? "" : ",") + pattern;
    return withoutseparators(alternatives.size() == 1 ? joined : "{" + joined + "}", '?');
}

// The chooser adds "(patterns)" itself: "All files (*.*)" for "*.*" is "All files ".
std::string shownname(std::string name, const std::string& patterns) {
    name = withoutseparators(std::move(name), ' ');
    const std::string suffix = "(" + patterns + ")";
    if (name.size() >= suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.erase(name.size() - suffix.size());
    while (!name.empty() && name.back() == ' ') name.pop_back();
    std::replace(name.begin(), name.end(), '(', '[');
    std::replace(name.begin(), name.end(), ')', ']');
    // Without a name the chooser makes one of the patterns.
    return name.empty() ? name : name + " ";
}

}  // namespace

FltkFilter fltkfilter(const std::vector<FileType>& types) {
    FltkFilter result;
    for (const FileType& type : types) {
        // A type without patterns (as the default filter's last) offers nothing to choose.
        const std::vector<std::string> alternatives = filepatterns(type.patterns);
        if (alternatives.empty()) continue;
        const std::string patterns = fltkpatterns(alternatives);
        const std::string name = shownname(type.name, type.patterns);
        if (patterns == "*") {
            if (result.everyfile.empty()) result.everyfile = name + "(*)";
            continue;
        }
        if (!result.filter.empty()) result.filter += '\n';
        result.filter += name + "\t" + patterns;
    }
    if (result.everyfile.empty()) result.everyfile = "All Files (*)";
    return result;
}

}  // namespace ostrel::platform
