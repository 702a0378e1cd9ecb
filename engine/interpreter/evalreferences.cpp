// References, assignment and initialisers: constants, variables, structure members, vector
// elements, the assignment operators and the vector and structure literals.
//
// A reference yields the referenced object itself, flagged as an l-value, so that whoever
// holds it (an assignment, a reference parameter, a postfix operation) changes the variable,
// member or element in place. Member and element references create what they name.
#include <charconv>
#include <iterator>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>

#include "engine/interpreter/borrowedparameters.h"
#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/evaloperators.h"
#include "engine/interpreter/runscript.h"
#include "engine/syntax/expressionnodes.h"
#include "engine/values/constants.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/memberstore.h"
#include "engine/values/numbertexts.h"
#include "engine/values/object.h"
#include "engine/values/simplevalues.h"
#include "engine/values/structurehandler.h"
#include "engine/values/vectorhandler.h"
#include "utility/translatable.h"

namespace ostrel {

namespace {

// The variable a value belongs to: its name up to the first '.' or '['.
std::string_view variablepart(const std::string& name) {
    return std::string_view(name).substr(0, name.find_first_of(".["));
}

TokenType arithmeticofassignment(TokenType op) {
    switch (op) {
    case token::subassign: return '-';
    case token::mulassign: return '*';
    case token::divassign: return '/';
    case token::modassign: return '%';
    case token::orassign: return '|';
    case token::andassign: return '&';
    case token::xorassign: return '^';
    case token::shiftleftassign: return token::shiftleft;
    case token::shiftrightassign: return token::shiftright;
    default: return 0;
    }
}

// A collection that is neither vector nor structure becomes one in place: a vector when the
// index reads as an integer, a structure otherwise. Only a value without content is turned
// over; a text with content would be lost on a mere read, so it is refused.
void makecollection(OstrelObject& collection, const std::string& index,
                    const OstrelExpressionBase& collectionnode, OstrelContextBase& context) {
    if (!collection.isnull() && !collection.tostring().empty()) {
        collectionnode.raiseerror(&context, "vector variable expected", false);
    }
    std::string error;
    if (!collection.assign(makeemptyobject(islongtext(index) ? kindvector : kindstructure),
                           error)) {
        collectionnode.raiseerror(&context, error, false);
    }
}

// Names a member or an element after its owner: "a.b", "a[3]". A part read again usually has
// its name already, so the name is only built when it differs.
void namepart(OstrelObject& part, const std::string& owner, char separator, std::string_view key,
              std::string_view closing) {
    const std::string& name = part.getname();
    const size_t size = owner.size() + 1 + key.size() + closing.size();
    if (name.size() == size && name.starts_with(owner) && name[owner.size()] == separator &&
        name.compare(owner.size() + 1, key.size(), key) == 0 && name.ends_with(closing)) {
        return;
    }
    std::string built;
    built.reserve(size);
    built.append(owner).append(1, separator).append(key).append(closing);
    part.setname(std::move(built));
}

// Appends the text to a plain text value in place, typed by its content: what assigning the
// concatenation would give, without copying the text built so far, so that building a text
// piece by piece stays linear. False (nothing done) for any other target.
bool appendtext(OstrelObject& target, const OstrelObject& addition) {
    if (target.isconst() || !target.isplaintext()) return false;
    std::string tail = addition.tostring();
    std::string text = target.takeplaintext();
    text += tail;
    target.assignplaintext(std::move(text), typetagnone);
    return true;
}

// A vector is not grown past maxvectorgrowth elements by an index: a script cannot make the
// process allocate gigabytes with one read.
void refusegrowth(const OstrelObject& vector, int64_t position,
                  const OstrelExpressionBase& indexnode, OstrelContextBase& context) {
    int64_t size = 0;
    std::string error;
    if (vector.vectorsize(size, error) && position < size) return;
    indexnode.raiseerror(&context, "vector index too large", false);
}

// The element at the position, created when the vector grows to it; an error at the index
// for a negative position and one past the growth limit.
void accesselementat(OstrelObject& vector, int64_t position, const OstrelExpressionBase& indexnode,
                     OstrelObjectPtr& result, OstrelContextBase& context) {
    if (position < 0) {
        indexnode.raiseerror(&context, "vector index must be a positive number", false);
    }
    if (position >= maxvectorgrowth) refusegrowth(vector, position, indexnode, context);
    std::string error;
    if (!vector.accessvectorelement(position, result, error) || !result) {
        indexnode.raiseerror(&context, error, false);
    }
}

// A member or element that an operator may read where it is: anything but a missing part, a
// null value, a live text, or a number text that the operator would bring into its canonical
// form in place (which must not reach a value that shares the part). Null sends the read the
// general way, which takes the owner's data for its own first.
bool isreadablepart(const OstrelObject& part) {
    if (part.isnull()) return false;
    if (part.getkind() != kindsimple) return true;
    if (!part.isplaintext()) return false;
    int64_t number = 0;
    if (part.plaintag() != typetagnone || part.readlong(number)) return true;
    std::string storage;
    std::string normalized;
    return !normalizenumbertextchanges(part.plaintextref(storage), normalized);
}

// The part into result when it is readable where it is; else false with result empty.
bool takereadablepart(OstrelObjectPtr&& part, OstrelObjectPtr& result) {
    if (part && isreadablepart(*part)) {
        result = std::move(part);
        return true;
    }
    result.reset();
    return false;
}

bool peekmember(const OstrelObject& owner, const std::string& name, OstrelObjectPtr& result,
                uint32_t& hint) {
    if (owner.hasinlinedata()) return false;
    const OstrelDataHandler* handler = owner.getdatahandler().get();
    if (handler == nullptr || typeid(*handler) != typeid(OstrelObjectStructureHandler))
        return false;
    return takereadablepart(
        static_cast<const OstrelObjectStructureHandler*>(handler)->peekmember(name, hint), result);
}

bool peekmember(const OstrelObject& owner, const std::string& name, OstrelObjectPtr& result) {
    uint32_t anywhere = UINT32_MAX;
    return peekmember(owner, name, result, anywhere);
}

bool peekelement(const OstrelObject& owner, int64_t position, OstrelObjectPtr& result) {
    if (owner.hasinlinedata()) return false;
    const OstrelDataHandler* handler = owner.getdatahandler().get();
    if (handler == nullptr || typeid(*handler) != typeid(OstrelObjectVectorHandler)) return false;
    return takereadablepart(
        static_cast<const OstrelObjectVectorHandler*>(handler)->peekelement(position), result);
}

// Whether a part read where it is may go without its name: the operator that reads it only
// reads its value and drops it, and neither reads nor hands on the name. The hooks and the
// profile show what they are given, so the instrumented run names it as any other read does.
bool namelessread(const OstrelContextBase& context) {
    return !context.isinstrumented();
}

// A part peeked for an operator becomes the l-value any read gives; true when it may stay
// without a name, which ends the read.
bool endsnamelessread(OstrelObject& part, const OstrelContextBase& context) {
    if (!namelessread(context)) return false;
    part.setlvalue(true);
    return true;
}

// The name of a member: a constant name (s.name) is read where it stands, without making a
// value and a text for it on each access, while nothing is instrumented (the hooks and the
// profile must see the constant node evaluated). Any other name is evaluated into storage.
const std::string& membernameof(const ExpressionPtr& member, std::string& storage,
                                OstrelContextBase& context) {
    if (!context.isinstrumented() && typeid(*member) == typeid(OstrelConstValue))
        return static_cast<const OstrelConstValue&>(*member).text;
    OstrelObjectPtr key;
    evaluatenode(member, key, context);
    storage = key ? key->tostring() : std::string();
    return storage;
}

}  // namespace

void OstrelConstValue::evaluate(OstrelObjectPtr& result, OstrelContextBase& /*context*/) {
    result = makestringobject(text, typetag);
}

void OstrelConstNull::evaluate(OstrelObjectPtr& result, OstrelContextBase& /*context*/) {
    result = makenullobject();
}

namespace {

// A name that no variable has: a constant's value, read-only, or the error. Out of line, so
// that the read of a variable, which nearly every expression makes, stays small.
[[gnu::noinline]] void readconstant(const OstrelVariableReference& node, OstrelObjectPtr& result,
                                    OstrelContextBase& context) {
    const std::string& name = node.name;
    // Variables hide constants of the same name; constants are read-only.
    if ((context.existsconstant(name) && context.getconstantvalue(name, result) && result) ||
        (existsbuiltinconstant(name) && getbuiltinconstant(name, result))) {
        result->setconst(true);
        return;
    }
    node.raiseerror(
        &context,
        vivuzaderez::TranslatableText("variable not defined", "interpreter") + ": " + name, true);
}

// What reading a variable leaves in its object besides: a name (an object bound without one
// takes the variable's) and the l-value flag.
void notevariableread(OstrelObject& variable, const std::string& name) {
    if (!variable.hasname()) variable.setname(name);
    variable.setlvalue(true);
}

// The object of a variable that a table holds, when the node is a variable reference: what
// evaluating the node gives, without a reference of its own, which a caller that only peeks
// into it before anything else runs does not need. Null for anything else (a constant, a live
// variable, another node, a stack nearly used up): the caller evaluates the node then.
// The object is neither named nor flagged as a read of the variable would: a peek hands nothing
// on, and a by-value parameter may hold the caller's own value (see borrowedparameters.h),
// which must stay as the caller has it.
OstrelObject* heldvariable(const ExpressionPtr& node, OstrelContextBase& context) {
    if (typeid(*node) != typeid(OstrelVariableReference) || isstacknearlyfull()) return nullptr;
    auto& reference = static_cast<OstrelVariableReference&>(*node);
    context.notebreakablenodelater(reference);
    OstrelObjectPtr* slot = context.findvariableslot(reference.name, reference.lookup);
    if (slot == nullptr || !*slot) return nullptr;
    return slot->get();
}

// The element of v[i] when v is a variable holding a vector, i a variable holding a whole
// number and the element is there and readable where it is: what evaluating the node gives,
// without growing the vector, evaluating either variable or naming the element. Null for
// anything else, with nothing done that the general way would not do as well.
const OstrelObject* heldelement(const ExpressionPtr& node, OstrelContextBase& context) {
    if (typeid(*node) != typeid(OstrelVectorReference)) return nullptr;
    const auto& reference = static_cast<const OstrelVectorReference&>(*node);
    if (!reference.vector || !reference.index) return nullptr;
    context.notebreakablenodelater(reference);
    const OstrelObject* vector = heldvariable(reference.vector, context);
    if (vector == nullptr || vector->getkind() != kindvector) return nullptr;
    const OstrelObject* index = heldvariable(reference.index, context);
    int64_t position = 0;
    if (index == nullptr || !index->isplaintext() || !index->knownlong(position)) return nullptr;
    OstrelObjectPtr element;
    if (!peekelement(*vector, position, element)) return nullptr;
    // The vector holds the element on: nothing runs before the caller has peeked into it.
    return element.get();
}

// s.name or v[i].name for an operator that only reads it, when s is a variable holding a
// structure (or v[i] an element heldelement finds) and the member is readable where it is:
// read without the owner's node evaluated into a value of its own and without a name (see
// namelessread). False, with nothing to undo, for anything else: the general way then reads
// the member.
bool readmemberdirectly(const OstrelStructureMemberReference& node, OstrelObjectPtr& result,
                        OstrelContextBase& context) {
    if (!namelessread(context)) return false;
    const std::string* membername = constantmembername(node);
    if (membername == nullptr) return false;
    // The variable first: telling a node's class apart costs less where it matches.
    const OstrelObject* owner = heldvariable(node.structure, context);
    if (owner == nullptr) owner = heldelement(node.structure, context);
    if (owner == nullptr || owner->getkind() != kindstructure ||
        !peekmember(*owner, *membername, result, node.memberposition)) {
        return false;
    }
    result->setlvalue(true);
    return true;
}

}  // namespace

void OstrelVariableReference::evaluate(OstrelObjectPtr& result, OstrelContextBase& context) {
    // Copied straight from the slot: no temporary reference to let go of.
    if (const OstrelObjectPtr* slot = context.findvariableslot(name, lookup)) {
        result = *slot;
    } else {
        result = context.makelivevariable(name);
    }
    if (!result) {
        readconstant(*this, result, context);
        return;
    }
    notevariableread(*result, name);
}

void OstrelStructureMemberReference::evaluate(OstrelObjectPtr& result, OstrelContextBase& context) {
    if (readonly && readmemberdirectly(*this, result, context)) return;
    // Whatever follows may change the owner or hand it on.
    if (ownermaybeborrowed) {
        ownborrowedparameter(static_cast<const OstrelVariableReference&>(*structure), context);
    }
    if (!member) raiseerror(&context, "member name expected", false);
    std::string namestorage;
    const std::string& membername = membernameof(member, namestorage, context);
    if (membername.empty()) member->raiseerror(&context, "member name expected", true);
    if (!structure) member->raiseerror(&context, "structure variable expected", true);
    OstrelObjectPtr owner;
    evaluatenode(structure, owner, context);
    if (!owner) structure->raiseerror(&context, "structure variable expected", true);
    std::string error;
    if (owner->isnull() && !owner->assign(makeemptyobject(kindstructure), error)) {
        structure->raiseerror(&context, error, false);
    }
    if (owner->getkind() != kindstructure) {
        structure->raiseerror(&context, "structure variable expected", true);
    }
    if (readonly && peekmember(*owner, membername, result)) {
        if (endsnamelessread(*result, context)) return;
    } else if (!owner->accessstructuremember(membername, result, error) || !result) {
        structure->raiseerror(&context, error, false);
    }
    namepart(*result, owner->getname(), '.', membername, "");
    result->setlvalue(true);
}

void OstrelVectorReference::evaluate(OstrelObjectPtr& result, OstrelContextBase& context) {
    if (!vector) raiseerror(&context, "vector variable expected", false);
    OstrelObjectPtr collection;
    evaluatenode(vector, collection, context);
    if (!collection) vector->raiseerror(&context, "vector variable expected", true);
    OstrelObjectPtr key;
    if (index) evaluatenode(index, key, context);
    if (!key) vector->raiseerror(&context, "vector index expected", true);
    key->normalize();
    const OstrelObjectStringHandler* plainkey = key->plainhandler();
    ObjectKind kind = collection->getkind();
    int64_t heldindex = 0;
    if (kind == kindvector && key->isplaintext() && key->knownlong(heldindex)) {
        // A number an operation made indexes a vector as it is: its text, which texttolong
        // would read back, is only written where the element's name needs it.
        if (!readonly || !peekelement(*collection, heldindex, result)) {
            accesselementat(*collection, heldindex, *index, result, context);
        } else if (endsnamelessread(*result, context)) {
            return;
        }
        char digits[24];
        const auto written = std::to_chars(std::begin(digits), std::end(digits), heldindex);
        namepart(*result, collection->getname(), '[',
                 std::string_view(digits, static_cast<size_t>(written.ptr - digits)), "]");
        result->setlvalue(true);
        return;
    }
    // A plain text is read where it is: the key lives until the end, and nothing here
    // changes it.
    std::string keystorage;
    if (plainkey == nullptr) keystorage = key->tostring();
    const std::string& indextext = plainkey != nullptr ? plainkey->textref() : keystorage;
    if (kind != kindvector && kind != kindstructure) {
        makecollection(*collection, indextext, *vector, context);
        kind = collection->getkind();
    }
    std::string error;
    if (kind == kindstructure) {
        if (readonly && peekmember(*collection, indextext, result)) {
            if (endsnamelessread(*result, context)) return;
        } else if (!collection->accessstructuremember(indextext, result, error) || !result) {
            vector->raiseerror(&context, error, false);
        }
    } else {
        int64_t position = 0;
        if (!texttolong(indextext, position, error)) index->raiseerror(&context, error, false);
        accesselementat(*collection, position, *index, result, context);
    }
    namepart(*result, collection->getname(), '[', indextext, "]");
    result->setlvalue(true);
}

void OstrelAssignmentExpression::evaluate(OstrelObjectPtr& result, OstrelContextBase& context) {
    if (!lvaluenode) raiseerror(&context, "variable expected on left side", true);
    evaluatenode(lvaluenode, result, context);
    if (!result || !result->islvalue()) {
        raiseerror(&context, "variable expected on left side", true);
    }
    const std::string& name = result->getname();
    if (!name.empty() && !context.ismarkedchanged(*result)) {
        context.markvariablechanged(*result, variablepart(name));
    }
    if (!rightoperand) return;
    OstrelObjectPtr right;
    evaluatenode(rightoperand, right, context);
    if (!right) return;
    std::string error;
    switch (op) {
    case '=':
        if (!result->assign(std::move(right), error))
            lvaluenode->raiseerror(&context, error, false);
        return;
    case token::referenceassign:
        // A variable is re-bound to the right side's object; the expression gives the object
        // the variable held before. A member or element shares the right side's data instead.
        if (!name.empty() && context.findvariable(name, true)) {
            if (!context.bindvariable(name, right, error, true)) {
                lvaluenode->raiseerror(&context, error, false);
            }
        } else if (!result->assignreference(right, error)) {
            lvaluenode->raiseerror(&context, error, false);
        }
        return;
    case token::addassign: {
        // Two whole numbers already held need neither test below (the instrumented run asks
        // them, so that the tests compare the two).
        if (!context.isinstrumented() && heldlongsinplace('+', result, right)) return;
        // The right side first: it is usually short, where the text built so far may be long.
        const bool numbers = right->isnumber() && result->isnumber();
        if (!numbers && appendtext(*result, *right)) return;
        if (numbers && arithmeticinplace('+', result, right)) return;
        OstrelObjectPtr sum =
            numbers ? evaluatearithmetic('+', result, right, *this, rightoperand.get(), context)
                    : makestringobject(result->tostring() + right->tostring(), typetagnone);
        if (!result->assign(std::move(sum), error)) lvaluenode->raiseerror(&context, error, false);
        return;
    }
    default: {
        const TokenType arithmetic = arithmeticofassignment(op);
        if (arithmetic == 0) raisenotimplemented(&context);
        if (arithmeticinplace(arithmetic, result, right)) return;
        OstrelObjectPtr value =
            evaluatearithmetic(arithmetic, result, right, *this, rightoperand.get(), context);
        if (!result->assign(std::move(value), error)) {
            lvaluenode->raiseerror(&context, error, false);
        }
        return;
    }
    }
}

namespace {

// An item's value as the element holds it: a copy of its own, or nothing without a value.
OstrelObjectPtr evaluateitemvalue(const OstrelItemInit& item, OstrelContextBase& context) {
    OstrelObjectPtr value;
    if (!item.value) return value;
    evaluatenode(item.value, value, context);
    value = takervalueobject(std::move(value));
    context.runpostexpressions(item.value);
    return value;
}

bool hasnumberrange(const std::vector<OstrelItemInit>& items) {
    for (const OstrelItemInit& item : items) {
        if (item.isnumberrange) return true;
    }
    return false;
}

// A structure of keyed items only: each value goes straight to its member, without a list of
// the values in between. A later item of the same key replaces the earlier one; the values it
// replaces live on to the end, as they would in a list.
OstrelObjectPtr buildkeyedstructure(const std::vector<OstrelItemInit>& items,
                                    OstrelContextBase& context) {
    MemberStore members;
    OstrelObjectList replaced;
    for (const OstrelItemInit& item : items) {
        OstrelObjectPtr value = evaluateitemvalue(item, context);
        MemberStore::Entry& member =
            members.findorcreate(item.key, [] { return OstrelObjectPtr(); });
        if (member.value) replaced.push_back(std::move(member.value));
        member.value = std::move(value);
    }
    return makestructurefrommembers(std::move(members));
}

}  // namespace

void OstrelCollectionInit::evaluate(OstrelObjectPtr& result, OstrelContextBase& context) {
    if (kind != kindvector && kind != kindstructure) {
        raiseerror(&context, "invalid collection type", false);
    }
    if (kind == kindstructure && !hasnumberrange(items)) {
        result = buildkeyedstructure(items, context);
        return;
    }
    OstrelObjectList values;
    values.reserve(elementcount());
    for (const OstrelItemInit& item : items) {
        if (item.isnumberrange) {
            // What the constants of the numbers would give, without a node for each.
            for (uint64_t index = 0; index < item.elementcount(); ++index) {
                values.push_back(
                    takervalueobject(makestringobject(item.numbertext(index), typetagnone)));
            }
            continue;
        }
        values.push_back(evaluateitemvalue(item, context));
    }
    if (kind == kindstructure) {
        // A later item of the same key replaces the earlier one.
        MemberStore members;
        size_t next = 0;
        for (const OstrelItemInit& item : items) {
            for (uint64_t index = 0; index < item.elementcount(); ++index)
                members.assign(item.elementkey(index), std::move(values[next++]));
        }
        result = makestructurefrommembers(std::move(members));
        return;
    }
    // The copies themselves become the elements; an item without a value is a null element.
    for (OstrelObjectPtr& value : values) {
        if (!value) value = makenullobject();
    }
    result = makevectorobject(values, true);
}

}  // namespace ostrel
