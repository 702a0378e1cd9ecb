// evaluatenode: hooks, counting and timing around every evaluation, also when it fails, and the
// position it gives the value layer's errors; and the constant context the parser evaluates
// range bounds in.
#include <gtest/gtest.h>

#include <string>

#include "engine/interpreter/contextbase.h"
#include "engine/syntax/expressionnodes.h"
#include "engine/testsupport/scriptrun.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "engine/values/scripterror.h"

namespace ostrel {
namespace {

// A context whose clock advances 5 ticks per reading and which records the hook calls.
class TracingContext : public OstrelContextBase {
public:
    int64_t currentticks() override { return ticks += 5; }
    void beforeevaluate(OstrelExpressionBase& node, OstrelContextBase&) override {
        trace += "before " + node.getclassname() + ";";
    }
    void afterevaluate(OstrelExpressionBase& node, const OstrelObjectPtr& value,
                       OstrelContextBase&) override {
        trace += "after " + node.getclassname() + (value ? " " + value->tostring() : " none") + ";";
    }
    int64_t ticks = 0;
    std::string trace;
};

TEST(EvaluateNode, RunsTheHooksAroundACountedTimedEvaluation) {
    TracingContext context;
    const ExpressionPtr node = std::make_shared<OstrelConstValue>("7");
    OstrelObjectPtr result = makestringobject("stale", typetagnone);
    evaluatenode(node, result, context);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->tostring(), "7");
    EXPECT_EQ(context.trace, "before OstrelConstValue;after OstrelConstValue 7;");
    EXPECT_EQ(node->evaluationcount, 1);
    EXPECT_EQ(node->evaluationticks, 5);
    evaluatenode(node, result, context);
    EXPECT_EQ(node->evaluationcount, 2);
    EXPECT_EQ(node->evaluationticks, 10);
}

TEST(EvaluateNode, AFailedEvaluationIsTimedAndPassesOnUnchanged) {
    TracingContext context;
    const ExpressionPtr node = std::make_shared<OstrelVariableReference>("v");
    node->position = ScriptPosition{2, 4, 9, "s"};
    OstrelObjectPtr result = makestringobject("stale", typetagnone);
    try {
        evaluatenode(node, result, context);
        ADD_FAILURE();
    } catch (const OstrelErrorException& error) {
        EXPECT_EQ(error.getfulltext(), "s Line 2 Col 4 variable not defined: v");
    }
    EXPECT_FALSE(result);
    EXPECT_EQ(context.trace, "before OstrelVariableReference;after OstrelVariableReference none;");
    EXPECT_EQ(node->evaluationcount, 1);
    EXPECT_EQ(node->evaluationticks, 5);
}

// The values refuse to copy a cycle or a too deep nesting without knowing where in the script
// they are; the error gets the position of the node whose evaluation made the copy, also
// inside a call's arguments and a built-in.
TEST(EvaluateNode, ValueErrorsGetThePositionOfTheirNode) {
    testing::expectscripts({
        {"copy",
         "var v = [1]; v[1] =& v; var r;\ntry { var w = v; } catch (var e) { r = e; }"
         " clear(v); r;",
         "copy Line 2 Col 7 value contains itself"},
        {"members",
         "var s; s.me =& s; var r;\ntry { var c = (structure)s; } catch (var e) {"
         " r = e; } clear(s); r.linenr + ':' + r.columnnr + ' ' + r.what;",
         "2:15 value contains itself"},
        {"argument",
         "var v = [1]; v[1] =& v; var r; function f(x) { }\n"
         "try { f(v); } catch (var e) { r = e; } clear(v); r;",
         "argument Line 2 Col 7 value contains itself"},
        {"built-in",
         "var v = [1]; v[1] =& v; var r; var q = [];\n"
         "try { push(q, v); } catch (var e) { r = e; } clear(v); r;",
         "built-in Line 2 Col 7 value contains itself"},
        {"deep",
         "var l = [[]]; for (var i = 1; i <= 1000; i++) { l[i] = []; l[i][0] =& l[i - 1]; }"
         "\nvar c = l[1000];",
         "<error> deep Line 2 Col 1 value nested too deeply"},
    });
}

TEST(EvaluateNode, NegationWorksOnTheNumberText) {
    struct Case {
        const char* operand;
        const char* negated;
    };
    for (const Case testcase :
         {Case{"5", "-5"}, Case{"-5", "5"}, Case{"0", "0"}, Case{"2.5", "-2.5"}}) {
        const ExpressionPtr node = std::make_shared<OstrelUnaryExpression>(
            '-', std::make_shared<OstrelConstValue>(testcase.operand));
        OstrelObjectPtr result;
        evaluatenode(node, result, globalconstcontext);
        ASSERT_TRUE(result) << testcase.operand;
        EXPECT_EQ(result->tostring(), testcase.negated) << testcase.operand;
    }
    auto text = std::make_shared<OstrelConstValue>("abc");
    text->typetag = typetagstring;
    const ExpressionPtr node = std::make_shared<OstrelUnaryExpression>('-', text);
    OstrelObjectPtr result;
    EXPECT_THROW(evaluatenode(node, result, globalconstcontext), OstrelErrorException);
}

TEST(ConstContext, IgnoresQueuedPostOperations) {
    OstrelConstContext context;
    context.queuepostexpression(std::make_shared<OstrelConstNull>());
    EXPECT_TRUE(context.currentscope().postexpressions.empty());
}

}  // namespace
}  // namespace ostrel
