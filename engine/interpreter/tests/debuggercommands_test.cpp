// The debugger's command language: words, help, List, code locations, Continue, Breakpoint,
// watches, Print and the two listings.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/interpreter/debuggercommands.h"
#include "engine/interpreter/tests/scriptedfrontend.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"

namespace ostrel::testing {
namespace {

// The parser moves the caller's cursor past the command word and the blanks behind it, and reports
// whether the word is known. Abbreviations are fixed spellings, not prefixes: "s" and "stepinto"
// are words, while "stepin" is not.
TEST(DebuggerCommandWords, WordsAndAbbreviationsInAnyCase) {
    struct Case {
        const char* line;
        bool known;
        int32_t code;      // when known
        const char* rest;  // where the cursor stops
    };
    const Case cases[] = {
        {"h", true, command_help, ""},
        {"  HELP list", true, command_help, "list"},
        {"r", true, command_return, ""},
        {"Return", true, command_return, ""},
        {"l 3-5", true, command_list, "3-5"},
        {"list", true, command_list, ""},
        {"c f.ostrel 3", true, command_continue, "f.ostrel 3"},
        {"CONTINUE", true, command_continue, ""},
        {"Q", true, command_quit, ""},
        {"quit", true, command_quit, ""},
        {"s", true, command_stepinto, ""},
        {"StepInto", true, command_stepinto, ""},
        {"n", true, command_stepover, ""},
        {"stepover", true, command_stepover, ""},
        {"next", true, command_stepover, ""},
        // The word ends at the first character that is neither a letter nor "-".
        {"b12", true, command_breakpoint, "12"},
        {"breakpoint 3 x>1 ", true, command_breakpoint, "3 x>1 "},
        {"Break 3", true, command_breakpoint, "3"},
        {"-b 3", true, command_removebreakpoint, "3"},
        {"-breakpoint 3", true, command_removebreakpoint, "3"},
        {"-BREAK 3", true, command_removebreakpoint, "3"},
        {"v x", true, command_watch, "x"},
        {"variablechange x", true, command_watch, "x"},
        {"variable x", true, command_watch, "x"},
        {"-v x", true, command_removewatch, "x"},
        {"-variablechange x", true, command_removewatch, "x"},
        {"-Variable x", true, command_removewatch, "x"},
        {"p 1+2", true, command_print, "1+2"},
        {"print(1)", true, command_print, "(1)"},
        {"m", true, command_printvariables, ""},
        {"memory a", true, command_printvariables, "a"},
        {"variables", true, command_printvariables, ""},
        {"printvariables", true, command_printvariables, ""},
        {"t", true, command_printcallstack, ""},
        {"callstack", true, command_printcallstack, ""},
        {"printcallstack", true, command_printcallstack, ""},
        {"stack", true, command_printcallstack, ""},
        {"x-b 3", false, 0, "3"},
        {"stepin", false, 0, ""},
        {"b-", false, 0, ""},
    };
    // The cursor points into the table's own literal, so what is left after parsing is the
    // argument exactly as typed, such as "3 x>1 " with its last blank.
    for (const Case& testcase : cases) {
        const char* cursor = testcase.line;
        int32_t code = 0;
        EXPECT_EQ(parsedebuggercommand(cursor, code), testcase.known) << testcase.line;
        // The rows with an unknown word carry 0 only to fill the field, so the code is compared
        // for known words alone.
        if (testcase.known) {
            EXPECT_EQ(code, testcase.code) << testcase.line;
        }
        // The cursor is checked for unknown words too: "x-b" is read as one word and passed over,
        // which leaves "3". In "b-" the dash belongs to the word, so nothing is left.
        EXPECT_STREQ(cursor, testcase.rest) << testcase.line;
    }
    // Without a word nothing moves.
    for (const char* line : {"", "   ", "12", "\xE4h"}) {
        // The last string is a byte outside ASCII followed by "h". The escape ends there because
        // "h" is no hex digit; a letter from a to f in its place would become part of the escape.
        // That byte is no letter, so the "h" behind it must not be taken for the help command.
        const char* cursor = line;
        // A value that none of the known rows above start from, so that a write to the code on
        // failure would show.
        int32_t code = 99;
        EXPECT_FALSE(parsedebuggercommand(cursor, code)) << line;
        EXPECT_EQ(code, 99);
        // Both sides are char pointers, so this compares addresses, not text: the blanks in "   "
        // must not be skipped either when no word follows them.
        EXPECT_EQ(cursor, line);
    }
}

// The complete help, compared character by character. Adjacent literals join, so the two pieces of
// the remark under Quit form a single line. Help on one command is an excerpt of these lines, so a
// change of wording or spacing here has to be repeated in the excerpts below.
constexpr const char* fullhelp =
    "Return                        execute till end of current function call\n"
    "List                          show current source code line\n"
    "List linenumber               show source code line\n"
    "List line1-line2              show source code line range\n"
    "Continue [filename] [linenr]  execute till end of script or breakpoint\n"
    "Quit                          terminate script\n"
    "                              (at a variable change or exception stop inside try/catch,"
    " the catch block still runs)\n"
    "Stepinto                      execute next command, step into functions\n"
    "Stepover                      execute next command, step over function call\n"
    "Breakpoint [filename] linenr  set breakpoint at script line\n"
    "-Breakpoint [filename] linenr  remove breakpoint at script line\n"
    "Variablechange variablename   set breakpoint at variable changes\n"
    "-Variablechange variablename   remove breakpoint at variable changes\n"
    "Print                         evaluate a script expression and show the result\n"
    "Printvariables                show the variables in all scopes\n"
    "Printcallstack                show the source lines of the way to current break "
    "position\n";

// The argument is looked up as a command word, in any case and by abbreviation. An empty or
// unknown word gives the whole text.
TEST(DebuggerHelp, AllLinesOrThoseOfOneCommand) {
    EXPECT_EQ(debuggerhelptext(""), fullhelp);
    EXPECT_EQ(debuggerhelptext("nosuchcommand"), fullhelp);
    // "help" is a known word without a line of its own, so the answer is empty instead of the
    // whole text.
    EXPECT_EQ(debuggerhelptext("help"), "");
    EXPECT_EQ(debuggerhelptext("L"),
              "List                          show current source code line\n"
              "List linenumber               show source code line\n"
              "List line1-line2              show source code line range\n");
    // The dash is part of the word: "-v" selects the line for removing a watch and leaves out the
    // one for setting it.
    EXPECT_EQ(debuggerhelptext("-v"),
              "-Variablechange variablename   remove breakpoint at variable changes\n");

    DebugSession session;
    // "next" is another spelling of Stepover, so the help is found by the command behind the word
    // and not by comparing the typed word with the help lines.
    const DebuggerCommandResult result = executedebuggercommand(session.context, "H next", true);
    EXPECT_EQ(result.action, action_stay);
    EXPECT_EQ(result.outputtext,
              "Stepover                      execute next command, step over function call\n");
    // With the print flag set, the text returned in the result also goes to the front end.
    EXPECT_EQ(session.take(), result.outputtext);
}

TEST(DebuggerCommands, ResultsAndWhatThePrintFlagShows) {
    struct Case {
        const char* line;
        int32_t action;
        const char* error;
    };
    const Case cases[] = {
        {"", action_stay, "invalid command"},
        {"frobnicate", action_stay, "invalid command"},
        {"-x", action_stay, "invalid command"},
        {"q", action_quit, ""},
        {"s", action_resume, ""},
        {"n", action_resume, ""},
        {"c", action_resume, ""},
        {"r", action_resume, ""},
        {"c   ", action_resume, ""},
        {"c nodigits", action_stay, "c requires a valid line number"},
        {"c 2 x", action_stay, "c requires a valid line number"},
        {"c 99 ", action_stay, "cannot break at line 99 "},
        {"c other.ostrel 1", action_stay, "cannot break at line other.ostrel 1"},
        {"b", action_stay, "b requires a valid line number"},
        {"b 0", action_stay, "b requires a valid line number"},
        {"b word", action_stay, "b requires a valid line number"},
        {"b 99", action_stay, "cannot break at line 99"},
        {"-b 99 junk", action_stay, "cannot break at line 99"},
        {"b other.ostrel 1", action_stay, "cannot break at line 1"},
        // A signed number is no line number, though line 1 and 2 hold statements; a file name
        // may still start with a sign.
        {"b -1", action_stay, "b requires a valid line number"},
        {"b +2", action_stay, "b requires a valid line number"},
        {"b - 1", action_stay, "b requires a valid line number"},
        {"-b -1", action_stay, "b requires a valid line number"},
        {"c -1", action_stay, "c requires a valid line number"},
        {"c +2", action_stay, "c requires a valid line number"},
        {"c -x 1", action_stay, "cannot break at line -x 1"},
        // So is one behind a file name; a sign inside the name is part of it.
        {"b other -1", action_stay, "b requires a valid line number"},
        {"b other: +2", action_stay, "b requires a valid line number"},
        {"b other:-1", action_stay, "b requires a valid line number"},
        {"-b other - 1", action_stay, "b requires a valid line number"},
        {"c other -1", action_stay, "c requires a valid line number"},
        {"c other:+2", action_stay, "c requires a valid line number"},
        {"b other-1", action_stay, "cannot break at line 1"},
        {"c other-1", action_stay, "cannot break at line other-1"},
        {"v a.b", action_stay, "cannot watch variable a.b"},
        {"v   ", action_stay, ""},
        {"-v nothere", action_stay, ""},
        {"l 0", action_stay, "invalid line number"},
        {"l x", action_stay, "invalid line number"},
        {"l 5-3", action_stay, "invalid line number"},
        {"l 3-", action_stay, "invalid line number"},
    };
    for (const Case& testcase : cases) {
        // A new session for each line keeps a mode, breakpoint or watch left by one command from
        // reaching the next case.
        DebugSession session;
        // The run without stops fills the list of breakable nodes, which the commands then search
        // for lines.
        session.run("var a = 1;\nvar b = 2;", runmode_run);
        // Set after the run, so that the script itself does not stop, and so that the check
        // further down can tell whether a command changed the mode.
        session.context.setrunmode(runmode_stepinto);
        const DebuggerCommandResult result =
            executedebuggercommand(session.context, testcase.line, true);
        EXPECT_EQ(result.action, testcase.action) << testcase.line;
        EXPECT_EQ(result.errortext, testcase.error) << testcase.line;
        // The error, else the output even when it is empty.
        EXPECT_EQ(session.take(), testcase.error) << testcase.line;
        // A command that stays at the stop, whether it failed or not, must leave the run mode
        // alone. The resuming ones are exempt because setting the mode is their work.
        if (result.action == action_stay) {
            EXPECT_EQ(session.context.runmode(), runmode_stepinto) << testcase.line;
        }
        // This covers the failed b lines as well: an error must not leave a half-made breakpoint
        // behind.
        EXPECT_TRUE(session.context.breakpoints.empty()) << testcase.line;
        // "v   " gives no error, yet a blank name must not become a watch entry; nor may the
        // refused "a.b".
        EXPECT_TRUE(session.context.watchedvariables.empty()) << testcase.line;
    }
}

// The commands run one after another on the same context, and each row expects another mode than
// the row before, so a command that did nothing would be noticed.
TEST(DebuggerCommands, ModesSetByTheResumingCommands) {
    DebugSession session;
    session.run("var a = 1;\nvar b = 2;", runmode_run);
    OstrelContextBase& context = session.context;
    const struct {
        const char* line;
        int32_t mode;
    } cases[] = {{"s", runmode_stepinto},
                 {"n", runmode_stepover},
                 {"c", runmode_continue},
                 {"r", runmode_return},
                 {"c 2", runmode_runtonode}};
    for (const auto& testcase : cases) {
        executedebuggercommand(context, testcase.line, false);
        EXPECT_EQ(context.runmode(), testcase.mode) << testcase.line;
    }
    EXPECT_EQ(context.runtotarget, context.breakablenodes[1]);
    // Only the root scope is open here, which counts as depth 1.
    EXPECT_EQ(context.returnscopedepth, 1);
    // The print flag was off and none of these commands writes to the front end by itself.
    EXPECT_EQ(session.take(), "");
}

// An unquoted name gets ".ostrel" when it lacks it, so "test" becomes "test.ostrel"; a quoted name
// is taken as it stands, so "my file" stays without it. A name that already contains ".ostrel"
// ends there, which leaves ".bak 12" where a number should be, and the parse fails.
TEST(CodeLocation, FileNameAndLineForms) {
    struct Case {
        const char* text;
        bool ok;
        const char* file;
        int32_t line;
    };
    // A text that starts with a digit is a line number without a file and allows only blanks
    // behind it, so "12 13" and "12x" fail. 2147483648 is one more than an int32_t can hold and
    // fails instead of wrapping round. Without its closing quote, a name takes the rest of the
    // text, number included.
    const Case cases[] = {
        {"12", true, "", 12},
        {"  12  ", true, "", 12},
        {"test 12", true, "test.ostrel", 12},
        {"test:12", true, "test.ostrel", 12},
        // Only the blanks right before the number go, not those before the ":".
        {"test : 12", true, "test .ostrel", 12},
        {"test.ostrel 12", true, "test.ostrel", 12},
        {"test.ostrel:12", true, "test.ostrel", 12},
        {"dir/test.ostrel.bak 12", false, "dir/test.ostrel", -1},
        {"\"my file.ostrel\" 12", true, "my file.ostrel", 12},
        {"\"my file\":12", true, "my file", 12},
        {"\"unclosed 12", false, "unclosed 12", -1},
        {"nodigits", false, "nodigits.ostrel", -1},
        {"12 13", false, "", -1},
        {"12x", false, "", -1},
        {"", false, "", -1},
        {"   ", false, "", -1},
        {"2147483648", false, "", -1},
    };
    for (const Case& testcase : cases) {
        // Both outputs start with leftovers, to show that they are overwritten on failure too: the
        // line becomes -1, and the file becomes empty or whatever name had been read.
        std::string file = "old";
        int32_t line = 7;
        EXPECT_EQ(parsecodelocation(testcase.text, file, line), testcase.ok) << testcase.text;
        EXPECT_EQ(file, testcase.file) << testcase.text;
        EXPECT_EQ(line, testcase.line) << testcase.text;
    }
}

// Two files of breakable lines: "lib.ostrel" lines 1 to 3 (run first), "main.ostrel" lines
// 1 to 14 with two statements on line 2 and nothing on line 4.
class ListedScript : public ::testing::Test {
protected:
    void SetUp() override {
        session.run("var l1 = 1;\nvar l2 = 2;\nvar l3 = 3;\n", runmode_run, "lib.ostrel");
        std::string main = "var a = 1;\nvar b = 2; var c = 3;\nvar d = 4;\n\n";
        for (int line = 5; line <= 14; ++line) main += "var v" + std::to_string(line) + " = 0;\n";
        session.run(main, runmode_run, "main.ostrel");
        // 3 + 1 + 2 + 1 + 10 nodes. A fatal failure in SetUp keeps the test body from running, so
        // the fixed indexes are not used on a shorter list.
        ASSERT_EQ(session.context.breakablenodes.size(), 17u);
    }
    // The print flag is off, so the returned text is just what the command itself sent to the
    // front end, such as a list request or a breakpoint change.
    std::string command(const std::string& line) {
        executedebuggercommand(session.context, line, false);
        return session.take();
    }
    DebugSession session;
};

TEST_F(ListedScript, ListByLinesAndOnFromTheLastNodeShown) {
    OstrelContextBase& context = session.context;
    // Before a stop every file counts.
    EXPECT_EQ(command("l 2-3"), "list lib.ostrel 2-3");
    // Setting the current node stands in for a stop: from here on a bare line number refers to
    // that node's file.
    context.currentnode = context.breakablenodes[3];  // main.ostrel line 1
    EXPECT_EQ(command("l 2-3"), "list main.ostrel 2-3");
    EXPECT_EQ(context.listposition, context.breakablenodes[6]);
    // Without a last line: ten nodes at most, shown to the end of the file.
    EXPECT_EQ(command("l 5"), "list main.ostrel 5-" + std::to_string(INT_MAX));
    EXPECT_EQ(context.listposition, context.breakablenodes[16]);
    EXPECT_EQ(command("l 1"), "list main.ostrel 1-" + std::to_string(INT_MAX));
    EXPECT_EQ(context.listposition, context.breakablenodes[12]);
    // Lines without a node of the current file list nothing.
    EXPECT_EQ(command("l 4-4"), "");
    EXPECT_EQ(command("l 20"), "");

    // At a stop: ten nodes from the current one, then on from the last node shown.
    context.showposition(context.breakablenodes[3], &context);
    // Drops what showing the position wrote, so that the next comparison sees the List output
    // alone.
    session.take();
    // Showing a position clears the remembered one; otherwise the next plain List would go on from
    // the earlier listing instead of starting at the stop.
    EXPECT_FALSE(context.listposition);
    EXPECT_EQ(command("l"), "list main.ostrel 1-10");
    EXPECT_EQ(command("list"), "list main.ostrel 10-14");
    // At the last node the listing does not run out: it repeats that one line.
    EXPECT_EQ(command("l"), "list main.ostrel 14-14");
}

TEST_F(ListedScript, BreakpointsByLineOrByFileAndLine) {
    OstrelContextBase& context = session.context;
    context.currentnode = context.breakablenodes[3];  // main.ostrel
    // A line number binds the first node of the line in the current file; the rest of the
    // line, trailing blanks included, is the condition.
    EXPECT_EQ(command("b 2 a == 1 "), "breakpoints changed 2");
    std::string condition;
    EXPECT_TRUE(context.findbreakpoint(context.breakablenodes[4].get(), condition));
    EXPECT_EQ(condition, "a == 1 ");
    EXPECT_EQ(command("B3"), "breakpoints changed 3");
    EXPECT_TRUE(context.findbreakpoint(context.breakablenodes[6].get(), condition));
    // A file name first reaches another file.
    EXPECT_EQ(command("b lib 2 l1 > 0"), "breakpoints changed 2");
    EXPECT_TRUE(context.findbreakpoint(context.breakablenodes[1].get(), condition));
    EXPECT_EQ(condition, "l1 > 0");
    EXPECT_EQ(command("b \"lib.ostrel\":3"), "breakpoints changed 3");
    EXPECT_EQ(context.breakpoints.size(), 4u);
    // Removing needs only the location; the text behind the number is ignored and need not match
    // the condition.
    EXPECT_EQ(command("-b lib.ostrel 3 whatever"), "breakpoints changed 3");
    EXPECT_EQ(command("-b 2"), "breakpoints changed 2");
    EXPECT_EQ(context.breakpoints.size(), 2u);
    EXPECT_FALSE(context.findbreakpoint(context.breakablenodes[4].get(), condition));
    EXPECT_TRUE(context.findbreakpoint(context.breakablenodes[1].get(), condition));
}

TEST_F(ListedScript, ContinueToALineOfAnotherFile) {
    OstrelContextBase& context = session.context;
    context.currentnode = context.breakablenodes[3];
    for (const char* line : {"c lib 2", "c lib:2", "c lib.ostrel 2", "c \"lib.ostrel\" 2"}) {
        // Cleared in each round, so that a target left by the previous spelling cannot make this
        // one pass.
        context.runtotarget.reset();
        const DebuggerCommandResult result = executedebuggercommand(context, line, false);
        EXPECT_EQ(result.action, action_resume) << line;
        EXPECT_EQ(context.runtotarget, context.breakablenodes[1]) << line;
    }
    const DebuggerCommandResult result = executedebuggercommand(context, "c 2", false);
    EXPECT_EQ(result.action, action_resume);
    EXPECT_EQ(context.runtotarget, context.breakablenodes[4]);
}

// A value whose debug text cannot be read, as a module object's whose module throws.
class RefusedDebugText final : public OstrelDataHandler {
public:
    OstrelObjectPtr duplicate() override { return nullptr; }
    bool castrvalue(OstrelObjectPtr& /*result*/, std::string& /*error*/) override { return false; }
    // The listing catches this and shows the message of the exception where the value's text would
    // stand.
    std::string debuginfo() override { throw std::runtime_error("no debug text"); }
};

// The failure stands in the value's place; the variables before and after it are listed.
TEST(DebuggerListings, AValueWhoseDebugTextFailsShowsTheFailureInItsPlace) {
    DebugSession session;
    session.run("var a = 1; var z = 2;", runmode_run);
    OstrelContextBase& context = session.context;
    // The name puts the refusing value between "a" and "z" in the sorted listing, so there is a
    // variable on either side to be lost if the failure ended the listing.
    context.currentscope().variables.assign(
        "m", makeobjectfromhandler(std::make_shared<RefusedDebugText>()));
    // Asks the value itself for the expected text, so these checks do not depend on how debug text
    // is formatted. Scope indexes start at 0, while the listing numbers scopes from 1.
    const auto debug = [&context](const char* name) {
        return context.scopeat(0).variables.find(name)->get()->debuginfo();
    };
    EXPECT_EQ(variableslisting(context, ""), "Scope[1] ::\nvar a = " + debug("a") +
                                                 "\nvar m = exception occured: no debug text\n"
                                                 "var z = " +
                                                 debug("z") + "\n");
    const DebuggerCommandResult result = executedebuggercommand(context, "M", true);
    EXPECT_EQ(result.action, action_stay);
    // A value that cannot be shown is part of the output and does not turn into an error of the
    // command.
    EXPECT_EQ(result.errortext, "");
}

TEST(DebuggerListings, VariablesByScopeWithAFilter) {
    DebugSession session;
    // Declared out of order on purpose for the check below: the listing is sorted by name, Alpha
    // before beta before v.
    session.run("var beta = 2; var Alpha = \"x\"; var v = [1, 2];", runmode_run);
    OstrelContextBase& context = session.context;
    context.pushscope("f");
    context.currentscope().variables.assign("ab", makestringobject("1", typetagnone));
    // A slot without a value object.
    context.currentscope().variables.assign("a b", nullptr);
    // A scope with an empty name and no variables. It still gets its line, which ends in the blank
    // before the missing name.
    context.pushscope("");
    const auto debug = [&context](int32_t level, const char* name) {
        return context.scopeat(level).variables.find(name)->get()->debuginfo();
    };
    const std::string alpha = "var Alpha = " + debug(0, "Alpha") + "\n";
    const std::string beta = "var beta = " + debug(0, "beta") + "\n";
    // "a b" comes before "ab" because a blank sorts before letters. The slot without an object is
    // shown as undef, since there is nothing to ask for debug text.
    const std::string inner =
        "Scope[2] f\nvar a b = undef\nvar ab = " + debug(1, "ab") + "\nScope[3] \n";
    EXPECT_EQ(variableslisting(context, ""),
              "Scope[1] ::\n" + alpha + beta + "var v = " + debug(0, "v") + "\n" + inner);
    // The filter matches anywhere in a name: beta has its "a" at the end and stays, and only v
    // drops out.
    EXPECT_EQ(variableslisting(context, "A"), "Scope[1] ::\n" + alpha + beta + inner);
    // The filter ignores case but keeps its blanks; every scope line stays.
    EXPECT_EQ(variableslisting(context, "B "), "Scope[1] ::\nScope[2] f\nScope[3] \n");
    EXPECT_EQ(variableslisting(context, "A B"),
              "Scope[1] ::\nScope[2] f\nvar a b = undef\nScope[3] \n");
    // Through the command, the filter is the text as typed.
    executedebuggercommand(context, "M a b", true);
    // Had the filter been cut at its inner blank, "a" alone would also have brought Alpha, beta
    // and ab.
    EXPECT_EQ(session.take(), "Scope[1] ::\nScope[2] f\nvar a b = undef\nScope[3] \n");
    context.popscope();
    context.popscope();
}

TEST(DebuggerListings, CallStackEntriesThatAreNoLongerValid) {
    DebugSession session;
    session.run("var a = 1;\n  var b = 2;  \n", runmode_run);
    OstrelContextBase& context = session.context;
    // Entries are indexes into the list of breakable nodes, counted from 0. With two nodes, 1 is
    // valid, while 7 lies past the end and -1 before the start; both must print a placeholder
    // instead of reading outside the list.
    context.callstack = {1, 7, -1};
    EXPECT_EQ(callstacklisting(context), "t.ostrel L2C3 var b = 2;\nunknown\nunknown\n");
    context.currentnode = context.breakablenodes[0];
    // The current node is added after the call entries. The last entry, -1, is not the current
    // node, so nothing is left out.
    EXPECT_EQ(callstacklisting(context),
              "t.ostrel L2C3 var b = 2;\nunknown\nunknown\nt.ostrel L1C1 var a = 1;\n");
    // The current node is not repeated after its own call entry.
    context.callstack = {0};
    // The last entry and the current node are both index 0 here, so one line stands for the two.
    EXPECT_EQ(callstacklisting(context), "t.ostrel L1C1 var a = 1;\n");
}

}  // namespace
}  // namespace ostrel::testing
