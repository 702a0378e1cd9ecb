// Split and join: fields, words, pairs and placeholders out of a text, and vectors joined back.
#include "utility/splitjoin.h"

#include <array>
#include <unordered_set>

#include "utility/numbertext.h"
#include "utility/stringbasics.h"

namespace vivuzaderez {

// The fields are copies and outlive the text. The text must not point into the vector's own
// strings, because they are destroyed by clear() before it is read.
void split(std::string_view text, std::string_view separator, std::vector<std::string>& fields) {
    fields.clear();
    splitfields(text, separator, [&fields](std::string_view field) { fields.emplace_back(field); });
}

void splitbychar(std::string_view text, char separator, std::vector<std::string>& fields) {
    // The view points at the parameter itself, which is enough because split finishes before this
    // function returns.
    split(text, std::string_view(&separator, 1), fields);
}

bool splitPair(std::string_view text, std::string_view separator, std::string& before,
               std::string& after) {
    // Both outputs are emptied first, so they are empty when the separator is missing. The text
    // must therefore not be a view of either of them.
    before.clear();
    after.clear();
    const size_t found = text.find(separator);
    if (found == std::string_view::npos) return false;
    before.assign(text.substr(0, found));
    after.assign(text.substr(found + separator.size()));
    return true;
}

// For "3 / 4" the halves are trimmed and give 3 and 4. Without a separator, neither number is
// touched.
bool parseIntPair(std::string_view text, std::string_view separator, int32_t& first,
                  uint32_t& second) {
    std::string before;
    std::string after;
    if (!splitPair(text, separator, before, after)) return false;
    trim(before, true, true);
    trim(after, true, true);
    // Marks the first number as unread: it stays -1 if the left half is empty or does not scan. If
    // other text follows the digits, the call fails but the scanned value remains.
    first = -1;
    if (before.empty()) return false;
    const char* p = before.c_str();
    int32_t value = 0;
    if (!scanunsigned(p, value)) return false;
    first = value;
    if (*skipblanks(p) != '\0') return false;
    return parseunsigned(after, second);
}

namespace {

// Separator bytes as a table: NUL always separates, bytes of 0x80 or more never do.
std::array<bool, 256> separatortable(std::string_view separators) {
    static constexpr std::string_view defaultseparators = ",;: \t\r\n";
    std::array<bool, 256> table{};
    for (char c : separators.empty() ? defaultseparators : separators) {
        // The casts keep the index in range where char is signed; a negative index would miss the
        // table.
        if (static_cast<unsigned char>(c) < 0x80) table[static_cast<unsigned char>(c)] = true;
    }
    table[0] = true;
    return table;
}

// Calls add(word) for every word of the text in order.
template <typename Add>
void eachword(std::string_view text, std::string_view separators, Add add) {
    const std::array<bool, 256> isseparator = separatortable(separators);
    const auto separates = [&isseparator](char c) {
        return isseparator[static_cast<unsigned char>(c)];
    };
    size_t p = 0;
    while (p < text.size()) {
        while (p < text.size() && separates(text[p])) ++p;
        const size_t start = p;
        while (p < text.size() && !separates(text[p])) ++p;
        // A run of separators yields no empty word: "a,, b" gives a and b. The word is a view into
        // the text, so add must copy what it keeps.
        if (p > start) add(text.substr(start, p - start));
    }
}

}  // namespace

bool splitwordset(std::set<std::string>& words, std::string_view text,
                  std::string_view separators) {
    words.clear();
    // The set sorts the words and drops duplicates; splitwordlist keeps both order and repeats.
    eachword(text, separators, [&words](std::string_view word) { words.emplace(word); });
    return true;
}

bool splitwordlist(std::vector<std::string>& words, std::string_view text,
                   std::string_view separators) {
    words.clear();
    eachword(text, separators, [&words](std::string_view word) { words.emplace_back(word); });
    return true;
}

void parseplaceholders(std::vector<std::string>& placeholders, std::string_view text, char openchar,
                       char closechar, char escapechar) {
    placeholders.clear();
    // Holds views into the text, not into the result vector, whose short strings may move when it
    // grows.
    std::unordered_set<std::string_view> seen;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // Escaped pairs are tested before the opening sign, since the two may be the same
        // character, as in "%%".
        if (c == escapechar && i + 1 < text.size() &&
            (text[i + 1] == openchar || text[i + 1] == closechar || text[i + 1] == escapechar)) {
            i += 2;
            continue;
        }
        if (c != openchar) {
            ++i;
            continue;
        }
        size_t j = i + 1;
        for (;;) {
            // A placeholder without an end stops the scan; those already found stay in the result.
            if (j >= text.size()) return;
            // Must come before the test for the closing sign: with "%" for both, "100%%%" skips a
            // pair and closes at the third sign.
            if (text[j] == escapechar && j + 1 < text.size() &&
                (text[j + 1] == openchar || text[j + 1] == closechar)) {
                j += 2;
            } else if (text[j] == closechar) {
                break;
            } else {
                ++j;
            }
        }
        const std::string_view placeholder = text.substr(i, j + 1 - i);
        // The text includes both delimiters, and a repeated placeholder is kept only at its first
        // place.
        if (seen.insert(placeholder).second) placeholders.emplace_back(placeholder);
        i = j + 1;
    }
}

std::string join(const std::vector<std::string>& vector, std::string_view separator) {
    size_t total = 0;
    // Counts one separator per element, which is at least what is needed: a, b, c with a comma
    // reserve 6 and use 5.
    for (const std::string& element : vector) total += element.size() + separator.size();
    std::string result;
    result.reserve(total);
    for (const std::string& element : vector) {
        if (!result.empty()) result.append(separator);
        result.append(element);
    }
    return result;
}

std::string popfront(std::vector<std::string>& vector) {
    if (vector.empty()) return {};
    std::string first = std::move(vector.front());
    // Moves the remaining elements down by one, so emptying a long vector this way takes quadratic
    // time.
    vector.erase(vector.begin());
    return first;
}

}  // namespace vivuzaderez
