// Construction, children and accessors of the expression nodes.
#include "engine/syntax/expressionnodes.h"

#include "utility/numbertext.h"

namespace ostrel {

// OstrelFunctionCall

OstrelFunctionCall::OstrelFunctionCall(std::string functionname, ExpressionList callarguments)
    : name(std::move(functionname)), arguments(std::move(callarguments)) {}

// Each argument goes through releaselater, which empties the pointer here, so the vector destroyed
// afterwards holds only null entries and starts no further nested destruction.
OstrelFunctionCall::~OstrelFunctionCall() {
    releaselater(arguments);
}

std::string OstrelFunctionCall::getclassname() const {
    return "OstrelFunctionCall";
}

// Copies the pointers, not the nodes: the caller shares the arguments, and whatever the list held
// before is replaced.
int32_t OstrelFunctionCall::getchildren(ExpressionList& children) const {
    children = arguments;
    return static_cast<int32_t>(children.size());
}

// Builds a placeholder signature from the number of arguments alone: f with three arguments gives
// "f(a,b,c)", with none "f()". The argument expressions themselves do not appear.
std::string OstrelFunctionCall::signaturetext() const {
    std::string text = name + "(";
    const size_t count = arguments.size();
    // The letters run out at 'z', so the loop stops after 26 arguments; a call with 27 or more
    // ends in "z,...)".
    for (size_t i = 0; i < count && i < 26; ++i) {
        if (i > 0) text += ',';
        text += static_cast<char>('a' + i);
    }
    if (count > 26) text += ",...";
    text += ')';
    return text;
}

// OstrelUnaryExpression

OstrelUnaryExpression::OstrelUnaryExpression(TokenType code, ExpressionPtr operandnode)
    : op(code), operand(std::move(operandnode)) {}

OstrelUnaryExpression::~OstrelUnaryExpression() {
    releaselater(operand);
}

std::string OstrelUnaryExpression::getclassname() const {
    return "OstrelUnaryExpression";
}

// The list gets exactly one entry even if the operand is null, so the count stays fixed and
// walkers must test the entry.
int32_t OstrelUnaryExpression::getchildren(ExpressionList& children) const {
    children.assign(1, operand);
    return 1;
}

// OstrelTypeCastExpression

OstrelTypeCastExpression::OstrelTypeCastExpression(std::string type, ExpressionPtr operandnode)
    : typename_(std::move(type)), operand(std::move(operandnode)) {}

OstrelTypeCastExpression::~OstrelTypeCastExpression() {
    releaselater(operand);
}

std::string OstrelTypeCastExpression::getclassname() const {
    return "OstrelTypeCastExpression";
}

int32_t OstrelTypeCastExpression::getchildren(ExpressionList& children) const {
    children.assign(1, operand);
    return 1;
}

// OstrelBinaryExpression

OstrelBinaryExpression::OstrelBinaryExpression(TokenType code, ExpressionPtr left,
                                               ExpressionPtr right)
    : op(code), leftoperand(std::move(left)), rightoperand(std::move(right)) {}

// A long chain such as a+b+c+d nests one operator inside the next, so plain member destruction
// would recurse once per operator. releaselater puts children beyond its depth limit on a pending
// list instead.
OstrelBinaryExpression::~OstrelBinaryExpression() {
    releaselater(rightoperand);
    releaselater(leftoperand);
}

std::string OstrelBinaryExpression::getclassname() const {
    return "OstrelBinaryExpression";
}

// Left comes before right, and preparechildren visits them in that order.
int32_t OstrelBinaryExpression::getchildren(ExpressionList& children) const {
    children.assign({leftoperand, rightoperand});
    return 2;
}

// OstrelAssignmentExpression

OstrelAssignmentExpression::OstrelAssignmentExpression(TokenType code, ExpressionPtr target,
                                                       ExpressionPtr value)
    : op(code), lvaluenode(std::move(target)), rightoperand(std::move(value)) {}

OstrelAssignmentExpression::~OstrelAssignmentExpression() {
    releaselater(rightoperand);
    releaselater(lvaluenode);
}

std::string OstrelAssignmentExpression::getclassname() const {
    return "OstrelAssignmentExpression";
}

// The target is reported as an ordinary child ahead of the value, so a walk through the children
// reaches both sides.
int32_t OstrelAssignmentExpression::getchildren(ExpressionList& children) const {
    children.assign({lvaluenode, rightoperand});
    return 2;
}

// OstrelConstValue, OstrelConstNull, OstrelVariableReference

OstrelConstValue::OstrelConstValue(std::string constanttext) : text(std::move(constanttext)) {}

std::string OstrelConstValue::getclassname() const {
    return "OstrelConstValue";
}

// A leaf still has to clear the list, because callers may pass one that holds the children of
// another node.
int32_t OstrelConstValue::getchildren(ExpressionList& children) const {
    return nochildren(children);
}

std::string OstrelConstNull::getclassname() const {
    return "OstrelConstNull";
}

int32_t OstrelConstNull::getchildren(ExpressionList& children) const {
    return nochildren(children);
}

OstrelVariableReference::OstrelVariableReference(std::string variablename)
    : name(std::move(variablename)) {}

std::string OstrelVariableReference::getclassname() const {
    return "OstrelVariableReference";
}

int32_t OstrelVariableReference::getchildren(ExpressionList& children) const {
    return nochildren(children);
}

// OstrelPostExpression

OstrelPostExpression::OstrelPostExpression(ExpressionPtr operandnode, TokenType code)
    : operand(std::move(operandnode)), op(code) {}

// Works on an object that already exists instead of on a node, so operand stays null.
OstrelPostExpression::OstrelPostExpression(OstrelObjectPtr object, TokenType code)
    : op(code), lvalueobject(std::move(object)) {}

OstrelPostExpression::~OstrelPostExpression() {
    releaselater(operand);
}

std::string OstrelPostExpression::getclassname() const {
    return "OstrelPostExpression";
}

// For a node built from an object the single entry is null; the count is 1 all the same.
int32_t OstrelPostExpression::getchildren(ExpressionList& children) const {
    children.assign(1, operand);
    return 1;
}

// OstrelStructureMemberReference

OstrelStructureMemberReference::OstrelStructureMemberReference(ExpressionPtr structurenode,
                                                               std::string membername)
    : structure(std::move(structurenode)),
      member(std::make_shared<OstrelConstValue>(std::move(membername))) {}

// Takes the member as a node of its own. The overload with a name wraps that name in an
// OstrelConstValue, so both forms store the member as a node and the other methods need no
// distinction.
OstrelStructureMemberReference::OstrelStructureMemberReference(ExpressionPtr structurenode,
                                                               ExpressionPtr membernode)
    : structure(std::move(structurenode)), member(std::move(membernode)) {}

OstrelStructureMemberReference::~OstrelStructureMemberReference() {
    releaselater(member);
    releaselater(structure);
}

std::string OstrelStructureMemberReference::getclassname() const {
    return "OstrelStructureMemberReference";
}

// The member comes before the structure, the reverse of the constructor's order; code that picks
// children by index depends on this.
int32_t OstrelStructureMemberReference::getchildren(ExpressionList& children) const {
    children.assign({member, structure});
    return 2;
}

// OstrelVectorReference

OstrelVectorReference::OstrelVectorReference(ExpressionPtr vectornode, ExpressionPtr indexnode)
    : vector(std::move(vectornode)), index(std::move(indexnode)) {}

OstrelVectorReference::~OstrelVectorReference() {
    releaselater(index);
    releaselater(vector);
}

std::string OstrelVectorReference::getclassname() const {
    return "OstrelVectorReference";
}

// As with a structure member, the inner part leads: entry 0 is the index and entry 1 the vector.
int32_t OstrelVectorReference::getchildren(ExpressionList& children) const {
    children.assign({index, vector});
    return 2;
}

// OstrelItemInit and OstrelCollectionInit

OstrelItemInit::OstrelItemInit(std::string itemkey, ExpressionPtr itemvalue)
    : key(std::move(itemkey)), value(std::move(itemvalue)) {}

// An item does not pass its value to releaselater; the collection's destructor does so for the
// items it holds.
OstrelItemInit::~OstrelItemInit() = default;

// Stores a whole range as one item without a value node, so its size costs no memory. With
// firstposition 3, low 10 and high 12 it stands for the keys 3, 4, 5 and the numbers 10, 11, 12.
// The bounds are taken unchecked, so low must not exceed high.
OstrelItemInit OstrelItemInit::numberrange(int64_t firstposition, int64_t low, int64_t high) {
    OstrelItemInit item(vivuzaderez::hugeval2str(firstposition), nullptr);
    item.isnumberrange = true;
    item.firstposition = firstposition;
    item.low = low;
    item.high = high;
    return item;
}

uint64_t OstrelItemInit::elementcount() const {
    // Counted unsigned: the span of two 64-bit values may not fit a signed one.
    if (!isnumberrange) return 1;
    // Both ends count: -2 to 3 gives 3 - (-2) + 1 = 6, and equal bounds give 1.
    return static_cast<uint64_t>(high) - static_cast<uint64_t>(low) + 1;
}

// For a single item the index is ignored. For a range it counts from 0 and is not checked against
// elementcount.
std::string OstrelItemInit::elementkey(uint64_t index) const {
    if (!isnumberrange) return key;
    // The sum is formed unsigned because signed overflow is undefined; negative starts still come
    // out right, as -1 with index 2 wraps round to 1.
    return vivuzaderez::hugeval2str(
        static_cast<int64_t>(static_cast<uint64_t>(firstposition) + index));
}

// Reads low without testing isnumberrange, so it is meant for range items only; index 2 of a range
// from 10 gives "12".
std::string OstrelItemInit::numbertext(uint64_t index) const {
    return vivuzaderez::hugeval2str(static_cast<int64_t>(static_cast<uint64_t>(low) + index));
}

OstrelCollectionInit::OstrelCollectionInit(std::vector<OstrelItemInit> inititems,
                                           ObjectKind objectkind)
    : kind(objectkind), items(std::move(inititems)) {}

// Range items have a null value, which releaselater skips.
OstrelCollectionInit::~OstrelCollectionInit() {
    for (OstrelItemInit& item : items) releaselater(item.value);
}

// Counts elements, not items: one single item and a range from 1 to 5 make 6, though the vector
// holds two entries.
uint64_t OstrelCollectionInit::elementcount() const {
    uint64_t count = 0;
    for (const OstrelItemInit& item : items) count += item.elementcount();
    return count;
}

std::string OstrelCollectionInit::getclassname() const {
    return "OstrelCollectionInit";
}

// The item values are not reported, so a walk that relies on getchildren, such as preparechildren,
// ends at this node.
int32_t OstrelCollectionInit::getchildren(ExpressionList& children) const {
    return nochildren(children);
}

// A null node also gives false, so false alone does not prove that there is a variable reference.
bool isnotvariablereference(const ExpressionPtr& node) {
    return node && dynamic_cast<const OstrelVariableReference*>(node.get()) == nullptr;
}

}  // namespace ostrel
