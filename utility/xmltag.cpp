// XML tags: parsing one tag with its attributes and writing it back.
#include "utility/xmltag.h"

#include "utility/escapes.h"
#include "utility/stringbasics.h"

namespace vivuzaderez {

namespace {

// False past the end of the text, so callers can look one byte ahead, as for "/>", without a
// length check.
bool at(std::string_view text, size_t position, char c) {
    return position < text.size() && text[position] == c;
}

void skipblanksat(std::string_view text, size_t& position) {
    while (position < text.size() && isasciiblank(text[position])) ++position;
}

// Returns an empty string and leaves position alone when no name character stands there; the
// caller decides whether that is an error.
std::string readname(const VyXMLTag& tag, std::string_view text, size_t& position) {
    const size_t start = position;
    while (position < text.size() && tag.isnamechar(text[position])) ++position;
    return std::string(text.substr(start, position - start));
}

bool fail(std::string& error, const char* message) {
    error = message;
    return false;
}

// One attribute at position: its name and, after '=', a quoted or a bare value.
bool parseattribute(VyXMLTag& tag, std::string& error, std::string_view text, size_t& position) {
    // This check also keeps the loop in parsetagat moving: an attribute that parses has consumed
    // at least one byte.
    if (position >= text.size() || !tag.isnamechar(text[position])) {
        return fail(error, "attribute name expected");
    }
    std::string name = readname(tag, text, position);
    std::string value;
    if (at(text, position, '=')) {
        ++position;
        if (at(text, position, '"') || at(text, position, '\'')) {
            const char quote = text[position++];
            // Only the same kind of quote ends the value, so "it's" in double quotes is read
            // whole, and a '>' between quotes does not end the tag.
            const size_t close = text.find(quote, position);
            if (close == std::string_view::npos) {
                return fail(error, "attribute value missing ending ' or \"");
            }
            value = tag.unescapeattributevalue(text.substr(position, close - position));
            position = close + 1;
        } else {
            // A bare value stops at the first byte that is not a name character. With the default
            // rule a=1.5 reads "1", and the ".5" then fails as "attribute name expected".
            const std::string bare = readname(tag, text, position);
            if (bare.empty()) return fail(error, "attribute missing value");
            value = tag.unescapeattributevalue(bare);
        }
    }
    // Added only once name and value are complete; a repeated name gives a second entry.
    tag.attributes.emplace_back(std::move(name), std::move(value));
    return true;
}

}  // namespace

// readname applies this rule to names and bare values, and tagtotext uses it to choose between
// bare and quoted output, so an override changes reading and writing together.
bool VyXMLTag::isnamechar(char c) const {
    return isasciialnum(c) || c == '_' || c == '-';
}

std::string VyXMLTag::escapeattributevalue(std::string_view value) const {
    std::string result;
    result.reserve(value.size());
    // One pass over the input, so the '&' of an entity just written is not escaped again: "a<b"
    // becomes "a&lt;b".
    for (const char c : value) {
        switch (c) {
        case '<': result += "&lt;"; break;
        case '>': result += "&gt;"; break;
        case '&': result += "&amp;"; break;
        case '"': result += "&quot;"; break;
        case '\'': result += "&apos;"; break;
        default: result += c; break;
        }
    }
    return result;
}

std::string VyXMLTag::unescapeattributevalue(std::string_view value) const {
    return unescapehtmlentities(value);
}

void cleartag(VyXMLTag& tag) {
    tag.name.clear();
    tag.attributes.clear();
    tag.text.clear();
}

bool parsetagat(VyXMLTag& tag, std::string& error, std::string_view text, size_t& position) {
    cleartag(tag);
    error.clear();
    if (!at(text, position, '<')) return fail(error, "< expected");
    ++position;
    const bool closing = at(text, position, '/');
    if (closing) ++position;
    const std::string name = readname(tag, text, position);
    if (closing) tag.name += '/';
    tag.name += name;
    if (tag.name.empty()) return fail(error, "< requires a tag name e.g. <sound ...> or <img ...>");
    skipblanksat(text, position);
    // A '/' stops the loop only directly before '>'; elsewhere it reaches parseattribute and is
    // refused.
    while (position < text.size() && !at(text, position, '>') &&
           !(at(text, position, '/') && at(text, position + 1, '>'))) {
        if (!parseattribute(tag, error, text, position)) return false;
        skipblanksat(text, position);
    }
    // The slash of "/>" is skipped and not recorded, so "<br/>" and "<br>" give equal tags.
    if (at(text, position, '/') && at(text, position + 1, '>')) ++position;
    if (!at(text, position, '>')) return fail(error, "tag missing closing >");
    ++position;
    return true;
}

bool parsetag(std::string_view text, std::string& error, VyXMLTag& tag) {
    size_t position = 0;
    if (!parsetagat(tag, error, text, position)) return false;
    skipblanksat(text, position);
    if (position < text.size()) return fail(error, "xml tag must end with >");
    return true;
}

std::string tagtotext(const VyXMLTag& tag) {
    if (tag.name.empty()) return tag.escapeattributevalue(tag.text);
    std::string result = "<" + tag.name;
    for (const auto& [name, value] : tag.attributes) {
        result += ' ';
        result += name;
        result += '=';
        // Starts false for an empty value, which is thus written as ''. A bare "a=" would be
        // refused on reading with "attribute missing value".
        bool bare = !value.empty();
        for (const char c : value) bare = bare && tag.isnamechar(c);
        if (bare) {
            result += tag.escapeattributevalue(value);
        } else {
            result += '\'';
            // Escaping turns a single quote inside the value into &apos;, so it cannot end the
            // quoted text early.
            result += tag.escapeattributevalue(value);
            result += '\'';
        }
    }
    result += '>';
    return result;
}

// With the default rules, <img src="a b" id="x1" /> becomes <img src='a b' id=x1>: blanks
// collapse, the slash goes, and quotes stay only where the value needs them.
std::string normalizetag(std::string_view text) {
    VyXMLTag tag;
    std::string error;
    if (!parsetag(text, error, tag)) return "error: " + error;
    return tagtotext(tag);
}

}  // namespace vivuzaderez
