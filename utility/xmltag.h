// One XML- or HTML-like tag of the vivuzaderez library (a name with attributes, as in <img ...>
// or <br>), or a piece of plain text when it has no name: parsed from a text with precise
// messages for malformed input, and written back in a normalised form.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vivuzaderez {

class VyXMLTag {
public:
    virtual ~VyXMLTag() = default;

    // ASCII letters and digits, '_' and '-'.
    virtual bool isnamechar(char c) const;
    // < > & and both quotes as entities.
    virtual std::string escapeattributevalue(std::string_view text) const;
    // unescapehtmlentities.
    virtual std::string unescapeattributevalue(std::string_view text) const;

    // Begins with '/' for a closing tag; empty for a plain-text item.
    std::string name;
    // In the order written, values decoded; an attribute without '=' has an empty value.
    std::vector<std::pair<std::string, std::string>> attributes;
    // The text of a plain-text item.
    std::string text;
};

void cleartag(VyXMLTag& tag);
// parsetagat from the start; then only blanks may follow, else "xml tag must end with >".
bool parsetag(std::string_view text, std::string& error, VyXMLTag& tag);
// One tag at position, which is left behind its '>'. On failure the tag holds what was read.
bool parsetagat(VyXMLTag& tag, std::string& error, std::string_view text, size_t& position);
// "<name a=bare b='quoted'>", or the escaped text of a plain-text item.
std::string tagtotext(const VyXMLTag& tag);
// tagtotext of parsetag, or "error: " and the error text.
std::string normalizetag(std::string_view text);

}  // namespace vivuzaderez
