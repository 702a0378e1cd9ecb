// String basics: comparison, search, case, cutting, building, lines and zero-terminated bridges.
#include "utility/stringbasics.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vivuzaderez {

namespace {

// Compares the bytes of part with those of text from position on and stops at the first
// difference. Nothing here checks a bound, so the caller must make sure that position +
// part.size() does not exceed text.size(): isequalnocase does so by comparing sizes, findnocase by
// its last start position. An empty part is equal everywhere.
bool equalnocaseat(std::string_view text, size_t position, std::string_view part) {
    for (size_t i = 0; i < part.size(); ++i) {
        if (asciitolower(text[position + i]) != asciitolower(part[i])) return false;
    }
    return true;
}

// Case-insensitive find without building upper-cased copies: folding both sides to one case
// gives the same answer for ASCII letters, and every other byte compares as it is.
size_t findnocase(std::string_view text, std::string_view part, size_t start) {
    // Must come before the next test: with a text of 3 bytes and start 5, the unsigned subtraction
    // there would wrap to a huge number and let the loop read behind the text.
    if (start > text.size()) return std::string_view::npos;
    if (part.size() > text.size() - start) return std::string_view::npos;
    // The last place where part still fits: 5 bytes of text and 2 of part give 3. An empty part is
    // found at start itself, even at the very end of the text.
    const size_t last = text.size() - part.size();
    for (size_t p = start; p <= last; ++p) {
        if (equalnocaseat(text, p, part)) return p;
    }
    return std::string_view::npos;
}

// Only negative values are changed. A start behind the end passes through, so the caller still has
// to cope with it.
size_t clampstart(int64_t start) {
    return start < 0 ? 0 : static_cast<size_t>(start);
}

bool iswordchar(char c, std::string_view extra) {
    if (isasciialnum(c) || c == '_') return true;
    // Where plain char is signed, these bytes are negative and would match none of the labels
    // without the cast.
    switch (static_cast<unsigned char>(c)) {
    case 0xE4:
    case 0xF6:
    case 0xFC:
    case 0xC4:
    case 0xD6:
    case 0xDC:
    case 0xDF: return true;
    default: break;
    }
    // NUL stays a word boundary even when extra contains it.
    return c != '\0' && extra.find(c) != std::string_view::npos;
}

}  // namespace

// ---- Comparison and search ----

bool isequal(std::string_view a, std::string_view b) {
    return a == b;
}

bool isequalnocase(std::string_view a, std::string_view b) {
    // The size test has to stand first, since equalnocaseat reads a byte of a for each byte of b.
    return a.size() == b.size() && equalnocaseat(a, 0, b);
}

bool contains(std::string_view text, std::string_view part, int64_t start) {
    return text.find(part, clampstart(start)) != std::string_view::npos;
}

bool containsnocase(std::string_view text, std::string_view part, int64_t start) {
    return findnocase(text, part, clampstart(start)) != std::string_view::npos;
}

int64_t indexnocase(std::string_view text, std::string_view part, int64_t start) {
    // A negative start is refused here, where containsnocase moves it to 0. An empty text gives -1
    // for every start, even with an empty part.
    if (start < 0 || static_cast<uint64_t>(start) >= text.size()) return -1;
    const size_t found = findnocase(text, part, static_cast<size_t>(start));
    return found == std::string_view::npos ? -1 : static_cast<int64_t>(found);
}

bool containsword(std::string_view text, std::string_view word, std::string_view extrawordchars) {
    if (text.empty() || word.empty()) return false;
    // The search goes on one byte after a rejected match, not behind it, because the next match
    // may overlap. For the word "a a" in "xa a a", the match at 1 fails on the x before it, and
    // the one at 3 is accepted.
    for (size_t p = text.find(word); p != std::string_view::npos; p = text.find(word, p + 1)) {
        const size_t after = p + word.size();
        const bool wordbefore = p > 0 && iswordchar(text[p - 1], extrawordchars);
        const bool wordafter = after < text.size() && iswordchar(text[after], extrawordchars);
        if (!wordbefore && !wordafter) return true;
    }
    return false;
}

// An empty part gives false, unlike the usual convention that every text starts with the empty
// one; endswith does the same.
bool startswith(std::string_view text, std::string_view part) {
    return !text.empty() && !part.empty() && text.size() >= part.size() &&
           text.compare(0, part.size(), part) == 0;
}

bool endswith(std::string_view text, std::string_view part) {
    return !text.empty() && !part.empty() && text.size() >= part.size() &&
           text.compare(text.size() - part.size(), part.size(), part) == 0;
}

// The first match wins; index is left untouched when there is none.
bool indexinvector(const std::vector<std::string>& vector, std::string_view text, size_t& index) {
    for (size_t i = 0; i < vector.size(); ++i) {
        if (vector[i] == text) {
            index = i;
            return true;
        }
    }
    return false;
}

bool indexinvectornocase(const std::vector<std::string>& vector, std::string_view text,
                         size_t& index) {
    for (size_t i = 0; i < vector.size(); ++i) {
        if (isequalnocase(vector[i], text)) {
            index = i;
            return true;
        }
    }
    return false;
}

// ---- Case and identifiers ----

void makeupper(std::string& text) {
    for (char& c : text) c = asciitoupper(c);
}

void makelower(std::string& text) {
    for (char& c : text) c = asciitolower(c);
}

bool isIdentifier(std::string_view text) {
    // The test for empty protects both text[0] and the begin() + 1 below.
    if (text.empty() || !(isasciiletter(text[0]) || text[0] == '_')) return false;
    return std::all_of(text.begin() + 1, text.end(),
                       [](char c) { return isasciialnum(c) || c == '_'; });
}

// ---- Cutting ----

std::string mid(std::string_view text, int64_t position, int64_t count) {
    const size_t start = clampstart(position);
    if (start >= text.size()) return {};
    const size_t rest = text.size() - start;
    // The count is compared with what is left instead of being added to start, so a huge count
    // cannot overflow. "hello" from 3 with count 10 has 2 bytes left and gives "lo".
    const size_t take =
        (count < 0 || static_cast<uint64_t>(count) > rest) ? rest : static_cast<size_t>(count);
    return std::string(text.substr(start, take));
}

std::string left(std::string_view text, int64_t count) {
    return mid(text, 0, count);
}

std::string right(std::string_view text, int64_t count) {
    if (count <= 0) return {};
    // Also keeps the subtraction below from wrapping.
    if (static_cast<uint64_t>(count) >= text.size()) return std::string(text);
    return std::string(text.substr(text.size() - static_cast<size_t>(count)));
}

void trim(std::string& text, bool left, bool right) {
    if (right) {
        // An all-blank text is emptied here already, and the left pass then has fewer bytes to
        // move.
        size_t end = text.size();
        while (end > 0 && isasciiblank(text[end - 1])) --end;
        text.resize(end);
    }
    if (left) {
        size_t start = 0;
        while (start < text.size() && isasciiblank(text[start])) ++start;
        text.erase(0, start);
    }
}

void trimvector(std::vector<std::string>& vector, bool left) {
    for (std::string& element : vector) trim(element, left, true);
}

void chomp(std::string& text) {
    // A CR at the end without an LF stays, and only one line end goes: "a\n\n" becomes "a\n".
    if (text.empty() || text.back() != '\n') return;
    text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
}

std::string removelastmatchtillend(std::string_view text, std::string_view match) {
    // An empty match is found at text.size(), so the whole text comes back.
    const size_t found = text.rfind(match);
    return std::string(found == std::string_view::npos ? text : text.substr(0, found));
}

// ---- Building ----

std::string fill(std::string_view text, int64_t position, int64_t count, std::string_view pattern) {
    std::string result(text);
    if (pattern.empty() || count <= 0 || position < 0 ||
        static_cast<uint64_t>(position) >= text.size()) {
        return result;
    }
    const size_t start = static_cast<size_t>(position);
    const size_t end = static_cast<uint64_t>(count) >= text.size() - start
                           ? text.size()
                           : start + static_cast<size_t>(count);
    // The pattern starts with its first byte at position and wraps through k: "abcdef" from 1,
    // count 4, pattern "xy" gives "axyxyf".
    for (size_t i = start, k = 0; i < end; ++i) {
        result[i] = pattern[k];
        if (++k == pattern.size()) k = 0;
    }
    return result;
}

namespace {

std::string padded(std::string_view text, int64_t length, char fillchar, bool atleft) {
    // length is the size of the result, not the number of bytes to add, and a longer text is never
    // cut. "42" padded to 5 with '0' at the left has 3 missing and gives "00042".
    if (length <= 0 || static_cast<uint64_t>(length) <= text.size()) return std::string(text);
    const size_t missing = static_cast<size_t>(length) - text.size();
    std::string result;
    result.reserve(static_cast<size_t>(length));
    if (atleft) result.append(missing, fillchar);
    result.append(text);
    if (!atleft) result.append(missing, fillchar);
    return result;
}

}  // namespace

std::string padleft(std::string_view text, int64_t length, char fillchar) {
    return padded(text, length, fillchar, true);
}

std::string padright(std::string_view text, int64_t length, char fillchar) {
    return padded(text, length, fillchar, false);
}

std::string repeatedchar(int64_t count, char c) {
    // A negative count would turn into a huge size in the cast below.
    if (count <= 0) return {};
    return std::string(static_cast<size_t>(count), c);
}

namespace {

// How many text bytes a shortened text keeps besides the ellipsis, or -1 when the answer is
// the text itself or the ellipsis alone (then in result).
int64_t shortenedkeep(std::string_view text, int64_t maxlength, std::string_view ellipsis,
                      std::string& result) {
    if (maxlength >= 0 && text.size() <= static_cast<uint64_t>(maxlength)) {
        result.assign(text);
        return -1;
    }
    // The ellipsis is never cut, so here the result may be longer than maxlength: a limit of 2
    // with "..." still gives three dots.
    if (maxlength <= 0 || ellipsis.size() >= static_cast<uint64_t>(maxlength)) {
        result.assign(ellipsis);
        return -1;
    }
    result.reserve(static_cast<size_t>(maxlength));
    // At least 1 here, and less than text.size(), because the text is longer than maxlength. Both
    // callers rely on this for their substr calls.
    return maxlength - static_cast<int64_t>(ellipsis.size());
}

}  // namespace

std::string shortcut(std::string_view text, int64_t maxlength, std::string_view ellipsis) {
    std::string result;
    const int64_t kept = shortenedkeep(text, maxlength, ellipsis, result);
    if (kept >= 0) result.append(text.substr(0, static_cast<size_t>(kept))).append(ellipsis);
    return result;
}

std::string shortmiddlecut(std::string_view text, int64_t maxlength, std::string_view ellipsis) {
    std::string result;
    const int64_t kept = shortenedkeep(text, maxlength, ellipsis, result);
    if (kept >= 0) {
        // An odd byte goes to the head. "abcdefghij" cut to 7 with ".." keeps 5, head 3 and tail
        // 2, which gives "abc..ij". With one byte kept the tail is empty.
        const size_t head = static_cast<size_t>(kept + 1) / 2;
        const size_t tail = static_cast<size_t>(kept) - head;
        result.append(text.substr(0, head))
            .append(ellipsis)
            .append(text.substr(text.size() - tail));
    }
    return result;
}

std::string replaceall(std::string_view text, std::string_view search,
                       std::string_view replacement) {
    // An empty search text would match again and again without moving from forward.
    if (search.empty()) return std::string(text);
    std::string result;
    result.reserve(text.size());
    size_t from = 0;
    for (size_t found = text.find(search); found != std::string_view::npos;
         found = text.find(search, from)) {
        result.append(text.substr(from, found - from)).append(replacement);
        // from marks the end of the source already copied; searching only the source from there
        // turns "aaa" into "ba" when "aa" is replaced by "b".
        from = found + search.size();
    }
    result.append(text.substr(from));
    return result;
}

std::string replacecharacters(std::string_view text, std::string_view characterset,
                              std::string_view replacement) {
    if (characterset.empty()) return std::string(text);
    std::array<bool, 256> inset{};
    // The cast keeps bytes of 0x80 or more from becoming negative indexes; the lookup below needs
    // it too.
    for (char c : characterset) inset[static_cast<unsigned char>(c)] = true;
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (inset[static_cast<unsigned char>(c)]) {
            // Each matching byte gets its own replacement, neighbours are not merged: "a,;b" with
            // the set ",;" and "-" gives "a--b". An empty replacement deletes them.
            result.append(replacement);
        } else {
            result.push_back(c);
        }
    }
    return result;
}

// ---- Lines ----

std::string convertnewlines(std::string_view text, std::string_view linebreak) {
    // Without a NUL, find returns npos, the largest size_t, and min picks the text's size.
    const size_t end = std::min(text.find('\0'), text.size());
    std::string result;
    result.reserve(end);
    for (size_t i = 0; i < end; ++i) {
        const char c = text[i];
        if (c == '\r') {
            // Skips the LF of a CR LF pair, which would otherwise give a second line break.
            if (i + 1 < end && text[i + 1] == '\n') ++i;
            result.append(linebreak);
        } else if (c == '\n') {
            result.append(linebreak);
        } else {
            result.push_back(c);
        }
    }
    return result;
}

bool nextline(std::string_view text, size_t& position, std::string& line) {
    // On false, position and line keep their values. Start with position 0 and call until false;
    // each call leaves position at the start of the next line.
    if (position >= text.size()) return false;
    const size_t lf = text.find('\n', position);
    const size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
    line.assign(text.substr(position, end - position));
    position = end;
    return true;
}

void splitintolines(std::string_view text, std::vector<std::string>& lines) {
    lines.clear();
    // One more than the LFs, for a last line without one. A closing LF adds no empty line:
    // "a\nb\n" gives two elements.
    lines.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    size_t position = 0;
    // Moved from in each round, which is fine because nextline assigns it anew before it is read.
    std::string line;
    while (nextline(text, position, line)) lines.push_back(std::move(line));
}

// ---- Zero-terminated bridges ----

std::string safestring(const char* text) {
    return text ? std::string(text) : std::string();
}

std::string safestringmaxlen(const char* buffer, size_t maximum) {
    if (!buffer) return {};
    // The search stops at maximum, so a buffer filled to the brim without a NUL is taken whole and
    // not read further.
    const void* nul = std::memchr(buffer, '\0', maximum);
    const size_t length =
        nul ? static_cast<size_t>(static_cast<const char*>(nul) - buffer) : maximum;
    return std::string(buffer, length);
}

// A non-empty text hands out its own buffer: the pointer holds only while that string lives
// unchanged, so do not keep one taken from a temporary.
const char* safecstr(const std::string& text) {
    return text.empty() ? "" : text.c_str();
}

const char16_t* safecstr(const std::u16string& text) {
    return text.empty() ? u"" : text.c_str();
}

}  // namespace vivuzaderez
