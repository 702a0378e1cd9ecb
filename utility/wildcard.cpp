// Wildcard matching, edit distance and text similarity.
#include "utility/wildcard.h"

#include "utility/stringbasics.h"

#include <algorithm>
#include <vector>

namespace vivuzaderez {

bool wildcarddigits = true;
bool wildcardsets = true;
bool wildcardcasesensitive = false;

namespace {

unsigned char foldcase(unsigned char c, bool casesensitive) {
    return casesensitive ? c : static_cast<unsigned char>(asciitoupper(static_cast<char>(c)));
}

// Walks the set whose first byte is pattern[p] (just behind the '['), up to and including its
// ']', or to the end of the pattern when the set is not closed. The byte is the text byte,
// already folded. Every member is walked even after a hit, so that p always ends at the same
// place whatever the text byte is.
bool matchset(const unsigned char* pattern, size_t length, size_t& p, unsigned char byte,
              bool casesensitive) {
    bool matched = false;
    int32_t remembered = -1;
    while (p < length && pattern[p] != ']') {
        unsigned char member = pattern[p];
        if (member == '-' && remembered >= 0 && p + 1 < length && pattern[p + 1] != ']') {
            unsigned char low = foldcase(static_cast<unsigned char>(remembered), casesensitive);
            unsigned char high = foldcase(pattern[p + 1], casesensitive);
            if (low <= byte && byte <= high) matched = true;
            remembered = -1;
            p += 2;
            continue;
        }
        // A '-' that stands between no two members is an ordinary member.
        if (foldcase(member, casesensitive) == byte) matched = true;
        remembered = member;
        ++p;
    }
    if (p < length) ++p;
    return matched;
}

}  // namespace

// Every pattern element other than '*' consumes exactly one text byte (a set left open at the
// end of the pattern too: it must consume the last byte). Under that shape only the most recent
// '*' ever needs to be retried: any assignment of text to earlier stars can be shifted into the
// later one. So instead of recursing at every star, which is exponential for patterns such as
// '*a*a*a*b', the matcher keeps the position of the last star and the text offset it was tried
// at, and on a mismatch lets that star swallow one byte more. That is O(text * pattern) time
// and no memory, and accepts exactly the texts the exhaustive search would.
bool wildcardmatch(const char* textbytes, size_t textlength, const char* patternbytes,
                   size_t patternlength) {
    if (patternlength == 0) return textlength == 0;
    const unsigned char* text = reinterpret_cast<const unsigned char*>(textbytes);
    const unsigned char* pattern = reinterpret_cast<const unsigned char*>(patternbytes);
    const bool casesensitive = wildcardcasesensitive;
    const bool digits = wildcarddigits;
    const bool sets = wildcardsets;

    size_t t = 0;
    size_t p = 0;
    bool starseen = false;
    size_t afterstar = 0;  // pattern position behind the last star
    size_t startext = 0;   // text position the last star's rest was tried at

    for (;;) {
        if (p < patternlength && pattern[p] == '*') {
            while (p < patternlength && pattern[p] == '*') ++p;
            if (p == patternlength) return true;
            starseen = true;
            afterstar = p;
            startext = t;
            continue;
        }
        bool ok;
        if (p == patternlength) {
            if (t == textlength) return true;
            ok = false;
        } else if (t == textlength) {
            // A later start of the last star would run out of text even sooner.
            return false;
        } else {
            unsigned char c = pattern[p];
            unsigned char byte = text[t];
            if (c == '#' && digits) {
                ok = isasciidigit(static_cast<char>(byte));
                ++p;
            } else if (c == '?') {
                ok = true;
                ++p;
            } else if (c == '[' && sets) {
                ++p;
                ok = matchset(pattern, patternlength, p, foldcase(byte, casesensitive),
                              casesensitive);
            } else {
                ok = foldcase(c, casesensitive) == foldcase(byte, casesensitive);
                ++p;
            }
            if (ok) ++t;
        }
        if (!ok) {
            if (!starseen || startext >= textlength) return false;
            ++startext;
            t = startext;
            p = afterstar;
        }
    }
}

bool wildcardmatch(const std::string& text, const std::string& pattern) {
    return wildcardmatch(text.data(), text.size(), pattern.data(), pattern.size());
}

// Only the previous row of the table is ever read, so two rows of the shorter text's length
// give the same last cell as the whole table.
uint32_t editdistance(const char* a, size_t lengtha, const char* b, size_t lengthb) {
    if (lengthb > lengtha) {
        std::swap(a, b);
        std::swap(lengtha, lengthb);
    }
    std::vector<uint32_t> previous(lengthb + 1);
    std::vector<uint32_t> current(lengthb + 1);
    for (size_t j = 0; j <= lengthb; ++j) previous[j] = static_cast<uint32_t>(j);
    for (size_t i = 1; i <= lengtha; ++i) {
        current[0] = static_cast<uint32_t>(i);
        for (size_t j = 1; j <= lengthb; ++j) {
            uint32_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return previous[lengthb];
}

int32_t textsimilarity(const std::string& a, const std::string& b) {
    uint32_t distance = editdistance(a.data(), a.size(), b.data(), b.size());
    if (distance == 0) return 100;
    size_t shorter = std::min(a.size(), b.size());
    if (shorter == 0 || distance >= shorter) return 0;
    return static_cast<int32_t>(100 - (static_cast<uint64_t>(distance) - 1) * 100 / shorter);
}

}  // namespace vivuzaderez
