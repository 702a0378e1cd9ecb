// The command line of ostrel, run against the built program: each case gives the arguments,
// standard input, environment, files and settings file of one run and what the run must write
// to its two streams and the exit code it must end with.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "console/tests/programrun.h"

// The cases name only the fields they need.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace ostrel::testing {
namespace {

const char* const kUsage =
    "ostrel 1.5 - runs ostrel scripts\n"
    "usage:\n"
    "ostrel [options] -tests=[testnamefilter]\n"
    "ostrel [options] -script text\n"
    "ostrel [options] text\n"
    "ostrel [options] filename [params]\n"
    "options:\n"
    "-source        show source code\n"
    "-lines         show all breakable lines\n"
    "-scan          show scanner token list\n"
    "-parse         show parser tree\n"
    "-check         check script syntax\n"
    "-debug         use console debugger\n"
    "-lang=xx       use language translations (en, de) for translatable text\n"
    "-profile=xxx   print times and calling counts sorted ascending or descending\n"
    "               by method +xxx or -xxx\n"
    "               xxx can be: count,sumbrutto,sumnetto,singlebrutto,singlenetto\n";

// How many calls deep a script function gets before the recursion limit stops it.
const char* const kDepthScript =
    "var d=0; function f(){ d++; f(); } try { f(); } catch(var e) {} d";

// What a run that shows dialogs says of a display it cannot open: a build without the toolkit has
// no dialog windows to miss, and says nothing.
#if defined(OSTREL_HAVE_FLTK)
const char* const kNoDisplayNotice =
    "ostrel: no display for the dialog windows, answering without them\n";
#else
const char* const kNoDisplayNotice = "";
#endif

const char* const kGermanTranslation =
    "[INIT]\n"
    "language = Deutsch\n"
    "[interpreter]\n"
    "variable not defined = Variable nicht definiert\n";

// Sixteen translation files of the languages "xa" to "xp", each naming the next one four
// times; the last one translates a message.
std::vector<std::pair<std::string, std::string>> fanouttranslations() {
    const auto name = [](int i) {
        return "ostrel_v1.0_x" + std::string(1, static_cast<char>('a' + i)) + ".translation";
    };
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < 16; ++i) {
        std::string text = "[INIT]\nlanguage = L\n[include]\n";
        for (int n = 0; i < 15 && n < 4; ++n) text += name(i + 1) + "\n";
        if (i == 15) text += "[interpreter]\nvariable not defined = Variable nicht definiert\n";
        files.emplace_back(name(i), text);
    }
    return files;
}

struct CliCase {
    const char* name;
    std::vector<std::string> arguments;  // "{dir}" stands for the run's folder
    std::string expectedoutput;          // "{dir}" as in the arguments
    std::string expectederror;
    int exitcode = 0;
    std::string settings;                                    // the settings file, none when empty
    std::vector<std::pair<std::string, std::string>> files;  // written into the run's folder
    std::string input;
    std::vector<std::string> environment;  // "{dir}" as in the arguments
    std::string logfile;                   // a file of the run's folder that must hold logtext
    std::string logtext;
    // A system function the case needs that is not built yet, and the exact output of the run
    // while it is not: only that output skips the case; any other is checked as usual.
    const char* waitsfor = nullptr;
    std::string waitingoutput;
};

// Failures name the case, not its bytes.
void PrintTo(const CliCase& c, std::ostream* stream) {
    *stream << c.name;
}

std::string withfolder(std::string text, const std::string& folder) {
    for (size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at)) {
        text.replace(at, 5, folder);
        at += folder.size();
    }
    return text;
}

class CommandLine : public ::testing::TestWithParam<CliCase> {};

TEST_P(CommandLine, Run) {
    const CliCase& testcase = GetParam();
    ScratchFolder folder;
    if (!testcase.settings.empty()) folder.writefile(settingsfilename, testcase.settings);
    for (const auto& [name, content] : testcase.files) folder.writefile(name, content);
    std::vector<std::string> arguments;
    for (const std::string& argument : testcase.arguments) {
        arguments.push_back(withfolder(argument, folder.path()));
    }
    std::vector<std::string> environment;
    for (const std::string& entry : testcase.environment) {
        environment.push_back(withfolder(entry, folder.path()));
    }
    const ProgramOutcome outcome = runprogram(folder, arguments, testcase.input, environment);
    if (testcase.waitsfor != nullptr && outcome.output == testcase.waitingoutput) {
        GTEST_SKIP() << "waits for the system function " << testcase.waitsfor;
    }
    EXPECT_EQ(outcome.output, withfolder(testcase.expectedoutput, folder.path()));
    EXPECT_EQ(outcome.error, withfolder(testcase.expectederror, folder.path()));
    EXPECT_EQ(outcome.exitcode, testcase.exitcode);
    if (!testcase.logfile.empty()) {
        const std::string log = folder.readfile(testcase.logfile);
        EXPECT_NE(log.find(testcase.logtext), std::string::npos) << log;
    }
}

const CliCase kCases[] = {
    // Usage and command-line errors.
    {.name = "NoArguments", .arguments = {}, .expectedoutput = kUsage, .exitcode = 1},
    {.name = "Help", .arguments = {"-help"}, .expectedoutput = kUsage, .exitcode = 1},
    {.name = "HelpAbbreviated", .arguments = {"-h", "1"}, .expectedoutput = kUsage, .exitcode = 1},
    {.name = "QuestionMark", .arguments = {"-?"}, .expectedoutput = kUsage, .exitcode = 1},
    {.name = "BadValueBeatsHelp",
     .arguments = {"-help", "-maxrec=many"},
     .expectedoutput = kUsage,
     .expectederror = "error: option needs a number value: -maxrecursions\n",
     .exitcode = 1},
    {.name = "BadSettingsValueFailsEveryRun",
     .arguments = {"1+2"},
     .expectedoutput = kUsage,
     .expectederror = "error: option needs a value true/false/yes/no/1/0: -debug\n",
     .exitcode = 1,
     .settings = "[Settings]\ndebug=maybe\n"},

    // Options: abbreviations, limits, options that become script variables.
    {.name = "DefaultRecursionLimit", .arguments = {kDepthScript}, .expectedoutput = "50\n"},
    {.name = "MaxrecAbbreviation",
     .arguments = {"-maxrec=50", kDepthScript},
     .expectedoutput = "25\n"},
    {.name = "MaxrecursionsInFull",
     .arguments = {"-maxrecursions=50", kDepthScript},
     .expectedoutput = "25\n"},
    {.name = "TooShortAbbreviationIsAVariable",
     .arguments = {"-maxre", "maxre"},
     .expectedoutput = "1\n"},
    {.name = "UndeclaredOptionWithValue",
     .arguments = {"-who=world", "'hello '+who"},
     .expectedoutput = "hello world\n"},
    {.name = "LinesHasNoAbbreviation", .arguments = {"-l", "-s", "l+s"}, .expectedoutput = "2\n"},
    {.name = "DeclaredOptionsAreVariablesToo",
     .arguments = {"-lang=ge", "-debug=no", "lang+debug"},
     .expectedoutput = "geno\n"},
    {.name = "BadLoopLimitStopsTheRun",
     .arguments = {"-maxloopcount=0", "1+2"},
     .expectedoutput = "invalid number for option -maxloopcount\n"
                       "<error> invalid number for option -maxloopcount\n"},
    {.name = "EmptyFileIsAnEmptyRun", .arguments = {"t.ostrel"}, .files = {{"t.ostrel", ""}}},
    {.name = "CommentOnlyFileIsAnEmptyRun",
     .arguments = {"t.ostrel"},
     .files = {{"t.ostrel", "// nothing to do\n/* here */\n"}}},
    {.name = "CommentOnlyText", .arguments = {"/* nothing */"}, .expectedoutput = "\n"},
    {.name = "BadLoopLimitFailsAFile",
     .arguments = {"-maxloopcount=x", "t.ostrel"},
     .expectedoutput = "invalid number for option -maxloopcount\n",
     .exitcode = 1,
     .files = {{"t.ostrel", "1+2"}}},
    {.name = "LoopLimit",
     .arguments = {"-maxloopcount=3", "var n=0; while(true) n++;"},
     .expectedoutput = "console Line 1 Col 16 loop never ending\n"
                       "<error> console Line 1 Col 16 loop never ending\n"},
    {.name = "RecursionLimitOutOfRange",
     .arguments = {"-maxrec=65535", "1"},
     .expectedoutput = "invalid number for option -maxrecursioncount\n"
                       "<error> invalid number for option -maxrecursioncount\n"},
    // Include, eval and ostrelexecute nested in themselves count like calls.
    {.name = "FileIncludingItselfStopsAtTheRecursionLimit",
     .arguments = {"self.ostrel"},
     .expectedoutput = "self.ostrel Line 1 Col 1 too many recursive calls: include\n",
     .exitcode = 1,
     .files = {{"self.ostrel", "include('self.ostrel');"}}},
    {.name = "IncludeCycleStopsAtTheRecursionLimit",
     .arguments = {"a.ostrel"},
     .expectedoutput = "a.ostrel Line 1 Col 1 too many recursive calls: include\n",
     .exitcode = 1,
     .files = {{"a.ostrel", "include('b.ostrel');"}, {"b.ostrel", "include('a.ostrel');"}}},
    {.name = "TextEvaluatingItselfStopsAtTheRecursionLimit",
     .arguments = {"var s = 'eval(s);'; eval(s)"},
     .expectedoutput = "<evalerror> Line 1 Col 1 too many recursive calls: eval\n"},
    {.name = "NestedEvalsCountAgainstMaxrecursions",
     .arguments = {"-maxrec=10", "var d = 0; var s = 'd++; eval(s);'; eval(s); d"},
     .expectedoutput = "9\n"},
    // A fatal error of a file run by ostrelexecute stands where that file has it.
    {.name = "ExecutedFileSyntaxErrorAtItsOwnPosition",
     .arguments = {"main.ostrel"},
     .expectedoutput = "syn.ostrel Line 1 Col 11 invalid syntax: unexpected token ;\n",
     .exitcode = 1,
     .files = {{"main.ostrel", "1;\nvar r = ostrelexecute('syn.ostrel');\n"},
               {"syn.ostrel", "var x = 1+;\n"}}},
    {.name = "ExecutedFileRunTimeErrorAtItsOwnPosition",
     .arguments = {"main.ostrel"},
     .expectedoutput = "rt.ostrel Line 2 Col 7 variable not defined: b\n",
     .exitcode = 1,
     .files = {{"main.ostrel", "1;\nvar r = ostrelexecute('rt.ostrel');\n"},
               {"rt.ostrel", "var a = 1;\n  a = b;\n"}}},
    // A regular expression that fails in a bound of a number range stands at that bound, as
    // any other error of the parser's constant evaluation.
    {.name = "RegexErrorInARangesUpperBoundStandsThere",
     .arguments = {"r.ostrel"},
     .expectedoutput = "r.ostrel Line 2 Col 14 exception occured: regular expression error\n",
     .exitcode = 1,
     .files = {{"r.ostrel", "println('never');\nvar v = [1..('a' =~ '(')];\n"}}},
    // A script error there keeps its own text and place.
    {.name = "ScriptErrorInARangesUpperBoundKeepsItsOwnText",
     .arguments = {"var v = [1..(1/0)]"},
     .expectedoutput = "console Line 1 Col 16 division by 0\n"
                       "<error> console Line 1 Col 16 division by 0\n"},
    {.name = "ScriptErrorInARangesLowerBoundKeepsItsOwnText",
     .arguments = {"r.ostrel"},
     .expectedoutput = "r.ostrel Line 2 Col 5 division by 0\n",
     .exitcode = 1,
     .files = {{"r.ostrel", "println('never');\n[(1/0)..3];\n"}}},
    {.name = "RegexErrorInARangesLowerBoundStandsThere",
     .arguments = {"[('a' =~ '(')..3]"},
     .expectedoutput = "console Line 1 Col 3 exception occured: regular expression error\n"
                       "<error> console Line 1 Col 3 exception occured: regular expression "
                       "error\n"},

    // Translations: "ge" is German; the files are looked up beside the script file.
    {.name = "LangGeSelectsGerman",
     .arguments = {"-lang=ge", "sub/t.ostrel"},
     .expectedoutput = "sub/t.ostrel Line 1 Col 1 Variable nicht definiert: nosuch\n",
     .exitcode = 1,
     .files = {{"sub/t.ostrel", "nosuch"}, {"sub/ostrel_v1.0_de.translation", kGermanTranslation}}},
    {.name = "LangDefaultsToEnglish",
     .arguments = {"sub/t.ostrel"},
     .expectedoutput = "sub/t.ostrel Line 1 Col 1 variable not defined: nosuch\n",
     .exitcode = 1,
     .files = {{"sub/t.ostrel", "nosuch"}, {"sub/ostrel_v1.0_de.translation", kGermanTranslation}}},
    {.name = "TextModeTranslationsFromCurrentFolder",
     .arguments = {"-lang=de", "nosuch"},
     .expectedoutput = "console Line 1 Col 1 Variable nicht definiert: nosuch\n"
                       "<error> console Line 1 Col 1 Variable nicht definiert: nosuch\n",
     .files = {{"ostrel_v1.0_de.translation", kGermanTranslation}}},
    {.name = "TranslationsNamingEachOtherOftenStartAtOnce",
     .arguments = {"-lang=xa", "nosuch"},
     .expectedoutput = "console Line 1 Col 1 Variable nicht definiert: nosuch\n"
                       "<error> console Line 1 Col 1 Variable nicht definiert: nosuch\n",
     .files = fanouttranslations()},

    // Self-tests: run before the check for a positional argument.
    {.name = "TestsAlone",
     .arguments = {"-tests=daysbetween"},
     .expectedoutput = "4 unit tests successful\n"},
    {.name = "TestsWithoutMatch",
     .arguments = {"-tests=nosuchtestname", "ignored"},
     .expectederror = "warning: no matching unit tests found\n"},

    // Text mode and file mode.
    {.name = "TextRunsUnderConsole", .arguments = {"1+2"}, .expectedoutput = "3\n"},
    {.name = "TextIsJoinedByBlanks", .arguments = {"'a'", "+", "'b'"}, .expectedoutput = "ab\n"},
    {.name = "EmptyTextRunsNothing", .arguments = {""}},
    {.name = "FolderNameIsText",
     .arguments = {"sub"},
     .expectedoutput = "console Line 1 Col 1 variable not defined: sub\n"
                       "<error> console Line 1 Col 1 variable not defined: sub\n",
     .files = {{"sub/x", ""}}},
    {.name = "FileRunPrintsNoResult", .arguments = {"t.ostrel"}, .files = {{"t.ostrel", "1+2"}}},
    {.name = "ExistingFileOfAnyName",
     .arguments = {"t.txt"},
     .expectedoutput = "t.txt Line 1 Col 1 variable not defined: nosuch\n",
     .exitcode = 1,
     .files = {{"t.txt", "nosuch"}}},
    {.name = "AbsolutePathIsAFile",
     .arguments = {"{dir}/t.ostrel"},
     .expectedoutput = "{dir}/t.ostrel Line 1 Col 1 variable not defined: nosuch\n",
     .exitcode = 1,
     .files = {{"t.ostrel", "nosuch"}}},
    {.name = "ScriptSwitchRunsTheNameAsText",
     .arguments = {"-script", "t.ostrel"},
     .expectedoutput = "console Line 1 Col 1 variable not defined: t\n"
                       "<error> console Line 1 Col 1 variable not defined: t\n",
     .files = {{"t.ostrel", "1+2"}}},
    {.name = "MissingFile",
     .arguments = {"missing.OSTREL"},
     .expectederror = "error reading from filemissing.OSTREL\n",
     .exitcode = 1},
    {.name = "ParametersOfAFile",
     .arguments = {"t.ostrel", "a", "b"},
     .expectedoutput = "t.ostrel|a|b\n",
     .files = {{"t.ostrel", "println(scriptfilename+'|'+param1+'|'+param2);"}}},
    {.name = "SettingsParam1ComesFirst",
     .arguments = {"+ '|' + param1"},
     .expectedoutput = "scriptfilename|+ '|' + param1\n",
     .settings = "[Settings]\nparam1=scriptfilename\n"},
    {.name = "SettingsDefaultsOfOptions",
     .arguments = {"lang"},
     .expectedoutput = "de\n",
     .settings = "[Settings]\nlang=de\nfoo=1\n"},
    {.name = "UndeclaredSettingsKeysAreIgnored",
     .arguments = {"foo"},
     .expectedoutput = "console Line 1 Col 1 variable not defined: foo\n"
                       "<error> console Line 1 Col 1 variable not defined: foo\n",
     .settings = "[Settings]\nfoo=1\n"},
    {.name = "SettingsFileInTheDocumentsFolder",
     .arguments = {"lang"},
     .expectedoutput = "fr\n",
     .settings = "[Settings]\nlang=de\n",
     .files = {{"docs/ostrel.ini", "[Settings]\nlang=fr\n"}},
     .environment = {"XDG_DOCUMENTS_DIR={dir}/docs"}},
    {.name = "CommandLineOverSettings",
     .arguments = {"-lang=en", "lang"},
     .expectedoutput = "en\n",
     .settings = "[Settings]\nlang=de\n"},

    // Errors in both modes.
    {.name = "RunErrorInAFile",
     .arguments = {"t.ostrel"},
     .expectedoutput = "t.ostrel Line 2 Col 1 variable not defined: nosuch\n",
     .exitcode = 1,
     .files = {{"t.ostrel", "1;\nnosuch"}}},
    {.name = "RunErrorInText",
     .arguments = {"-script", "1;", "nosuch"},
     .expectedoutput = "console Line 1 Col 4 variable not defined: nosuch\n"
                       "<error> console Line 1 Col 4 variable not defined: nosuch\n"},
    {.name = "SyntaxErrorInAFile",
     .arguments = {"t.ostrel"},
     .expectedoutput = "t.ostrel Line 1 Col 4 invalid syntax: missing )\n",
     .exitcode = 1,
     .files = {{"t.ostrel", "xx("}}},
    {.name = "IncludesFromTheFilesFolder",
     .arguments = {"sub/t.ostrel"},
     .expectedoutput = "from the folder\n",
     .files = {{"sub/t.ostrel", "include('inc.ostrel'); println(incvalue());"},
               {"sub/inc.ostrel", "function incvalue() { return 'from the folder'; }"}}},
    {.name = "ResultTextHoldingErrorIsNoError",
     .arguments = {"t.ostrel"},
     .files = {{"t.ostrel", "'<error>'"}}},

    // Listings. The listing switches -scanner, -parser and -lines end the run before it runs.
    {.name = "SourceThenRun",
     .arguments = {"-source", "1+2"},
     .expectedoutput = "source code: console\n1+2\n3\n"},
    {.name = "SourceAndScannerOfAFile",
     .arguments = {"-scanner", "-sourc", "s.ostrel"},
     .expectedoutput = "source code: s.ostrel\nvar a=1;\nb\n\n"
                       "scanner result:\n"
                       "s.ostrel L1C1 VARIABLE var\n"
                       "s.ostrel L1C5 IDENTIFIER a\n"
                       "s.ostrel L1C6 =\n"
                       "s.ostrel L1C7 NUMBER 1\n"
                       "s.ostrel L1C8 ;\n"
                       "s.ostrel L2C1 IDENTIFIER b\n",
     .files = {{"s.ostrel", "var a=1;\nb\n"}}},
    {.name = "ScannerErrorInText",
     .arguments = {"-scan", "'abc"},
     .expectedoutput = "scanner result:\n\n",
     .expectederror =
         "console Line 1 Col 1 invalid syntax: string is not ending before end of line\n"},
    {.name = "ScannerErrorFailsAFile",
     .arguments = {"-scan", "bad.ostrel"},
     .expectedoutput = "scanner result:\n",
     .expectederror =
         "bad.ostrel Line 1 Col 1 invalid syntax: string is not ending before end of line\n",
     .exitcode = 1,
     .files = {{"bad.ostrel", "'abc"}}},
    {.name = "ParserDumpsAndRunsNothing",
     .arguments = {"-pars", "t.ostrel"},
     .expectedoutput = "parser result:\nSTATEMENTS{\n  VAR  a\n    CONSTVALUE 1\n"
                       "  VARIABLE nosuch\n}\n",
     .files = {{"t.ostrel", "var a = 1; nosuch"}}},
    {.name = "ParserWithoutTree",
     .arguments = {"-parser", " "},
     .expectedoutput = "parser result:\n<nothing>\n\n"},
    {.name = "CheckThenParser",
     .arguments = {"-check", "-parser", "var a = 1"},
     .expectedoutput = "parser result:\nSTATEMENTS{\n  VAR  a\n    CONSTVALUE 1\n}\n\n"},
    {.name = "CheckRunsNothing",
     .arguments = {"-c", "t.ostrel"},
     .files = {{"t.ostrel", "nosuch"}}},
    {.name = "CheckFindsSyntaxErrors",
     .arguments = {"-check", "t.ostrel"},
     .expectedoutput = "t.ostrel Line 1 Col 3 invalid syntax: missing )\n",
     .exitcode = 1,
     .files = {{"t.ostrel", "x("}}},
    {.name = "CheckEndsBeforeLines",
     .arguments = {"-check", "-lines", "var a = 1"},
     .expectedoutput = "\n"},
    {.name = "LinesOncePerLine",
     .arguments = {"-lines", "t.ostrel"},
     .expectedoutput = "breakable lines:\n"
                       "1   var a=1; var b=2;\n"
                       "3   if (a) {\n"
                       "4     nosuch;\n",
     .files = {{"t.ostrel", "var a=1; var b=2;\n\nif (a) {\n  nosuch;\n}"}}},

    // Debugger and profile.
    {.name = "DebugStopsBeforeTheFirstStatement",
     .arguments = {"-debug", "-useostreldebugger=0", "d.ostrel"},
     .expectedoutput = "at d.ostrel L001C001 var a = 1\n>> \n"
                       "at d.ostrel L002C001 a + 1\n>> \n",
     .files = {{"d.ostrel", "var a = 1;\na + 1\n"}},
     .input = "n\nn\n"},
    {.name = "DebugQuit",
     .arguments = {"-d", "-useostreldebugger=no", "d.ostrel"},
     .expectedoutput = "at d.ostrel L001C001 var a = 1\n>> \n"
                       "d.ostrel Line 1 Col 1 aborted by user\n",
     .exitcode = 1,
     .files = {{"d.ostrel", "var a = 1;\na + 1\n"}},
     .input = "q\n"},
    // Module objects whose debug text throws: M lists each variable, the failure in its place,
    // as P shows it, and the run goes on from where it stopped.
    {.name = "DebugVariablesWithADebugTextThatThrows",
     .arguments = {"-debug", "-useostreldebugger=0", "d.ostrel"},
     .expectedoutput = "at d.ostrel L001C001 uselibrary('" OSTREL_HOSTILEMODULE "')\n>> \n"
                       "at d.ostrel L002C001 var qa = object()\n>> \n"
                       "at d.ostrel L003C001 var qb = object()\n>> \n"
                       "at d.ostrel L004C001 println('last ' + qb)\n>> Scope[1] ::\n"
                       "var qa = exception occured: debug text refused\n"
                       "var qb = exception occured: debug text refused\n>> \nlast hostile object\n",
     .files = {{"d.ostrel",
                "uselibrary('" OSTREL_HOSTILEMODULE
                "');\nvar qa = object();\nvar qb = object();\nprintln('last ' + qb);\n"}},
     .input = "n\nn\nn\nM q\nc\n"},
    {.name = "DebugWithoutADisplay",
     .arguments = {"-debug", "1+2"},
     .expectedoutput = "at console L001C001 1+2\n>> \n3\n",
     .expectederror = "ostrel: no display for the debugger window, using the console debugger\n",
     .input = "c\n"},
    // A display that cannot be opened: one line says why, however many dialogs follow.
    {.name = "DialogsWithADisplayThatCannotBeOpened",
     .arguments = {"messagebox('one', 'A'); var t = 'x'; getinputlinebox('p', 'T', t); "
                   "messagebox('two', 'B')"},
     .expectedoutput = "0\n",
     .expectederror = std::string(kNoDisplayNotice) + "A: one\nB: two\n",
     .environment = {"DISPLAY=:59999"}},
    {.name = "ProfileToTheLog",
     .arguments = {"-profile", "var s=0; s+=1; s"},
     .expectedoutput = "1\n",
     .expectederror = "profile summary written to log file ostrel.log\n",
     .logfile = "ostrel.log",
     .logtext = "script: var s=0; s+=1; s"},
    {.name = "ProfileOfAFileToTheNamedLog",
     .arguments = {"-profile=+count", "t.ostrel"},
     .expectederror = "profile summary written to log file run.log\n",
     .settings = "[Settings]\nlogfile=run.log\n",
     .files = {{"t.ostrel", "1+2"}},
     .logfile = "run.log",
     .logtext = "filename: t.ostrel"},
    // A report that could not be written is not said to be.
    {.name = "ProfileToALogThatIsAFolder",
     .arguments = {"-profile", "1"},
     .expectedoutput = "1\n",
     .expectederror = "profile summary could not be written to log file logs: Is a directory\n",
     .settings = "[Settings]\nlogfile=logs\n",
     .files = {{"logs/kept", ""}}},
    {.name = "ProfileToAFullDisk",
     .arguments = {"-profile", "1"},
     .expectedoutput = "1\n",
     .expectederror =
         "profile summary could not be written to log file /dev/full: No space left on device\n",
     .settings = "[Settings]\nlogfile=/dev/full\n"},

    // Exit codes: the low byte of the script's code, 1 for a code whose low byte is 0.
    {.name = "ExitInText", .arguments = {"exit(3); 5"}, .expectedoutput = "\n", .exitcode = 3},
    {.name = "ExitInAFile",
     .arguments = {"t.ostrel"},
     .exitcode = 3,
     .files = {{"t.ostrel", "exit(3);"}}},
    {.name = "ExitCodeLowByte", .arguments = {"exit(513)"}, .expectedoutput = "\n", .exitcode = 1},
    {.name = "ExitCodeLowByteZero",
     .arguments = {"exit(256)"},
     .expectedoutput = "\n",
     .exitcode = 1},
    {.name = "ExitCodeNegative",
     .arguments = {"exit(-2)"},
     .expectedoutput = "\n",
     .exitcode = 254},

    // Every run has the script windows; without a display they live in memory, and a message
    // loop with nothing queued ends at once.
    {.name = "ScriptWindowsWithoutADisplay",
     .arguments = {"var w = win32::CreateWindow({name: 'x'}); "
                   "[win32::IDYES, w.caption, win32::MessageLoop()]"},
     .expectedoutput = "[6,'x',1]\n"},

    // A file that cannot be put on the list of the settings file (a home that is a file) is not
    // reported as one that will be deleted; it stays.
    {.name = "DeleteLaterThatCannotBeRecordedFails",
     .arguments = {"closedfilewritetext('t.txt', 'x'); [deletefilelater('t.txt'), "
                   "fileexists('t.txt')]"},
     .expectedoutput = "[0,1]\n",
     .environment = {"HOME=/dev/null", "XDG_DOCUMENTS_DIR="}},

    // A started command reads nothing of the script's input; what it says of a failure is on the
    // program's standard error, unless the command line sends it elsewhere.
    {.name = "RunprocessLeavesTheScriptsInputAloneAndSharesItsErrors",
     .arguments = {"var out; var code = runprocess('cat > x; echo oops >&2; echo done', out); "
                   "runprocess('echo hidden 2>/dev/null >&2'); "
                   "[code, out, closedfilereadtext('x'), closedfilereadtext('/dev/stdin')]"},
     .expectedoutput = "[0,'done\\n','','for the script\\n']\n",
     .expectederror = "oops\n",
     .input = "for the script\n"},
};

std::string casename(const ::testing::TestParamInfo<CliCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Console, CommandLine, ::testing::ValuesIn(kCases), casename);

// -tests without a filter runs every group (the count depends on the groups built in), in a
// private temporary folder that is gone afterwards.
TEST(SelfTests, WithoutFilterRunEverything) {
    ScratchFolder folder;
    const std::string suffix = " unit tests successful\n";
    const ProgramOutcome all = runprogram(folder, {"-tests"});
    ASSERT_GE(all.output.size(), suffix.size());
    EXPECT_EQ(all.output.substr(all.output.size() - suffix.size()), suffix);
    EXPECT_GT(std::stoi(all.output), 4);
    EXPECT_EQ(all.exitcode, 0);
    for (const char* same : {"-tests=", "-test=all"}) {
        const ProgramOutcome outcome = runprogram(folder, {same});
        EXPECT_EQ(outcome.output, all.output) << same;
        EXPECT_EQ(outcome.exitcode, 0) << same;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder.path() + "/tmp")) {
        EXPECT_NE(entry.path().filename().string().rfind("ostrel-tests-", 0), 0u) << entry.path();
    }
}

// The self-tests copy and paste (sysfuncsetclipboard1) on a clipboard of the run's own: the
// user's clipboard file keeps its text, and a user who had none still has none.
TEST(SelfTests, LeaveTheUsersClipboardAsItWas) {
    for (const bool had : {true, false}) {
        SCOPED_TRACE(had ? "a text on the clipboard" : "none");
        ScratchFolder folder;
        const std::string clipboard = folder.path() + "/tmp/ostrel-clipboard";
        if (had) folder.writefile("tmp/ostrel-clipboard", "the user's text");
        const ProgramOutcome outcome = runprogram(folder, {"-tests=sysfuncsetclipboard1"});
        EXPECT_EQ(outcome.output, "1 unit tests successful\n");
        EXPECT_EQ(outcome.exitcode, 0);
        EXPECT_EQ(std::filesystem::exists(clipboard), had);
        if (had) {
            EXPECT_EQ(folder.readfile("tmp/ostrel-clipboard"), "the user's text");
        }
    }
}

// A write to standard output that fails fails the program, whatever the run's own outcome;
// a run that writes nothing there has nothing to fail.
TEST(StandardOutput, AFailedWriteEndsTheProgramWithCodeOne) {
    ScratchFolder folder;
    folder.writefile("print.ostrel", "println('x');");
    folder.writefile("many.ostrel", "for (var i = 0; i < 5000; i++) println('line ', i);");
    folder.writefile("exits.ostrel", "println('x'); exit(3);");
    folder.writefile("silent.ostrel", "var x = 1;");
    const std::string failure = "error writing standard output: No space left on device\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
        int exitcode;
    };
    const Case cases[] = {
        {{"println(1)"}, failure, 1},  {{"print.ostrel"}, failure, 1},
        {{"many.ostrel"}, failure, 1}, {{"exits.ostrel"}, failure, 1},
        {{"-help"}, failure, 1},       {{"silent.ostrel"}, "", 0},
    };
    for (const Case& testcase : cases) {
        const ProgramOutcome outcome =
            runprogramwithoutput(folder, testcase.arguments, "/dev/full");
        EXPECT_EQ(outcome.error, testcase.error) << testcase.arguments.front();
        EXPECT_EQ(outcome.exitcode, testcase.exitcode) << testcase.arguments.front();
    }
}

// A program started with a standard stream closed (as cron jobs and daemons are) keeps the
// script's files out of it: a file holds what the script wrote to it and nothing else, and what
// goes to a closed standard output is reported as a failed write.
TEST(StandardOutput, AClosedStandardStreamIsNoFileOfTheScript) {
    ScratchFolder folder;
    folder.writefile("closed.ostrel",
                     "var f = fileopen('a.txt', 'w');\n"
                     "openfilewritetext(f, 'mine');\n"
                     "println('out');\n"
                     "printerrorln('err');\n"
                     "println('[', closedfilereadtext('/dev/stdin'), ']');\n"
                     "openfileclose(f);\n");
    struct Case {
        int stream;
        std::string output;
        std::string error;
        int exitcode;
    };
    const Case cases[] = {
        {0, "out\n[]\n", "err\n", 0},
        {1, "", "err\nerror writing standard output: Bad file descriptor\n", 1},
        {2, "out\n[]\n", "", 0},
    };
    for (const Case& testcase : cases) {
        const ProgramOutcome outcome =
            runprogramwithclosed(folder, {"closed.ostrel"}, testcase.stream);
        EXPECT_EQ(folder.readfile("a.txt"), "mine") << testcase.stream;
        EXPECT_EQ(outcome.output, testcase.output) << testcase.stream;
        EXPECT_EQ(outcome.error, testcase.error) << testcase.stream;
        EXPECT_EQ(outcome.exitcode, testcase.exitcode) << testcase.stream;
    }
}

// A program started with SIGCHLD ignored (as some daemons and wrappers start theirs) would have
// the system reap its commands and never learn how they ended.
TEST(StartedCommands, AnInheritedIgnoredChildSignalKeepsTheirExitCodes) {
    ScratchFolder folder;
    const pid_t child = startprogramignoring(
        folder, {"[runprocess('exit 5'), runprocess('kill -9 $$'), runprocess('true')]"}, SIGCHLD);
    ASSERT_GT(child, 0);
    const ProgramOutcome outcome = waitforprogram(folder, child);
    EXPECT_EQ(outcome.output, "[5,137,0]\n") << outcome.error;
    EXPECT_EQ(outcome.exitcode, 0);
}

}  // namespace
}  // namespace ostrel::testing
