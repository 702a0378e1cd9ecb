// Node classes for expressions: calls, unary, cast, binary and assignment operators, constants,
// null, variable references, postfix increment and decrement, member and element access, and
// the vector and structure initialisers. Operator fields hold TokenType codes, fixed at parse
// time, so evaluation branches on integers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/syntax/expressionbase.h"
#include "engine/syntax/tokentype.h"
#include "engine/syntax/variablelookupcache.h"
#include "engine/values/datahandler.h"

namespace ostrel {

class OstrelFunctionCall : public OstrelExpressionBase {
public:
    OstrelFunctionCall(std::string name, ExpressionList arguments);
    ~OstrelFunctionCall() override;
    OSTREL_NODE_OPERATIONS
    // A call is a place to stop wherever it stands, also nested in an expression.
    bool isbreakable() const override { return true; }
    std::string getfunctionname() const { return name; }
    // "f(a,b,c)": one letter per argument, at most 26, then ",..." for more.
    std::string signaturetext() const;

    std::string name;  // as written, namespace included
    ExpressionList arguments;
    // The built-in row this call reaches, kept after the first lookup (it depends on the name
    // and the argument count alone); filled by the pre-check or the first run of the call.
    static constexpr int32_t unresolvedbuiltin = -2;
    mutable int32_t builtinrow = unresolvedbuiltin;
    mutable FunctionLookupCache functionlookup;
};

class OstrelUnaryExpression : public OstrelExpressionBase {
public:
    OstrelUnaryExpression(TokenType op, ExpressionPtr operand);
    ~OstrelUnaryExpression() override;
    OSTREL_NODE_OPERATIONS

    TokenType op;  // '!', '-' or '~'
    ExpressionPtr operand;
};

class OstrelTypeCastExpression : public OstrelExpressionBase {
public:
    OstrelTypeCastExpression(std::string type, ExpressionPtr operand);
    ~OstrelTypeCastExpression() override;
    OSTREL_NODE_OPERATIONS

    std::string typename_;  // the type name written in the cast
    ExpressionPtr operand;
};

class OstrelBinaryExpression : public OstrelExpressionBase {
public:
    OstrelBinaryExpression(TokenType op, ExpressionPtr leftoperand, ExpressionPtr rightoperand);
    ~OstrelBinaryExpression() override;
    OSTREL_NODE_OPERATIONS

    // A comparison's truth; false (nothing evaluated) for any other operator.
    bool evaluatetruth(bool& truth, OstrelContextBase& context) override;
    // Marks the member and element operands of an operator that only reads them.
    void prepare(OstrelContextBase& context) override;

    TokenType op;
    ExpressionPtr leftoperand;
    ExpressionPtr rightoperand;
    // The values of constant operands that an operator may read in place of a fresh copy:
    // made at the first evaluation, empty for any other operand.
    OstrelObjectPtr leftconstant;
    OstrelObjectPtr rightconstant;
    bool constantsknown = false;
    // Worked out with the constants, so that an evaluation does not decide them from the
    // operator again: whether it is arithmetic, and for a comparison the operator it compares
    // with ("<", ">", "==" or "!=", 0 for none) and whether equality also holds.
    bool arithmetic = false;
    bool orequal = false;
    TokenType compared = 0;
};

// "=", "=&" and the compound assignments; the parser also builds one for prefix ++ and --.
class OstrelAssignmentExpression : public OstrelExpressionBase {
public:
    OstrelAssignmentExpression(TokenType op, ExpressionPtr lvaluenode, ExpressionPtr rightoperand);
    ~OstrelAssignmentExpression() override;
    OSTREL_NODE_OPERATIONS

    TokenType op;
    ExpressionPtr lvaluenode;
    ExpressionPtr rightoperand;
};

class OstrelConstValue : public OstrelExpressionBase {
public:
    explicit OstrelConstValue(std::string text);
    OSTREL_NODE_OPERATIONS
    std::string getconstanttext() const { return text; }

    std::string text;
    // typetagnone: the text decides; typetagstring: a string whatever the text.
    ValueTypeTag typetag = typetagnone;
};

class OstrelConstNull : public OstrelExpressionBase {
public:
    OstrelConstNull() = default;
    OSTREL_NODE_OPERATIONS
};

class OstrelVariableReference : public OstrelExpressionBase {
public:
    explicit OstrelVariableReference(std::string name);
    OSTREL_NODE_OPERATIONS
    // Forgets the cached lookup: the tree may run in another context from here on.
    void prepare(OstrelContextBase& context) override;

    std::string name;  // possibly with a leading "::" for the root scope
    VariableLookupCache lookup;
};

class OstrelPostExpression final : public OstrelExpressionBase {
public:
    // The node the parser builds for postfix ++ or --.
    OstrelPostExpression(ExpressionPtr operand, TokenType op);
    // The queued operation the evaluation builds from the evaluated operand.
    OstrelPostExpression(OstrelObjectPtr lvalueobject, TokenType op);
    ~OstrelPostExpression() override;
    OSTREL_NODE_OPERATIONS

    ExpressionPtr operand;         // empty for a queued operation
    TokenType op;                  // "++" or "--"
    OstrelObjectPtr lvalueobject;  // the last evaluated operand
    // Set by the prepare pass where nothing reads the node's value (a for loop's step, a
    // statement with another after it): the step may then be made at once.
    bool valueunused = false;

private:
    bool stepsatonce(OstrelContextBase& context) const;
};

class OstrelStructureMemberReference : public OstrelExpressionBase {
public:
    // s.name: the member becomes a constant of the name, without a source slice of its own.
    OstrelStructureMemberReference(ExpressionPtr structure, std::string membername);
    // s{expression}: the member is chosen by the expression's value.
    OstrelStructureMemberReference(ExpressionPtr structure, ExpressionPtr member);
    ~OstrelStructureMemberReference() override;
    OSTREL_NODE_OPERATIONS

    ExpressionPtr structure;
    ExpressionPtr member;
    // Set by the prepare pass where an operator only reads the member: it may then be read
    // where it is, without taking a private copy of members that another value shares.
    bool readonly = false;
    // Set where the owner is a parameter that a call may bind to the caller's value: a read
    // that does more than peek gives the parameter its own copy first.
    bool ownermaybeborrowed = false;
    // Where a constant member name was found last, tried first by the next read (records built
    // alike keep their members in one order).
    mutable uint32_t memberposition = UINT32_MAX;
};

class OstrelVectorReference : public OstrelExpressionBase {
public:
    OstrelVectorReference(ExpressionPtr vector, ExpressionPtr index);
    ~OstrelVectorReference() override;
    OSTREL_NODE_OPERATIONS

    ExpressionPtr vector;
    ExpressionPtr index;
    // Set where an operator only reads the element, as for a member above.
    bool readonly = false;
};

// One item of an initialiser: the member name, or for a vector the element's position. A
// number range is one item for all its numbers, which it makes only when evaluated: a range of
// a million numbers costs no million nodes. Its key is the position of its first number.
class OstrelItemInit {
public:
    OstrelItemInit(std::string key, ExpressionPtr value);
    // The numbers from low to high, both included, at the positions from firstposition on.
    static OstrelItemInit numberrange(int64_t firstposition, int64_t low, int64_t high);
    OstrelItemInit(const OstrelItemInit&) = default;
    OstrelItemInit(OstrelItemInit&&) noexcept = default;
    OstrelItemInit& operator=(const OstrelItemInit&) = default;
    OstrelItemInit& operator=(OstrelItemInit&&) noexcept = default;
    virtual ~OstrelItemInit();

    // How many elements the item gives: the numbers of a range, else 1.
    uint64_t elementcount() const;
    // The key of the item's element at that index; the item's own key for any other item.
    std::string elementkey(uint64_t index) const;
    // The text of the range's number at that index.
    std::string numbertext(uint64_t index) const;

    std::string key;
    ExpressionPtr value;
    bool isnumberrange = false;
    int64_t firstposition = 0;
    int64_t low = 0;
    int64_t high = 0;
};

// Vector and structure initialisers. The item values are no children, so
// prepare and the tree walks do not visit them.
class OstrelCollectionInit : public OstrelExpressionBase {
public:
    OstrelCollectionInit(std::vector<OstrelItemInit> items, ObjectKind kind);
    ~OstrelCollectionInit() override;
    OSTREL_NODE_OPERATIONS

    // The elements all items give together.
    uint64_t elementcount() const;

    ObjectKind kind;  // kindvector or kindstructure
    std::vector<OstrelItemInit> items;
};

// False for an empty pointer and for a variable reference; true for every other node.
bool isnotvariablereference(const ExpressionPtr& node);

}  // namespace ostrel
