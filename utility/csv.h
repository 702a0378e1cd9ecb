// CSV of the vivuzaderez library: cutting a CSV text into records, parsing one record into
// fields, writing fields and records, and removing one pair of enclosing quotes.
//
// Separator and quote bytes are chosen per call and narrowed while a record is read: the first
// separator (or quote) byte met stands for the rest of the record, so one reader serves comma,
// semicolon, colon and TAB files and both kinds of quotes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vivuzaderez {

// What callers without their own choice pass.
inline constexpr std::string_view defaultcsvseparators = ",;:\t";
inline constexpr std::string_view defaultcsvquotes = "\"'";

// A byte that may separate fields: TAB, or an ASCII byte that is no blank, no quote, no letter
// and no digit (NUL excluded).
bool iscsvseparator(char c);
// The separator bytes of text in their order, duplicates kept; ",;:\t" when none is left.
std::string csvseparatorchars(std::string_view text);
// Every double quote of text; the double and the single quote when text holds none. A single
// quote is never taken over on its own.
std::string csvquotechars(std::string_view text);

// Records of text, split at CR, LF or CR LF outside quotes; records keep their quotes.
void splitcsvlines(std::string_view text, std::vector<std::string>& records,
                   std::string_view quotetext);
// The fields of one record. False with "missing ending quote" or "extra characters before end
// of line" (fields read before the fault stay in the vector).
bool parsecsvline(std::string_view line, std::vector<std::string>& fields,
                  std::string_view separatortext, std::string_view quotetext, std::string& error);

// value as one field, enclosed in double quotes when it holds a quote, a blank or a separator.
std::string makecsvfield(std::string_view separatortext, std::string_view value);
// The fields joined by separator (',' when it cannot separate) and "\n".
std::string makecsvline(const std::vector<std::string>& values, char separator);
// The text between a leading and a trailing quote byte; otherwise the text unchanged.
std::string stripquotes(std::string_view text, char quote);

}  // namespace vivuzaderez
