// CSV records: splitting, parsing, writing and unquoting.
#include "utility/csv.h"

#include "utility/stringbasics.h"
#include "utility/translatable.h"

namespace vivuzaderez {

namespace {

bool isin(std::string_view set, char c) {
    return set.find(c) != std::string_view::npos;
}

std::string csvmessage(const char* phrase) {
    return TranslatableText(phrase, "parsecsvline").translated();
}

}  // namespace

bool iscsvseparator(char c) {
    if (c == '\t') return true;
    // The cast matters where char is signed: without it, bytes from 0x80 up would be negative and
    // pass this test.
    if (c == '\0' || static_cast<unsigned char>(c) >= 0x80) return false;
    return !isasciiblank(c) && c != '"' && c != '\'' && !isasciialnum(c);
}

std::string csvseparatorchars(std::string_view text) {
    std::string separators;
    for (const char c : text) {
        if (iscsvseparator(c)) separators += c;
    }
    return separators.empty() ? std::string(defaultcsvseparators) : separators;
}

std::string csvquotechars(std::string_view text) {
    std::string quotes;
    for (const char c : text) {
        if (c == '"') quotes += c;
    }
    return quotes.empty() ? std::string(defaultcsvquotes) : quotes;
}

// One pass in which quote holds the byte that opened the current quotes, or NUL outside them. Line
// ends count only while it is NUL, so a quoted field may span lines. Quotes are kept as written,
// for parsecsvline to resolve.
void splitcsvlines(std::string_view text, std::vector<std::string>& records,
                   std::string_view quotetext) {
    records.clear();
    std::string quotes = csvquotechars(quotetext);
    std::string record;
    char quote = '\0';
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (quote != '\0') {
            record += c;
            if (c == quote) {
                // A doubled quote stays doubled in the record and keeps the quote open.
                if (i + 1 < n && text[i + 1] == quote) {
                    record += c;
                    ++i;
                } else {
                    quote = '\0';
                }
            }
        } else if (c == '\r' || c == '\n') {
            if (c == '\r') {
                while (i + 1 < n && text[i + 1] == '\r') ++i;
                // A run of CRs with one LF after it is a single line end: "a\r\r\nb" gives "a" and
                // "b", while "a\n\nb" gives an empty record between them.
                if (i + 1 < n && text[i + 1] == '\n') ++i;
            }
            records.push_back(std::move(record));
            // A moved-from string has unspecified content, so it is cleared before the next record
            // grows in it.
            record.clear();
        } else {
            if (isin(quotes, c)) {
                quote = c;
                // The set is made once per call, so this narrowing also holds for the records that
                // follow.
                quotes.assign(1, c);
            }
            record += c;
        }
    }
    // A text that ends in a line end gets no empty last record. Text after a quote left open is
    // still handed over, and parsecsvline then reports it.
    if (!record.empty()) records.push_back(std::move(record));
}

bool parsecsvline(std::string_view line, std::vector<std::string>& fields,
                  std::string_view separatortext, std::string_view quotetext, std::string& error) {
    error.clear();
    fields.clear();
    std::string separators = csvseparatorchars(separatortext);
    std::string quotes = csvquotechars(quotetext);
    std::string field;
    // A field that was quoted counts even when it is empty, so that 'a,""' keeps its second field.
    bool fieldquoted = false;
    char quote = '\0';
    const size_t n = line.size();
    size_t i = 0;
    for (; i < n; ++i) {
        const char c = line[i];
        if (quote != '\0') {
            if (c != quote) {
                field += c;
            } else if (i + 1 < n && line[i + 1] == quote) {
                field += c;
                ++i;
            } else {
                quote = '\0';
            }
        } else if (isin(quotes, c)) {
            // Works on what was gathered before the opening quote, so that the blank in 'a, "b"'
            // does not become part of the field.
            trim(field);
            quote = c;
            // From here the other quote byte is plain data: with both allowed, '"a",it's' reads as
            // "a" and "it's".
            quotes.assign(1, c);
            fieldquoted = true;
        } else if (c == '\r' || c == '\n') {
            break;
        } else if (isin(separators, c)) {
            fields.push_back(std::move(field));
            field.clear();
            fieldquoted = false;
            // With the default separators, "a;b,c" gives "a" and "b,c": the semicolon came first,
            // so the comma is data.
            separators.assign(1, c);
        } else {
            field += c;
        }
    }
    // The unfinished field is not added to fields.
    if (quote != '\0') {
        error = csvmessage("missing ending quote");
        return false;
    }
    while (i < n && isasciiblank(line[i])) ++i;
    if (i < n) {
        error = csvmessage("extra characters before end of line");
        return false;
    }
    // A separator at the end adds no empty field: "a," gives one field, "a,,b" three, and an empty
    // line none.
    if (!field.empty() || fieldquoted) fields.push_back(std::move(field));
    return true;
}

// Each double quote is doubled as it is copied, so 'say "hi"' becomes '"say ""hi"""', which
// parsecsvline turns back into the value.
std::string makecsvfield(std::string_view separatortext, std::string_view value) {
    const std::string separators = csvseparatorchars(separatortext);
    std::string field;
    field.reserve(value.size() + 2);
    bool needsquotes = false;
    for (const char c : value) {
        field += c;
        if (c == '"') {
            field += c;
            // A single quote needs enclosing too, since a reader that allows both kinds would take
            // it as an opening quote.
            needsquotes = true;
        } else if (c == '\'' || isasciiblank(c) || isin(separators, c)) {
            needsquotes = true;
        }
    }
    return needsquotes ? '"' + field + '"' : field;
}

std::string makecsvline(const std::vector<std::string>& values, char separator) {
    // Replaced before the view below is made, so that makecsvfield checks the values against the
    // very byte that joins them.
    if (!iscsvseparator(separator)) separator = ',';
    const std::string_view separatortext(&separator, 1);
    std::string line;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) line += separator;
        line += makecsvfield(separatortext, values[i]);
    }
    line += '\n';
    return line;
}

std::string stripquotes(std::string_view text, char quote) {
    // The length test keeps a lone quote byte from counting as both ends. Doubled quotes inside
    // stay doubled.
    if (text.size() > 1 && text.front() == quote && text.back() == quote) {
        return std::string(text.substr(1, text.size() - 2));
    }
    return std::string(text);
}

}  // namespace vivuzaderez
