// Number texts: the canonical form of a number text, reading texts as numbers
// with fixed messages, and comparing value texts (numerically when both are
// numbers of the same sort, byte-wise otherwise), also by an operator given as
// text ("=", "<", "in", "=~", ...).
//
// Every conversion returns false with its message on failure and empties the
// error text on success.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel {

// Leading zeros dropped, exponents written out, integral decimals written as
// integers, trailing fraction zeros dropped; any other text comes back as it
// is. "007" -> "7", "1e-3" -> "0.001", "20.00" -> "20", "-5.0" stays.
std::string normalizenumbertext(const std::string& text);
// The same, without building a text when nothing changes: true and the
// canonical text in `normalized` when it differs from `text`, else false
// (and `normalized` untouched).
bool normalizenumbertextchanges(const std::string& text, std::string& normalized);

bool texttodouble(const std::string& text, double& result, std::string& error);
bool texttolong(const std::string& text, int64_t& result, std::string& error);
// The low 32 bits of the 64-bit reading.
bool texttoint(const std::string& text, int32_t& result, std::string& error);
// "value out of range MIN-MAX" outside the inclusive bounds.
bool texttolonginrange(const std::string& text, int64_t minimum, int64_t maximum, int64_t& result,
                       std::string& error);
// The result is written only on success.
bool texttointinrange(const std::string& text, int32_t minimum, int32_t maximum, int32_t& result,
                      std::string& error);
bool texttobool(const std::string& text, bool& result, std::string& error);
// One boolean token ("0", "1", yes/no words, or a number) with only blanks
// behind it; no normalisation.
bool readbooltoken(const std::string& text, bool& value);

// -1, 0 or 1: integers when both texts read as integers, doubles when both
// hold "." and read as doubles, else unsigned bytes (the shorter first).
bool comparetextvalues(const std::string& a, const std::string& b, int& result, std::string& error);
bool isgreatertext(const std::string& a, const std::string& b, bool& result, std::string& error);
// "10" and "10.0" are not equal (one integer, one double); "1e3" and "1000" are.
bool isequaltext(const std::string& a, const std::string& b, bool& result, std::string& error);
// The value in a list such as "1-3,5" or "[a;b]": numbers against integer
// ranges, anything else trimmed and compared byte for byte.
bool isinlist(const std::string& value, const std::string& list, bool& result, std::string& error);
// "", "==", "=", "!=", "!", "<>", ">", ">=", "<", "<=", "in", "!in", "=~",
// "~", "!~"; anything else is "invalid compare operator: <op>".
bool comparebyoperator(const std::string& value, const std::string& op, const std::string& pattern,
                       bool& result, std::string& error);
// Every operator against its pattern; the lists must be of equal length.
bool operatorcomparelistand(const std::vector<std::string>& operators, const std::string& value,
                            const std::vector<std::string>& patterns, bool& result,
                            std::string& error);

}  // namespace ostrel
