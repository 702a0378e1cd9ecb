// evaluatenode: hooks, counting and timing around every evaluation, also when it fails; and the
// constant context the parser evaluates range bounds in.
#include <gtest/gtest.h>

#include <string>

#include "engine/interpreter/contextbase.h"
#include "engine/syntax/expressionnodes.h"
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
