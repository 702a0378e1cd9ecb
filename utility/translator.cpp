// Translation files and the phrase translator's store.
#include "utility/translator.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <unordered_map>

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
// to the line end. A UTF-8 byte-order mark at the start, as editors of other systems write, is
// no part of the first line: it would hide a section header there. Translations change every
// message and what translate() gives, so a file another user controls, or what is no regular
// file (a FIFO would keep the run waiting), is not read: it counts as missing.
bool readtextlines(const std::string& path, std::vector<std::string>& lines) {
    std::string content;
    ostrel::platform::FileTrust trust;
    if (!ostrel::platform::readtrustedfile(path, content, trust)) return false;
    constexpr std::string_view byteordermark = "\xEF\xBB\xBF";
    size_t start = content.starts_with(byteordermark) ? byteordermark.size() : 0;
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

// The files of one listing of a folder whose names match '<base>_v*_*.translation' (ignoring
// case), in listing order, and by language code the files that '<base>_v*_<code>.translation'
// may match: a code is ASCII letters after a '_', so only the letters between a name's last '_'
// and its ".translation" can be it. Every code's file is chosen from the one listing, so a
// folder costs its entries once however many codes its files name.
class TranslationListing {
public:
    bool read(const std::string& folder, const std::string& base) {
        std::vector<DirectoryEntry> entries;
        if (!listfolderfiles(folder, entries)) return false;
        const std::string pattern = base + "_v*_*.translation";
        for (DirectoryEntry& entry : entries) {
            const std::string name = extractfilename(entry.path);
            if (!matchestranslationpattern(name, pattern)) continue;
            bycode_[codekey(name)].push_back(files_.size());
            files_.push_back(std::move(entry.path));
        }
        return true;
    }
    const std::vector<std::string>& files() const { return files_; }
    // Indices into files(), in listing order.
    const std::vector<size_t>& filesfor(const std::string& code) const {
        static const std::vector<size_t> none;
        const auto found = bycode_.find(lowercase(code));
        return found == bycode_.end() ? none : found->second;
    }

private:
    static constexpr std::string_view extension = ".translation";
    static std::string lowercase(std::string text) {
        for (char& c : text) c = asciitolower(c);
        return text;
    }
    // The name matched the pattern: it ends in the extension and has a '_' before it.
    static std::string codekey(const std::string& name) {
        const std::string stem = name.substr(0, name.size() - extension.size());
        return lowercase(stem.substr(stem.rfind('_') + 1));
    }

    std::vector<std::string> files_;
    std::unordered_map<std::string, std::vector<size_t>> bycode_;
};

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

namespace {

// The code's file among the listing's, as findlanguagefile chooses it. The candidates are read,
// for the language's name, from the best down until one can be read: the file that a walk in
// listing order would end with, reading each candidate whose minor is not below the best read so
// far.
bool chooselanguagefile(const std::string& version, const std::string& base,
                        const std::string& code, const TranslationListing& listing,
                        TranslationLanguage& chosen) {
    TranslationVersion program;
    if (code.empty() || !parseversion(version, program)) return false;
    const std::string pattern = base + "_v*_" + code + ".translation";
    struct Candidate {
        int32_t minor;
        size_t index;
    };
    std::vector<Candidate> candidates;
    for (const size_t index : listing.filesfor(code)) {
        const std::string& path = listing.files()[index];
        TranslationVersion candidate;
        if (matchestranslationpattern(extractfilename(path), pattern) &&
            fileversion(path, candidate) && candidate.major == program.major &&
            candidate.minor <= program.minor)
            candidates.push_back({candidate.minor, index});
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.minor != b.minor ? a.minor > b.minor : a.index > b.index;
    });
    for (const Candidate& candidate : candidates) {
        const std::string& path = listing.files()[candidate.index];
        VyTranslateStd scratch;
        std::string name;
        if (!readlanguagename(path, scratch, name)) continue;
        chosen = TranslationLanguage{code, name, path};
        return true;
    }
    return false;
}

}  // namespace

bool VyTranslateStd::findlanguages(const std::string& folder, const std::string& base,
                                   const std::string& version) {
    return listlanguages(folder, base, version, nullptr);
}

bool VyTranslateStd::findlanguage(const std::string& folder, const std::string& base,
                                  const std::string& version, const std::string& code) {
    return listlanguages(folder, base, version, &code);
}

bool VyTranslateStd::listlanguages(const std::string& folder, const std::string& base,
                                   const std::string& version, const std::string* onlycode) {
    languages_.clear();
    languages_.push_back(TranslationLanguage{"", "English", ""});
    TranslationListing listing;
    if (!listing.read(folder, base)) return false;
    // A code is chosen once: further files of it would only give the same choice again.
    std::set<std::string> tried;
    for (const std::string& path : listing.files()) {
        std::string code;
        if (!languagecodeoffile(path, code) || (onlycode != nullptr && code != *onlycode) ||
            !tried.insert(code).second)
            continue;
        TranslationLanguage chosen;
        if (chooselanguagefile(version, base, code, listing, chosen))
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
    TranslationListing listing;
    return listing.read(folder, base) && chooselanguagefile(version, base, code, listing, chosen);
}

}  // namespace vivuzaderez
