// Operators and casts: the binary, unary and cast nodes, and the arithmetic and comparison
// engines they share with assignment, postfix operations and switch.
//
// Values are texts with a type tag, so every operator first decides from tag and text whether
// it has numbers in hand. Integer arithmetic never overflows silently and never traps: sums,
// differences and products that leave the 64-bit range, and the one quotient that does
// (INT64_MIN / -1), become doubles; shifts work on the unsigned bit pattern.
#include "engine/interpreter/evaloperators.h"

#include <cstdint>
#include <string>
#include <typeinfo>
#include <utility>

#include "engine/interpreter/builtinfunctions.h"
#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/runscript.h"
#include "engine/interpreter/typedvalues.h"
#include "engine/syntax/expressionnodes.h"
#include "engine/values/casts.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/numbertexts.h"
#include "engine/values/object.h"
#include "engine/values/simplevalues.h"
#include "utility/numbertext.h"
#include "utility/translatable.h"

namespace ostrel {

namespace {

using vivuzaderez::TranslatableText;

// The whole number test of the operators in one read, for the common case: a simple value
// over a plain text, untagged or tagged long, with the canonical decimal text. Such a value
// passes isnumber() and islong(), fails isdouble(), and every general read gives this very
// number; so where this answers, the general tests and reads (each parsing the text again)
// may be skipped. False leaves them to decide.
bool readcanonicaloperand(const OstrelObject& value, int64_t& result) {
    if (value.readheldlong(result)) return true;
    if (!value.isplaintext()) return false;
    const ValueTypeTag tag = value.plaintag();
    std::string storage;
    return (tag == typetagnone || tag == typetaglong) &&
           readcanonicallong(value.plaintextref(storage), result);
}

bool readlongtext(const std::string& text, int64_t& result) {
    return readcanonicallong(text, result) || vivuzaderez::parseint64(text, result);
}

bool readlongoperand(const OstrelObject& value, int64_t& result) {
    if (value.isplaintext()) {
        std::string storage;
        return value.knownlong(result) || readlongtext(value.plaintextref(storage), result);
    }
    return readlongtext(value.tostring(), result);
}

bool readlongcompared(const OstrelObjectPtr& value, int64_t& result, std::string& error) {
    std::string storage;
    const bool canonical =
        value->isplaintext()
            ? value->knownlong(result) || readcanonicallong(value->plaintextref(storage), result)
            : readcanonicallong(value->tostring(), result);
    return canonical || valuetolong(value, result, error);
}

[[noreturn]] void raisedivisionbyzero(const OstrelExpressionBase& node, OstrelContextBase& context,
                                      bool fatal) {
    node.raiseerror(&context, TranslatableText("division by", "interpreter") + " 0", fatal);
}

// comparelongs, comparedoubles and comparetexts in one: longs as signed integers, doubles by
// the IEEE operators (with a NaN everything but "!=" is false), texts by std::string, which
// orders unsigned bytes with a prefix before the longer text.
template <class Value>
[[gnu::always_inline]] inline bool comparevalues(const Value& left, TokenType op, bool orequal,
                                                 const Value& right,
                                                 const OstrelExpressionBase& node,
                                                 OstrelContextBase& context, const char* illegal) {
    switch (op) {
    case '<': return orequal ? left <= right : left < right;
    case '>': return orequal ? left >= right : left > right;
    case token::equal: return left == right;
    case token::notequal: return left != right;
    default: node.raiseerror(&context, illegal, true);
    }
}

constexpr const char* illegalnumbercompare = "illegal number compare operator";

// The sum, difference or product of two longs when it stays a long; false for any other
// operator and on overflow, which the general path turns into a double.
inline bool longresult(int64_t left, TokenType op, int64_t right, int64_t& value) {
    switch (op) {
    case '+': return !__builtin_add_overflow(left, right, &value);
    case '-': return !__builtin_sub_overflow(left, right, &value);
    case '*': return !__builtin_mul_overflow(left, right, &value);
    default: return false;
    }
}

// The result of a long operation when it is a long that needs none of the general path's
// decisions: false on overflow, on a division by zero, for an inexact quotient and for the
// operators that are no arithmetic.
inline bool exactlongresult(int64_t left, TokenType op, int64_t right, int64_t& value) {
    switch (op) {
    case '+':
    case '-':
    case '*': return longresult(left, op, right, value);
    case '/':
        // INT64_MIN / -1 is the one quotient outside the range; computing it would trap.
        if (right == 0 || (right == -1 && left == INT64_MIN) || left % right != 0) return false;
        value = left / right;
        return true;
    case '%':
        if (right == 0) return false;
        if (right == -1) {
            value = 0;
            return true;
        }
        // Floored: the remainder takes the sign of the divisor.
        value = left % right;
        if (value != 0 && ((value < 0) != (right < 0))) value += right;
        return true;
    case '&': value = left & right; return true;
    case '|': value = left | right; return true;
    case '^': value = left ^ right; return true;
    case token::shiftleft: {
        const uint64_t count = static_cast<uint64_t>(right) & 255;
        value = count >= 64 ? 0 : static_cast<int64_t>(static_cast<uint64_t>(left) << count);
        return true;
    }
    case token::shiftright: {
        const uint64_t count = static_cast<uint64_t>(right) & 255;
        value = count >= 64 ? (left < 0 ? -1 : 0) : left >> count;
        return true;
    }
    default: return false;
    }
}

// doubledividend: the dividend was written as a double ("5.0") before normalising made it a
// long; its division by zero is a double division, fatal at the operator, while "3/0.0" stays
// an integer division, catchable at the divisor.
OstrelObjectPtr longarithmetic(int64_t left, TokenType op, int64_t right,
                               const OstrelExpressionBase& node,
                               const OstrelExpressionBase& rightnode, OstrelContextBase& context,
                               bool doubledividend) {
    int64_t value = 0;
    if (exactlongresult(left, op, right, value)) return makelongobject(value);
    switch (op) {
    case '+': return makedoubleobject(static_cast<double>(left) + static_cast<double>(right));
    case '-': return makedoubleobject(static_cast<double>(left) - static_cast<double>(right));
    case '*': return makedoubleobject(static_cast<double>(left) * static_cast<double>(right));
    case '/':
        if (right == 0 && doubledividend) raisedivisionbyzero(node, context, true);
        if (right == 0) raisedivisionbyzero(rightnode, context, false);
        if (right == -1 && left == INT64_MIN) return makedoubleobject(9223372036854775808.0);
        return makenumberobject(static_cast<double>(left) / static_cast<double>(right));
    case '%': raisedivisionbyzero(rightnode, context, false);
    default: node.raiseerror(&context, "invalid number operation", false);
    }
}

OstrelObjectPtr doublearithmetic(double left, TokenType op, double right,
                                 const OstrelExpressionBase& node, OstrelContextBase& context) {
    switch (op) {
    case '%': node.raiseerror(&context, "operator % requires integer numbers", false);
    case '/':
        if (right == 0.0) raisedivisionbyzero(node, context, true);
        return makenumberobject(right == 1.0 ? left : left / right);
    case '*': return makenumberobject(left * right);
    case '+': return makenumberobject(left + right);
    case '-': return makenumberobject(left - right);
    case '&':
    case '^':
    case '|':
    case token::shiftleft:
    case token::shiftright: node.raiseerror(&context, "operation requires integer numbers", false);
    default: node.raiseerror(&context, "invalid number operation", false);
    }
}

// A null or missing operand of a binary operator: '+' reads it as the empty text, "==" and
// "!=" compare it as it is, every other operator refuses it.
[[gnu::noinline]] void checknulloperand(TokenType op, OstrelObjectPtr& value,
                                        const OstrelExpressionBase& operand,
                                        OstrelContextBase& context) {
    if (op == '+') {
        value = makestringobject(std::string(), typetagnone);
    } else if (op != token::equal && op != token::notequal) {
        operand.raiseerror(&context, "value is undefined", false);
    }
}

inline void checkoperand(TokenType op, OstrelObjectPtr& value, const OstrelExpressionBase& operand,
                         OstrelContextBase& context) {
    if (isnullvalue(value)) checknulloperand(op, value, operand, context);
}

// The built-ins that "in" and "=~" borrow their handlers from; a run without them is refused
// at the operand rather than crashing.
const BuiltinFunctions& operatorbuiltins(const OstrelExpressionBase& node,
                                         OstrelContextBase& context) {
    const BuiltinFunctions* builtins = installedbuiltinfunctions();
    if (builtins == nullptr) node.raiseerror(&context, "built-in functions not installed", true);
    return *builtins;
}

bool membership(const OstrelObjectPtr& left, const OstrelObjectPtr& right,
                const OstrelExpressionBase& rightnode, OstrelContextBase& context) {
    std::string error;
    bool found = false;
    const ObjectKind kind = right ? right->getkind() : kindnull;
    if (kind == kindstructure || kind == kindvector) {
        OstrelObjectPtr answer;
        const BuiltinFunctions& builtins = operatorbuiltins(rightnode, context);
        if (!builtins.contains(answer, right, left, kind == kindstructure, error)) {
            rightnode.raiseerror(&context, error, false);
        }
        found = answer && answer->getbool();
    } else if (!isinlist(left ? left->tostring() : std::string(),
                         right ? right->tostring() : std::string(), found, error)) {
        rightnode.raiseerror(&context, error, false);
    }
    return found;
}

OstrelObjectPtr regexmatch(const OstrelObjectPtr& left, const OstrelObjectPtr& right,
                           const OstrelExpressionBase& leftnode, OstrelContextBase& context) {
    OstrelObjectList arguments = {left, right};
    OstrelObjectPtr result;
    std::string error;
    if (!operatorbuiltins(leftnode, context).match(arguments, result, error)) {
        leftnode.raiseerror(&context, error, false);
    }
    return result;
}

// Evaluating a constant node makes a fresh value each time. An operator that only reads its
// operands may read one value kept in the operator node instead, provided nothing the operator
// does changes it: normalising must leave the text as written ("007" would become "7").
OstrelObjectPtr sharedconstant(const ExpressionPtr& operand) {
    const auto* constant = dynamic_cast<const OstrelConstValue*>(operand.get());
    if (constant == nullptr || constant->isbreakable()) return {};
    std::string normalized;
    if (constant->typetag == typetagnone && normalizenumbertextchanges(constant->text, normalized))
        return {};
    OstrelObjectPtr value = makestringobject(constant->text, constant->typetag);
    // Read as a number once, here, rather than by every operator that meets it.
    int64_t number = 0;
    if (value->isplaintext()) value->readlong(number);
    return value;
}

// The operators that compute a number.
bool isarithmetic(TokenType op) {
    switch (op) {
    case '+':
    case '%':
    case '&':
    case '*':
    case '-':
    case '/':
    case '^':
    case '|':
    case token::shiftleft:
    case token::shiftright: return true;
    default: return false;
    }
}

}  // namespace

bool readsoperandsonly(TokenType op) {
    switch (op) {
    case '<':
    case '>':
    case token::equal:
    case token::notequal:
    case token::lessequal:
    case token::greaterequal: return true;
    default: return isarithmetic(op);
    }
}

namespace {

// The hooks and the profile must see the constant node evaluated, so the kept value stands in
// only while nothing is instrumented.
void evaluateoperand(const ExpressionPtr& node, const OstrelObjectPtr& constant,
                     OstrelObjectPtr& value, OstrelContextBase& context) {
    if (constant && !context.isinstrumented()) {
        value = constant;
        return;
    }
    evaluatenode(node, value, context);
}

// The operand whose value an operator may take over for its result, null when neither is
// fresh. The instrumented run takes the plain path, against which the tests compare this one.
[[gnu::always_inline]] inline OstrelObjectPtr* freshoperand(OstrelObjectPtr& left,
                                                            OstrelObjectPtr& right,
                                                            const OstrelContextBase& context) {
    if (context.isinstrumented()) return nullptr;
    // A fresh operand is the result of an inner operation or call, which the operator may
    // overwrite with its own result.
    return isfreshplaintext(left) ? &left : isfreshplaintext(right) ? &right : nullptr;
}

// The long result taken over by the fresh operand, which ends as a new long would be.
void longintooperand(int64_t value, OstrelObjectPtr& fresh, OstrelObjectPtr& result) {
    fresh->assignlong(value);
    fresh->setlvalue(true);
    result = std::move(fresh);
}

// A whole number held in its canonical text (or made by an operation): normalising leaves
// such a value as it is, so an operator may read it without normalising first. "007" and
// "-0" are not read here.
bool readheldlong(const OstrelObject& value, int64_t& result) {
    return value.readheldlong(result);
}

bool readheldlongs(const OstrelObject& left, const OstrelObject& right, int64_t& leftvalue,
                   int64_t& rightvalue) {
    return readheldlong(left, leftvalue) && readheldlong(right, rightvalue);
}

// Two held whole numbers whose result is a whole number: the general path would normalise
// nothing, test nothing else and make this very long, so it is made here at once (into a
// fresh operand where there is one). False leaves everything to the general path, which the
// instrumented run takes, so that the tests compare the two.
bool exactlongoperation(TokenType op, OstrelObjectPtr& left, OstrelObjectPtr& right,
                        OstrelObjectPtr& result, const OstrelContextBase& context) {
    if (context.isinstrumented()) return false;
    int64_t leftvalue = 0;
    int64_t rightvalue = 0;
    int64_t value = 0;
    if (!readheldlongs(*left, *right, leftvalue, rightvalue) ||
        !exactlongresult(leftvalue, op, rightvalue, value)) {
        return false;
    }
    if (OstrelObjectPtr* fresh = freshoperand(left, right, context)) {
        longintooperand(value, *fresh, result);
    } else {
        result = makelongobject(value);
    }
    return true;
}

// Two held whole numbers compared: the general path reads these very numbers and compares
// them as numbers, so the answer is made here at once. False leaves everything to the general
// path, which the instrumented run takes, so that the tests compare the two.
bool heldlongcomparison(const OstrelBinaryExpression& node, const OstrelObjectPtr& left,
                        const OstrelObjectPtr& right, OstrelObjectPtr& result,
                        OstrelContextBase& context) {
    if (context.isinstrumented() || !left || !right) return false;
    int64_t leftvalue = 0;
    int64_t rightvalue = 0;
    if (!readheldlongs(*left, *right, leftvalue, rightvalue)) return false;
    result = makeboolobject(comparevalues(leftvalue, node.compared, node.orequal, rightvalue, node,
                                          context, illegalnumbercompare));
    return true;
}

// A long result written into a fresh operand instead of a new value: a chain such as
// x * a % m then makes one value, not one per operator. The operand ends as a new long would
// be; false (nothing changed) where the general path has something to decide.
bool longintofreshoperand(TokenType op, OstrelObjectPtr& left, OstrelObjectPtr& right,
                          OstrelObjectPtr& result, const OstrelContextBase& context) {
    OstrelObjectPtr* fresh = freshoperand(left, right, context);
    // A dividend written as a double decides how a division by zero fails, before normalising.
    if (fresh == nullptr || (op == '/' && left->isdouble())) return false;
    // What evaluatearithmetic does first, seen in the operands (a variable's "007" becomes "7"):
    // the caller calls this only where the general path would get there.
    left->normalize();
    right->normalize();
    int64_t leftvalue = 0;
    int64_t rightvalue = 0;
    int64_t value = 0;
    if (!readcanonicaloperand(*left, leftvalue) || !readcanonicaloperand(*right, rightvalue) ||
        !exactlongresult(leftvalue, op, rightvalue, value)) {
        return false;
    }
    longintooperand(value, *fresh, result);
    return true;
}

// Whether arithmetic may write into the target in place: a plain text, for an operator whose
// long result stays a long. Leaving the other operators to the general path keeps a double
// dividend's kind.
bool inplacetarget(TokenType op, const OstrelObjectPtr& target, const OstrelObjectPtr& right) {
    if (!target || !right || target->isconst() || !target->isplaintext()) return false;
    return op == '+' || op == '-' || op == '*';
}

// heldlongsinplace for a target that inplacetarget admits.
bool heldlongsinto(TokenType op, OstrelObject& target, const OstrelObject& right) {
    int64_t leftvalue = 0;
    int64_t rightvalue = 0;
    int64_t value = 0;
    if (!readheldlongs(target, right, leftvalue, rightvalue) ||
        !longresult(leftvalue, op, rightvalue, value)) {
        return false;
    }
    target.assignlong(value);
    return true;
}

}  // namespace

bool heldlongsinplace(TokenType op, const OstrelObjectPtr& target, const OstrelObjectPtr& right) {
    return inplacetarget(op, target, right) && heldlongsinto(op, *target, *right);
}

bool arithmeticinplace(TokenType op, const OstrelObjectPtr& target, const OstrelObjectPtr& right) {
    if (!inplacetarget(op, target, right)) return false;
    if (heldlongsinto(op, *target, *right)) return true;
    // What evaluatearithmetic would do first; harmless when the general path follows.
    target->normalize();
    right->normalize();
    int64_t leftvalue = 0;
    int64_t rightvalue = 0;
    int64_t value = 0;
    const auto readlong = [](const OstrelObject& operand, int64_t& result) {
        return readcanonicaloperand(operand, result) ||
               (operand.islong() && readlongoperand(operand, result));
    };
    if (!readlong(*target, leftvalue) || !readlong(*right, rightvalue) ||
        !longresult(leftvalue, op, rightvalue, value)) {
        return false;
    }
    target->assignlong(value);
    return true;
}

OstrelObjectPtr evaluatearithmetic(TokenType op, const OstrelObjectPtr& left,
                                   const OstrelObjectPtr& right, const OstrelExpressionBase& node,
                                   const OstrelExpressionBase* rightnode,
                                   OstrelContextBase& context) {
    if (!left || !right) return {};
    const OstrelExpressionBase& rightplace = rightnode != nullptr ? *rightnode : node;
    const bool doubledividend = op == '/' && left->isdouble();
    left->normalize();
    right->normalize();
    if (left->isnull()) node.raiseerror(&context, "undefined value", false);
    if (right->isnull()) rightplace.raiseerror(&context, "undefined value", false);
    int64_t leftcanonical = 0;
    int64_t rightcanonical = 0;
    if (readcanonicaloperand(*left, leftcanonical) &&
        readcanonicaloperand(*right, rightcanonical)) {
        return longarithmetic(leftcanonical, op, rightcanonical, node, rightplace, context,
                              doubledividend);
    }
    if (left->islong() && right->islong()) {
        int64_t leftvalue = 0;
        int64_t rightvalue = 0;
        if (!readlongoperand(*left, leftvalue) || !readlongoperand(*right, rightvalue)) {
            node.raiseerror(&context, "number expected", false);
        }
        return longarithmetic(leftvalue, op, rightvalue, node, rightplace, context, doubledividend);
    }
    std::string error;
    double leftvalue = 0;
    double rightvalue = 0;
    if (!valuetodouble(left, leftvalue, error)) node.raiseerror(&context, error, false);
    if (!valuetodouble(right, rightvalue, error)) rightplace.raiseerror(&context, error, false);
    return doublearithmetic(leftvalue, op, rightvalue, node, context);
}

bool evaluatecomparison(const OstrelObjectPtr& left, TokenType op, bool orequal,
                        const OstrelObjectPtr& right, const OstrelExpressionBase& node,
                        OstrelContextBase& context) {
    const bool leftnull = isnullvalue(left);
    const bool rightnull = isnullvalue(right);
    if (leftnull || rightnull) {
        if (op == token::equal) return leftnull && rightnull;
        if (op == token::notequal) return !(leftnull && rightnull);
    }
    if (!left || !right) node.raiseerror(&context, "number expected", false);
    int64_t leftcanonical = 0;
    int64_t rightcanonical = 0;
    if (readcanonicaloperand(*left, leftcanonical) &&
        readcanonicaloperand(*right, rightcanonical)) {
        return comparevalues(leftcanonical, op, orequal, rightcanonical, node, context,
                             illegalnumbercompare);
    }
    if (left->isnumber() && right->isnumber()) {
        std::string error;
        if (!left->isdouble() && !right->isdouble()) {
            int64_t leftvalue = 0;
            int64_t rightvalue = 0;
            if (!readlongcompared(left, leftvalue, error) ||
                !readlongcompared(right, rightvalue, error)) {
                node.raiseerror(&context, error, false);
            }
            return comparevalues(leftvalue, op, orequal, rightvalue, node, context,
                                 illegalnumbercompare);
        }
        double leftvalue = 0;
        double rightvalue = 0;
        if (!valuetodouble(left, leftvalue, error) || !valuetodouble(right, rightvalue, error)) {
            node.raiseerror(&context, error, false);
        }
        return comparevalues(leftvalue, op, orequal, rightvalue, node, context,
                             illegalnumbercompare);
    }
    if (op != token::equal && op != token::notequal &&
        (left->getkind() != kindsimple || right->getkind() != kindsimple)) {
        node.raiseerror(&context, "numbers or casted strings expected", false);
    }
    return comparevalues(left->tostring(), op, orequal, right->tostring(), node, context,
                         "illegal string compare operator");
}

namespace {

// The first evaluation of the operator: its operands are checked and its constants kept.
[[gnu::noinline]] void prepareoperands(OstrelBinaryExpression& node, OstrelContextBase& context) {
    if (!node.leftoperand) {
        node.raiseerror(&context, "binary expression missing a value at left side", true);
    }
    if (!node.rightoperand) {
        node.raiseerror(&context, "binary expression missing a value at right side", true);
    }
    if (readsoperandsonly(node.op)) {
        node.leftconstant = sharedconstant(node.leftoperand);
        node.rightconstant = sharedconstant(node.rightoperand);
    }
    node.arithmetic = isarithmetic(node.op);
    switch (node.op) {
    case '<':
    case '>':
    case token::equal:
    case token::notequal: node.compared = node.op; break;
    case token::lessequal:
        node.compared = '<';
        node.orequal = true;
        break;
    case token::greaterequal:
        node.compared = '>';
        node.orequal = true;
        break;
    default: node.compared = 0;
    }
    node.constantsknown = true;
}

// What "&&" and "||" decide from the left operand alone: true, with the result, when the right
// operand is not to be evaluated.
[[gnu::noinline]] bool decidedbyleft(const OstrelBinaryExpression& node,
                                     const OstrelObjectPtr& left, OstrelObjectPtr& result) {
    const bool decided = valueasbool(*node.leftoperand, left);
    if (node.op == token::logicaland && !decided) {
        result = makeboolobject(false);
        return true;
    }
    if (node.op == token::logicalor && decided) {
        result = makeboolobject(true);
        return true;
    }
    return false;
}

// Every operator on two evaluated operands, for all that the shortcut before it leaves.
[[gnu::noinline]] void applyoperator(const OstrelBinaryExpression& node, OstrelObjectPtr& left,
                                     OstrelObjectPtr& right, OstrelObjectPtr& result,
                                     OstrelContextBase& context) {
    const TokenType op = node.op;
    const OstrelExpressionBase* rightnode = node.rightoperand.get();
    if (op == '+' && !(left->isnumber() && right->isnumber())) {
        result = makestringobject(left->tostring() + right->tostring(), typetagstring);
        return;
    }
    if (isarithmetic(op)) {
        if (longintofreshoperand(op, left, right, result, context)) return;
        result = evaluatearithmetic(op, left, right, node, rightnode, context);
        return;
    }
    switch (op) {
    case token::kwin: result = makeboolobject(membership(left, right, *rightnode, context)); return;
    case '<':
    case '>':
    case token::equal:
    case token::notequal:
        result = makeboolobject(evaluatecomparison(left, op, false, right, node, context));
        return;
    case token::lessequal:
        result = makeboolobject(evaluatecomparison(left, '<', true, right, node, context));
        return;
    case token::greaterequal:
        result = makeboolobject(evaluatecomparison(left, '>', true, right, node, context));
        return;
    case token::match: result = regexmatch(left, right, *node.leftoperand, context); return;
    case token::notmatch: {
        const OstrelObjectPtr matched = regexmatch(left, right, *node.leftoperand, context);
        result = makeboolobject(!(matched && matched->getbool()));
        return;
    }
    case token::logicaland:
    case token::logicalor: result = makeboolobject(right->getbool()); return;
    default: node.raisenotimplemented(&context);
    }
}

}  // namespace

// Kept small: the operands, the shortcuts for two held whole numbers, and everything else out
// of line.
void OstrelBinaryExpression::evaluate(OstrelObjectPtr& result, OstrelContextBase& context) {
    if (!constantsknown) prepareoperands(*this, context);
    OstrelObjectPtr left;
    evaluateoperand(leftoperand, leftconstant, left, context);
    checkoperand(op, left, *leftoperand, context);
    if ((op == token::logicaland || op == token::logicalor) && decidedbyleft(*this, left, result)) {
        return;
    }
    OstrelObjectPtr right;
    evaluateoperand(rightoperand, rightconstant, right, context);
    checkoperand(op, right, *rightoperand, context);
    if (arithmetic) {
        if (exactlongoperation(op, left, right, result, context)) return;
    } else if (compared != 0 && heldlongcomparison(*this, left, right, result, context)) {
        return;
    }
    applyoperator(*this, left, right, result, context);
}

bool OstrelBinaryExpression::evaluatetruth(bool& truth, OstrelContextBase& context) {
    // Before the first evaluation the general path prepares the node (and raises a missing
    // operand's error); only a comparison has a truth of its own.
    if (!constantsknown || compared == 0) return false;
    OstrelObjectPtr left;
    evaluateoperand(leftoperand, leftconstant, left, context);
    checkoperand(op, left, *leftoperand, context);
    OstrelObjectPtr right;
    evaluateoperand(rightoperand, rightconstant, right, context);
    // Two held whole numbers compare as numbers, which is where the general path ends too.
    int64_t leftvalue = 0;
    int64_t rightvalue = 0;
    if (left && right && readheldlongs(*left, *right, leftvalue, rightvalue)) {
        truth = comparevalues(leftvalue, compared, orequal, rightvalue, *this, context,
                              illegalnumbercompare);
        return true;
    }
    checkoperand(op, right, *rightoperand, context);
    truth = evaluatecomparison(left, compared, orequal, right, *this, context);
    return true;
}

// Negation works on the number's text: "-5" loses its sign, "5" gains one, and zero stays
// unsigned.
void OstrelUnaryExpression::evaluate(OstrelObjectPtr& result, OstrelContextBase& context) {
    if (!operand) raiseerror(&context, "factor missing in expression", false);
    OstrelObjectPtr value;
    evaluatenode(operand, value, context);
    if (isnullvalue(value) || (op != '!' && !value->isnumber())) {
        operand->raiseerror(&context, "number required", false);
    }
    switch (op) {
    case '-': {
        value->normalize();
        std::string text = value->tostring();
        if (!text.empty()) {
            if (text[0] == '-') {
                text.erase(0, 1);
            } else if (value->isdouble() ? valuetodoubleorzero(value) != 0.0 : text != "0") {
                text.insert(0, 1, '-');
            }
        }
        result = makestringobject(std::move(text), typetagnone);
        return;
    }
    case '!': result = makeboolobject(!valueasbool(*this, value)); return;
    case '~':
        value->normalize();
        result = makelongobject(~valueaslong(*this, value));
        return;
    default: return;
    }
}

void OstrelTypeCastExpression::evaluate(OstrelObjectPtr& result, OstrelContextBase& context) {
    // A cast without an operand casts 0; the constant is made once and kept.
    if (!operand) {
        auto zero = std::make_shared<OstrelConstValue>("0");
        zero->position = position;
        operand = std::move(zero);
    }
    OstrelObjectPtr value;
    evaluatenode(operand, value, context);
    if (!value) operand->raiseerror(&context, "number required", true);
    if (typename_ == "string") {
        result = makestringobject(value->tostring(), typetagstring);
    } else if (typename_ == "double" || typename_ == "float") {
        result = withtypetag(makenumberobject(valueasdouble(*this, value)), typetagdouble);
    } else if (typename_ == "int" || typename_ == "long") {
        result = withtypetag(makelongobject(valueaslong(*this, value)), typetaglong);
    } else if (typename_ == "structure") {
        result = valueasstructure(*this, value);
    } else if (typename_ == "vector") {
        result = valueasvector(*this, value);
    } else {
        raisenotimplemented(&context);
    }
}

}  // namespace ostrel
