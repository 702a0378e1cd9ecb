// Breakpoints, their conditions, variable watches and the searches from a line or a position
// to a breakable node.
#include <gtest/gtest.h>

#include "engine/interpreter/tests/scriptedfrontend.h"

namespace ostrel::testing {
namespace {

// The nodes of two files: "dir/a.ostrel" (lines 1 and 2) and "other/b.ostrel" (line 1).
class TwoFiles : public ::testing::Test {
protected:
    void SetUp() override {
        session.run("var a = 1;\nvar b = 2;", runmode_run, "dir/a.ostrel");
        session.run("var c = 3;", runmode_run, "other/b.ostrel");
        ASSERT_EQ(session.context.breakablenodes.size(), 3u);
    }
    // The index starts at -2, a value no expectation names, so a search that leaves it untouched
    // shows up. The returned flag must agree with the index: found means 0 or more, not found
    // means -1.
    int32_t atline(int32_t line, const std::string& file) {
        int32_t index = -2;
        const bool found = session.context.findbreakablenodeatline(index, line, file);
        EXPECT_EQ(found, index >= 0);
        return index;
    }
    DebugSession session;
};

TEST_F(TwoFiles, ALineIsFoundInTheFileNamedOrInTheCurrentOne) {
    // Before any stop an empty name matches every file; the first node wins.
    EXPECT_EQ(atline(1, ""), 0);
    EXPECT_EQ(atline(1, "other/b.ostrel"), 2);
    // Another folder with the same last part matches, letter case must be equal.
    EXPECT_EQ(atline(1, "x\\y/b.ostrel"), 2);
    // A colon ends the folder part just as a slash or a backslash does, so only "b.ostrel" is
    // compared.
    EXPECT_EQ(atline(1, "c:b.ostrel"), 2);
    EXPECT_EQ(atline(1, "B.ostrel"), -1);
    EXPECT_EQ(atline(3, "a.ostrel"), -1);
    EXPECT_EQ(atline(-1, ""), -1);
    // After a stop an empty name means the current node's file.
    session.context.currentnode = session.context.breakablenodes[2];
    EXPECT_EQ(atline(1, ""), 2);
    EXPECT_EQ(atline(2, ""), -1);
}

TEST_F(TwoFiles, BreakpointsAreKeptPerNodeAndReportedToTheFrontEnd) {
    OstrelDebuggerBase& base = session.context;
    const ExpressionList& nodes = base.breakablenodes;
    EXPECT_TRUE(base.setbreakpoint(nodes[1], "a > 1", session.context));
    // Setting a breakpoint on a node that has one replaces its condition: three successful calls
    // leave two breakpoints, and "a > 2" is the text found later.
    EXPECT_TRUE(base.setbreakpoint(nodes[1], "a > 2", session.context));
    EXPECT_TRUE(base.setbreakpoint(nodes[2], "", session.context));
    EXPECT_FALSE(base.setbreakpoint(nullptr, "", session.context));
    EXPECT_EQ(base.breakpoints.size(), 2u);
    std::string condition = "old";
    EXPECT_TRUE(base.findbreakpoint(nodes[1].get(), condition));
    EXPECT_EQ(condition, "a > 2");
    // A miss also empties the condition, so the text of an earlier hit cannot be taken for this
    // node's.
    EXPECT_FALSE(base.findbreakpoint(nodes[0].get(), condition));
    EXPECT_EQ(condition, "");
    EXPECT_FALSE(base.findbreakpoint(nullptr, condition));

    // By line, the file name must be exactly the node's.
    EXPECT_TRUE(base.getbreakpointcondition("dir/a.ostrel", 2, condition));
    EXPECT_EQ(condition, "a > 2");
    EXPECT_FALSE(base.getbreakpointcondition("a.ostrel", 2, condition));
    EXPECT_FALSE(base.getbreakpointcondition("dir/a.ostrel", 0, condition));

    base.removebreakpoint(nodes[1], session.context);
    base.removebreakpoint(nodes[1], session.context);
    base.removebreakpoint(nullptr, session.context);
    EXPECT_FALSE(base.findbreakpoint(nodes[1].get(), condition));
    EXPECT_EQ(session.take(),
              "breakpoints changed 2|breakpoints changed 2|breakpoints changed 1|"
              "breakpoints changed 2|breakpoints changed 2");
}

// Two breakpoints on one line: by line the first of them in node order answers, and once it
// is gone the other; the file's lines list a line while one is left.
TEST(Breakpoints, ByLineTheFirstInNodeOrderAnswersWhileOneIsLeft) {
    DebugSession session;
    session.run("var a = 1; var b = 2;\nvar c = 3;", runmode_run, "l.ostrel");
    OstrelDebuggerBase& base = session.context;
    ASSERT_EQ(base.breakablenodes.size(), 3u);
    ExpressionPtr first = base.breakablenodes[0], second = base.breakablenodes[1];
    // Node order here is the order of the addresses, which need not follow the order in the
    // script, so the two are sorted before they get their names.
    if (second.get() < first.get()) std::swap(first, second);
    // The later node is set first, so that an answer of "first" cannot come from the order of
    // insertion.
    base.setbreakpoint(second, "second", session.context);
    base.setbreakpoint(first, "first", session.context);
    base.setbreakpoint(base.breakablenodes[2], "third", session.context);
    std::string condition;
    EXPECT_TRUE(base.getbreakpointcondition("l.ostrel", 1, condition));
    EXPECT_EQ(condition, "first");
    base.removebreakpoint(first, session.context);
    EXPECT_TRUE(base.getbreakpointcondition("l.ostrel", 1, condition));
    EXPECT_EQ(condition, "second");
    const auto lines = [&base] {
        std::vector<int32_t> found;
        for (const auto& [line, nodes] : base.breakpoints.linesof("l.ostrel"))
            found.push_back(line);
        return found;
    };
    EXPECT_EQ(lines(), (std::vector<int32_t>{1, 2}));
    base.removebreakpoint(second, session.context);
    EXPECT_FALSE(base.getbreakpointcondition("l.ostrel", 1, condition));
    EXPECT_EQ(lines(), (std::vector<int32_t>{2}));
    base.removebreakpoint(base.breakablenodes[2], session.context);
    EXPECT_EQ(lines(), (std::vector<int32_t>{}));
    EXPECT_TRUE(base.breakpoints.empty());
}

TEST(BreakablePosition, TheLastNodeBeginningAtOrBeforeTheColumnWins) {
    DebugSession session;
    session.run("var a = 1;\nif (a) b = 1;", runmode_run);
    OstrelDebuggerBase& base = session.context;
    ASSERT_EQ(base.breakablenodes.size(), 3u);
    const auto at = [&base](int32_t line, int32_t column) {
        int32_t index = -2;
        base.findbreakablenodeatposition(ScriptPosition{line, column, 0, "t.ostrel"}, index);
        return index;
    };
    EXPECT_EQ(at(2, 1), 1);  // the if statement
    EXPECT_EQ(at(2, 5), 1);
    EXPECT_EQ(at(2, 8), 2);  // the assignment of its then-branch
    EXPECT_EQ(at(2, 40), 2);
    EXPECT_EQ(at(3, 1), -1);
}

TEST(BreakpointCondition, TheLeadingBooleanTokenDecides) {
    struct Case {
        const char* condition;
        bool stops;
        const char* printed;
    };
    // The result of the condition is judged by how its text begins: "1abc" counts as true for its
    // leading 1, "Yes" counts whatever its letter case, and "abc" holds no such token and is
    // false. An empty condition stops without printing, and a false one prints nothing either.
    const Case cases[] = {
        {"", true, ""},
        {"x > 3", true, "breakpoint condition is true: x > 3"},
        {"x < 3", false, ""},
        {"5", true, "breakpoint condition is true: 5"},
        {"\"1abc\"", true, "breakpoint condition is true: \"1abc\""},
        {"\"Yes\"", true, "breakpoint condition is true: \"Yes\""},
        {"\"abc\"", false, ""},
        {"0", false, ""},
        {"\"no\"", false, ""},
        // A condition that fails stops the run where it stands.
        {"nosuchvariable", true,
         "breakpoint condition error: Line 1 Col 1 variable not defined: nosuchvariable"},
    };
    DebugSession session;
    session.run("var x = 5;", runmode_run);
    for (const Case& testcase : cases) {
        EXPECT_EQ(session.context.checkbreakpointcondition(session.context, testcase.condition),
                  testcase.stops)
            << testcase.condition;
        EXPECT_EQ(session.take(), testcase.printed) << testcase.condition;
    }
}

TEST(Breakpoints, ALineBreakpointBindsTheFirstStatementAndItsConditionIsAskedEachTime) {
    const char* script =
        "var n = 0;\n"
        "while (n < 3) {\n"
        "  n = n + 1; var m = n;\n"
        "}\n"
        "n;";
    DebugSession plain({"b 3", "c", "c", "c", "c"});
    EXPECT_EQ(plain.run(script), "3");
    EXPECT_EQ(plain.take(),
              "stop 1: var n = 0|> b 3|breakpoints changed 3||> c||stop 3: n = n + 1|> c||"
              "stop 3: n = n + 1|> c||stop 3: n = n + 1|> c|");

    // The condition is evaluated before the statement runs. On the three arrivals n is 0, 1 and 2,
    // so n > 1 holds only on the last, and p n prints 2.
    DebugSession conditional({"b 3 n > 1", "c", "p n", "c"});
    EXPECT_EQ(conditional.run(script), "3");
    EXPECT_EQ(conditional.take(),
              "stop 1: var n = 0|> b 3 n > 1|breakpoints changed 3||> c||"
              "breakpoint condition is true: n > 1|stop 3: n = n + 1|> p n|2|> c|");
}

TEST(VariableWatches, OnlyIdentifiersAreWatchedAsTyped) {
    OstrelContextBase context;
    for (const char* name : {"x", "::x", "a::b", "_x1"}) {
        EXPECT_TRUE(context.addvariablewatch(name)) << name;
    }
    for (const char* name : {"", "a.b", "1x", "a b", "::"}) {
        EXPECT_FALSE(context.addvariablewatch(name)) << name;
    }
    // Names are kept as typed, so "x" and "::x" are separate entries, and removing "x" below
    // leaves the other three.
    EXPECT_EQ(context.watchedvariables, (std::set<std::string>{"::x", "_x1", "a::b", "x"}));
    context.removevariablewatch("x");
    context.removevariablewatch("nothere");
    EXPECT_EQ(context.watchedvariables.size(), 3u);
}

// Inside f both the global x and the local one are listed, the global first, even though only the
// local changed. An array is reported by name without its value. After f returns, its scope is
// gone and x = 4 prints a single line.
TEST(VariableWatches, AChangePrintsOneLinePerScopeHoldingTheName) {
    const char* script =
        "var x = 1;\n"
        "function f() {\n"
        "  var x = [1];\n"
        "  x = 3;\n"
        "}\n"
        "f();\n"
        "x = 4;\n";
    // The stop before line 1 comes first; the watch then stops after it.
    DebugSession session({"v x", "c", "c", "c", "c", "c"});
    EXPECT_EQ(session.run(script), "4");
    EXPECT_EQ(session.take(),
              "stop 1: var x = 1|> v x||> c||variable changed: x=1|stop 1: var x = 1|> c||"
              "variable changed: x=1|variable changed: x|stop 3: var x = [1]|> c||"
              "variable changed: x=1|variable changed: x=3|stop 4: x = 3|> c||"
              "variable changed: x=4|stop 7: x = 4|> c|");
}

TEST(VariableWatches, SteppingStopsBeforeAndTheWatchAfterAStatement) {
    // A change is reported once: the next statement does not stop for it again.
    DebugSession stepping({"v x", "s", "s", "s", "s", "s"});
    stepping.run("var x = 1;\nx = 2;\nvar y = 3;\n");
    EXPECT_EQ(stepping.take(),
              "stop 1: var x = 1|> v x||> s||variable changed: x=1|stop 1: var x = 1|> s||"
              "stop 2: x = 2|> s||variable changed: x=2|stop 2: x = 2|> s||stop 3: var y = 3|"
              "> s|");
}

}  // namespace
}  // namespace ostrel::testing
