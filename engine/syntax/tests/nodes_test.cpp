// The node classes: children in their fixed order, breakable groups, class names, accessors,
// error raising with the context's hook, the prepare pass and the dump forms that the parser
// tables do not reach.
#include <gtest/gtest.h>

#include <string>

#include "engine/interpreter/contextbase.h"
#include "engine/syntax/expressionnodes.h"
#include "engine/syntax/statementnodes.h"
#include "engine/values/factories.h"
#include "engine/values/scripterror.h"

namespace ostrel {
namespace {

// The nodes hold shared pointers, so one leaf made here can stand in several trees of the same
// test, as a to d do below.
ExpressionPtr constant(const std::string& text) {
    return std::make_shared<OstrelConstValue>(text);
}
ExpressionPtr variable(const std::string& name) {
    return std::make_shared<OstrelVariableReference>(name);
}
ExpressionPtr label(const std::string& name) {
    return std::make_shared<OstrelGotoLabelDefinition>(name);
}

// The children as the texts of their dumps at level 0, "-" for an empty entry.
std::string children(const OstrelExpressionBase& node) {
    // The list starts with a leftover entry on purpose. If getchildren appended without clearing,
    // "CONSTVALUE stale" would show up in the text of every check.
    ExpressionList list{constant("stale")};
    const int32_t count = node.getchildren(list);
    EXPECT_EQ(count, static_cast<int32_t>(list.size()));
    std::string text;
    for (const ExpressionPtr& child : list) {
        // A child's dump ends with its own line feed, so the separator follows it directly: a leaf
        // a and an empty entry give "CONSTVALUE a\n|-".
        if (!text.empty()) text += '|';
        text += child ? child->dump(0) : "-";
    }
    return text;
}

TEST(Nodes, ListChildrenInTheirClassOrder) {
    const ExpressionPtr a = constant("a");
    const ExpressionPtr b = constant("b");
    const ExpressionPtr c = constant("c");
    const ExpressionPtr d = constant("d");
    // The order is init, condition, step, body. A for loop keeps the hole of its missing condition
    // as "-", while the while loop leaves its unused init and step out, so a child's index depends
    // on the loop keyword.
    EXPECT_EQ(children(OstrelForLoop(token::kwfor, a, nullptr, b, c)),
              "CONSTVALUE a\n|-|CONSTVALUE b\n|CONSTVALUE c\n");
    EXPECT_EQ(children(OstrelForLoop(token::kwwhile, nullptr, a, nullptr, b)),
              "CONSTVALUE a\n|CONSTVALUE b\n");
    EXPECT_EQ(children(OstrelFunctionReturn(nullptr)), "-");
    // The missing then-branch stays as "-" but the missing else-branch is dropped, which gives two
    // entries rather than three.
    EXPECT_EQ(children(OstrelIfThenElse(token::kwif, a, nullptr, nullptr)), "CONSTVALUE a\n|-");
    EXPECT_EQ(children(OstrelIfThenElse('?', a, b, c)),
              "CONSTVALUE a\n|CONSTVALUE b\n|CONSTVALUE c\n");
    // The selector, here the call f, is not among the children; the list holds the statements of
    // the body alone. Code that walks the children does not reach the selector this way.
    EXPECT_EQ(
        children(OstrelSwitchStatement(std::make_shared<OstrelFunctionCall>("f", ExpressionList{}),
                                       ExpressionList{a, b})),
        "CONSTVALUE a\n|CONSTVALUE b\n");
    EXPECT_EQ(children(OstrelCaseStatement()), "");
    EXPECT_EQ(children(OstrelCaseStatement(a, b)), "CONSTVALUE a\n|CONSTVALUE b\n");
    EXPECT_EQ(children(OstrelTryCatch(a, "", false, nullptr)), "CONSTVALUE a\n|-");
    // The member name comes before the structure, and below the index comes before the vector, the
    // reverse of how they are written in a script. The name "m" is passed as a string and is
    // listed as a constant node.
    EXPECT_EQ(children(OstrelStructureMemberReference(a, "m")), "CONSTVALUE m\n|CONSTVALUE a\n");
    EXPECT_EQ(children(OstrelVectorReference(a, b)), "CONSTVALUE b\n|CONSTVALUE a\n");
    EXPECT_EQ(children(OstrelCollectionInit({OstrelItemInit("0", a)}, kindvector)), "");
    // A post expression built on a value object has no operand expression, so its one entry is
    // empty.
    EXPECT_EQ(children(OstrelPostExpression(makenullobject(), token::increment)), "-");
    // Names without an initialiser add nothing: x has none, so only d for y is listed. A call
    // differs and keeps its null argument as "-", so the entries still match the argument
    // positions.
    EXPECT_EQ(children(OstrelDefineVariables(token::kwvar, {"x", "y"}, {{}, {}}, {nullptr, d},
                                             {'=', '='}, false)),
              "CONSTVALUE d\n");
    EXPECT_EQ(children(OstrelDefineVariables(token::kwundef, {"x"}, {{}}, {nullptr}, {'='}, false)),
              "");
    EXPECT_EQ(children(OstrelFunctionCall("f", {a, nullptr, b})),
              "CONSTVALUE a\n|-|CONSTVALUE b\n");
    EXPECT_EQ(children(OstrelGotoStatement("x")), "");
}

TEST(Nodes, BreakableGroups) {
    OstrelBinaryExpression expression('+', constant("1"), constant("2"));
    EXPECT_FALSE(expression.isbreakable());
    expression.setbreakable(true);
    EXPECT_TRUE(expression.isbreakable());

    // Lists, scopes and function definitions ignore the request: they report not breakable even
    // after the flag was set to true.
    OstrelStatements statements({});
    OstrelEnterScope scope(nullptr);
    OstrelFunctionDefinition function("f", {}, {}, false, nullptr);
    for (OstrelExpressionBase* container :
         std::initializer_list<OstrelExpressionBase*>{&statements, &scope, &function}) {
        container->setbreakable(true);
        EXPECT_FALSE(container->isbreakable()) << container->getclassname();
    }
    // These report breakable even after the flag was set to false, so the setter has no visible
    // effect on them either.
    OstrelLoopBreak loopbreak(token::kwbreak);
    OstrelFunctionCall call("f", {});
    OstrelCaseStatement defaultlabel;
    for (OstrelExpressionBase* statement :
         std::initializer_list<OstrelExpressionBase*>{&loopbreak, &call, &defaultlabel}) {
        statement->setbreakable(false);
        EXPECT_TRUE(statement->isbreakable()) << statement->getclassname();
    }
}

TEST(Nodes, FreshNodesHaveNoSliceAndStartAtLineOne) {
    OstrelConstNull node;
    EXPECT_EQ(node.getsourcetext(), "");
    EXPECT_EQ(node.position.line, 1);
    EXPECT_EQ(node.position.column, 1);
    EXPECT_EQ(node.evaluationcount, 0);
    const std::string text = "abc";
    node.sourcestart = text.data();
    // A start without a length still gives an empty slice. The slice is read through a plain
    // pointer, so the text has to outlive the node's use of it; length 2 over "abc" gives "ab".
    EXPECT_EQ(node.getsourcetext(), "");
    node.sourcelength = 2;
    EXPECT_EQ(node.getsourcetext(), "ab");
}

TEST(Nodes, ClassNames) {
    // Several of these names differ from the C++ type, such as "trycatch" and "OstrelLabel", so
    // code comparing class names must use the texts given here.
    EXPECT_EQ(OstrelTryCatch(nullptr, "", false, nullptr).getclassname(), "trycatch");
    EXPECT_EQ(OstrelGotoLabelDefinition("a").getclassname(), "OstrelLabel");
    EXPECT_EQ(OstrelGotoStatement("a").getclassname(), "OstrelGoto");
    EXPECT_EQ(OstrelStructureMemberReference(nullptr, "m").getclassname(),
              "OstrelStructureMemberReference");
    EXPECT_EQ(OstrelCollectionInit({}, kindstructure).getclassname(), "OstrelCollectionInit");
    EXPECT_EQ(OstrelUntilLoop(token::kwuntil, nullptr, nullptr).getclassname(), "OstrelUntilLoop");
}

TEST(Nodes, PrototypeAndSignatureTexts) {
    // The flags run parallel to the names: false for a and true for b give "a,&b", and the
    // variadic flag adds the trailing "...".
    EXPECT_EQ(
        OstrelFunctionDefinition("f", {"a", "b"}, {false, true}, true, nullptr).prototypetext(),
        "f(a,&b,...)");
    EXPECT_EQ(OstrelFunctionDefinition("::g", {}, {}, false, nullptr).prototypetext(), "::g()");
    EXPECT_EQ(
        OstrelFunctionCall("f", {constant("1"), constant("2"), constant("3")}).signaturetext(),
        "f(a,b,c)");
    EXPECT_EQ(OstrelFunctionCall("f", {}).signaturetext(), "f()");
    // The signature names arguments by letter. With 30 arguments the letters end at z after 26,
    // and the remaining four become a single "...".
    EXPECT_EQ(OstrelFunctionCall("f", ExpressionList(30, constant("1"))).signaturetext(),
              "f(a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t,u,v,w,x,y,z,...)");
    EXPECT_EQ(OstrelFunctionCall("ns::f", {}).getfunctionname(), "ns::f");
}

TEST(Nodes, ConstantRangesOfCaseLabels) {
    // Both outputs start with old text to show that a failing call clears what it was given rather
    // than leaving it.
    std::string from = "old";
    std::string till = "old";
    EXPECT_FALSE(OstrelCaseStatement().getconstantrange(from, till));
    EXPECT_EQ(from, "");
    EXPECT_TRUE(OstrelCaseStatement(constant("1"), constant("5")).getconstantrange(from, till));
    EXPECT_EQ(from + ".." + till, "1..5");
    // A label with a single value succeeds with an empty upper end. The "5" left in till by the
    // previous call has to be reset for "x.." to come out.
    EXPECT_TRUE(OstrelCaseStatement(constant("x"), nullptr).getconstantrange(from, till));
    EXPECT_EQ(from + ".." + till, "x..");
    EXPECT_FALSE(OstrelCaseStatement(variable("v"), nullptr).getconstantrange(from, till));
    // Minus one is a unary node over the constant 1, not a constant, so it does not count as a
    // constant range.
    const ExpressionPtr minusone = std::make_shared<OstrelUnaryExpression>('-', constant("1"));
    EXPECT_FALSE(OstrelCaseStatement(minusone, nullptr).getconstantrange(from, till));
    EXPECT_FALSE(OstrelCaseStatement(constant("1"), variable("v")).getconstantrange(from, till));
}

TEST(Nodes, VariableReferenceTest) {
    // Null gives false just as a variable does, so a caller that must refuse null has to test for
    // it separately.
    EXPECT_FALSE(isnotvariablereference(nullptr));
    EXPECT_FALSE(isnotvariablereference(variable("v")));
    EXPECT_TRUE(isnotvariablereference(constant("1")));
}

class RecordingContext : public OstrelContextBase {
public:
    void onexception(const std::string& message, OstrelContextBase* context,
                     const ScriptPosition& position) override {
        // Appending makes a second call of the hook visible as extra text, and "(other)" would
        // reveal that the hook was handed a context different from the one it runs on.
        seen += message + " @" + position.linecolumntext() + (context == this ? "" : " (other)");
    }
    std::string seen;
};

TEST(Nodes, RaiseErrorHandsTheFullTextToTheHookAndThrowsTheBareMessage) {
    OstrelVariableReference node("v");
    node.position = ScriptPosition{3, 5, 20, ""};
    RecordingContext context;
    try {
        node.raiseerror(&context, "vector index expected", true);
    } catch (const OstrelErrorException& error) {
        EXPECT_EQ(error.message, "vector index expected");
        EXPECT_EQ(error.getfulltext(), "Line 3 Col 5 vector index expected");
        EXPECT_TRUE(error.fatal);
    }
    EXPECT_EQ(context.seen, "Line 3 Col 5 vector index expected @L3C5");

    node.position.filename = "s.ostrel";
    context.seen.clear();
    // Without a context the error is still thrown and no hook is called, so the cleared record
    // stays empty.
    EXPECT_THROW(node.raiseerror(nullptr, "m", false), OstrelErrorException);
    EXPECT_EQ(context.seen, "");
    OstrelObjectPtr result;
    try {
        // The qualified call skips the override of the variable node and reaches the base version,
        // which raises a non-fatal "not implemented".
        node.OstrelExpressionBase::evaluate(result, context);
        ADD_FAILURE();
    } catch (const OstrelErrorException& error) {
        EXPECT_EQ(error.getfulltext(), "s.ostrel Line 3 Col 5 not implemented");
        EXPECT_FALSE(error.fatal);
    }
    EXPECT_EQ(context.seen, "s.ostrel Line 3 Col 5 not implemented @L3C5");
    try {
        raiseerrorat("bad name", true, ScriptPosition{7, 2, 0, "x"});
    } catch (const OstrelErrorException& error) {
        EXPECT_EQ(error.getfulltext(), "x Line 7 Col 2 bad name");
        EXPECT_TRUE(error.fatal);
    }
}

TEST(Nodes, PrepareRegistersFunctionsAndLabelsAndSkipsEmptyEntries) {
    OstrelContextBase context;
    // The label inside the function body ends up in the same set as the outer ones, so prepare
    // also walks function bodies. The null entry next to it must be passed over.
    const ExpressionPtr body =
        std::make_shared<OstrelStatements>(ExpressionList{label("inside"), nullptr});
    // The unnamed label is not registered, and the second "first" is no error: the set simply
    // keeps one. The function "::f" is stored in the global scope as "f", without its prefix.
    OstrelStatements root(
        {label("first"), nullptr, label(""),
         std::make_shared<OstrelFunctionDefinition>("::f", std::vector<std::string>{"a"},
                                                    std::vector<bool>{true}, true, body),
         std::make_shared<OstrelForLoop>(token::kwfor, label("init"), nullptr, label("step"),
                                         label("body")),
         label("first")});
    root.prepare(context);
    EXPECT_EQ(context.labelnames,
              (std::set<std::string>{"body", "first", "init", "inside", "step"}));
    const auto& functions = context.globalscope().functions;
    ASSERT_EQ(functions.size(), 1u);
    EXPECT_EQ(functions[0]->name, "f");
    EXPECT_EQ(functions[0]->byreference, std::vector<bool>{true});
    EXPECT_TRUE(functions[0]->variadic);
    // Comparing the pointers checks that the registered function shares the body node of the tree.
    EXPECT_EQ(functions[0]->body, body);
}

TEST(Nodes, DumpFormsOutsideTheParserTables) {
    // Each level is two spaces, so level 2 gives four, and a negative level counts as no indent.
    EXPECT_EQ(indenttext(-3), "");
    EXPECT_EQ(indenttext(2), "    ");
    EXPECT_EQ(OstrelStatements({}).dump(0), "STATEMENTS{\n}\n");
    EXPECT_EQ(OstrelStatements({}).dump(-2), "STATEMENTS{\n}\n");
    OstrelPostExpression post(variable("i"), token::increment);
    EXPECT_EQ(post.dump(1), "  POSTEXPRESSION++\n    VARIABLE i\n");
    // The value object adds a line after the operand, and that line starts at column one whatever
    // the level is.
    post.lvalueobject = makestringobject("5", typetagnone);
    EXPECT_EQ(post.dump(1), "  POSTEXPRESSION++\n    VARIABLE i\nL-VALUE: 5\n");
    EXPECT_EQ(OstrelPostExpression(makestringobject("x", typetagnone), token::decrement).dump(0),
              "POSTEXPRESSION--\nL-VALUE: x\n");
    EXPECT_EQ(OstrelAssignmentExpression('=', nullptr, nullptr).dump(0),
              "ASSIGNMENT =\n  L-VALUE:\n    null\n  RIGHT:\n    null\n");
    // ASSIGNREFERENCE also starts at column one, with the indent of the operand following on the
    // same line. The second name y gets its own line, and its plain initialiser carries no marker.
    EXPECT_EQ(
        OstrelDefineVariables(token::kwvar, {"x", "y"}, {{}, {}}, {variable("y"), constant("2")},
                              {token::referenceassign, '='}, true)
            .dump(1),
        "  AUTO VAR  x\nASSIGNREFERENCE     VARIABLE y\n  y\n    CONSTVALUE 2\n");
    EXPECT_EQ(OstrelCaseStatement(constant("1"), nullptr).dump(0), "CASE\n  CONSTVALUE 1\n");
    EXPECT_EQ(OstrelTryCatch(nullptr, "", false, nullptr).dump(0), "TRY {\n}\nCATCH() {\n}\n");
    EXPECT_EQ(OstrelCollectionInit({OstrelItemInit("k", nullptr)}, kindstructure).dump(0),
              "STRUCTUREINIT\n  KEY:k\n");
    EXPECT_EQ(OstrelForeachLoop("v", {}, false, nullptr, nullptr).dump(1),
              "  FOREACH v IN\n  LOOP:{\n  }\n");
}

}  // namespace
}  // namespace ostrel
