// The phrase translator: translation files, one per language, named
// '<base>_v<major>.<minor>_<code>.translation', are found in a folder, the
// chosen language's file is loaded into a table of entries, and a phrase of
// a message context is looked up in that table.
//
// A translation file is UTF-8 text (a byte-order mark at its start is passed
// over) in sections named after the message contexts:
//
//     [INIT]
//     language = Deutsch
//     [interpreter]
//     function not found = Funktion nicht gefunden
//     -- a comment
//     [include]
//     more_v1.0_de.translation
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "utility/translatable.h"

namespace vivuzaderez {

struct TranslationLanguage {
    std::string code;  // from the file name: ASCII letters only
    std::string name;  // the language's own name, from [INIT] "language"
    std::string file;  // full path of the translation file
};

struct TranslationEntry {
    std::string context;  // the section the line stood in
    std::u16string text;
    std::u16string translation;
};

// The version in a translation file name, and the position right after what
// was read.
struct TranslationVersion {
    int32_t major = 0;
    int32_t minor = 0;
    size_t position = 0;
};

class VyTranslateStd {
public:
    VyTranslateStd();
    VyTranslateStd(const VyTranslateStd&) = delete;
    VyTranslateStd& operator=(const VyTranslateStd&) = delete;
    virtual ~VyTranslateStd() = default;

    // Reads one file into the store, only the lines of sectionfilter when it
    // is not empty (includes are followed in any case). clearfirst resets the
    // store before anything else. False for a name without version and
    // language code, and for a file that cannot be read.
    bool loadtranslationfile(const std::string& path, const std::string& sectionfilter,
                             bool clearfirst);
    // Loads the file as the only language; an empty file resets to English.
    bool loadlanguage(const std::string& file);
    // Back to English with no entries.
    void resetlanguage();
    // Selects a language found by findlanguages; an unknown code resets to
    // English and still succeeds.
    bool setlanguage(const std::string& code);
    // Rebuilds the language list from the folder's files for the program
    // version ("1.0"): English first, then per language code the best fitting
    // file. The folder is listed once, and each code's files are read from the
    // best down until one can be.
    bool findlanguages(const std::string& folder, const std::string& base,
                       const std::string& version);
    // As findlanguages, with the record of that one code only: a run that
    // selects a language reads no other language's files.
    bool findlanguage(const std::string& folder, const std::string& base,
                      const std::string& version, const std::string& code);
    // The translation of a phrase: the one of its own context wins, else the
    // last one of another context, else the phrase unchanged.
    std::string lookuptranslation(const std::string& text, const std::string& context) const;

    const TranslationLanguage& currentlanguage() const { return currentlanguage_; }
    const std::vector<TranslationLanguage>& languages() const { return languages_; }
    const std::vector<TranslationEntry>& entries() const { return entries_; }
    // One more file per language code that setlanguage loads after the
    // language's own file.
    std::map<std::string, std::string>& extrafiles() { return extrafiles_; }

private:
    // The files one load has met so far, by their resolved path.
    struct LoadScan {
        std::set<std::string> reading;  // open at the moment: including one again is a cycle
        std::set<std::string> read;     // finished: their entries are in the store already
        size_t count = 0;               // files opened, the first one too
    };

    bool listlanguages(const std::string& folder, const std::string& base,
                       const std::string& version, const std::string* onlycode);
    bool loadfile(const std::string& path, const std::string& sectionfilter, int32_t depth,
                  LoadScan& scan);
    // Follows one line of an [include] section; false when the file is not loaded.
    bool includefile(const std::string& included, const std::string& sectionfilter, int32_t depth,
                     LoadScan& scan);

    TranslationLanguage currentlanguage_;
    std::vector<TranslationLanguage> languages_;
    std::map<std::string, std::string> extrafiles_;
    std::vector<TranslationEntry> entries_;
};

// The translator that loading a translation file installs: it translates
// through the program's store, whichever store loaded the file.
class _vyphrasetranslator final : public VyPhraseTranslator {
public:
    std::string translate(const std::string& text, const std::string& context) const override;
};

// The program's translation store.
extern VyTranslateStd translationstore;

// An empty text for a null or empty text, else the store's lookup (a null
// context counts as empty).
std::string translatewith(const char* text, const char* context, const VyTranslateStd& store);

// Reads "<major>.<minor>" from the start of the text; the minor digits may be
// missing (0).
bool parseversion(const std::string& text, TranslationVersion& version);
// The version of a translation file name, searched in the name part;
// position is right after the '_' that follows it.
bool fileversion(const std::string& path, TranslationVersion& version);
// The language code of a translation file name: the letters after the
// version, followed at once by '.'; it may be empty.
bool languagecodeoffile(const std::string& path, std::string& code);
// Loads only the file's [INIT] section into the scratch store and gives the
// language name found there.
bool readlanguagename(const std::string& path, VyTranslateStd& scratchstore, std::string& name);
// The best file of the folder for a language code: same major version as
// the program, minor not above the program's, the highest minor winning and
// the later file winning among equal ones.
bool findlanguagefile(const std::string& version, const std::string& folder,
                      const std::string& base, const std::string& code,
                      TranslationLanguage& chosen);
// Resolves \n, \r and \t; any other character after a backslash stands for
// itself.
std::u16string unescapetranslationtext(const std::u16string& text);

}  // namespace vivuzaderez
