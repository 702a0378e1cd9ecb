// runscript: the pre-check of called functions with its suggestions, the run's bookkeeping
// (current context, breakable nodes, preparation, pending goto, unit-test results), the stack
// guard, and running include texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/largestack.h"
#include "engine/interpreter/precheck.h"
#include "engine/interpreter/runscript.h"
#include "engine/interpreter/tests/testsupport.h"
#include "engine/syntax/expressionnodes.h"
#include "engine/syntax/scriptparser.h"
#include "engine/syntax/statementnodes.h"
#include "engine/testsupport/scriptrun.h"
#include "engine/values/scripterror.h"
#include "utility/unittest.h"

namespace ostrel {
namespace {

using testing::codenode;

// Tests what runscript does around the evaluation of a tree. Some trees are parsed from text;
// others are built from nodes that run a lambda, which lets a test look into the context in the
// middle of a run or leave something behind in it, such as a pending goto. What the run must
// restore or report is then checked on the context afterwards, also when the run ended in an
// exception. The stack tests recurse on the ordinary stack first, because the depth reached there
// sets the depth asked of the large one.
ExpressionPtr parse(const std::string& text, const std::string& name = "t") {
    ScriptSource source{name, nullptr};
    source.settext(text);
    ScriptParser parser(source);
    return parser.parsescript();
}

// The pre-check's verdict on a script: the full error text, or "" when it passes.
std::string precheck(const std::string& text, OstrelContextBase& context) {
    const ExpressionPtr tree = parse(text);
    try {
        // An included text may define functions that this tree does not show, so a script that
        // includes one is not checked at all.
        if (!containsincludecall(tree)) checkunknownfunctions(tree, context);
    } catch (const OstrelErrorException& error) {
        EXPECT_FALSE(error.fatal);
        return error.getfulltext();
    }
    return "";
}

TEST(PreCheck, ReportsTheFirstCallThatReachesNoFunction) {
    OstrelContextBase context;
    context.registerextension(std::make_unique<testing::SampleExtension>("sample"));
    // The null implementation is enough here, since the pre-check looks functions up and does not
    // call them.
    registerfunction(context, "known", {"a", "b"}, {false, true}, false, nullptr);
    struct Case {
        const char* script;
        const char* error;
    };
    // The letters in a message stand for the arguments by position, so two arguments read (a,b).
    // mymax(a,b,...) needs at least two, and mymax(1) fails with the definition as its suggestion.
    // Definitions count wherever they stand, after the call or inside another function, and bodies
    // are checked even where nothing runs them. Names are case-sensitive, but a name differing
    // only in case is suggested. Of nested calls the outer one is reported first. include with two
    // arguments is not an include call, so that script is checked.
    const Case cases[] = {
        {"doesnotexist(1,2);", "t Line 1 Col 1 function doesnotexist(a,b) not existing"},
        {"function mymax(a,b,...) { return a; }\n  mymax(1);",
         "t Line 2 Col 3 function mymax(a) not existing maybe you mean: mymax(a,b,...)"},
        {"mymax(1,2); function mymax(a,b,...) { return a; }", ""},
        {"zzzzqqq(1);", "t Line 1 Col 1 function zzzzqqq(a) not existing"},
        {"ABS(1);", "t Line 1 Col 1 function ABS(a) not existing maybe you mean: abs(a)"},
        {"Known(1,2);",
         "t Line 1 Col 1 function Known(a,b) not existing maybe you mean: known(a,b)"},
        {"known(1,2); cube(3); sqr(2);", ""},
        {"outer(); function outer() { nothere(); }",
         "t Line 1 Col 29 function nothere() not existing"},
        {"inner(1); function outer() { function inner(x) { } }", ""},
        {"zzfirst(zzsecond());", "t Line 1 Col 1 function zzfirst(a) not existing"},
        {"include('lib.ostrel'); doesnotexist();", ""},
        {"uselibrary('module'); doesnotexist();", ""},
        {"include('lib.ostrel', 2); doesnotexist();",
         "t Line 1 Col 1 function include(a,b) not existing maybe you mean: include(a)"},
    };
    for (const Case& testcase : cases)
        EXPECT_EQ(precheck(testcase.script, context), testcase.error) << testcase.script;
}

TEST(PreCheck, SuggestsTheBestScoringNamesOnly) {
    OstrelContextBase context;
    const std::string error = precheck("prnitln(1);", context);
    EXPECT_EQ(error.rfind("t Line 1 Col 1 function prnitln(a) not existing maybe you mean: ", 0),
              0u)
        << error;
    EXPECT_NE(error.find("println(a,...)"), std::string::npos) << error;
    EXPECT_NE(error.find("println()"), std::string::npos) << error;
    // The list holds only entries that share the best score so far. With 70 as the best, b at 60
    // is refused, c at 70 is added and the second a is dropped as a duplicate; d at 90 then
    // replaces them all.
    SuggestionList list;
    addsuggestion(list, "a", 70);
    addsuggestion(list, "b", 60);
    addsuggestion(list, "c", 70);
    addsuggestion(list, "a", 70);
    EXPECT_EQ(list, (SuggestionList{{"a", 70}, {"c", 70}}));
    addsuggestion(list, "d", 90);
    EXPECT_EQ(list, (SuggestionList{{"d", 90}}));
}

TEST(RunScript, ChecksCallsOnlyInTopLevelRuns) {
    // The unknown call is a child that the node's code does not evaluate. It is there for the
    // pre-check to find, so a run without the check ends with "ran".
    const ExpressionPtr tree =
        codenode([](OstrelObjectPtr& result,
                    OstrelContextBase&) { result = makestringobject("ran", typetagnone); },
                 {std::make_shared<OstrelFunctionCall>("doesnotexist", ExpressionList{})});
    struct HookContext : OstrelContextBase {
        void onexception(const std::string& message, OstrelContextBase*,
                         const ScriptPosition&) override {
            seen += message + ";";
        }
        std::string seen;
    } hookcontext;
    OstrelObjectPtr result;
    EXPECT_THROW(runscript(tree, result, &hookcontext), OstrelErrorException);
    EXPECT_EQ(hookcontext.seen, "Line 1 Col 1 function doesnotexist() not existing;");
    // The top-level run collected them before its check, for a debugger to show the call.
    hookcontext.breakablenodes.clear();
    // A depth above 0 makes the run count as nested: the unknown function is no longer reported,
    // and the breakable nodes are not collected either.
    hookcontext.evaldepth = 1;
    runscript(tree, result, &hookcontext);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->tostring(), "ran");
    EXPECT_TRUE(hookcontext.breakablenodes.empty());
}

TEST(RunScript, KeepsTheCurrentContextForTheRunOnly) {
    OstrelContextBase context;
    OstrelContextBase* during = nullptr;
    const ExpressionPtr tree = codenode([&during](OstrelObjectPtr&, OstrelContextBase& inner) {
        during = currentcontext;
        EXPECT_EQ(&inner, currentcontext);
    });
    // Holds a value beforehand to show that running a null tree clears the result.
    OstrelObjectPtr result = makelongobject(1);
    runscript(nullptr, result, &context);
    EXPECT_FALSE(result);
    EXPECT_EQ(during, nullptr);
    runscript(tree, result, &context);
    EXPECT_EQ(during, &context);
    EXPECT_EQ(currentcontext, nullptr);
    // Without a context the run has one of its own.
    runscript(tree, result, nullptr);
    // Only the address is compared, as the run's own context is not to be used after the run.
    EXPECT_NE(during, nullptr);
    EXPECT_NE(during, &context);
    EXPECT_EQ(currentcontext, nullptr);
    const ExpressionPtr failing = codenode(
        [](OstrelObjectPtr&, OstrelContextBase&) { throw OstrelErrorException("failed"); });
    EXPECT_THROW(runscript(failing, result, &context), OstrelErrorException);
    EXPECT_EQ(currentcontext, nullptr);
    // An exception has to undo the nesting count as well as the current context, or the context
    // would look as if a run were still going on.
    EXPECT_EQ(context.runnesting, 0);
}

TEST(RunScript, PreparesTheTreeAndCollectsItsBreakableNodes) {
    OstrelContextBase context;
    const ExpressionPtr call = std::make_shared<OstrelFunctionCall>("f", ExpressionList{});
    // The function calls itself, but nothing calls it from outside: it is registered by the
    // preparation and its body does not run.
    const ExpressionPtr definition = std::make_shared<OstrelFunctionDefinition>(
        "f", std::vector<std::string>{}, std::vector<bool>{}, false,
        std::make_shared<OstrelStatements>(ExpressionList{call}));
    const ExpressionPtr tree = codenode(nullptr, {definition});
    OstrelObjectPtr result;
    runscript(tree, result, &context);
    ASSERT_NE(context.findscriptfunction("f", 0), nullptr);
    // Of the whole tree only the call inside the body is breakable, not the definition or the
    // statement list around it.
    EXPECT_EQ(context.breakablenodes, (ExpressionList{call}));
    // A second run of the same tree (a file included again) lists and registers nothing more.
    runscript(tree, result, &context);
    EXPECT_EQ(context.breakablenodes.size(), 1u);
    EXPECT_EQ(context.globalscope().functions.size(), 1u);
    int32_t index = 0;
    EXPECT_TRUE(context.findbreakablenode(call.get(), index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(context.findbreakablenode(definition.get(), index));
    EXPECT_EQ(index, -1);
}

TEST(RunScript, AGotoThatNeverFoundItsLabelEndsTheRun) {
    OstrelContextBase context;
    auto jump = std::make_shared<OstrelGotoStatement>("L");
    jump->position = ScriptPosition{3, 5, 20, "t"};
    // The lambda shares ownership of the goto, because pendinggoto is a raw pointer and does not
    // keep the node alive.
    const ExpressionPtr tree = codenode(
        [jump](OstrelObjectPtr&, OstrelContextBase& inner) { inner.pendinggoto = jump.get(); });
    // The second round adds the label to the names the context knows, which changes the message
    // from a label that does not exist to one that cannot be reached from here.
    for (const bool elsewhere : {false, true}) {
        if (elsewhere) context.labelnames.insert("L");
        OstrelObjectPtr result;
        try {
            runscript(tree, result, &context);
            ADD_FAILURE();
        } catch (const OstrelErrorException& error) {
            EXPECT_TRUE(error.fatal);
            EXPECT_EQ(error.getfulltext(), elsewhere ? "t Line 3 Col 5 goto to label not allowed: L"
                                                     : "t Line 3 Col 5 goto label not found: L");
        }
        EXPECT_EQ(context.pendinggoto, nullptr);
    }
    // A goto left pending by an earlier run is forgotten when a run starts.
    context.pendinggoto = jump.get();
    OstrelObjectPtr result;
    // Needs no expectation: an exception that escapes fails the test.
    runscript(codenode(nullptr), result, &context);
}

TEST(RunScript, UnitTestResultsMustBeFetchedByTheOutermostRun) {
    const auto check = [](bool fetch) {
        return codenode([fetch](OstrelObjectPtr&, OstrelContextBase& inner) {
            inner.getunittest().istrue("check", true);
            if (fetch) inner.getunittest().getresults();
        });
    };
    OstrelContextBase context;
    OstrelObjectPtr result;
    try {
        runscript(check(false), result, &context);
        ADD_FAILURE();
    } catch (const OstrelErrorException& error) {
        EXPECT_EQ(error.message, "unit test used but results were not checked");
        EXPECT_FALSE(error.fatal);
    }
    // A fresh context, so the unfetched check of the first run does not count here.
    OstrelContextBase fetching;
    runscript(check(true), result, &fetching);
    // An included run makes checks, the including script fetches the results afterwards.
    OstrelContextBase nested;
    const ExpressionPtr inner = check(false);
    // The inner run ends with its check still unfetched and must not complain, since only the
    // outermost run asks whether the results were fetched. By then the outer code has fetched
    // them.
    runscript(codenode([inner](OstrelObjectPtr&, OstrelContextBase& outer) {
                  OstrelObjectPtr value;
                  runscript(inner, value, &outer);
                  outer.getunittest().getresults();
              }),
              result, &nested);
}

// A node that evaluates itself again, up to the limit or until the stack guard stops it;
// gives how deep it got and whether the guard stopped it.
std::pair<int64_t, bool> recurse(int64_t limit) {
    int64_t depth = 0;
    auto node = std::make_shared<testing::CodeNode>(nullptr);
    // The lambda is stored in the node itself, so a shared pointer in it would keep the node alive
    // forever. The caller's pointer holds the node during the recursion, so lock() succeeds.
    std::weak_ptr<testing::CodeNode> self = node;
    node->code = [&depth, limit, self](OstrelObjectPtr& result, OstrelContextBase& context) {
        // Counts before it compares, so a limit of n that is not cut short gives a depth of
        // exactly n.
        if (++depth < limit) evaluatenode(self.lock(), result, context);
    };
    OstrelContextBase context;
    OstrelObjectPtr result;
    try {
        evaluatenode(node, result, context);
    } catch (const OstrelErrorException& error) {
        EXPECT_EQ(error.message, "stack limit reached");
        EXPECT_TRUE(error.fatal);
        return {depth, true};
    }
    return {depth, false};
}

TEST(StackGuard, DeepRecursionEndsInAScriptErrorAndTheLargeStackGoesDeeper) {
    // No stack reaches this limit, so only the guard can end the recursion.
    const auto [ordinary, stopped] = recurse(INT64_MAX);
    EXPECT_TRUE(stopped);
    EXPECT_GT(ordinary, 100);
    std::pair<int64_t, bool> large;
    // Four times the depth that stopped the ordinary stack must be reached in full, with no stop
    // by the guard. The large result is read right after the call, which therefore has to wait for
    // the work to finish.
    runonlargestack([&large, ordinary = ordinary] { large = recurse(ordinary * 4); });
    EXPECT_EQ(large, std::make_pair(ordinary * 4, false));
    EXPECT_THROW(runonlargestack([] { throw OstrelErrorException("from the thread"); }),
                 OstrelErrorException);
}

// A script allowed to recurse as deep as any limit allows ends in a script error however far
// the stack reaches, and the error unwinds cleanly from where it was raised, also in a build
// whose sanitizer follows the stack.
TEST(StackGuard, TheDeepestRecursionOnTheLargeStackEndsInAScriptError) {
    testing::ScriptRun run;
    runonlargestack([&run] {
        run = testing::runtestscript(
            "function f() { f(); } f()",
            {.setup = [](OstrelContextBase& context) { context.maxrecursions = 65534; }});
    });
    // Either limit may be hit first, depending on how much stack a call takes in the build, so
    // both messages are accepted. Only the end is compared because the position comes before it.
    EXPECT_TRUE(run.failed);
    EXPECT_TRUE(run.error.ends_with(" stack limit reached") ||
                run.error.ends_with(" too many recursive calls: f"))
        << run.error;
}

TEST(IncludedText, ErrorsComeBackByMessageAndFatalOnesStayFatal) {
    OstrelContextBase context;
    std::string error;
    ScriptSource source{"inc.ostrel", nullptr};
    source.settext("doesnotexist();");
    // An error that is not fatal comes back as false with the bare message, without the position.
    // A fatal one, like the syntax error below, is thrown on, placed at the position of the
    // include, with the same message in error.
    EXPECT_FALSE(runincludedtext(context, source, error));
    EXPECT_EQ(error, "function doesnotexist() not existing");
    source.settext("var = ;");
    const ScriptPosition at{7, 3, 40, "main.ostrel"};
    try {
        runincludedtext(context, source, error, &at);
        ADD_FAILURE();
    } catch (const OstrelErrorException& failure) {
        EXPECT_TRUE(failure.fatal);
        EXPECT_EQ(failure.getpositiontext(), "main.ostrel Line 7 Col 3");
        EXPECT_EQ(failure.message, error);
        EXPECT_FALSE(failure.message.empty());
    }
    // A text without statements is a success, and it clears the message left by the failure before
    // it.
    source.settext("  // nothing but a comment");
    EXPECT_TRUE(runincludedtext(context, source, error));
    EXPECT_EQ(error, "");
}

TEST(NodeTimes, TheNetTimeLeavesOutTheChildren) {
    const ExpressionPtr child = codenode(nullptr);
    const ExpressionPtr parent = codenode(nullptr, {child, nullptr});
    parent->evaluationticks = 10;
    child->evaluationticks = 3;
    EXPECT_EQ(nettotime(*parent), 7);
    child->evaluationticks = 12;
    // Children can add up to more than their parent, here 12 against 10; the result is then 0, not
    // -2.
    EXPECT_EQ(nettotime(*parent), 0);
    ExpressionList list;
    const ExpressionPtr a = std::make_shared<testing::CodeNode>(nullptr, ExpressionList{}, true);
    const ExpressionPtr b = std::make_shared<testing::CodeNode>(nullptr, ExpressionList{a}, true);
    // The node a hangs in the tree twice and is listed at each place: collectbreakablenodes
    // removes no duplicates. The order is parent before child, so b comes before its a.
    const ExpressionPtr root = codenode(nullptr, {b, codenode(nullptr, {a})});
    collectbreakablenodes(root, list);
    EXPECT_EQ(list, (ExpressionList{b, a, a}));
}

}  // namespace
}  // namespace ostrel
