// The debugger base driven through a scripted front end: where each run mode stops, the call
// stack across calls, quitting, the exception hook, the front end's life and the evaluation of
// expressions at a stop.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/interpreter/tests/scriptedfrontend.h"
#include "engine/interpreter/tests/testsupport.h"
#include "engine/values/factories.h"
#include "engine/values/scripterror.h"
#include "engine/values/tests/testhandlers.h"
#include "utility/logfile.h"

namespace ostrel::testing {
namespace {

// f's body is on lines 2 and 3, the call statement on line 5, two statements on line 6, and
// line 8 is never reached. A function definition is no stop.
constexpr const char* callscript =
    "function f(x) {\n"
    "  var y = x + 1;\n"
    "  return y;\n"
    "}\n"
    "f(1);\n"
    "var a = 1; var b = 2;\n"
    "if (a == 0) {\n"
    "  a = 5;\n"
    "}\n"
    "var c = 3;\n";

struct SteppingCase {
    const char* what;
    std::deque<std::string> commands;
    const char* stops;  // the lines shown, in order
};

// Only the stop lines of a transcript, as "1 5 2".
std::string stoplines(const std::string& transcript) {
    std::string lines;
    size_t at = 0;
    while ((at = transcript.find("stop ", at)) != std::string::npos) {
        at += 5;
        const size_t colon = transcript.find(':', at);
        if (!lines.empty()) lines += " ";
        lines += transcript.substr(at, colon - at);
    }
    return lines;
}

TEST(DebuggerStepping, EachRunModeStopsWhereItShould) {
    const SteppingCase cases[] = {
        // Step into stops at every breakable node, also the second one on line 6, and goes
        // into the called function.
        {"step into", {"s", "s", "s", "s", "s", "s", "s"}, "5 2 3 6 6 7 10"},
        // Step over keeps to lines and runs the call as a whole.
        {"step over", {"n", "n", "n", "n"}, "5 6 7 10"},
        // Step over at a return statement stops at the caller's next node.
        {"step over at return", {"s", "n", "n", "n", "n", "n"}, "5 2 3 6 7 10"},
        // Return inside the function: no stop until it has returned.
        {"return", {"s", "r", "c"}, "5 2 6"},
        // Return where only the root scope is: to the end.
        {"return at the root", {"r"}, "5"},
        // Continue without a target stops only at breakpoints, also inside a call.
        {"continue to breakpoints", {"b 3", "b 10", "c", "c", "c"}, "5 3 10"},
        // Continue to a line passes breakpoints on other lines.
        {"continue to a line", {"b 3", "c 10", "c"}, "5 10"},
        // A target on a line never reached lets the script end.
        {"continue to a line not reached", {"c 8"}, "5"},
    };
    for (const SteppingCase& testcase : cases) {
        DebugSession session(testcase.commands);
        EXPECT_EQ(session.run(callscript), "3") << testcase.what;
        EXPECT_EQ(stoplines(session.take()), testcase.stops) << testcase.what;
        EXPECT_TRUE(session.context.callstack.empty()) << testcase.what;
    }
}

TEST(DebuggerStepping, ACallLeftByAnErrorRestoresTheModeItWasEnteredWith) {
    // "c" typed at the call of g, among f's arguments, holds on after f fails: no stop in the
    // catch block or after it.
    DebugSession session({"s", "s", "c", "c"});
    EXPECT_EQ(session.run("function g() {\n"
                          "  return 1;\n"
                          "}\n"
                          "function f(x) {\n"
                          "  return [1][-1];\n"
                          "}\n"
                          "try {\n"
                          "  f(g());\n"
                          "} catch (var e) {\n"
                          "  var a = 1;\n"
                          "}\n"
                          "var b = 2;\n"),
              "2");
    EXPECT_EQ(stoplines(session.take()), "7 8 8 5");
}

TEST(DebuggerStepping, TheCallStackShowsTheCallStatementThenTheCurrentLine) {
    DebugSession session({"s", "t", "c"});
    session.run(callscript);
    // Every command's output is printed, an empty one too.
    EXPECT_EQ(session.take(),
              "stop 5: f(1)|> s||stop 2: var y = x + 1|> t|"
              "t.ostrel L5C1 f(1);\nt.ostrel L2C3 var y = x + 1;\n|> c|");
}

TEST(DebuggerStepping, RunModeZeroKeepsOnlyTheCurrentIndex) {
    // No front end is needed while nobody debugs.
    OstrelContextBase context;
    EXPECT_EQ(runtestscript(context, "var a = 1;\nvar b = a + 1;\nb;", {.name = "t.ostrel"}).text(),
              "2");
    EXPECT_EQ(context.breakablenodes.size(), 3u);
    EXPECT_EQ(context.currentbreakable(), 2);
    EXPECT_FALSE(context.currentnode);
}

TEST(DebuggerStepping, RepeatedNodesKeepTheCurrentIndexAsTheProfiledRunDoes) {
    // Loops evaluate their nodes again and again, the later times from the nodes' memos;
    // the breakable node evaluated last must be the same as in a profiled run, which asks
    // the list every time.
    for (const char* script : {"var s = 0;\nfor (var i = 0; i < 3; i++)\n  s += i;\ns;",
                               "var s = 0;\nwhile (s < 5) {\n  s++;\n  if (s > 9) break;\n}",
                               "function f(x) {\n  return x + 1;\n}\nf(f(1));"}) {
        OstrelContextBase plain;
        runtestscript(plain, script, {.name = "t.ostrel"});
        OstrelContextBase profiled;
        profiled.setprofiling(true);
        runtestscript(profiled, script, {.name = "t.ostrel"});
        EXPECT_GE(plain.currentbreakable(), 0) << script;
        EXPECT_EQ(plain.currentbreakable(), profiled.currentbreakable()) << script;
    }
}

TEST(DebuggerTrace, EveryNodeWritesALogLineInEveryMode) {
    ScratchFolder scratch;
    const std::string logpath = scratch.path("trace.log");
    vivuzaderez::setlogfilename(logpath);
    OstrelContextBase context;
    context.settraceflag(true);
    EXPECT_EQ(runtestscript(context, "var a =  2 ;\n  a;", {.name = "t.ostrel"}).text(), "2");
    vivuzaderez::setlogfilename("");
    std::ifstream file(logpath, std::ios::binary);
    std::stringstream log;
    log << file.rdbuf();
    // The statement list, both statements and the nodes inside them, each source trimmed.
    EXPECT_EQ(log.str(),
              "L1C1: var a =  2 ;\r\n  a;\r\nL1C1: var a =  2\r\nL1C10: 2\r\nL2C3: a\r\n");
}

TEST(DebuggerStepping, WithoutFrontEndADebuggedRunFailsAtItsFirstStop) {
    OstrelContextBase context;
    context.setrunmode(runmode_stepinto);
    const ScriptRun run = runtestscript(context, "var a = 1;", {.name = "t.ostrel"});
    EXPECT_TRUE(run.failed);
    EXPECT_EQ(run.error, "no debugger found");
    EXPECT_FALSE(run.fatal);
}

TEST(DebuggerQuit, QuitAtASteppingStopIsFatalEvenInsideTry) {
    DebugSession session({"s", "q"});
    EXPECT_EQ(session.run("try {\n  var a = 1;\n} catch (var e) {\n  a = 2;\n}\n"),
              "<error> t.ostrel Line 2 Col 3 aborted by user");
    EXPECT_TRUE(session.fatal);
    // The quit is not reported as an exception.
    EXPECT_EQ(session.take(),
              "stop 1: try {\n  var a = 1;\n} catch (var e) {\n  a = 2;\n}|> s|"
              "|stop 2: var a = 1|> q|");
}

TEST(DebuggerQuit, QuitAtAWatchStopCanBeCaught) {
    DebugSession session({"v a", "c", "c", "q", "c"});
    EXPECT_EQ(session.run("var a = 0;\ntry {\n  a = 1;\n} catch (var e) {\n  e.what;\n}\n"),
              "aborted by user");
    EXPECT_EQ(session.take(),
              "stop 1: var a = 0|> v a||> c||variable changed: a=0|stop 1: var a = 0|> c||"
              "variable changed: a=1|stop 3: a = 1|> q|");
}

TEST(DebuggerExceptionHook, AnErrorStopsTheRunBeforeTheCatchBlock) {
    DebugSession session({"c", "p e", "c"});
    EXPECT_EQ(session.run("var b = 0;\ntry {\n  var a = 1 / 0;\n} catch (var e) {\n  b = 2;\n}\nb;",
                          runmode_continue),
              "2");
    const std::string transcript = session.take();
    EXPECT_EQ(transcript.rfind("exception occured:\nt.ostrel Line 3 Col ", 0), 0u) << transcript;
    EXPECT_NE(transcript.find("|stop 3: var a = 1 / 0|> c|"), std::string::npos) << transcript;
}

TEST(DebuggerExceptionHook, RunModeZeroAndQuitKeepItQuiet) {
    DebugSession quiet;
    EXPECT_EQ(quiet.run("try { var a = 1 / 0; } catch (var e) { 5; }", runmode_run), "5");
    EXPECT_EQ(quiet.take(), "");

    // After a quit the error travels up without another stop.
    DebugSession session;
    session.context.setrunmode(runmode_continue);
    session.context.lastcommandresult.action = action_quit;
    session.context.onexception("t.ostrel Line 1 Col 1 boom", &session.context, ScriptPosition{});
    session.context.onexception("aborted by user", &session.context, ScriptPosition{});
    EXPECT_EQ(session.take(), "exception occured:\nt.ostrel Line 1 Col 1 boom");
}

TEST(DebuggerFrontEnd, ReplacingDetachesTheOldOneAndDestroyingTheContextDoesNot) {
    auto transcript = std::make_shared<ScriptedFrontEnd::Transcript>();
    {
        OstrelContextBase context;
        context.setdebugger(new ScriptedFrontEnd({}, transcript), context);
        context.setdebugger(new ScriptedFrontEnd({}, transcript), context);
        context.setdebugger(nullptr, context);
        EXPECT_EQ(context.getdebugger(), nullptr);
        context.setdebugger(new ScriptedFrontEnd({}, transcript), context);
    }
    const ScriptedFrontEnd::Transcript expected = {"attach", "detach",    "destroyed", "attach",
                                                   "detach", "destroyed", "attach",    "destroyed"};
    EXPECT_EQ(*transcript, expected);
}

TEST(DebuggerFrontEnd, ForwardersNeedAFrontEnd) {
    OstrelContextBase context;
    std::string line;
    EXPECT_THROW(context.printtext("x"), OstrelErrorException);
    EXPECT_THROW(context.readcommand(line, context), OstrelErrorException);
    EXPECT_THROW(context.listsource("t", 1, 2, &context), OstrelErrorException);
    // Nothing to do needs nothing.
    context.listsource("t", 1, 2, nullptr);
    context.showposition(nullptr, &context);
    context.showpositionat(ScriptPosition{0, 0, 0, "t"}, &context);
}

TEST(DebuggerExpression, EvaluationLeavesTheStoppedContextAsItWas) {
    DebugSession session;
    OstrelContextBase& context = session.context;
    std::ostringstream out;
    context.setoutputstream(&out);
    context.setrunmode(runmode_stepover);
    context.returnpending = true;
    context.evaldepth = 2;
    auto extension = std::make_unique<SampleExtension>("printer");
    extension->oncall = [&context](const std::string&, const OstrelObjectList&,
                                   OstrelObjectPtr& result, std::string&) {
        context.getoutputstream() << "hello";
        result.reset();
        return true;
    };
    context.registerextension(std::move(extension));
    std::string defineerror;
    ASSERT_TRUE(
        context.definevariable("x", makestringobject("41", typetagnone), defineerror, false));
    auto gone = std::make_shared<LiveText>("");
    gone->gone = true;
    ASSERT_TRUE(context.definevariable("gone", makeobjectfromhandler(gone), defineerror, false));

    struct Case {
        const char* text;
        bool ok;
        const char* value;  // value text, or the error text
    };
    const Case cases[] = {
        {"x + 1", true, "42"},
        // What the expression prints becomes its value when it has none.
        {"cube(1);", true, "hello"},
        {"", false, "<error>"},
        {"x +", false, "Line 1 Col 4 "},
        {"y;", false, "Line 1 Col 1 "},
        // The library's refusal of a pattern in a constant bound fails the expression alone.
        {"[1..('a' =~ '(')]", false, "Line 1 Col 6 exception occured: regular expression error"},
        // The expression can change the stopped script's variables.
        {"x = 7;", true, "7"},
        // A value whose text cannot be read answers with the failure.
        {"gone", false, "text is gone"},
    };
    for (const Case& testcase : cases) {
        std::string value;
        std::string error;
        EXPECT_EQ(context.evaluatedebuggerexpressiontext(context, testcase.text, value, error),
                  testcase.ok)
            << testcase.text;
        if (testcase.ok) {
            EXPECT_EQ(value, testcase.value) << testcase.text;
            EXPECT_EQ(error, "") << testcase.text;
        } else {
            EXPECT_EQ(error.rfind(testcase.value, 0), 0u) << testcase.text << " gave " << error;
        }
        EXPECT_EQ(context.runmode(), runmode_stepover) << testcase.text;
        EXPECT_TRUE(context.returnpending) << testcase.text;
        EXPECT_EQ(context.evaldepth, 2) << testcase.text;
        EXPECT_EQ(context.debuggerevaldepth, 0) << testcase.text;
        EXPECT_EQ(&context.getoutputstream(), &out) << testcase.text;
    }
    EXPECT_EQ(out.str(), "");
    OstrelObjectPtr value;
    std::string error;
    EXPECT_FALSE(context.evaluatedebuggerexpression(value, "1", nullptr, error));
    EXPECT_EQ(error, "no context");
    // No stop and no front-end output while an expression runs.
    EXPECT_EQ(session.take(), "");
    context.setoutputstream(nullptr);
}

}  // namespace
}  // namespace ostrel::testing
