// Ini-profile values over the ini engine: path completion, escapes, quoting, words and numbers.
#include "utility/iniprofile.h"

#include <limits.h>

#include "platform/inifile.h"
#include "utility/numbertext.h"
#include "utility/paths.h"
#include "utility/stringbasics.h"

namespace vivuzaderez {

namespace {

// Relative names are taken in the current folder now, not wherever the settings were first
// written. In a current folder too deep for its whole path to name a file (PATH_MAX), the name is
// left for the system to find from the current folder, as it finds it for every other function.
std::string completedpath(const std::string& file) {
    if (isabsolutepath(file)) return file;
    std::string full = getlongfullpath(file);
    return full.size() < PATH_MAX ? full : file;
}

// The engine strips blanks and one pair of equal quotes when it reads; a value that would lose
// either is written in double quotes, which the read removes again.
std::string quotedforstorage(const std::string& value) {
    if (value.empty()) return value;
    bool outerblank = isasciiblank(value.front()) || isasciiblank(value.back());
    bool outerquotes = value.size() >= 2 && value.front() == value.back() &&
                       (value.front() == '"' || value.front() == '\'');
    return outerblank || outerquotes ? "\"" + value + "\"" : value;
}

}  // namespace

std::string escapeprofilevalue(const std::string& text) {
    return replaceall(replaceall(text, "\n", "\\\\n"), "\r", "\\\\r");
}

std::string unescapeprofilevalue(const std::string& text) {
    return replaceall(replaceall(text, "\\\\n", "\n"), "\\\\r", "\r");
}

bool readprofilevalue(const std::string& section, const std::string& key, const std::string& file,
                      std::string& value) {
    value.clear();
    if (file.empty() || section.empty() || key.empty()) return false;
    return ostrel::platform::iniread(completedpath(file), section, key, value);
}

bool readprofilesection(const std::string& section, const std::string& file,
                        std::vector<std::pair<std::string, std::string>>& entries) {
    entries.clear();
    if (file.empty() || section.empty()) return false;
    return ostrel::platform::inireadsection(completedpath(file), section, entries);
}

// A key holding an empty value gives the default as it is; a missing key gives the default
// through the unescape, as the private-profile call copies the default into its result.
std::string readprofilestring(const std::string& section, const std::string& key,
                              const std::string& file, const std::string& defaultvalue,
                              bool unescape) {
    std::string value;
    if (file.empty() || section.empty() || key.empty()) return defaultvalue;
    if (!readprofilevalue(section, key, file, value)) value = defaultvalue;
    if (value.empty()) return defaultvalue;
    return unescape ? unescapeprofilevalue(value) : value;
}

int32_t readprofileint(const std::string& section, const std::string& key,
                       const std::string& file) {
    std::string value = readprofilestring(section, key, file, "", false);
    const char* cursor = value.c_str();
    int32_t number = 0;
    if (!value.empty() && scanunsigned(cursor, number) && *skipblanks(cursor) == '\0') {
        return number;
    }
    return 1;
}

bool readprofilebool(const std::string& section, const std::string& key, const std::string& file,
                     bool defaultvalue) {
    std::string value = readprofilestring(section, key, file, "", false);
    if (value == "0") return false;
    if (value == "1") return true;
    trim(value);
    makeupper(value);
    if (value == "TRUE" || value == "JA" || value == "YES") return true;
    if (value == "FALSE" || value == "NEIN" || value == "NO") return false;
    if (!isNumber(value)) return defaultvalue;
    // A number too large for the scan is certainly not 0.
    const char* cursor = value.c_str();
    int32_t number = 0;
    return !scanunsigned(cursor, number) || number != 0;
}

bool storeprofilestring(const std::string& key, const std::string& section, const std::string& file,
                        const std::string& value, bool escape) {
    std::string error;
    return ostrel::platform::iniwrite(completedpath(file), section, key,
                                      quotedforstorage(escape ? escapeprofilevalue(value) : value),
                                      error);
}

bool storeprofilebool(const std::string& section, const std::string& key, const std::string& file,
                      bool value) {
    return storeprofilestring(key, section, file, value ? "1" : "0", false);
}

bool storeprofileint(int32_t value, const std::string& section, const std::string& key,
                     const std::string& file) {
    return storeprofilestring(key, section, file, val2str(value), false);
}

bool deleteprofilekey(const std::string& section, const std::string& key, const std::string& file) {
    if (file.empty() || section.empty() || key.empty()) return false;
    std::string error;
    return ostrel::platform::inideletekey(completedpath(file), section, key, error);
}

}  // namespace vivuzaderez
