// Translation files and the phrase translator's store.
#include "utility/translator.h"

#include <climits>
#include <cstdlib>

#include "platform/trustedfile.h"
#include "utility/logfile.h"
#include "utility/paths.h"
#include "utility/stringbasics.h"
#include "utility/textconversions.h"
#include "utility/wildcard.h"

namespace vivuzaderez {

VyTranslateStd translationstore;

namespace {

// Includes nest at most this deep; a file that includes itself, directly or
// through others, is refused as soon as it comes round again.
constexpr int32_t maxincludedepth = 16;
// One load reads at most this many files. Each is read once, however many
// files name it: files that name each other many times over would otherwise
// be read a number of times that grows with every level.
constexpr size_t maxloadfiles = 256;

// Reads decimal digits into value; false on overflow.
bool readdigits(const std::string& text, size_t& position, int32_t& value) {
    value = 0;
    while (position < text.size() && isasciidigit(text[position])) {
        int32_t digit = text[position] - '0';
        if (value > (INT32_MAX - digit) / 10) return false;
        value = value * 10 + digit;
        ++position;
    }
    return true;
}

// Matches a file name against a translation-file pattern, ignoring case.
bool matchestranslationpattern(const std::string& name, const std::string& pattern) {
    wildcardcasesensitive = false;
    return wildcardmatch(name.data(), name.size(), pattern.data(), pattern.size());
}

// The lines of a file read in text mode: a line ends at LF, and a CR right before the LF belongs
// to the line end. Translations change every message and what translate() gives, so a file
// another user controls, or what is no regular file (a FIFO would keep the run waiting), is not
// read: it counts as missing.
bool readtextlines(const std::string& path, std::vector<std::string>& lines) {
    std::string content;
    ostrel::platform::FileTrust trust;
    if (!ostrel::platform::readtrustedfile(path, content, trust)) return false;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        size_t next = end == std::string::npos ? content.size() : end + 1;
        if (end == std::string::npos) end = content.size();
        if (end > start && end < content.size() && content[end - 1] == '\r') --end;
        lines.push_back(content.substr(start, end - start));
        start = next;
    }
    return true;
}

std::string includekey(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

const std::u16string spacedequals = u" = ";

}  // namespace

std::u16string unescapetranslationtext(const std::u16string& text) {
    std::u16string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        // A backslash at the very end has nothing to escape and stays.
        if (c != u'\\' || i + 1 == text.size()) {
            result += c;
            continue;
        }
        c = text[++i];
        switch (c) {
        case u'n': result += u'\n'; break;
        case u'r': result += u'\r'; break;
        case u't': result += u'\t'; break;
        default: result += c; break;
        }
    }
    return result;
}

bool parseversion(const std::string& text, TranslationVersion& version) {
    size_t position = 0;
    if (text.empty() || !isasciidigit(text[0])) return false;
    TranslationVersion read;
    if (!readdigits(text, position, read.major)) return false;
    if (position >= text.size() || text[position] != '.') return false;
    ++position;
    if (!readdigits(text, position, read.minor)) return false;
    read.position = position;
    version = read;
    return true;
}

bool fileversion(const std::string& path, TranslationVersion& version) {
    // Only the name part: a folder such as x_v2.0_ab/ must not be taken for
    // the version.
    size_t namestart = path.find_last_of("/\\");
    namestart = namestart == std::string::npos ? 0 : namestart + 1;
    for (size_t at = path.find("_v", namestart); at != std::string::npos;
         at = path.find("_v", at + 1)) {
        TranslationVersion found;
        std::string rest = path.substr(at + 2);
        if (!parseversion(rest, found)) continue;
        size_t after = at + 2 + found.position;
        if (after < path.size() && path[after] == '_') {
            found.position = after + 1;
            version = found;
            return true;
        }
    }
    return false;
}

bool languagecodeoffile(const std::string& path, std::string& code) {
    TranslationVersion version;
    if (!fileversion(path, version)) return false;
    size_t end = version.position;
    while (end < path.size() && isasciiletter(path[end])) ++end;
    if (end >= path.size() || path[end] != '.') return false;
    code = path.substr(version.position, end - version.position);
    return true;
}

VyTranslateStd::VyTranslateStd() {
    resetlanguage();
}

void VyTranslateStd::resetlanguage() {
    currentlanguage_ = TranslationLanguage{"", "English", ""};
    entries_.clear();
}

bool VyTranslateStd::loadtranslationfile(const std::string& path, const std::string& sectionfilter,
                                         bool clearfirst) {
    if (clearfirst) resetlanguage();
    LoadScan scan;
    return loadfile(path, sectionfilter, 0, scan);
}

bool VyTranslateStd::includefile(const std::string& included, const std::string& sectionfilter,
                                 int32_t depth, LoadScan& scan) {
    const std::string key = includekey(included);
    if (scan.read.count(key) != 0) return true;
    return depth + 1 < maxincludedepth && scan.reading.count(key) == 0 &&
           scan.count < maxloadfiles && loadfile(included, sectionfilter, depth + 1, scan);
}

bool VyTranslateStd::loadfile(const std::string& path, const std::string& sectionfilter,
                              int32_t depth, LoadScan& scan) {
    std::string code;
    if (path.empty() || !languagecodeoffile(path, code)) return false;
    std::vector<std::string> lines;
    if (!readtextlines(path, lines)) return false;
    const std::string key = includekey(path);
    scan.reading.insert(key);
    ++scan.count;

    std::string section;
    for (const std::string& line : lines) {
        std::u16string wide = utf82wstring(line);
        if (wide.empty()) continue;
        if (wide[0] == u'[') {
            size_t close = wide.find(u']', 1);
            std::u16string name;
            if (close == std::u16string::npos) {
                name = wide.substr(1);
                trim(name, false);
            } else {
                name = wide.substr(1, close - 1);
            }
            section = wstring2ansi(name);
            continue;
        }
        if (section == "include") {
            std::u16string name = wide;
            trim(name, true);
            if (name.empty()) continue;
            std::string included = wstring2utf8(name);
            if (!isabsolutepath(included)) included = combinepath(extractfolder(path), included);
            if (!includefile(included, sectionfilter, depth, scan)) {
                logline("Error including " + included, false);
            }
            continue;
        }
        if (!sectionfilter.empty() && section != sectionfilter) continue;

        size_t split = wide.find(spacedequals);
        size_t skip = spacedequals.size();
        if (split == std::u16string::npos) {
            split = wide.find(u'=');
            skip = 1;
        }
        if (split != std::u16string::npos) {
            std::u16string text = unescapetranslationtext(wide.substr(0, split));
            if (text.empty()) continue;
            entries_.push_back(
                {section, std::move(text), unescapetranslationtext(wide.substr(split + skip))});
            continue;
        }
        std::u16string ignored = wide.substr(0, wide.find(u"--"));
        trim(ignored, true);
        if (!ignored.empty()) logline("ignore line: " + wstring2utf8(ignored), false);
    }
    scan.reading.erase(key);
    scan.read.insert(key);

    currentlanguage_.file = path;
    currentlanguage_.code = code;
    currentlanguage_.name = translatewith("language", "INIT", *this);
    // Lives as long as the program, so that it may stay installed.
    static _vyphrasetranslator filetranslator;
    currenttranslator = &filetranslator;
    return true;
}

bool VyTranslateStd::loadlanguage(const std::string& file) {
    if (file.empty()) {
        resetlanguage();
        return true;
    }
    return loadtranslationfile(file, "", true);
}

bool VyTranslateStd::setlanguage(const std::string& code) {
    for (const auto& language : languages_) {
        if (language.code != code) continue;
        // Copied: loading replaces the current language and may be handed
        // a record of this very list.
        TranslationLanguage chosen = language;
        bool result = loadlanguage(chosen.file);
        if (!code.empty()) {
            auto extra = extrafiles_.find(code);
            if (extra != extrafiles_.end()) loadtranslationfile(extra->second, "", false);
        }
        return result;
    }
    return loadlanguage("");
}

bool VyTranslateStd::findlanguages(const std::string& folder, const std::string& base,
                                   const std::string& version) {
    languages_.clear();
    languages_.push_back(TranslationLanguage{"", "English", ""});
    std::vector<DirectoryEntry> files;
    if (!listfolderfiles(folder, files)) return false;
    const std::string pattern = base + "_v*_*.translation";
    for (const auto& file : files) {
        std::string code;
        if (!matchestranslationpattern(extractfilename(file.path), pattern) ||
            !languagecodeoffile(file.path, code))
            continue;
        // One record per language: further files of a language found
        // already would only give the same choice again.
        bool known = false;
        for (const auto& language : languages_) known = known || language.code == code;
        TranslationLanguage chosen;
        if (!known && findlanguagefile(version, folder, base, code, chosen))
            languages_.push_back(std::move(chosen));
    }
    return true;
}

std::string VyTranslateStd::lookuptranslation(const std::string& text,
                                              const std::string& context) const {
    if (text.empty() || entries_.empty()) return text;
    const std::u16string wide = utf82wstring(text);
    std::string fallback;
    for (const auto& entry : entries_) {
        if (entry.text != wide) continue;
        if (context.empty() || entry.context == context) return wstring2utf8(entry.translation);
        fallback = wstring2utf8(entry.translation);
    }
    return fallback.empty() ? text : fallback;
}

std::string _vyphrasetranslator::translate(const std::string& text,
                                           const std::string& context) const {
    if (text.empty()) return text;
    return translatewith(text.c_str(), context.c_str(), translationstore);
}

std::string translatewith(const char* text, const char* context, const VyTranslateStd& store) {
    if (!text || !*text) return {};
    return store.lookuptranslation(text, context ? context : "");
}

bool readlanguagename(const std::string& path, VyTranslateStd& scratchstore, std::string& name) {
    if (!scratchstore.loadtranslationfile(path, "INIT", true)) return false;
    name = scratchstore.currentlanguage().name;
    return true;
}

bool findlanguagefile(const std::string& version, const std::string& folder,
                      const std::string& base, const std::string& code,
                      TranslationLanguage& chosen) {
    TranslationVersion program;
    if (code.empty() || !parseversion(version, program)) return false;
    std::vector<DirectoryEntry> files;
    if (!listfolderfiles(folder, files)) return false;
    const std::string pattern = base + "_v*_" + code + ".translation";
    bool found = false;
    int32_t bestminor = 0;
    for (const auto& file : files) {
        TranslationVersion candidate;
        if (!matchestranslationpattern(extractfilename(file.path), pattern) ||
            !fileversion(file.path, candidate) || candidate.major != program.major ||
            candidate.minor > program.minor || candidate.minor < bestminor)
            continue;
        VyTranslateStd scratch;
        std::string name;
        if (!readlanguagename(file.path, scratch, name)) continue;
        chosen = TranslationLanguage{code, name, file.path};
        bestminor = candidate.minor;
        found = true;
    }
    return found;
}

}  // namespace vivuzaderez
