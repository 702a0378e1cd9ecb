// The replace engine: the literal path as one pass over the text, the single step it is
// defined by, and the regular-expression path through the regex adapter.
#include "utility/replace.h"

#include <exception>

#include "utility/escapes.h"
#include "utility/numbertext.h"
#include "utility/regexadapter.h"
#include "utility/stringbasics.h"

namespace vivuzaderez {

namespace {

// The marker uses only letters, digits and underscores around its two hex digits, so both
// iswordchar and the expression's "\b" see an escaped byte as part of a word.
constexpr std::string_view markerhead = "Q_x";
constexpr std::string_view markertail = "_E";
// Three bytes of head, two hex digits and two bytes of tail: 3 + 2 + 2. unescapenonascii has the
// offsets 3 and 5 built in, so head, tail and length must change together with it.
constexpr size_t markerlength = 7;

bool hasflag(std::string_view flags, char flag) {
    return flags.find(flag) != std::string_view::npos;
}

std::string enclosed(std::string_view front, std::string_view core, std::string_view back) {
    std::string result;
    result.reserve(front.size() + core.size() + back.size());
    result.append(front).append(core).append(back);
    return result;
}

std::string uppercopy(std::string_view text) {
    std::string copy(text);
    makeupper(copy);
    return copy;
}

// Whether the match [start, end) of the working text may be replaced under wordsonly. The
// working text is out (what was written so far) followed by source from consumed on; only the
// bytes next to the match matter, so the virtual checks see a small window of them.
bool iswholeword(const VyReplaceOptions& options, const std::string& out, std::string_view source,
                 size_t consumed, size_t start, size_t end) {
    // The match must not be empty, since source[start] and source[end - 1] are both read.
    // replacetext ensures this by keeping an empty search away from the literal engine.
    std::string window;
    if (start > consumed) {
        window += source[start - 1];
    } else if (!out.empty()) {
        // With start == consumed the left neighbour is the last byte written, possibly from a
        // replacement. replaceonce sees the same neighbour, because its working text already
        // contains earlier replacements.
        window += out.back();
    }
    // Index of the match's first byte in the window: 1 when a left neighbour was added, 0 when the
    // match opens the text.
    const int64_t first = static_cast<int64_t>(window.size());
    window += source[start];
    if (!options.iswordstart(window, first)) return false;
    window.assign(1, source[end - 1]);
    // The right neighbour comes from source, because nothing after the match has been rewritten
    // yet.
    if (end < source.size()) window += source[end];
    return options.iswordend(window, 0);
}

// The literal engine in one pass: the text is searched left to right and the output built as
// it goes, which gives what repeated replaceonce steps give without rebuilding the working text
// for every occurrence.
std::string replaceliteral(std::string_view source, std::string_view search,
                           std::string_view replacement, const VyReplaceOptions& options) {
    // These strings are declared outside the block because haystack and needle are views into them
    // until the function returns.
    std::string uppersource;
    std::string uppersearch;
    std::string_view haystack = source;
    std::string_view needle = search;
    // Upper-casing serves the search alone. Offsets found in haystack are applied to source, so
    // each byte must keep its place, and the output is copied from source with its case intact.
    if (options.ignorecase) {
        uppersource = uppercopy(source);
        uppersearch = uppercopy(search);
        haystack = uppersource;
        needle = uppersearch;
    }
    if (options.wholeonly) {
        // Only a match that covers the whole text counts, and there can be one at most.
        const bool whole =
            haystack == needle &&
            (!options.wordsonly || iswholeword(options, {}, source, 0, 0, source.size()));
        return whole ? std::string(replacement) : std::string(source);
    }
    std::string out;
    out.reserve(source.size());
    // source up to consumed is already represented in out, while from is where the next search
    // begins. from runs ahead of consumed after a rejected match.
    size_t consumed = 0;
    size_t from = 0;
    while (from < source.size()) {
        const size_t start = haystack.find(needle, from);
        if (start == std::string_view::npos) break;
        const size_t end = start + search.size();
        if (options.wordsonly && !iswholeword(options, out, source, consumed, start, end)) {
            // Moving one byte on, not past the match, still finds an overlapping occurrence. With
            // "cat" in "xcat cat" the match at 1 is rejected, the next is found at 5, and since
            // consumed is still 0 the skipped "xcat " is copied then.
            from = start + 1;
            continue;
        }
        // Compared with the original bytes, so a match that already equals the replacement does
        // not end a first-only run. Ignoring case, "a" to "A" in "Aa" passes over the "A" and goes
        // on to change the "a".
        const bool changed = source.substr(start, search.size()) != replacement;
        out.append(source, consumed, start - consumed);
        out += replacement;
        consumed = end;
        // Searching resumes behind the match in source, so the replacement is not searched again
        // and "a" to "aa" comes to an end.
        from = end;
        if (changed && !options.replaceall) break;
    }
    // Copies the rest after the last replacement, which is the whole source when nothing was
    // replaced.
    out.append(source, consumed);
    return out;
}

}  // namespace

bool VyReplaceOptions::iswordchar(char c) const {
    if (isasciialnum(c) || c == '_') return true;
    // The cast matters where char is signed: there a byte such as 0xE4 is negative and would match
    // none of the labels.
    switch (static_cast<unsigned char>(c)) {
    case 0xE4:
    case 0xF6:
    case 0xFC:
    case 0xC4:
    case 0xD6:
    case 0xDC:
    case 0xDF:
    case 0xE1:
    case 0xE9:
    case 0xED:
    case 0xF3:
    case 0xFA:
    case 0xE0:
    case 0xE8:
    case 0xEC:
    case 0xF2:
    case 0xF9: return true;
    default: return false;
    }
}

bool VyReplaceOptions::iswordstart(std::string_view text, int64_t position) const {
    // The range is checked before the cast to size_t, so a negative position gives false instead
    // of a huge index.
    if (position < 0 || static_cast<uint64_t>(position) >= text.size()) return false;
    const auto p = static_cast<size_t>(position);
    return iswordchar(text[p]) && (p == 0 || !iswordchar(text[p - 1]));
}

bool VyReplaceOptions::iswordend(std::string_view text, int64_t position) const {
    // Tested before the range, so an empty text gives true for whatever position is passed,
    // whereas iswordstart gives false.
    if (text.empty()) return true;
    if (position < 0 || static_cast<uint64_t>(position) >= text.size()) return false;
    const auto p = static_cast<size_t>(position);
    return iswordchar(text[p]) && (p + 1 == text.size() || !iswordchar(text[p + 1]));
}

std::string VyReplaceOptions::escapenonascii(std::string_view text) const {
    std::string result;
    // Enough for pure ASCII; each escaped byte takes seven bytes, so the string may still grow.
    result.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            result += c;
            continue;
        }
        result += markerhead;
        result += val2hexstr(byte, 2);
        result += markertail;
    }
    return result;
}

std::string VyReplaceOptions::unescapenonascii(std::string_view text) const {
    std::string result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        // The length test comes first because substr throws when its start lies beyond the end of
        // the text.
        if (i + markerlength <= text.size() && text.substr(i, 3) == markerhead &&
            text.substr(i + 5, 2) == markertail) {
            uint32_t value = 0;
            if (scanhexbyte(text[i + 3], text[i + 4], value)) {
                result += static_cast<char>(value);
                i += markerlength;
                continue;
            }
        }
        // Reached for ordinary bytes and for a marker that is cut short or has bad digits. Only
        // one byte is copied, so a complete marker starting right after it is still recognised.
        result += text[i++];
    }
    return result;
}

bool findtext(int64_t& start, int64_t& end, std::string_view text, std::string_view search,
              bool ignorecase, int64_t from) {
    // Set before the search, so a failed call leaves -1 in both and no value from an earlier call.
    start = -1;
    end = -1;
    const size_t begin = from < 0 ? 0 : static_cast<size_t>(from);
    const size_t found =
        ignorecase ? uppercopy(text).find(uppercopy(search), begin) : text.find(search, begin);
    if (found == std::string_view::npos) return false;
    start = static_cast<int64_t>(found);
    end = start + static_cast<int64_t>(search.size());
    return true;
}

bool replaceonce(std::string_view search, const VyReplaceOptions& options, std::string& working,
                 std::string_view replacement, int64_t& position) {
    int64_t start = 0;
    int64_t end = 0;
    // position is the caller's cursor and moves on even when nothing is replaced. A false return
    // therefore does not by itself mean that no occurrence is left.
    if (!findtext(start, end, working, search, options.ignorecase, position)) {
        position += static_cast<int64_t>(search.size());
        return false;
    }
    const auto length = static_cast<int64_t>(working.size());
    if (options.wholeonly && (start != 0 || end != length)) {
        position = length;
        return false;
    }
    if (options.wordsonly &&
        !(options.iswordstart(working, start) && options.iswordend(working, end - 1))) {
        // The cursor moves from its own place, not from the match, so the same match can be
        // rejected repeatedly. For "cat" in "xcat cat" it goes 0, 1, 2, and from 2 the search
        // reaches the match at 5.
        position += 1;
        return false;
    }
    std::string replaced = working.substr(0, static_cast<size_t>(start));
    replaced += replacement;
    replaced.append(working, static_cast<size_t>(end));
    const bool changed = replaced != working;
    working = std::move(replaced);
    // Placed behind the inserted text so that the next step does not search it: a match at 2
    // replaced by "aa" leaves position at 4.
    position = start + static_cast<int64_t>(replacement.size());
    return changed;
}

bool replacetext(std::string_view text, std::string_view search, std::string_view replacement,
                 const VyReplaceOptions& options, std::string& result, std::string& error) {
    // Handed over with the text still unescaped, because regexreplace does its own escaping.
    if (options.regularexpressions) {
        return regexreplace(result, options, text, search, replacement, error);
    }
    error.clear();
    std::string working;
    if (options.encodenotascii) working = options.escapenonascii(text);
    const std::string_view source = options.encodenotascii ? std::string_view(working) : text;
    // replaceliteral needs a search that is not empty: an empty one would match at from without
    // advancing it, and the loop would not end.
    std::string replaced = search.empty() || source.empty()
                               ? std::string(source)
                               : replaceliteral(source, search, replacement, options);
    // Unescaping runs over the finished text, so a complete marker inside the replacement becomes
    // its byte too.
    result = options.encodenotascii ? options.unescapenonascii(replaced) : std::move(replaced);
    return true;
}

bool regexreplace(std::string& result, const VyReplaceOptions& options, std::string_view text,
                  std::string_view pattern, std::string_view format, std::string& error) {
    std::string flags;
    if (options.replaceall) flags += 'g';
    if (options.ignorecase) flags += 'i';
    error.clear();
    const std::string working =
        options.encodenotascii ? options.escapenonascii(text) : std::string(text);

    std::string_view core = pattern;
    std::string_view prefix;
    std::string_view suffix;
    // Anchors are taken off first so that the word boundaries end up inside them: "^cat$" with
    // wordsonly becomes "cat", then "\bcat\b", and finally "^\bcat\b$".
    if (options.wordsonly || options.wholeonly) {
        if (startswith(core, "^")) {
            prefix = "^";
            core.remove_prefix(1);
        }
        if (endswith(core, "$")) {
            suffix = "$";
            core.remove_suffix(1);
        }
    }
    std::string expression(core);
    if (options.wordsonly) {
        if (!startswith(expression, "\\b")) expression = enclosed("\\b", expression, "");
        if (!endswith(expression, "\\b")) expression += "\\b";
    }
    // Both anchors are required here whether or not the pattern had them, so prefix and suffix are
    // not needed. In the other branch they are put back as found, and are empty if nothing was
    // stripped.
    if (options.wholeonly) {
        if (!startswith(expression, "^")) expression = enclosed("^", expression, "");
        if (!endswith(expression, "$")) expression += '$';
    } else {
        expression = enclosed(prefix, expression, suffix);
    }

    // A separate string, so the caller's result stays as it was when the substitution fails.
    std::string substituted;
    if (!regexsubstitute(format, flags, working, expression, substituted, error)) return false;
    result =
        options.encodenotascii ? options.unescapenonascii(substituted) : std::move(substituted);
    return true;
}

bool regexsubstitute(std::string_view format, std::string_view flags, std::string_view text,
                     std::string_view pattern, std::string& result, std::string& error) {
    std::string expression(pattern);
    if (hasflag(flags, 'w')) expression = enclosed("\\b", expression, "\\b");
    try {
        result =
            regexreplaceformat(text, expression, format, hasflag(flags, 'i'), hasflag(flags, 'g'));
    } catch (const std::exception& e) {
        const std::string_view message = e.what();
        error = message.empty() ? "regular expression syntax error" : std::string(message);
        return false;
    }
    error.clear();
    return true;
}

}  // namespace vivuzaderez
