// The two engines behind the operators: evaluatearithmetic (arithmetic and bit operators on
// two values, also used by compound assignment and postfix ++/--) and evaluatecomparison
// (ordering and equality, also used by switch ranges). Operators are TokenType codes: '+',
// '-', '*', '/', '%', '&', '|', '^', token::shiftleft, token::shiftright; '<', '>',
// token::equal, token::notequal.
#pragma once

#include <string>
#include <typeinfo>

#include "engine/syntax/expressionbase.h"
#include "engine/syntax/expressionnodes.h"
#include "engine/syntax/tokentype.h"

namespace ostrel {

// Two longs give 64-bit integer arithmetic that falls back to a double on overflow or an
// inexact division; anything else is computed in doubles and an integral result comes back as
// a long. Both values are normalised in place first. Errors about the left operand or the
// operation are raised at node, those about the right operand at rightnode (node when null).
// Empty when either value is empty.
OstrelObjectPtr evaluatearithmetic(TokenType op, const OstrelObjectPtr& left,
                                   const OstrelObjectPtr& right, const OstrelExpressionBase& node,
                                   const OstrelExpressionBase* rightnode,
                                   OstrelContextBase& context);

// target = target op right, written into the target's own text when the target is a plain,
// changeable simple value, both are longs and the result stays a long (op '+', '-' or '*'):
// what assigning evaluatearithmetic's result would give, without making that value. False,
// with nothing changed but the normalisation of both values, when the general path must run.
bool arithmeticinplace(TokenType op, const OstrelObjectPtr& target, const OstrelObjectPtr& right);
// arithmeticinplace for a target and a right side that both hold whole numbers already (see
// readheldlong): neither is normalised, so it may be asked before anything has decided that
// the two are numbers. False, with nothing changed, for anything else.
bool heldlongsinplace(TokenType op, const OstrelObjectPtr& target, const OstrelObjectPtr& right);

// Whether the operator only reads its operands (the comparisons and the arithmetic and bit
// operators): they are not changed, and nothing of them is handed on.
bool readsoperandsonly(TokenType op);

// The name of s.name when it is a constant, non-empty name and s is there: the shape of a member
// read that may look into its owner where it is. Null for s{expression}. Inline: every such
// read of an operator asks.
inline const std::string* constantmembername(const OstrelStructureMemberReference& read) {
    if (!read.member || !read.structure) return nullptr;
    // Named first: typeid of a smart pointer's target would read as an expression with effects.
    const OstrelExpressionBase& member = *read.member;
    if (typeid(member) != typeid(OstrelConstValue)) return nullptr;
    const std::string& name = static_cast<const OstrelConstValue&>(member).text;
    return name.empty() ? nullptr : &name;
}

// Numbers compare by value (as longs unless one is a double), anything else by its text
// byte for byte; orderings need simple values. With orequal, '<' and '>' mean "<=" and ">=".
bool evaluatecomparison(const OstrelObjectPtr& left, TokenType op, bool orequal,
                        const OstrelObjectPtr& right, const OstrelExpressionBase& node,
                        OstrelContextBase& context);

}  // namespace ostrel
