// The phrase translator: translation file names, the line rules, includes,
// the lookup rule, and choosing a language's file by version.
#include "utility/translator.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/tests/stubprogram.h"
#include "utility/logfile.h"
#include "utility/paths.h"
#include "utility/textconversions.h"

using namespace vivuzaderez;
using ostrel::testing::ScratchFiles;

namespace {

// Every test starts without a translator and leaves none behind; loading a
// file installs one as a side effect. The log goes to the scratch folder.
class Translator : public ::testing::Test {
protected:
    // The log is switched twice: the flush must run while the first name is set, or lines kept in
    // memory from earlier tests would land in test.log.
    void SetUp() override {
        currenttranslator = nullptr;
        // Lines that earlier tests left in memory go elsewhere.
        setlogfilename(scratch.file("earlier.log"));
        flushlog();
        // From here test.log receives only this test's lines, which is why tests can compare the
        // whole log and not just search it.
        setlogfilename(scratch.file("test.log"));
    }
    // The translator pointer, the store and the log name are global and outlive the fixture, so
    // what one test loads would otherwise be seen by the next.
    void TearDown() override {
        currenttranslator = nullptr;
        translationstore.resetlanguage();
        setlogfilename("");
    }
    // Reads the file as it stands and does not flush first, so the expectations rely on logged
    // lines having been written by then.
    std::string log() const { return ostrel::testing::filebytes(scratch.file("test.log")); }

    // Googletest builds a new fixture for each test, so files written by one test are not found by
    // another's language search. As a member it is still there while TearDown runs.
    ScratchFiles scratch;
};

// Lets the expectations on stored entries, which hold UTF-16, be written as plain narrow literals.
std::string utf8(const std::u16string& text) {
    return wstring2utf8(text);
}

}  // namespace

// The version needs digits before the dot, while missing digits after it count as 0, so v1._ reads
// as 1.0. A _v that no version follows is passed over, as in ostrel_vx_v1.0. The language code is
// judged separately: pt-br leaves the version valid but gives no code, and so does a name without
// the extension.
TEST(TranslationFileNames, VersionAndLanguageCode) {
    struct Case {
        const char* path;
        bool hasversion;
        int32_t major, minor;
        bool hascode;
        const char* code;
    } cases[] = {
        {"ostrel_v1.0_de.translation", true, 1, 0, true, "de"},
        {"/x/ostrel_v12.34_fr.translation", true, 12, 34, true, "fr"},
        {"ostrel_vx_v1.0_de.translation", true, 1, 0, true, "de"},
        {"ostrel_v1._de.translation", true, 1, 0, true, "de"},
        {"ostrel_v1.0_pt-br.translation", true, 1, 0, false, ""},
        {"ostrel_v1.0_.translation", true, 1, 0, true, ""},
        {"ostrel_v1.0_de", true, 1, 0, false, ""},
        {"ostrel_v1_de.translation", false, 0, 0, false, ""},
        {"ostrel_v.1_de.translation", false, 0, 0, false, ""},
        // Only the name part counts, whatever separator the folder uses.
        {"/data/x_v2.0_ab/ostrel.translation", false, 0, 0, false, ""},
        {"c:\\x_v2.0_ab\\ostrel_v1.1_de.translation", true, 1, 1, true, "de"},
    };
    for (const auto& testcase : cases) {
        TranslationVersion version;
        ASSERT_EQ(fileversion(testcase.path, version), testcase.hasversion) << testcase.path;
        if (testcase.hasversion) {
            EXPECT_EQ(version.major, testcase.major) << testcase.path;
            EXPECT_EQ(version.minor, testcase.minor) << testcase.path;
        }
        // The start value differs from every expected code, so a call that returns true without
        // storing a code fails the comparison below, also where the expected code is empty.
        std::string code = "unchanged";
        EXPECT_EQ(languagecodeoffile(testcase.path, code), testcase.hascode) << testcase.path;
        if (testcase.hascode) {
            EXPECT_EQ(code, testcase.code) << testcase.path;
        }
    }
    TranslationVersion version;
    EXPECT_TRUE(parseversion("1.10", version));
    // The minor part is a whole number and not a decimal fraction: 1.10 has minor 10, not 1.
    EXPECT_EQ(version.minor, 10);
    // The position is the offset just past the version, here the length of the four characters
    // read.
    EXPECT_EQ(version.position, 4u);
    // A number too large for the 32-bit fields makes the parse fail instead of wrapping round.
    EXPECT_FALSE(parseversion("99999999999.0", version));
    EXPECT_FALSE(parseversion("", version));
}

TEST(TranslationText, Escapes) {
    // Each backslash takes the character after it, so a doubled one gives a single backslash and
    // \= gives a plain equals sign. The last backslash has nothing after it and is kept.
    EXPECT_EQ(unescapetranslationtext(u"\\tworld\\n\\r\\\\\\=x\\"), u"\tworld\n\r\\=x\\");
}

TEST_F(Translator, FindsLoadsAndLooksUpWithFallback) {
    std::string de = scratch.write("ostrel_v1.0_de.translation",
                                   "[INIT]\nlanguage = Deutsch\n[interpreter]\n"
                                   "function not found = Funktion nicht gefunden\n");
    ASSERT_TRUE(translationstore.findlanguages(scratch.path(), "ostrel", "1.0"));
    // English is listed first without having a file; the one file found adds the second record,
    // named by its [INIT] language line.
    ASSERT_EQ(translationstore.languages().size(), 2u);
    EXPECT_EQ(translationstore.languages()[0].name, "English");
    EXPECT_EQ(translationstore.languages()[1].code, "de");
    EXPECT_EQ(translationstore.languages()[1].name, "Deutsch");
    EXPECT_EQ(translationstore.languages()[1].file, de);

    ASSERT_TRUE(translationstore.setlanguage("de"));
    EXPECT_EQ(translationstore.currentlanguage().name, "Deutsch");
    EXPECT_EQ(translationstore.lookuptranslation("function not found", "interpreter"),
              "Funktion nicht gefunden");
    // The file has no scriptparser section, so the lookup falls back to the translation stored
    // under another context.
    EXPECT_EQ(translationstore.lookuptranslation("function not found", "scriptparser"),
              "Funktion nicht gefunden");
    EXPECT_EQ(translationstore.lookuptranslation("unknown", "interpreter"), "unknown");

    // Loading installed the translator, which asks the program's store.
    ASSERT_NE(currenttranslator, nullptr);
    // This goes through the installed translator, not through a direct call on the store. Only the
    // phrase is looked up; the detail is appended unchanged.
    EXPECT_EQ(TranslatableText("function not found", "interpreter") + ": f",
              "Funktion nicht gefunden: f");
    EXPECT_EQ(currenttranslator->translate("", "interpreter"), "");

    // An unknown code goes back to English and succeeds.
    EXPECT_TRUE(translationstore.setlanguage("xx"));
    EXPECT_EQ(translationstore.currentlanguage().name, "English");
    EXPECT_EQ(translationstore.currentlanguage().code, "");
    EXPECT_EQ(translationstore.currentlanguage().file, "");
    // Going back to English also drops the loaded entries, so later lookups return the phrase
    // itself.
    EXPECT_TRUE(translationstore.entries().empty());
}

// Within the asked context the first entry counts, so word in a gives A1 and not A2. For a context
// without the phrase the last entry counts, so z gets B.
TEST_F(Translator, OwnContextWinsElseTheLastOtherContext) {
    std::string file = scratch.write("t_v1.0_de.translation",
                                     "[a]\nword = A1\nword = A2\n[b]\nword = B\n"
                                     "[c]\nempty = \n[d]\nempty = D\n[e]\nlast = E\n[f]\nlast=\n");
    VyTranslateStd store;
    ASSERT_TRUE(store.loadtranslationfile(file, "", true));
    EXPECT_EQ(store.lookuptranslation("word", "a"), "A1");
    EXPECT_EQ(store.lookuptranslation("word", "b"), "B");
    EXPECT_EQ(store.lookuptranslation("word", "z"), "B");
    // An empty context takes the first entry whatever its section, A1, where the unknown context z
    // took the last, B.
    EXPECT_EQ(store.lookuptranslation("word", ""), "A1");
    // The own context's translation is given even when it is empty; an
    // empty fallback gives the phrase.
    EXPECT_EQ(store.lookuptranslation("empty", "c"), "");
    EXPECT_EQ(store.lookuptranslation("empty", "z"), "D");
    // For z the last entry comes from section f and is empty. The search does not go back to E in
    // section e but returns the phrase.
    EXPECT_EQ(store.lookuptranslation("last", "z"), "last");
    EXPECT_EQ(store.lookuptranslation("", "a"), "");
}

TEST_F(Translator, LineRules) {
    // The lines mix CR LF with LF endings, and the entries and the log below must show no trace of
    // the difference. A header counts only when its bracket is the first character, so " [x]"
    // opens no section, while "[interpreter" does so without a closing bracket.
    std::string file = scratch.write("t_v1.0_de.translation",
                                     "orphan = before any section\r\n"
                                     "[INIT]\r\n"
                                     "\r\n"
                                     "just text\n"
                                     "-- note\n"
                                     "   \n"
                                     "abc -- note\n"
                                     " [x]\n"
                                     "[interpreter\n"
                                     "a =b\n"
                                     "hello=\\tworld\\n\n"
                                     "x = y = z\n"
                                     "k\\=ey=v\n"
                                     " = no text\n"
                                     "[second] trailing\n"
                                     "\xC3\xBC = \xC3\x96\n");
    VyTranslateStd store;
    ASSERT_TRUE(store.loadtranslationfile(file, "", true));
    const auto& entries = store.entries();
    // The six are orphan, a, hello, x, k and the umlaut. The line with nothing before its equals
    // sign adds no entry and is not logged either.
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[0].context, "");
    EXPECT_EQ(utf8(entries[0].text), "orphan");
    EXPECT_EQ(entries[1].context, "interpreter");
    // The blank stays because only an equals sign with blanks on both sides loses them. "x = y =
    // z" below is cut at the first such place, which leaves "y = z" whole.
    EXPECT_EQ(utf8(entries[1].text), "a ");
    EXPECT_EQ(utf8(entries[1].translation), "b");
    EXPECT_EQ(utf8(entries[2].translation), "\tworld\n");
    EXPECT_EQ(utf8(entries[3].text), "x");
    EXPECT_EQ(utf8(entries[3].translation), "y = z");
    // Split before the escapes are resolved; the backslash left at the end
    // has nothing to escape and stays.
    EXPECT_EQ(utf8(entries[4].text), "k\\");
    EXPECT_EQ(utf8(entries[4].translation), "ey=v");
    EXPECT_EQ(entries[5].context, "second");
    EXPECT_EQ(entries[5].text, u"\u00FC");
    EXPECT_EQ(store.lookuptranslation("\xC3\xBC", "second"), "\xC3\x96");
    // No [INIT] language entry: the language is named "language".
    EXPECT_EQ(store.currentlanguage().name, "language");
    EXPECT_EQ(store.currentlanguage().code, "de");
    // Lines are logged after the note is cut off and the blanks are trimmed, so "abc -- note"
    // appears as abc. Lines that are empty after that are passed over silently.
    EXPECT_EQ(log(), "ignore line: just text\r\nignore line: abc\r\nignore line: [x]\r\n");
}

TEST_F(Translator, IncludesFollowTheFilterAndCannotRecurse) {
    // The include section names one file with blanks around it, the file itself, one that does not
    // exist and one without a version in its name. Only the first can be read.
    scratch.write("base_v1.0_de.translation",
                  "[INIT]\nlanguage = Deutsch\n[include]\n  part_v1.0_de.translation  \n"
                  "base_v1.0_de.translation\nmissing_v1.0_de.translation\nnoversion.txt\n"
                  "[interpreter]\nmain = Haupt\n");
    // This file names its includer again, which is still being read at that moment, so the circle
    // must be broken here.
    scratch.write("part_v1.0_de.translation",
                  "[INIT]\nextra = Extra\n[other]\npart = Teil\n[include]\n"
                  "base_v1.0_de.translation\n");
    VyTranslateStd store;
    ASSERT_TRUE(store.loadtranslationfile(scratch.file("base_v1.0_de.translation"), "", true));
    // Two entries come from each file: language and main from the base, extra and part from the
    // included one.
    EXPECT_EQ(store.entries().size(), 4u);
    EXPECT_EQ(store.lookuptranslation("part", "other"), "Teil");
    EXPECT_EQ(store.lookuptranslation("main", ""), "Haupt");
    // The current language keeps the file that was asked for, not the one included last.
    EXPECT_EQ(store.currentlanguage().file, scratch.file("base_v1.0_de.translation"));
    std::string folder = scratch.path() + "/";
    // An include is followed at the point where it is named, so the refusal inside the part comes
    // before the base file's own three. Names are resolved against the folder of the including
    // file.
    EXPECT_EQ(log(), "Error including " + folder + "base_v1.0_de.translation\r\n" +
                         "Error including " + folder + "base_v1.0_de.translation\r\n" +
                         "Error including " + folder + "missing_v1.0_de.translation\r\n" +
                         "Error including " + folder + "noversion.txt\r\n");

    // With a section filter only those lines are read, includes still followed.
    ASSERT_TRUE(store.loadtranslationfile(scratch.file("base_v1.0_de.translation"), "INIT", true));
    // Only language and extra remain, both from [INIT]. The count also shows that this load
    // replaced the four earlier entries instead of adding to them.
    EXPECT_EQ(store.entries().size(), 2u);
    EXPECT_EQ(store.lookuptranslation("extra", "INIT"), "Extra");
    EXPECT_EQ(store.lookuptranslation("main", ""), "main");
}

// A file another user owns, or may change, counts as missing: in the language search, where it
// neither is a language nor displaces the user's own file, and as an include, whose lines are
// neither taken nor logged.
TEST_F(Translator, FilesAnotherUserControlsAreNotRead) {
    // Only root may give a file to another user, so without root the test is skipped and not
    // failed.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give files to another user";
    scratch.write("ostrel_v1.0_de.translation",
                  "[INIT]\nlanguage = Deutsch\n[include]\nhers_v1.0_de.translation\n");
    // The first name is the same version and language as the user's own file and would compete
    // with it, the second would add a language, and the third is the include.
    for (const char* name : {"ostrel_v1.00_de.translation", "ostrel_v1.0_fr.translation",
                             "hers_v1.0_de.translation"}) {
        scratch.write(name, "[INIT]\nlanguage = hers\n[x]\nmine = hers\nsecret line\n");
        ASSERT_EQ(::chown(scratch.file(name).c_str(), 4242, 4242), 0);
    }
    VyTranslateStd store;
    ASSERT_TRUE(store.findlanguages(scratch.path(), "ostrel", "1.0"));
    ASSERT_EQ(store.languages().size(), 2u);
    EXPECT_EQ(store.languages()[1].file, scratch.file("ostrel_v1.0_de.translation"));
    ASSERT_TRUE(store.setlanguage("de"));
    // The phrase comes back untranslated, which shows that no entry of the refused include was
    // stored.
    EXPECT_EQ(store.lookuptranslation("mine", "x"), "mine");
    // Once as the language's name is read, once as the language is loaded.
    const std::string refused = "Error including " + scratch.file("hers_v1.0_de.translation");
    EXPECT_EQ(log(), refused + "\r\n" + refused + "\r\n");
}

TEST_F(Translator, DeepIncludeChainsStop) {
    // Each file adds one entry and names the next, so the number of entries equals the number of
    // files read.
    for (int i = 0; i < 30; ++i)
        scratch.write("c" + std::to_string(i) + "_v1.0_de.translation",
                      "[x]\nw" + std::to_string(i) + " = t\n[include]\nc" + std::to_string(i + 1) +
                          "_v1.0_de.translation\n");
    VyTranslateStd store;
    ASSERT_TRUE(store.loadtranslationfile(scratch.file("c0_v1.0_de.translation"), "", true));
    // c0 to c15 are read, sixteen files deep, and c16 is refused. The chain ends there, so the log
    // has one line although c17 to c29 exist too.
    EXPECT_EQ(store.entries().size(), 16u);
    EXPECT_EQ(log(), "Error including " + scratch.file("c16_v1.0_de.translation") + "\r\n");
}

// Sixteen languages, each of whose files names the next one's four times: read
// as often as they are named, the first file alone would take 4^15 readings.
TEST_F(Translator, FilesNamedManyTimesAreReadOncePerLoad) {
    // Gives the codes xa to xp for 0 to 15, two letters each, as the language search needs them.
    const auto name = [](int i) {
        return "ostrel_v1.0_x" + std::string(1, static_cast<char>('a' + i)) + ".translation";
    };
    for (int i = 0; i < 16; ++i) {
        std::string text = "[INIT]\nlanguage = L" + std::to_string(i) + "\n[w]\nw" +
                           std::to_string(i) + " = t\n[include]\n";
        // The test of i leaves the last file without includes, so the chain ends at an existing
        // file and nothing is logged as missing.
        for (int n = 0; i < 15 && n < 4; ++n) text += name(i + 1) + "\n";
        scratch.write(name(i), text);
    }
    VyTranslateStd store;
    ASSERT_TRUE(store.findlanguages(scratch.path(), "ostrel", "1.0"));
    // Sixteen files and the built-in English.
    EXPECT_EQ(store.languages().size(), 17u);
    ASSERT_TRUE(store.setlanguage("xa"));
    // The included files carry language lines of their own, L1 to L15, yet the name stays that of
    // the file asked for.
    EXPECT_EQ(store.currentlanguage().name, "L0");
    // Sixteen files with two entries each, the language line and one word. A file read twice would
    // raise the count.
    EXPECT_EQ(store.entries().size(), 32u);
    EXPECT_EQ(store.lookuptranslation("w15", "w"), "t");
    // Naming a file that has already been read through is skipped silently, unlike naming one that
    // is still being read, which is logged as an error.
    EXPECT_EQ(log(), "");
}

TEST_F(Translator, OneLoadReadsAtMost256Files) {
    std::string text = "[include]\n";
    for (int i = 1; i <= 300; ++i) {
        const std::string part = "p" + std::to_string(i) + "_v1.0_de.translation";
        scratch.write(part, "[x]\nw" + std::to_string(i) + " = t\n");
        text += part + "\n";
    }
    VyTranslateStd store;
    ASSERT_TRUE(
        store.loadtranslationfile(scratch.write("all_v1.0_de.translation", text), "", true));
    // The including file counts towards the limit too: it and p1 to p255 make 256, and it adds no
    // entry itself.
    EXPECT_EQ(store.entries().size(), 255u);
    EXPECT_EQ(store.lookuptranslation("w255", "x"), "t");
    EXPECT_EQ(store.lookuptranslation("w256", "x"), "w256");
    std::string expected;
    // Reaching the limit does not end the load. Each of the 45 remaining names is still met,
    // refused and logged in turn.
    for (int i = 256; i <= 300; ++i) {
        expected +=
            "Error including " + scratch.file("p" + std::to_string(i)) + "_v1.0_de.translation\r\n";
    }
    EXPECT_EQ(log(), expected);
}

TEST_F(Translator, FailsWithoutVersionAndCodeOrFile) {
    VyTranslateStd store;
    // The line inside is a valid entry; the file is refused for its name alone, which carries
    // neither version nor code.
    std::string plain = scratch.write("plain.translation", "a = b\n");
    EXPECT_FALSE(store.loadtranslationfile(plain, "", true));
    EXPECT_FALSE(store.loadtranslationfile(scratch.file("none_v1.0_de.translation"), "", true));
    EXPECT_FALSE(store.loadtranslationfile("", "", true));
    // Only a load that succeeds installs the translator, so after three failures the pointer is
    // still null.
    EXPECT_EQ(currenttranslator, nullptr);
    EXPECT_TRUE(store.loadlanguage(""));
}

TEST_F(Translator, ChoosesTheBestVersionPerLanguage) {
    scratch.write("ostrel_v1.0_de.translation", "[INIT]\nlanguage = Eins-Null\n");
    scratch.write("ostrel_v1.1_de.translation", "[INIT]\nlanguage = Eins-Eins\n");
    scratch.write("ostrel_v2.0_de.translation", "[INIT]\nlanguage = Zwei\n");
    // The extension is matched whatever its case, while the code keeps the spelling of the file
    // name and is listed as FR.
    scratch.write("ostrel_v1.0_FR.Translation",
                  "[INIT]\nlanguage = Fran\xC3\xA7"
                  "ais\n");
    scratch.write("ostrel_v1.0_pt-br.translation", "[INIT]\nlanguage = Portugu\xC3\xAAs\n");
    scratch.write("other_v1.0_it.translation", "[INIT]\nlanguage = Italiano\n");
    TranslationLanguage chosen;
    // A file fits when its major number equals the one asked for and its minor number is not
    // higher; the highest such minor wins. So 1.1 takes v1.1, 1.0 must pass over it, and 2.5 takes
    // v2.0.
    ASSERT_TRUE(findlanguagefile("1.1", scratch.path(), "ostrel", "de", chosen));
    EXPECT_EQ(chosen.name, "Eins-Eins");
    ASSERT_TRUE(findlanguagefile("1.0", scratch.path(), "ostrel", "de", chosen));
    EXPECT_EQ(chosen.name, "Eins-Null");
    EXPECT_EQ(chosen.file, scratch.file("ostrel_v1.0_de.translation"));
    ASSERT_TRUE(findlanguagefile("2.5", scratch.path(), "ostrel", "de", chosen));
    EXPECT_EQ(chosen.name, "Zwei");
    // No file has major number 3, and a lower major is not used in its place.
    EXPECT_FALSE(findlanguagefile("3.0", scratch.path(), "ostrel", "de", chosen));
    EXPECT_FALSE(findlanguagefile("1.0", scratch.path(), "ostrel", "", chosen));
    EXPECT_FALSE(findlanguagefile("one", scratch.path(), "ostrel", "de", chosen));

    ASSERT_TRUE(translationstore.findlanguages(scratch.path(), "ostrel", "1.1"));
    std::vector<std::string> found;
    for (const auto& language : translationstore.languages())
        found.push_back(language.code + "=" + language.name);
    // Version 2.0 is left out for its major number, pt-br because it is no two-letter code, and
    // the Italian file because it belongs to another program name.
    EXPECT_EQ(found, (std::vector<std::string>{"=English", "de=Eins-Eins",
                                               "FR=Fran\xC3\xA7"
                                               "ais"}));
    // Reading the names loaded scratch stores, which installed the translator.
    EXPECT_NE(currenttranslator, nullptr);
    EXPECT_TRUE(translationstore.entries().empty());

    // A folder that does not exist lists nothing.
    EXPECT_TRUE(translationstore.findlanguages(scratch.file("nofolder"), "ostrel", "1.0"));
    EXPECT_EQ(translationstore.languages().size(), 1u);
}

// The choice made from one listing: among the files of a code's best minor the later one, and
// where the best cannot be read (a FIFO, a file without the read permission) the best of the
// rest; names that differ in the code's case share their files, and a code is listed as its
// first file spells it.
TEST_F(Translator, ChoosesFromTheBestDownUntilAFileCanBeRead) {
    scratch.write("ostrel_v1.0_de.translation", "[INIT]\nlanguage = Null\n");
    scratch.write("ostrel_v1.1_DE.translation", "[INIT]\nlanguage = Eins gross\n");
    scratch.write("ostrel_v1.1_de.translation", "[INIT]\nlanguage = Eins klein\n");
    scratch.write("ostrel_vx_v1.1_de.translation", "[INIT]\nlanguage = Eins spaeter\n");
    // The FIFO has the best minor number and so is tried first. Opening one for reading normally
    // waits for a writer, so the search must refuse it without hanging.
    ASSERT_EQ(::mkfifo(scratch.file("ostrel_v1.2_de.translation").c_str(), 0600), 0);
    scratch.write("ostrel_v1.0_fr.translation", "[INIT]\nlanguage = Francais\n");
    scratch.write("ostrel_v1.1_fr.translation", "[INIT]\nlanguage = hidden\n", 0);
    // Joins code, name and bare file name into one string per language, so a whole listing is
    // compared at once and the scratch folder's path stays out of it.
    const auto listed = [](const VyTranslateStd& store) {
        std::vector<std::string> found;
        for (const auto& language : store.languages())
            found.push_back(language.code + "=" + language.name + "=" +
                            extractfilename(language.file));
        return found;
    };
    VyTranslateStd store;
    ASSERT_TRUE(store.findlanguages(scratch.path(), "ostrel", "1.2"));
    // With v1.2 refused, three files of minor 1 remain for de and DE together, and ostrel_vx sorts
    // last among them, so both spellings get it. DE comes after fr because its first file,
    // v1.1_DE, sorts after the v1.0 files.
    const std::vector<std::string> all = {
        "=English=", "de=Eins spaeter=ostrel_vx_v1.1_de.translation",
        // Root reads a file whatever its permissions.
        ::geteuid() == 0 ? "fr=hidden=ostrel_v1.1_fr.translation"
                         : "fr=Francais=ostrel_v1.0_fr.translation",
        "DE=Eins spaeter=ostrel_vx_v1.1_de.translation"};
    EXPECT_EQ(listed(store), all);

    // One code alone, exactly as spelled; a code no file spells so has no record.
    ASSERT_TRUE(store.findlanguage(scratch.path(), "ostrel", "1.2", "DE"));
    EXPECT_EQ(listed(store), (std::vector<std::string>{all[0], all[3]}));
    ASSERT_TRUE(store.findlanguage(scratch.path(), "ostrel", "1.2", "De"));
    EXPECT_EQ(listed(store), (std::vector<std::string>{all[0]}));
    // Asking for 1.0 rules out every file of minor 1 or 2, so the oldest file is chosen although
    // better ones can be read.
    ASSERT_TRUE(store.findlanguage(scratch.path(), "ostrel", "1.0", "de"));
    EXPECT_EQ(listed(store),
              (std::vector<std::string>{"=English=", "de=Null=ostrel_v1.0_de.translation"}));
    EXPECT_TRUE(store.findlanguage(scratch.file("nofolder"), "ostrel", "1.0", "de"));
    EXPECT_EQ(listed(store), (std::vector<std::string>{all[0]}));
}

// Editors of other systems begin UTF-8 files with a byte-order mark: it hides neither the
// include section nor a section header after it.
TEST_F(Translator, AByteOrderMarkAtTheStartIsPassedOver) {
    // With the mark left in place the line would not begin with a bracket, so [x] would open no
    // section and the phrase would lose its context.
    scratch.write("part_v1.0_de.translation", "\xEF\xBB\xBF[x]\npart = Teil\n");
    const std::string main = scratch.write(
        "ostrel_v1.0_de.translation",
        "\xEF\xBB\xBF[include]\npart_v1.0_de.translation\n[INIT]\nlanguage = Deutsch\n");
    VyTranslateStd store;
    ASSERT_TRUE(store.loadtranslationfile(main, "", true));
    EXPECT_EQ(store.lookuptranslation("part", "x"), "Teil");
    EXPECT_EQ(store.currentlanguage().name, "Deutsch");
    // Only at the start: elsewhere it is a character of the line.
    scratch.write("ostrel_v1.0_de.translation", "[x]\n\xEF\xBB\xBFmark = Zeichen\n");
    // The same path is loaded again after being rewritten, so the entries must come from the new
    // content.
    ASSERT_TRUE(store.loadtranslationfile(main, "", true));
    // The mark is not trimmed like a blank: it stays part of the phrase, and a lookup has to
    // include it.
    EXPECT_EQ(store.lookuptranslation("\xEF\xBB\xBFmark", "x"), "Zeichen");
    EXPECT_EQ(log(), "");
}

TEST_F(Translator, ExtraFileIsLoadedAfterTheLanguage) {
    scratch.write("ostrel_v1.0_de.translation", "[x]\na = Eins\n");
    std::string extra = scratch.write("more_v1.0_de.translation", "[x]\nb = Zwei\n");
    VyTranslateStd store;
    // The extra file is registered by language code before the search, and the later calls must
    // keep it, since it is not read until the language is set.
    store.extrafiles()["de"] = extra;
    ASSERT_TRUE(store.findlanguages(scratch.path(), "ostrel", "1.0"));
    ASSERT_TRUE(store.setlanguage("de"));
    EXPECT_EQ(store.lookuptranslation("a", "x"), "Eins");
    EXPECT_EQ(store.lookuptranslation("b", "x"), "Zwei");
    EXPECT_TRUE(store.setlanguage(""));
    // Both files' entries go together, so nothing of the extra file remains once the language is
    // reset.
    EXPECT_TRUE(store.entries().empty());
}
