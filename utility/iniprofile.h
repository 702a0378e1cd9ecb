// Ini profiles: settings values read from and stored in ini files, with escaped line breaks,
// quoted values that keep their outer blanks, yes/no words and numbers on top of the ini engine.
//
// A file name that is not absolute is taken relative to the current folder at the time of the
// call. The argument orders are those every caller knows; mind that storeprofilestring takes the
// key first and storeprofileint the value first.
//
// Stored format: LF is kept as the three bytes backslash, backslash, 'n' and CR as backslash,
// backslash, 'r' when escaping is asked; nothing else is escaped, so Windows paths such as
// C:\new stay readable. The escape is not reversible for a text that itself holds those three
// bytes: it reads back with a line break.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vivuzaderez {

std::string escapeprofilevalue(const std::string& text);
std::string unescapeprofilevalue(const std::string& text);

// The value, or the default when the file, section or key is empty, the key is missing or its
// value is empty. With unescape, line breaks are restored (also in a default returned for a
// missing key).
std::string readprofilestring(const std::string& section, const std::string& key,
                              const std::string& file, const std::string& defaultvalue,
                              bool unescape);

// The raw value as stored (quotes removed, nothing unescaped) and whether the key is there at
// all; a key with an empty value is there.
bool readprofilevalue(const std::string& section, const std::string& key, const std::string& file,
                      std::string& value);

// Every key of the section with its raw value, in file order; false when there is no such
// section.
bool readprofilesection(const std::string& section, const std::string& file,
                        std::vector<std::pair<std::string, std::string>>& entries);

// A number 0..2147483647 (an exponent allowed, "5e0" is 5); 1 when missing or not such a number.
int32_t readprofileint(const std::string& section, const std::string& key, const std::string& file);

// "0"/"1", the words TRUE JA YES / FALSE NEIN NO in any case, or a number (true when not 0);
// anything else gives the default.
bool readprofilebool(const std::string& section, const std::string& key, const std::string& file,
                     bool defaultvalue);

// False when the file cannot be written, or when the value (without escape) or a name holds a
// line break or a name holds '[', ']' or '='. A value that starts or ends with a blank, or that
// starts and ends with the same quote, is written in double quotes so it reads back unchanged.
bool storeprofilestring(const std::string& key, const std::string& section, const std::string& file,
                        const std::string& value, bool escape);
bool storeprofilebool(const std::string& section, const std::string& key, const std::string& file,
                      bool value);
bool storeprofileint(int32_t value, const std::string& section, const std::string& key,
                     const std::string& file);

// Removes the key from the section; true also when it was not there.
bool deleteprofilekey(const std::string& section, const std::string& key, const std::string& file);

}  // namespace vivuzaderez
