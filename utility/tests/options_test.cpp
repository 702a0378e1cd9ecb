// Tests of the command-line option parser: abbreviations, values by kind,
// positional arguments, ini defaults and the messages.
#include "utility/options.h"

#include <gtest/gtest.h>

#include "platform/tests/scratchfolder.h"
#include "utility/translatable.h"

namespace vivuzaderez {
namespace {

// Fixture for the parser, whose state lives in the globals optionparserstate and settingsfilepath.
// SetUp replaces both and declares three options, and TearDown clears them, so that no test sees
// values, flags or an ini file left by another.
class OptionsTest : public ::testing::Test {
protected:
    // Some tests also call this by hand between table rows. It resets the globals but not the
    // fixture's error text.
    void SetUp() override {
        optionparserstate = OptionParserState{};
        settingsfilepath.clear();
        // The console's shape: a few of its options, positional defaults "param1"...
        defineoption("h*elp", kOptionYesNo);
        // The star sets the shortest accepted abbreviation, here the six letters of "maxrec":
        // -maxrec and -maxrecu name this option, -max does not.
        defineoption("maxrec*ursions", kOptionNumber);
        // The order of definition fixes the indices: help is options[0], maxrecursions options[1]
        // and lang options[2]. Tests below change records by these numbers, so a new option
        // belongs at the end.
        defineoption("lang", kOptionText);
        optionparserstate.positionalkeyprefix = "param";
        optionparserstate.maximumpositionalcount = 1000;
    }
    void TearDown() override {
        optionparserstate = OptionParserState{};
        settingsfilepath.clear();
    }

    // Parses the arguments after a program path.
    bool parse(std::vector<std::string> arguments) {
        // The parser takes the first entry as the program path, so the arguments under test have
        // to start at index 1.
        arguments.insert(arguments.begin(), "ostrel");
        std::vector<const char*> pointers;
        // The pointers refer to the strings inside arguments, so they are collected after the
        // insert, which may move those strings. They stay valid until the vector is changed or
        // goes away.
        for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
        return parsecommandline(static_cast<int32_t>(pointers.size()), pointers.data(), "Settings",
                                error);
    }

    // Writes the settings file into a scratch folder and points the parser at it.
    void writesettings(const std::string& text) {
        // The file name is the same at each call, so a test can write a second text and parse
        // again without touching settingsfilepath itself.
        settingsfilepath = scratch.file("ostrel.ini");
        ostrel::testing::putfile(settingsfilepath, text);
    }

    const std::map<std::string, std::string>& values() const {
        return optionparserstate.optionvalues;
    }
    const std::vector<std::string>& positionals() const {
        return optionparserstate.positionalvalues;
    }

    std::string error;
    ostrel::testing::ScratchFolder scratch;
};

TEST_F(OptionsTest, DefinitionsSplitAtTheStar) {
    struct Case {
        const char* definition;
        const char* name;
        int32_t minimum;
    };
    // Only the first star counts for the minimum, and later ones just vanish from the name:
    // "a*b*c" gives "abc" with 1. No star and a star in front both give 0, which means that there
    // is no abbreviation.
    for (const Case& testcase :
         {Case{"h*elp", "help", 1}, Case{"maxrec*ursions", "maxrecursions", 6},
          Case{"debugger", "debugger", 0}, Case{"a*b*c", "abc", 1}, Case{"*x", "x", 0}}) {
        std::string name;
        // The start value of -1 is never an expected result, so a 0 in the table proves that the
        // function wrote it.
        int32_t minimum = -1;
        splitoptiondefinition(testcase.definition, name, minimum);
        EXPECT_EQ(name, testcase.name);
        EXPECT_EQ(minimum, testcase.minimum);
    }
}

TEST_F(OptionsTest, ValuesByKind) {
    struct Case {
        std::vector<std::string> arguments;
        const char* name;     // option whose stored value is checked
        const char* value;    // expected value, when the parse succeeds
        const char* message;  // expected error, or null for success
    };
    // Values are checked by kind but stored as typed, spaces included. For numbers, -1 and
    // 2147483648, one above the largest int32_t, are refused. A value error names the option in
    // full even when it was abbreviated ("-maxrec=" reports -maxrecursions), while an unknown
    // option is repeated exactly as typed.
    const Case cases[] = {
        {{"-h"}, "help", "1", nullptr},
        {{"-he"}, "help", "1", nullptr},
        {{"-help"}, "help", "1", nullptr},
        {{"-help=ja"}, "help", "ja", nullptr},  // stored as written
        {{"-help= No "}, "help", " No ", nullptr},
        {{"-help=17"}, "help", "17", nullptr},
        {{"-help=maybe"}, "help", nullptr, "option needs a value true/false/yes/no/1/0: -help"},
        {{"-help="}, "help", nullptr, "option needs a value true/false/yes/no/1/0: -help"},
        {{"-help=yes no"}, "help", nullptr, "option needs a value true/false/yes/no/1/0: -help"},
        {{"-maxrec=50"}, "maxrecursions", "50", nullptr},
        {{"-maxrecursions"}, "maxrecursions", "0", nullptr},
        {{"-maxrecu=5e0"}, "maxrecursions", "5e0", nullptr},
        {{"-maxrec= 7 "}, "maxrecursions", " 7 ", nullptr},
        {{"-maxrecursions=abc"},
         "maxrecursions",
         nullptr,
         "option needs a number value: -maxrecursions"},
        {{"-maxrec="}, "maxrecursions", nullptr, "option needs a number value: -maxrecursions"},
        {{"-maxrec=-1"}, "maxrecursions", nullptr, "option needs a number value: -maxrecursions"},
        {{"-maxrec=2147483648"},
         "maxrecursions",
         nullptr,
         "option needs a number value: -maxrecursions"},
        {{"-lang"}, "lang", "", nullptr},
        {{"-lang="}, "lang", "", nullptr},
        {{"-lang=de=x"}, "lang", "de=x", nullptr},  // split at the first '='
        {{"-lang=en", "-lang=de"}, "lang", "de", nullptr},
        {{"-max=50"}, "maxrecursions", nullptr, "invalid option: -max=50"},
        {{"-lan"}, "lang", nullptr, "invalid option: -lan"},  // no '*': only the whole name
        {{"-helper"}, "help", nullptr, "invalid option: -helper"},
        {{"-Help"}, "help", nullptr, "invalid option: -Help"},  // names are case-sensitive
        {{"--help"}, "help", nullptr, "invalid option: --help"},
    };
    for (const Case& testcase : cases) {
        // Rows must not see each other: given flags outlive a parse, so without this reset the
        // isoptiongiven check of a failing row could find the flag of an earlier row.
        SetUp();
        const std::string shown = testcase.arguments.front();
        if (testcase.message) {
            EXPECT_FALSE(parse(testcase.arguments)) << shown;
            EXPECT_EQ(error, testcase.message) << shown;
            // A refused value must not leave its option marked as given.
            EXPECT_FALSE(isoptiongiven(testcase.name)) << shown;
        } else {
            EXPECT_TRUE(parse(testcase.arguments)) << shown << ": " << error;
            // SetUp does not clear error, and some of these rows follow failing ones, so this
            // shows that a successful parse empties the old message.
            EXPECT_EQ(error, "");
            EXPECT_EQ(getoptionvalue(testcase.name, "<none>"), testcase.value) << shown;
            EXPECT_TRUE(isoptiongiven(testcase.name)) << shown;
        }
    }
}

TEST_F(OptionsTest, AbbreviationsPreferALaterLongerName) {
    OptionParserState& state = optionparserstate;
    // Dropping the fixture's three options makes the indices returned by findoption start at 0 for
    // the definitions below.
    state.options.clear();
    defineoption("deb*ug", kOptionYesNo);
    defineoption("debugger", kOptionYesNo);
    // Index 1 has no star and so needs its whole name. That leaves "deb*ug", which also takes
    // "deb" but not the shorter "de".
    EXPECT_EQ(findoption("debug"), 0);
    EXPECT_EQ(findoption("debugger"), 1);
    EXPECT_EQ(findoption("deb"), 0);
    EXPECT_EQ(findoption("de"), -1);
    EXPECT_EQ(findoption(""), -1);
    // This third record has the full name of index 1 but a star. For "debug" the match at index 0
    // is exact, yet index 2 comes later and has a longer name, so it wins. For "debugger" index 2
    // is no longer than index 1, so index 1 stays.
    defineoption("deb*ugger", kOptionYesNo);
    EXPECT_EQ(findoption("debug"), 2);
    EXPECT_EQ(findoption("deb"), 2);
    // An exact name keeps the result only without a later, longer match.
    EXPECT_EQ(findoption("debugger"), 1);
    EXPECT_EQ(findoption("debugge"), 2);
}

TEST_F(OptionsTest, PositionalArguments) {
    struct Case {
        int32_t minimum, maximum;
        std::vector<std::string> arguments;
        std::vector<std::string> positionals;
        const char* message;
    };
    // The first argument that is not an option ends the options, and whatever follows is
    // positional even with a leading '-'. A lone "-" and an empty argument count as positional
    // too. When the maximum is passed, the values accepted before stay stored: a, b, c with a
    // maximum of 1 leaves a and reports b.
    const Case cases[] = {
        {0, 1000, {"script.txt", "-help"}, {"script.txt", "-help"}, nullptr},
        {0, 1000, {"-h", "x", "-lang=de"}, {"x", "-lang=de"}, nullptr},
        {0, 1000, {"-", "-help"}, {"-", "-help"}, nullptr},
        {0, 1000, {"", "-help"}, {"", "-help"}, nullptr},
        // A leading '/' is a path, never an option.
        {0, 1000, {"/home/u/x.ostrel", "/h"}, {"/home/u/x.ostrel", "/h"}, nullptr},
        {0, 1, {"a", "b", "c"}, {"a"}, "invalid argument: b"},
        {0, 0, {"a"}, {}, "invalid argument: a"},
        {1, 5, {"-h"}, {}, "not enough arguments"},
        {2, 5, {"a", "b"}, {"a", "b"}, nullptr},
    };
    for (const Case& testcase : cases) {
        SetUp();
        // The limits are set after SetUp, which would put them back to its own values.
        optionparserstate.minimumpositionalcount = testcase.minimum;
        optionparserstate.maximumpositionalcount = testcase.maximum;
        const bool ok = parse(testcase.arguments);
        EXPECT_EQ(ok, testcase.message == nullptr) << testcase.arguments.front();
        EXPECT_EQ(error, testcase.message ? testcase.message : "");
        EXPECT_EQ(positionals(), testcase.positionals) << testcase.arguments.front();
    }
    EXPECT_EQ(optionparserstate.programpath, "ostrel");
}

TEST_F(OptionsTest, NoArgumentsAtAll) {
    optionparserstate.minimumpositionalcount = 1;
    // A count of 0 comes without even a program path, so the null array must not be read. The
    // minimum is still checked, and with a minimum of 0 the same call succeeds.
    EXPECT_FALSE(parsearguments(0, nullptr, error));
    EXPECT_EQ(error, "not enough arguments");
    optionparserstate.minimumpositionalcount = 0;
    EXPECT_TRUE(parsearguments(0, nullptr, error));
}

TEST_F(OptionsTest, UnknownOptionsWhenAccepted) {
    optionparserstate.acceptunknownoptions = true;
    // An unknown option without '=' gets the value "1", and one with it is split at the first '=',
    // so "-x=a=b" stores "a=b" under x. "-=lost" has no name and is dropped without an error.
    ASSERT_TRUE(parse({"-foo=bar", "-flag", "-x=a=b", "-=lost", "-h", "/home/u/x.ostrel"}))
        << error;
    EXPECT_EQ(values(), (std::map<std::string, std::string>{
                            {"foo", "bar"}, {"flag", "1"}, {"x", "a=b"}, {"help", "1"}}));
    // Unknown options only leave a value. The given flag needs a declared option, so foo has a
    // value and still does not count as given.
    EXPECT_FALSE(isoptiongiven("foo"));
    EXPECT_TRUE(isoptiongiven("help"));
    EXPECT_EQ(positionals(), std::vector<std::string>{"/home/u/x.ostrel"});
    EXPECT_EQ(optionparserstate.options.size(), 3u);  // no record is created
}

TEST_F(OptionsTest, ValueInNextArgument) {
    optionparserstate.options[2].valueinnextargument = true;
    // The argument after -lang is taken as its value whatever it looks like, so "-de" is not tried
    // as an option. "script" is then the first positional argument.
    ASSERT_TRUE(parse({"-lang", "-de", "script"})) << error;
    EXPECT_EQ(getoptionvalue("lang", ""), "-de");
    EXPECT_EQ(positionals(), std::vector<std::string>{"script"});
    // As the last argument, -lang has nothing to take, and the parse fails instead of storing an
    // empty value.
    EXPECT_FALSE(parse({"-lang"}));
    EXPECT_EQ(error, "option needs a value parameter: -lang");
    ASSERT_TRUE(parse({"-lang=en"})) << error;  // "=" still works
    EXPECT_EQ(getoptionvalue("lang", ""), "en");
}

TEST_F(OptionsTest, RequiredOptions) {
    optionparserstate.options[1].required = true;
    optionparserstate.options[2].required = true;
    // Both options are missing, and the message names the one defined first.
    EXPECT_FALSE(parse({}));
    EXPECT_EQ(error, "required option missing: -maxrecursions");
    // This parse fails for lang but has already marked maxrecursions as given. The last parse
    // relies on that flag, as it passes only -lang.
    EXPECT_FALSE(parse({"-maxrec=3"}));
    EXPECT_EQ(error, "required option missing: -lang");
    EXPECT_TRUE(parse({"-lang"})) << error;  // given flags stay set across parses
}

TEST_F(OptionsTest, ReadingValues) {
    ASSERT_TRUE(parse({"-help=Nein", "-lang=de"})) << error;
    // The fallback is true, so the false result can only come from reading "Nein".
    EXPECT_FALSE(getoptionbool("help", true));
    EXPECT_EQ(getoptionvalue("missing", "dflt"), "dflt");
    EXPECT_TRUE(getoptionbool("missing", true));
    EXPECT_FALSE(isoptiongiven("missing"));
    struct Case {
        const char* value;
        bool fallback;
        bool expected;
    };
    for (const Case& testcase :
         {Case{"ja", false, true}, Case{" yes ", false, true}, Case{"0", true, false},
          Case{"7", false, true}, Case{"maybe", true, true}, Case{"maybe", false, false},
          Case{"", true, true}, Case{"yes no", false, false}}) {
        // Writing into the map goes past the checks of the parser, so texts that a yes/no option
        // would refuse can be tried here.
        optionparserstate.optionvalues["lang"] = testcase.value;
        // The fallback decides when the text is not a yes/no word or a number, hence "maybe" with
        // both fallbacks. A number other than 0 is true, and spaces around a word do not matter,
        // while "yes no" is not read as yes.
        EXPECT_EQ(getoptionbool("lang", testcase.fallback), testcase.expected)
            << "'" << testcase.value << "'";
    }
}

TEST_F(OptionsTest, MessagesAreTranslatedInTheirContext) {
    // Puts the context and the text it received into its result, so the messages below show
    // exactly which part went through translation: the fixed phrase, but not the option name added
    // after it.
    struct Recorder : VyPhraseTranslator {
        std::string translate(const std::string& text, const std::string& context) const override {
            return "<" + context + ":" + text + ">";
        }
    } recorder;
    // The fixture does not reset currenttranslator, and recorder is a local object, so the old
    // pointer has to be put back before the test ends. The checks in between are EXPECT and not
    // ASSERT, because an early return would leave a dangling pointer.
    VyPhraseTranslator* saved = currenttranslator;
    currenttranslator = &recorder;
    EXPECT_FALSE(parse({"-nope"}));
    EXPECT_EQ(error, "<VYARG:invalid option>: -nope");
    optionparserstate.minimumpositionalcount = 1;
    EXPECT_FALSE(parse({}));
    EXPECT_EQ(error, "<VYARG:not enough arguments>");
    currenttranslator = saved;
}

TEST_F(OptionsTest, IniDefaultsComeFirst) {
    writesettings(
        "[Other]\nlang=xx\nparam1=wrong\n"
        "[Settings]\r\nlang=en\r\nmaxrecursions=7\r\nparam3=c\r\nparam1=a\r\nparam2=\r\n"
        "param1000=z\r\nparam1001=beyond\r\nunknown=1\r\n");
    // Positional defaults are ordered by their number and not by their place in the file, and they
    // come before the command line's own: a, c, z, then b. The empty param2 is skipped, the gap up
    // to param1000 does not stop the reading, and param1001 is no longer read.
    ASSERT_TRUE(parse({"-maxrec=9", "b"})) << error;
    EXPECT_EQ(getoptionvalue("maxrecursions", ""), "9");  // the command line wins
    EXPECT_EQ(getoptionvalue("lang", ""), "en");
    EXPECT_TRUE(isoptiongiven("lang"));
    EXPECT_FALSE(isoptiongiven("help"));
    EXPECT_EQ(getoptionvalue("unknown", "<none>"), "<none>");  // only declared options are read
    EXPECT_EQ(positionals(), (std::vector<std::string>{"a", "c", "z", "b"}));
}

TEST_F(OptionsTest, IniNamesMatchAsTheIniEngineMatchesThem) {
    writesettings(
        "[ settings ]\n LANG = first\nlang=second\nPARAM1=\"quoted \"\n[Settings]\nlang=third\n");
    ASSERT_TRUE(parse({})) << error;
    // Section and key names match without regard to case or surrounding spaces, and the first
    // match wins, both among equal keys and among equal sections. Quotes around a value are
    // removed, but a space inside them is kept.
    EXPECT_EQ(getoptionvalue("lang", ""), "first");
    EXPECT_EQ(positionals(), std::vector<std::string>{"quoted "});
}

TEST_F(OptionsTest, IniDefaultsAndTheMaximum) {
    writesettings("[Settings]\nparam1=a\nparam2=b\nparam3=c\n");
    optionparserstate.maximumpositionalcount = 1;
    ASSERT_TRUE(parse({})) << error;  // the maximum is not applied to the ini defaults
    EXPECT_EQ(positionals().size(), 3u);
    // The defaults from the ini file count towards the maximum once the command line adds to them:
    // three are there already and only 1 is allowed, so d is refused.
    EXPECT_FALSE(parse({"d"}));
    EXPECT_EQ(error, "invalid argument: d");
}

TEST_F(OptionsTest, EmptyIniValueCountsAsGiven) {
    writesettings("[Settings]\nhelp=\n");
    // An empty ini value goes through the same check as "-help=" on the command line, so a yes/no
    // option refuses it while the text option below accepts it.
    EXPECT_FALSE(parse({}));
    EXPECT_EQ(error, "option needs a value true/false/yes/no/1/0: -help");
    writesettings("[Settings]\nlang=\n");
    ASSERT_TRUE(parse({})) << error;
    EXPECT_TRUE(isoptiongiven("lang"));
    EXPECT_EQ(getoptionvalue("lang", "<none>"), "");
}

TEST_F(OptionsTest, IniFileCanBeSwitchedOffOrReplaced) {
    writesettings("[Settings]\nlang=fromsettings\n");
    const std::string other = scratch.file("other.ini");
    ostrel::testing::putfile(other, "[Settings]\nlang=fromother\n");
    defineoption("noini", kOptionYesNo);
    defineoption("ini", kOptionText);
    // Both settings hold names of declared options, so the two options are defined first.
    optionparserstate.switchoffoptionname = "noini";
    optionparserstate.inifileoptionname = "ini";

    ASSERT_TRUE(parse({})) << error;
    EXPECT_EQ(getoptionvalue("lang", ""), "fromsettings");
    ASSERT_TRUE(parse({"-noini"})) << error;
    // The lang value of the parse before is gone as well: values are built anew by each parse,
    // unlike the given flags.
    EXPECT_EQ(getoptionvalue("lang", "<none>"), "<none>");
    // The file named on the command line takes the place of settingsfilepath. That -noini was
    // given in the parse before does not keep this one from reading it.
    ASSERT_TRUE(parse({"-ini=" + other})) << error;
    EXPECT_EQ(getoptionvalue("lang", ""), "fromother");
}

TEST_F(OptionsTest, MissingSettingsFileGivesNoDefaults) {
    settingsfilepath = "/nonexistent-folder-of-ostrel/ostrel.ini";
    // A settings file that does not exist is no error, and neither is the empty path further down.
    // Both just give no defaults.
    ASSERT_TRUE(parse({"x"})) << error;
    EXPECT_EQ(positionals(), std::vector<std::string>{"x"});
    settingsfilepath.clear();
    ASSERT_TRUE(parse({})) << error;
    EXPECT_TRUE(positionals().empty());
}

}  // namespace
}  // namespace vivuzaderez
