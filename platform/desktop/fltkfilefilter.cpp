// The filter text of FLTK's file chooser from the file chooser's file types.
#include "platform/desktop/fltkfilefilter.h"

#include <algorithm>

namespace ostrel::platform {

namespace {

// "*.*" matches only names with a dot where "*" is the pattern of every name.
std::string everyname(const std::string& pattern) {
    return pattern == "*.*" ? "*" : pattern;
}

// FLTK's patterns for one file type: "*.txt;*.md" becomes "{*.txt,*.md}".
std::string fltkpatterns(const std::string& patterns) {
    std::vector<std::string> alternatives;
    size_t start = 0;
    for (;;) {
        const size_t end = patterns.find(';', start);
        const std::string pattern = everyname(patterns.substr(start, end - start));
        if (std::find(alternatives.begin(), alternatives.end(), pattern) == alternatives.end())
            alternatives.push_back(pattern);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (alternatives.size() == 1) return alternatives.front();
    std::string joined;
    for (const std::string& pattern : alternatives) joined += (joined.empty() ? "" : ",") + pattern;
    return "{" + joined + "}";
}

// The chooser adds "(patterns)" itself: "All files (*.*)" for "*.*" is "All files ".
std::string shownname(std::string name, const std::string& patterns) {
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
        if (type.patterns.empty()) continue;
        const std::string patterns = fltkpatterns(type.patterns);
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
