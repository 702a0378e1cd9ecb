// Wildcard matching of texts against patterns with '*', '?', '#' and character sets, the
// Levenshtein edit distance of two byte texts and a similarity percentage built on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vivuzaderez {

// Program-wide switches of wildcardmatch. Every caller sets the ones it depends on right
// before it matches; they are read afresh on every call.
extern bool wildcarddigits;         // '#' matches one ASCII digit (initially on)
extern bool wildcardsets;           // '[' opens a character set (initially on)
extern bool wildcardcasesensitive;  // exact bytes; off compares ASCII upper-cased (initially off)

// True when the whole text matches the pattern. Neither needs a NUL terminator; a NUL in the
// text is an ordinary byte.
bool wildcardmatch(const char* text, size_t textlength, const char* pattern, size_t patternlength);
bool wildcardmatch(const std::string& text, const std::string& pattern);

// Insertions, deletions and substitutions of one byte each cost 1; bytes compare exactly.
uint32_t editdistance(const char* a, size_t lengtha, const char* b, size_t lengthb);

// 0..100; 100 for equal texts and for texts one edit apart.
int32_t textsimilarity(const std::string& a, const std::string& b);

}  // namespace vivuzaderez
