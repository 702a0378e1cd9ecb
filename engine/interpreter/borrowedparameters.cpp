// Binding a by-value structure parameter to the caller's own value, without the copy.
#include "engine/interpreter/borrowedparameters.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_set>
#include <vector>

#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/evaloperators.h"
#include "engine/interpreter/treewalk.h"
#include "engine/syntax/expressionnodes.h"
#include "engine/syntax/statementnodes.h"
#include "engine/values/factories.h"
#include "engine/values/structurehandler.h"

namespace ostrel {

namespace {

constexpr size_t maxborrowed = 32;

// The by-value parameters a call could bind without the copy: the first 32. (A script may
// not repeat a parameter's name.)
uint32_t candidateparameters(const UserFunction& function) {
    uint32_t candidates = 0;
    const size_t count = std::min(function.parameters.size(), maxborrowed);
    for (size_t i = 0; i < count; ++i) {
        if (i >= function.byreference.size() || !function.byreference[i]) candidates |= 1u << i;
    }
    return candidates;
}

int parameterindex(const UserFunction& function, const std::string& name) {
    for (size_t i = 0; i < function.parameters.size() && i < maxborrowed; ++i) {
        if (function.parameters[i] == name) return static_cast<int>(i);
    }
    return -1;
}

// s.name with a constant name and a variable as s: the one way a borrowed parameter is read.
bool ispeekablememberread(const OstrelStructureMemberReference& read) {
    return constantmembername(read) != nullptr &&
           typeid(*read.structure) == typeid(OstrelVariableReference);
}

// The nodes that change nothing and hand out nothing they read. Variables are not among them:
// a parameter may be read only as the owner of a member an operator reads, and any other
// variable may be a live one, whose read runs code.
bool changesnothing(const std::type_info& type) {
    return type == typeid(OstrelStatements) || type == typeid(OstrelFunctionReturn) ||
           type == typeid(OstrelIfThenElse) || type == typeid(OstrelUnaryExpression) ||
           type == typeid(OstrelConstValue) || type == typeid(OstrelConstNull);
}

}  // namespace

uint32_t findborrowableparameters(const UserFunction& function) {
    if (!function.body || function.variadic) return 0;
    const uint32_t candidates = candidateparameters(function);
    if (candidates == 0) return 0;
    // The parameter references that own a member an operator reads (marked so by the prepare
    // pass, which every body has had before its first call); the walk meets each member before
    // its owner.
    std::unordered_set<const OstrelExpressionBase*> owners;
    std::vector<OstrelStructureMemberReference*> reads;
    uint32_t read = 0;
    const bool pure = walktree(function.body, [&](const ExpressionPtr& node) {
        const std::type_info& type = typeid(*node);
        if (type == typeid(OstrelBinaryExpression)) {
            const TokenType op = static_cast<const OstrelBinaryExpression&>(*node).op;
            return readsoperandsonly(op) || op == token::logicaland || op == token::logicalor;
        }
        if (type == typeid(OstrelStructureMemberReference)) {
            auto& member = static_cast<OstrelStructureMemberReference&>(*node);
            if (member.readonly && ispeekablememberread(member)) {
                owners.insert(member.structure.get());
                reads.push_back(&member);
            }
            return true;
        }
        if (type == typeid(OstrelVariableReference)) {
            const int index =
                parameterindex(function, static_cast<const OstrelVariableReference&>(*node).name);
            if (index < 0 || owners.count(node.get()) == 0) return false;
            read |= 1u << index;
            return true;
        }
        return changesnothing(type);
    });
    if (!pure) return 0;
    for (OstrelStructureMemberReference* member : reads) member->ownermaybeborrowed = true;
    return read & candidates;
}

bool borrowparameter(OstrelContextBase& context, const std::string& name, size_t index,
                     OstrelObjectPtr& value, uint32_t borrowable, uint32_t* markedstamp) {
    if (index >= maxborrowed || (borrowable & (1u << index)) == 0 || !value ||
        value->hasinlinedata() || context.isinstrumented()) {
        return false;
    }
    const OstrelDataHandler* handler = value->getdatahandler().get();
    // Only where the copy would share the members: then it could not have failed either.
    if (handler == nullptr || typeid(*handler) != typeid(OstrelObjectStructureHandler) ||
        !static_cast<const OstrelObjectStructureHandler*>(handler)->copiesbysharing()) {
        return false;
    }
    OstrelScope& scope = context.currentscope();
    // The call has just pushed the scope and binds one variable per parameter in order, and a
    // script never repeats a parameter's name: anything else there takes the ordinary way.
    if (scope.variables.size() != index) return false;
    // Neither named nor marked: the value stays the caller's as it was.
    scope.variables.add(name, std::move(value));
    scope.borrowed |= 1u << index;
    context.markboundvariablechanged(name, markedstamp);
    return true;
}

void ownborrowedparameter(const OstrelVariableReference& parameter, OstrelContextBase& context) {
    OstrelScope* scope = context.findfunctionscope();
    if (scope == nullptr || scope->borrowed == 0) return;
    const size_t position = scope->variables.position(parameter.name);
    if (position >= maxborrowed || (scope->borrowed & (1u << position)) == 0) return;
    scope->borrowed &= ~(1u << position);
    OstrelObjectPtr& slot = scope->variables.valueat(position);
    OstrelObjectPtr copy = takervalueobject(OstrelObjectPtr(slot));
    copy->setname(parameter.name);
    copy->setlvalue(true);
    slot = std::move(copy);
}

}  // namespace ostrel
