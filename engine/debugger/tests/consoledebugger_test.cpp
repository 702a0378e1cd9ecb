// The console front end of the debugger on given streams: the stop line, the prompt and the
// reading of command lines, printing, and listing cached source lines; then whole debugging
// sessions: a script run in step-into mode with the front end attached, fed command lines as on
// standard input, and the transcript of what the front end and the script wrote.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/debugger/consoledebugger.h"
#include "engine/interpreter/contextbase.h"
#include "engine/testsupport/scriptrun.h"
#include "engine/values/object.h"

namespace ostrel {
namespace {

// An output buffer that remembers what had been written when it was last flushed.
class FlushRecorder : public std::stringbuf {
public:
    // The buffer's text as it stood at the last sync, whereas str() also shows what was written
    // since. Comparing the two tells a flushed prompt from one merely written.
    std::string flushed;

protected:
    int sync() override {
        flushed = str();
        return 0;
    }
};

// Line and column are padded with zeros to three digits but never cut: 7 gives L007, while 1234
// and 10001 keep their full length. An empty file name drops the name together with its blank, and
// an empty source text leaves the blank before the line end.
TEST(ConsoleDebugger, ShowsTheStopPosition) {
    const struct {
        ScriptPosition position;
        const char* source;
        const char* line;
    } cases[] = {
        {{7, 3, 55, "sub/t.ostrel"}, "x = 1;", "at sub/t.ostrel L007C003 x = 1;\n"},
        {{7, 3, 55, ""}, "x = 1;", "at L007C003 x = 1;\n"},
        {{1234, 10001, 0, "t.ostrel"}, "y", "at t.ostrel L1234C10001 y\n"},
        {{12, 40, 0, "t.ostrel"}, "", "at t.ostrel L012C040 \n"},
    };
    std::istringstream input;
    std::ostringstream output, error;
    OstrelConsoleDebugger debugger(input, output, error);
    OstrelContextBase context;
    for (const auto& testcase : cases) {
        SCOPED_TRACE(testcase.line);
        output.str("");
        debugger.showposition(testcase.position, testcase.source, context);
        EXPECT_EQ(output.str(), testcase.line);
    }
    EXPECT_EQ(error.str(), "");
}

TEST(ConsoleDebugger, ReadsLinesAfterAFlushedPromptAndQuitsAtTheEnd) {
    // Five lines: a plain one, one whose carriage return must go, an empty one that must arrive as
    // an empty command, one of 1200 characters to be cut to 999, and one closed by the end of the
    // input instead of a line end.
    std::istringstream input("s\nb 12 x > 3\r\n\n" + std::string(1200, 'p') + "\nlast");
    FlushRecorder recorder;
    std::ostream output(&recorder);
    std::ostringstream error;
    OstrelConsoleDebugger debugger(input, output, error);
    OstrelContextBase context;
    std::string command = "old";
    debugger.readcommand(command, context);
    EXPECT_EQ(command, "s");
    EXPECT_EQ(recorder.flushed, ">> ");
    // The last line is followed by two more reads: the end of the input gives q, and gives it
    // again when asked again.
    const std::string expected[] = {"b 12 x > 3", "", std::string(999, 'p'), "last", "q", "q"};
    for (const std::string& line : expected) {
        debugger.readcommand(command, context);
        EXPECT_EQ(command, line);
    }
    EXPECT_EQ(recorder.str(), ">> >> >> >> >> >> >> ");
    EXPECT_EQ(error.str(), "");
}

// A line keeps its first 999 characters: the rest, up to and with its line end, is passed over,
// and the next line is the next command; a line end within the first 999 ends the line there.
TEST(ConsoleDebugger, KeepsTheFirstCharactersOfALongLine) {
    // These lengths lie on both sides of the limit. After 998 characters a carriage return still
    // fits as the 999th and must be stripped; after 999 it falls into the part passed over.
    const std::string p998(998, 'p'), p999(999, 'p');
    // The length is given because a string made from the literal alone would stop at the zero
    // byte.
    const std::string withnul("a\0b", 3);
    // The line end after exactly 999 characters must be consumed with them, or an extra empty
    // command would follow; the one empty command expected comes from the doubled line end. The
    // closing 1500 characters have no line end: 999 become a command, 501 are passed over, and the
    // next read gives q.
    std::istringstream input(p999 + "\n" + p999 + "pq\nnext\n" + p998 + "\r\n" + p999 + "\r\n" +
                             withnul + "\n" + p999 + "\n\n" + std::string(1500, 'p'));
    std::ostringstream output, error;
    OstrelConsoleDebugger debugger(input, output, error);
    OstrelContextBase context;
    const std::string expected[] = {p999, p999, "next", p998, p999, withnul, p999, "", p999, "q"};
    for (const std::string& line : expected) {
        std::string command;
        debugger.readcommand(command, context);
        EXPECT_EQ(command, line);
    }
    EXPECT_EQ(error.str(), "");
}

// Standard input on a pipe whose writer pauses, as a program sharing it made it non-blocking:
// a read that finds nothing yet is no end of the input, at a line's start, inside it or inside
// the dropped rest of a long line. Only the writer's end quits.
TEST(ConsoleDebugger, WaitsOnAStandardInputThatDoesNotWait) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    // Replacing descriptor 0 affects the whole process, so the old standard input is kept under a
    // spare descriptor and put back at the end.
    const int saved = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    ASSERT_GE(::dup2(ends[0], STDIN_FILENO), 0);
    ::close(ends[0]);
    // The flag sits on the pipe's read end, not on the saved standard input. With it, reading the
    // empty pipe fails at once with EAGAIN instead of blocking.
    ASSERT_EQ(::fcntl(STDIN_FILENO, F_SETFL, O_NONBLOCK), 0);
    // The pauses fall before the first piece (a line's start), after "p 1" (inside a line), and
    // after 1200 and 1500 characters of x (beyond the 999 that are kept).
    const std::string pieces[] = {"p 1", "23\n" + std::string(1200, 'x'), std::string(300, 'x'),
                                  "\nnext\n"};
    std::thread writer([&] {
        for (const std::string& piece : pieces) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_EQ(::write(ends[1], piece.data(), piece.size()),
                      static_cast<ssize_t>(piece.size()));
        }
        ::close(ends[1]);
    });
    std::ostringstream output, error;
    OstrelConsoleDebugger debugger(std::cin, output, error);
    OstrelContextBase context;
    std::vector<std::string> commands;
    // Three lines are sent, so the fourth read has to wait for the writer to close its end and
    // then give q.
    for (int count = 0; count < 4; ++count) {
        commands.emplace_back();
        debugger.readcommand(commands.back(), context);
    }
    writer.join();
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    // The pipe's end can leave the end-of-file state set in both the C stream and std::cin; both
    // are cleared so that later reads in this process do not start out at an ended input.
    std::clearerr(stdin);
    std::cin.clear();
    EXPECT_EQ(commands, (std::vector<std::string>{"p 123", std::string(999, 'x'), "next", "q"}));
}

// A line end is added when the text does not already close with one. An empty text still gives an
// empty line, unlike the dialog front end's printtext, which writes nothing for it.
TEST(ConsoleDebugger, PrintsTextsOnLinesOfTheirOwn) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"invalid command", "invalid command\n"},
        {"Scope[1] ::\n", "Scope[1] ::\n"},
        {"", "\n"},
        {"a\nb", "a\nb\n"},
        {"\n\n", "\n\n"},
    };
    std::istringstream input;
    std::ostringstream output, error;
    OstrelConsoleDebugger debugger(input, output, error);
    for (const auto& testcase : cases) {
        output.str("");
        debugger.printtext(testcase.text);
        EXPECT_EQ(output.str(), testcase.shown) << testcase.text;
    }
}

TEST(ConsoleDebugger, ListsSourceLines) {
    OstrelContextBase context;
    ScriptSource eleven{"src/eleven.ostrel", nullptr};
    std::string text;
    for (int32_t line = 1; line <= 11; ++line) {
        text += "line" + std::to_string(line) + (line == 11 ? "" : line == 10 ? "\r\n" : "\n");
    }
    eleven.settext(text);
    context.addsourcetocache(eleven);
    ScriptSource long_{"long.ostrel", nullptr};
    long_.settext(std::string(999, '\n') + "a\nb\n");
    context.addsourcetocache(long_);

    const struct {
        const char* file;
        int32_t first;
        int32_t last;
        std::string shown;
        const char* errors;
    } cases[] = {
        {"src/eleven.ostrel", 9, 11, "9   line9\n10  line10\r\n11  line11", ""},
        {"src/eleven.ostrel", 1, 2, "1   line1\n2   line2\n", ""},
        {"src/eleven.ostrel", 3, 0, "3   line3\n", ""},
        {"src/eleven.ostrel", 4, -2, "4   line4\n", ""},
        {"src/eleven.ostrel", 11, INT_MAX, "11  line11", ""},
        {"src/eleven.ostrel", 6, 5, "", ""},
        {"src/eleven.ostrel", 12, 20, "", ""},
        {"src/eleven.ostrel", 0, 5, "", "line numbers invalid : 0\n"},
        {"src/eleven.ostrel", -3, 5, "", "line numbers invalid : -3\n"},
        {"other.ostrel", 1, 5, "", "source code not found: other.ostrel\n"},
        {"", 1, 5, "", "source code not found: \n"},
        {"long.ostrel", 999, 1001, "999 \n1000 a\n1001 b\n", ""},
    };
    std::istringstream input;
    std::ostringstream output, error;
    OstrelConsoleDebugger debugger(input, output, error);
    for (const auto& testcase : cases) {
        output.str("");
        error.str("");
        debugger.listsource(testcase.file, testcase.first, testcase.last, context);
        EXPECT_EQ(output.str(), testcase.shown)
            << testcase.file << " " << testcase.first << "-" << testcase.last;
        EXPECT_EQ(error.str(), testcase.errors)
            << testcase.file << " " << testcase.first << "-" << testcase.last;
    }
}

struct DebugSession {
    std::string transcript;  // the front end's and the script's output, in order
    std::string errors;      // what the front end wrote to its error stream
};

// Runs the script as "d.ostrel" under the console debugger with the given input; the
// transcript ends with the run's value or the full text of the error that ended it.
DebugSession debugsession(const std::string& script, const std::string& commands) {
    // The streams are declared before the context and are therefore destroyed after it, so they
    // outlast their use by the debugger and the script.
    std::istringstream input(commands);
    std::ostringstream output, error;
    OstrelContextBase context;
    context.setoutputstream(&output);
    context.setdebugger(new OstrelConsoleDebugger(input, output, error), context);
    // Makes the very first statement a stop, so a session can set breakpoints and watches before
    // any of the script has run.
    context.setrunmode(runmode_stepinto);
    const testing::ScriptRun run =
        testing::runtestscript(context, script, {.name = "d.ostrel", .cachesource = true});
    if (run.failed)
        output << "[error " << run.error << "]";
    else
        output << "[result " << (run.hasvalue ? run.result : "none") << "]";
    context.setoutputstream(nullptr);
    return {output.str(), error.str()};
}

TEST(ConsoleDebugSession, RunsCommandsTypedAtTheStops) {
    const struct {
        const char* what;
        const char* script;
        // One command per line. If they run out while a stop waits, the read gives q and the run
        // ends with "aborted by user", an error that a catch in the script must not intercept.
        const char* commands;
        // Commands are not echoed, so a reply follows its prompt directly: ">> 1" answers p x.
        const char* transcript;
    } cases[] = {
        // A command without output, such as a step, shows an empty line.
        {"stepping and printing", "var x = 1;\nx = x + 1;\nx = x * 10;\n",
         "s\np x\nn\np x + 1\nn\n",
         "at d.ostrel L001C001 var x = 1\n>> \n"
         "at d.ostrel L002C001 x = x + 1\n>> 1\n>> \n"
         "at d.ostrel L003C001 x = x * 10\n>> 3\n>> \n"
         "[result 20]"},
        {"stepping into a call, the call stack and return",
         "function f(a) {\n  var b = a * 2;\n  return b;\n}\nvar r = f(4);\nr = r + 1;\n",
         "s\ns\nt\np a\nr\np r\ns\n",
         "at d.ostrel L005C001 var r = f(4)\n>> \n"
         "at d.ostrel L005C009 f(4)\n>> \n"
         "at d.ostrel L002C003 var b = a * 2\n"
         ">> d.ostrel L5C9 var r = f(4);\nd.ostrel L2C3 var b = a * 2;\n"
         ">> 4\n>> \n"
         "at d.ostrel L006C001 r = r + 1\n>> 8\n>> \n"
         "[result 9]"},
        {"stepping over a call",
         "function f(a) {\n  var b = a * 2;\n  return b;\n}\nvar r = f(4);\nr = r + 1;\n",
         "n\np r\nn\n",
         "at d.ostrel L005C001 var r = f(4)\n>> \n"
         "at d.ostrel L006C001 r = r + 1\n>> 8\n>> \n"
         "[result 9]"},
        {"breakpoints with a condition, continue and run to a line",
         "var s = 0;\nfor (var i = 1; i <= 4; i++) {\n  s = s + i;\n}\ns = s * 2;\ns;\n",
         "b 3 i > 2\nb 9\nc\np s\n-b 3\nc 5\np s\nc\n",
         "at d.ostrel L001C001 var s = 0\n>> \n>> cannot break at line 9\n>> \n"
         "breakpoint condition is true: i > 2\n"
         "at d.ostrel L003C003 s = s + i\n>> 3\n>> \n>> \n"
         "at d.ostrel L005C001 s = s * 2\n>> 10\n>> \n"
         "[result 20]"},
        {"listing source and help", "var a = 1;\nvar b = 2;\n\nvar c = 3;\nvar d = 4;\n",
         "l\nl 2-4\nl 9\nl 4-2\nh list\nbogus\nc\n",
         "at d.ostrel L001C001 var a = 1\n"
         ">> 1   var a = 1;\n2   var b = 2;\n3   \n4   var c = 3;\n5   var d = 4;\n\n"
         ">> 2   var b = 2;\n3   \n4   var c = 3;\n\n"
         ">> \n"
         ">> invalid line number\n"
         ">> List                          show current source code line\n"
         "List linenumber               show source code line\n"
         "List line1-line2              show source code line range\n"
         ">> invalid command\n"
         ">> \n"
         "[result 4]"},
        {"quit at the end of the input", "var a = 1;\nvar b = 2;\n", "s\n",
         "at d.ostrel L001C001 var a = 1\n>> \n"
         "at d.ostrel L002C001 var b = 2\n>> \n"
         "[error d.ostrel Line 2 Col 1 aborted by user]"},
        {"quit at a step inside try is not caught",
         "var a = 1;\ntry {\n  a = 2;\n} catch (var e) {\n  a = 3;\n}\na;\n", "s\ns\nq\n",
         "at d.ostrel L001C001 var a = 1\n>> \n"
         "at d.ostrel L002C001 try {\n  a = 2;\n} catch (var e) {\n  a = 3;\n}\n>> \n"
         "at d.ostrel L003C003 a = 2\n>> \n"
         "[error d.ostrel Line 3 Col 3 aborted by user]"},
        {"watching a variable", "var x = 1;\nvar y = 2;\nx = 5;\ny = 6;\nx = 7;\n",
         "v x\nc\nc\n-v x\nc\n",
         "at d.ostrel L001C001 var x = 1\n>> \n>> \n"
         "variable changed: x=1\nat d.ostrel L001C001 var x = 1\n>> \n"
         "variable changed: x=5\nat d.ostrel L003C001 x = 5\n>> \n>> \n"
         "[result 7]"},
        {"an error inside try stops before the catch",
         "var a = [];\nvar r = 'none';\ntry {\n  a[-1];\n} catch (var e) {\n  r = 'caught';\n}\n"
         "r;\n",
         "c\np r\nc\n",
         "at d.ostrel L001C001 var a = []\n>> \n"
         "exception occured:\nd.ostrel Line 4 Col 5 vector index must be a positive number\n"
         "at d.ostrel L004C003 a[-1]\n>> none\n>> \n"
         "[result caught]"},
    };
    for (const auto& testcase : cases) {
        const DebugSession session = debugsession(testcase.script, testcase.commands);
        EXPECT_EQ(session.transcript, testcase.transcript) << testcase.what;
        // Replies to bad commands, such as bogus or l 4-2, belong to the transcript, so this
        // stream stays empty in these sessions.
        EXPECT_EQ(session.errors, "") << testcase.what;
    }
}

}  // namespace
}  // namespace ostrel
