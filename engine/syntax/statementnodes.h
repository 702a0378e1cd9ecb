// Node classes for statements and for what holds statements: statement lists, variable
// definitions, function definitions, conditionals, the four loop forms, loop control, return,
// switch and case, try/catch, blocks with their own scope, goto and labels. Keyword and operator
// fields hold TokenType codes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/syntax/expressionbase.h"
#include "engine/syntax/tokentype.h"

namespace ostrel {

class OstrelStatements : public OstrelExpressionBase {
public:
    explicit OstrelStatements(ExpressionList statements);
    ~OstrelStatements() override;
    OSTREL_NODE_OPERATIONS
    bool isbreakable() const override { return false; }
    void prepare(OstrelContextBase& context) override;

    ExpressionList statements;
};

class OstrelDefineVariables : public OstrelExpressionBase {
public:
    OstrelDefineVariables(TokenType keyword, std::vector<std::string> names,
                          std::vector<ScriptPosition> namepositions, ExpressionList initvalues,
                          std::vector<int32_t> assignoperators, bool isauto);
    ~OstrelDefineVariables() override;
    OSTREL_NODE_OPERATIONS
    bool isbreakable() const override { return true; }

    TokenType keyword;  // var or undef
    std::vector<std::string> names;
    std::vector<ScriptPosition> namepositions;
    ExpressionList initvalues;             // an empty entry where a name has no initial value
    std::vector<int32_t> assignoperators;  // '=' or "=&", one per name
    bool isauto;
};

class OstrelFunctionDefinition : public OstrelExpressionBase {
public:
    OstrelFunctionDefinition(std::string name, std::vector<std::string> parameters,
                             std::vector<bool> byreference, bool variadic, ExpressionPtr body);
    ~OstrelFunctionDefinition() override;
    OSTREL_NODE_OPERATIONS
    bool isbreakable() const override { return false; }
    void prepare(OstrelContextBase& context) override;
    // "f(a,&b,...)"
    std::string prototypetext() const;

    std::string name;
    std::vector<std::string> parameters;
    std::vector<bool> byreference;
    ExpressionPtr body;  // always an OstrelStatements
    bool variadic;
};

// Both the if statement (keyword if) and the conditional operator (keyword '?').
class OstrelIfThenElse : public OstrelExpressionBase {
public:
    OstrelIfThenElse(TokenType keyword, ExpressionPtr condition, ExpressionPtr thenbranch,
                     ExpressionPtr elsebranch);
    ~OstrelIfThenElse() override;
    OSTREL_NODE_OPERATIONS
    bool isbreakable() const override { return true; }

    TokenType keyword;
    ExpressionPtr condition;
    ExpressionPtr thenbranch;
    ExpressionPtr elsebranch;
    // Set by the prepare pass where a statement after it replaces its value: an if statement
    // without the branch it chose then needs no value of 0.
    bool valueunused = false;
};

// for loops (keyword for) and while loops (keyword while, no init and no step).
class OstrelForLoop : public OstrelExpressionBase {
public:
    OstrelForLoop(TokenType keyword, ExpressionPtr init, ExpressionPtr condition,
                  ExpressionPtr step, ExpressionPtr body);
    ~OstrelForLoop() override;
    OSTREL_NODE_OPERATIONS
    bool isbreakable() const override { return true; }
    void prepare(OstrelContextBase& context) override;

    TokenType keyword;
    ExpressionPtr init;
    ExpressionPtr condition;  // empty counts as always true
    ExpressionPtr step;
    ExpressionPtr body;
};

// do ... while (keyword while) and repeat ... until (keyword until).
class OstrelUntilLoop : public OstrelExpressionBase {
public:
    OstrelUntilLoop(TokenType keyword, ExpressionPtr condition, ExpressionPtr body);
    ~OstrelUntilLoop() override;
    OSTREL_NODE_OPERATIONS
    void prepare(OstrelContextBase& context) override;
    bool isbreakable() const override { return true; }

    TokenType keyword;
    ExpressionPtr condition;
    ExpressionPtr body;
};

class OstrelForeachLoop : public OstrelExpressionBase {
public:
    OstrelForeachLoop(std::string variable, ScriptPosition variableposition, bool isvar,
                      ExpressionPtr collection, ExpressionPtr body);
    ~OstrelForeachLoop() override;
    OSTREL_NODE_OPERATIONS
    void prepare(OstrelContextBase& context) override;
    bool isbreakable() const override { return true; }
    ScriptPosition getvariableposition() const { return variableposition; }

    std::string variable;
    ScriptPosition variableposition;
    bool isvar;
    ExpressionPtr collection;
    ExpressionPtr body;
};

// break or last; the keyword only changes the dump.
class OstrelLoopBreak : public OstrelExpressionBase {
public:
    explicit OstrelLoopBreak(TokenType keyword);
    OSTREL_NODE_OPERATIONS
    bool isbreakable() const override { return true; }

    TokenType keyword;
};

// continue or next; the keyword only changes the dump.
class OstrelLoopContinue : public OstrelExpressionBase {
public:
    explicit OstrelLoopContinue(TokenType keyword);
    OSTREL_NODE_OPERATIONS
    bool isbreakable() const override { return true; }

    TokenType keyword;
};

class OstrelFunctionReturn : public OstrelExpressionBase {
public:
    explicit OstrelFunctionReturn(ExpressionPtr value);
    ~OstrelFunctionReturn() override;
    OSTREL_NODE_OPERATIONS
    bool isbreakable() const override { return true; }

    ExpressionPtr value;  // empty for a bare return
};

// The switch value is not a child: only the body is visited by prepare and the tree walks.
class OstrelSwitchStatement : public OstrelExpressionBase {
public:
    OstrelSwitchStatement(ExpressionPtr expression, ExpressionList body);
    ~OstrelSwitchStatement() override;
    OSTREL_NODE_OPERATIONS
    bool isbreakable() const override { return true; }

    ExpressionPtr expression;
    // Case-label text -> index in body; refilled by every evaluation.
    std::map<std::string, int32_t> caseindex;
    // Case labels and the statements between them, as one flat list in source order.
    ExpressionList body;
};

class OstrelCaseStatement : public OstrelExpressionBase {
public:
    OstrelCaseStatement(ExpressionPtr rangefrom, ExpressionPtr rangetill);
    OstrelCaseStatement();  // default
    ~OstrelCaseStatement() override;
    OSTREL_NODE_OPERATIONS
    bool isbreakable() const override { return true; }
    // The label's texts when its bounds are constants written in the script.
    bool getconstantrange(std::string& fromtext, std::string& tilltext) const;

    ExpressionPtr rangefrom;
    ExpressionPtr rangetill;  // empty for a single value
    bool isdefault;
};

class OstrelTryCatch : public OstrelExpressionBase {
public:
    OstrelTryCatch(ExpressionPtr tryblock, std::string catchvariable, bool isvar,
                   ExpressionPtr catchblock);
    ~OstrelTryCatch() override;
    OSTREL_NODE_OPERATIONS
    bool isbreakable() const override { return true; }

    ExpressionPtr tryblock;
    std::string catchvariable;  // empty without catch
    bool isvar;
    ExpressionPtr catchblock;  // empty without catch
};

// A block in braces written as a statement; it opens its own variable scope.
class OstrelEnterScope : public OstrelExpressionBase {
public:
    explicit OstrelEnterScope(ExpressionPtr inner);
    ~OstrelEnterScope() override;
    OSTREL_NODE_OPERATIONS
    bool isbreakable() const override { return false; }

    ExpressionPtr inner;
};

class OstrelGotoLabelDefinition : public OstrelExpressionBase {
public:
    explicit OstrelGotoLabelDefinition(std::string label);
    OSTREL_NODE_OPERATIONS
    bool isbreakable() const override { return true; }
    void prepare(OstrelContextBase& context) override;

    std::string label;
};

class OstrelGotoStatement : public OstrelExpressionBase {
public:
    explicit OstrelGotoStatement(std::string label);
    OSTREL_NODE_OPERATIONS
    bool isbreakable() const override { return true; }

    std::string label;
};

}  // namespace ostrel
