// Construction, children and accessors of the statement nodes.
#include "engine/syntax/statementnodes.h"

#include "engine/syntax/expressionnodes.h"

namespace ostrel {

namespace {

// Narrows the size to the int32_t that getchildren returns. Empty entries in the list count too,
// so the result is the list's length and not the number of usable nodes.
int32_t childcount(const ExpressionList& children) {
    return static_cast<int32_t>(children.size());
}

}  // namespace

// OstrelStatements

OstrelStatements::OstrelStatements(ExpressionList list) : statements(std::move(list)) {}

// Each class here that owns child nodes passes them to releaselater in its destructor instead of
// leaving them to plain member destruction. A new child field therefore needs its own releaselater
// call, whether or not getchildren reports it.
OstrelStatements::~OstrelStatements() {
    releaselater(statements);
}

std::string OstrelStatements::getclassname() const {
    return "OstrelStatements";
}

// Replaces whatever the caller's list held with a copy of the entries, so adding to or removing
// from that list leaves this node's statements unchanged.
int32_t OstrelStatements::getchildren(ExpressionList& children) const {
    children = statements;
    return childcount(children);
}

// OstrelDefineVariables

OstrelDefineVariables::OstrelDefineVariables(TokenType kind, std::vector<std::string> variablenames,
                                             std::vector<ScriptPosition> positions,
                                             ExpressionList values, std::vector<int32_t> operators,
                                             bool autoflag)
    : keyword(kind),
      names(std::move(variablenames)),
      namepositions(std::move(positions)),
      initvalues(std::move(values)),
      assignoperators(std::move(operators)),
      isauto(autoflag) {}

OstrelDefineVariables::~OstrelDefineVariables() {
    releaselater(initvalues);
}

std::string OstrelDefineVariables::getclassname() const {
    return "OstrelDefineVariables";
}

// Child numbers do not match name numbers, because names without an initial value are left out.
// For three names where only the second and third have values, the result is 2 and child 0 belongs
// to names[1].
int32_t OstrelDefineVariables::getchildren(ExpressionList& children) const {
    children.clear();
    for (const ExpressionPtr& value : initvalues) {
        if (value) children.push_back(value);
    }
    return childcount(children);
}

// OstrelFunctionDefinition

OstrelFunctionDefinition::OstrelFunctionDefinition(std::string functionname,
                                                   std::vector<std::string> parameternames,
                                                   std::vector<bool> referenceflags,
                                                   bool isvariadic, ExpressionPtr functionbody)
    : name(std::move(functionname)),
      parameters(std::move(parameternames)),
      byreference(std::move(referenceflags)),
      body(std::move(functionbody)),
      variadic(isvariadic) {}

OstrelFunctionDefinition::~OstrelFunctionDefinition() {
    releaselater(body);
}

std::string OstrelFunctionDefinition::getclassname() const {
    return "OstrelFunctionDefinition";
}

// Only the body is a node; the parameters are plain strings, so a walk over the children never
// meets them.
int32_t OstrelFunctionDefinition::getchildren(ExpressionList& children) const {
    children.assign(1, body);
    return 1;
}

// Builds the text from left to right: for name f, parameters a and b, flags false and true, and
// variadic set, it grows as "f(", "f(a", "f(a,&b", "f(a,&b,..." and "f(a,&b,...)".
std::string OstrelFunctionDefinition::prototypetext() const {
    std::string text = name + "(";
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (i > 0) text += ',';
        // The size test comes first so that a flag list shorter than the parameter list is never
        // read past its end; parameters without a flag print without '&'.
        if (i < byreference.size() && byreference[i]) text += '&';
        text += parameters[i];
    }
    if (variadic) text += ",...";
    text += ')';
    return text;
}

// OstrelIfThenElse

OstrelIfThenElse::OstrelIfThenElse(TokenType kind, ExpressionPtr conditionnode,
                                   ExpressionPtr thennode, ExpressionPtr elsenode)
    : keyword(kind),
      condition(std::move(conditionnode)),
      thenbranch(std::move(thennode)),
      elsebranch(std::move(elsenode)) {}

OstrelIfThenElse::~OstrelIfThenElse() {
    releaselater(elsebranch);
    releaselater(thenbranch);
    releaselater(condition);
}

std::string OstrelIfThenElse::getclassname() const {
    return "OstrelIfThenElse";
}

// The condition is always child 0 and the then branch child 1, so the else branch can only be
// child 2. The result is 2 without an else branch and 3 with one.
int32_t OstrelIfThenElse::getchildren(ExpressionList& children) const {
    children.assign({condition, thenbranch});
    if (elsebranch) children.push_back(elsebranch);
    return childcount(children);
}

// OstrelForLoop

OstrelForLoop::OstrelForLoop(TokenType kind, ExpressionPtr initnode, ExpressionPtr conditionnode,
                             ExpressionPtr stepnode, ExpressionPtr bodynode)
    : keyword(kind),
      init(std::move(initnode)),
      condition(std::move(conditionnode)),
      step(std::move(stepnode)),
      body(std::move(bodynode)) {}

OstrelForLoop::~OstrelForLoop() {
    releaselater(body);
    releaselater(step);
    releaselater(condition);
    releaselater(init);
}

std::string OstrelForLoop::getclassname() const {
    return "OstrelForLoop";
}

// Child positions shift with the parts present: with init the condition is child 1, without it
// child 0. A while loop, having neither init nor step, reports condition and body and returns 2.
int32_t OstrelForLoop::getchildren(ExpressionList& children) const {
    children.clear();
    if (init) children.push_back(init);
    // Added without a test, unlike init and step, so a loop with no condition puts an empty entry
    // here. Code that walks the children has to check an entry before using it.
    children.push_back(condition);
    if (step) children.push_back(step);
    children.push_back(body);
    return childcount(children);
}

// OstrelUntilLoop

OstrelUntilLoop::OstrelUntilLoop(TokenType kind, ExpressionPtr conditionnode,
                                 ExpressionPtr bodynode)
    : keyword(kind), condition(std::move(conditionnode)), body(std::move(bodynode)) {}

OstrelUntilLoop::~OstrelUntilLoop() {
    releaselater(body);
    releaselater(condition);
}

std::string OstrelUntilLoop::getclassname() const {
    return "OstrelUntilLoop";
}

// The condition is listed before the body although do ... while is written the other way round, so
// child order must not be taken for source order.
int32_t OstrelUntilLoop::getchildren(ExpressionList& children) const {
    children.assign({condition, body});
    return 2;
}

// OstrelForeachLoop

OstrelForeachLoop::OstrelForeachLoop(std::string variablename, ScriptPosition nameposition,
                                     bool varflag, ExpressionPtr collectionnode,
                                     ExpressionPtr bodynode)
    : variable(std::move(variablename)),
      variableposition(std::move(nameposition)),
      isvar(varflag),
      collection(std::move(collectionnode)),
      body(std::move(bodynode)) {}

OstrelForeachLoop::~OstrelForeachLoop() {
    releaselater(body);
    releaselater(collection);
}

std::string OstrelForeachLoop::getclassname() const {
    return "OstrelForeachLoop";
}

// The loop variable is a string and not a child, so code that collects variable names has to read
// it from the node itself.
int32_t OstrelForeachLoop::getchildren(ExpressionList& children) const {
    children.assign({collection, body});
    return 2;
}

// OstrelLoopBreak and OstrelLoopContinue

OstrelLoopBreak::OstrelLoopBreak(TokenType kind) : keyword(kind) {}

std::string OstrelLoopBreak::getclassname() const {
    return "OstrelLoopBreak";
}

// The keyword is the only data here, with no child to hand over, which is why this class, like
// continue, goto and label, has no destructor of its own.
int32_t OstrelLoopBreak::getchildren(ExpressionList& children) const {
    return nochildren(children);
}

OstrelLoopContinue::OstrelLoopContinue(TokenType kind) : keyword(kind) {}

std::string OstrelLoopContinue::getclassname() const {
    return "OstrelLoopContinue";
}

int32_t OstrelLoopContinue::getchildren(ExpressionList& children) const {
    return nochildren(children);
}

// OstrelFunctionReturn

OstrelFunctionReturn::OstrelFunctionReturn(ExpressionPtr valuenode) : value(std::move(valuenode)) {}

OstrelFunctionReturn::~OstrelFunctionReturn() {
    releaselater(value);
}

std::string OstrelFunctionReturn::getclassname() const {
    return "OstrelFunctionReturn";
}

// Always returns 1: a bare return yields one empty entry, so the count does not show whether there
// is a value.
int32_t OstrelFunctionReturn::getchildren(ExpressionList& children) const {
    children.assign(1, value);
    return 1;
}

// OstrelSwitchStatement

OstrelSwitchStatement::OstrelSwitchStatement(ExpressionPtr switchvalue, ExpressionList items)
    : expression(std::move(switchvalue)), body(std::move(items)) {}

// The switch value is handed over here as well, although getchildren leaves it out; the children
// list alone does not cover all that this node owns.
OstrelSwitchStatement::~OstrelSwitchStatement() {
    releaselater(body);
    releaselater(expression);
}

std::string OstrelSwitchStatement::getclassname() const {
    return "OstrelSwitchStatement";
}

// Copies the flat body unchanged, so a child's position equals its index in body, the same
// numbering that caseindex stores.
int32_t OstrelSwitchStatement::getchildren(ExpressionList& children) const {
    children = body;
    return childcount(children);
}

// OstrelCaseStatement

OstrelCaseStatement::OstrelCaseStatement(ExpressionPtr from, ExpressionPtr till)
    : rangefrom(std::move(from)), rangetill(std::move(till)), isdefault(false) {}

// Both bounds stay empty for default, so getchildren returns 0 and getconstantrange returns false.
OstrelCaseStatement::OstrelCaseStatement() : isdefault(true) {}

OstrelCaseStatement::~OstrelCaseStatement() {
    releaselater(rangetill);
    releaselater(rangefrom);
}

std::string OstrelCaseStatement::getclassname() const {
    return "OstrelCaseStatement";
}

// Returns 0 for default, 1 for a single value and 2 for a range, with the lower bound first.
int32_t OstrelCaseStatement::getchildren(ExpressionList& children) const {
    children.clear();
    if (rangefrom) children.push_back(rangefrom);
    if (rangetill) children.push_back(rangetill);
    return childcount(children);
}

// Succeeds only when each bound present is an OstrelConstValue; a bound computed by any other node
// gives false. Use the two texts only after a true result.
bool OstrelCaseStatement::getconstantrange(std::string& fromtext, std::string& tilltext) const {
    fromtext.clear();
    // dynamic_cast of a null pointer gives null, so the empty lower bound of a default label takes
    // the same false exit as a bound that is not constant.
    const auto* from = dynamic_cast<const OstrelConstValue*>(rangefrom.get());
    if (from == nullptr) return false;
    const OstrelConstValue* till = nullptr;
    // A missing upper bound is no failure: till stays null and tilltext becomes empty. Only an
    // upper bound that exists but is not constant makes the call fail.
    if (rangetill) {
        till = dynamic_cast<const OstrelConstValue*>(rangetill.get());
        if (till == nullptr) return false;
    }
    tilltext = till ? till->text : std::string();
    fromtext = from->text;
    return true;
}

// OstrelTryCatch

OstrelTryCatch::OstrelTryCatch(ExpressionPtr tryblocknode, std::string variable, bool varflag,
                               ExpressionPtr catchblocknode)
    : tryblock(std::move(tryblocknode)),
      catchvariable(std::move(variable)),
      isvar(varflag),
      catchblock(std::move(catchblocknode)) {}

OstrelTryCatch::~OstrelTryCatch() {
    releaselater(catchblock);
    releaselater(tryblock);
}

// This text differs from the C++ class name, as do those of the label and goto nodes, so code that
// compares class names must use the returned text.
std::string OstrelTryCatch::getclassname() const {
    return "trycatch";
}

// Always returns 2. A try without catch has an empty second entry, which callers must test before
// following it.
int32_t OstrelTryCatch::getchildren(ExpressionList& children) const {
    children.assign({tryblock, catchblock});
    return 2;
}

// OstrelEnterScope

OstrelEnterScope::OstrelEnterScope(ExpressionPtr innernode) : inner(std::move(innernode)) {}

OstrelEnterScope::~OstrelEnterScope() {
    releaselater(inner);
}

std::string OstrelEnterScope::getclassname() const {
    return "OstrelEnterScope";
}

// Reports the block as a single child; the statements inside it are reached through that child's
// own getchildren.
int32_t OstrelEnterScope::getchildren(ExpressionList& children) const {
    children.assign(1, inner);
    return 1;
}

// OstrelGotoLabelDefinition and OstrelGotoStatement

OstrelGotoLabelDefinition::OstrelGotoLabelDefinition(std::string labelname)
    : label(std::move(labelname)) {}

std::string OstrelGotoLabelDefinition::getclassname() const {
    return "OstrelLabel";
}

int32_t OstrelGotoLabelDefinition::getchildren(ExpressionList& children) const {
    return nochildren(children);
}

OstrelGotoStatement::OstrelGotoStatement(std::string labelname) : label(std::move(labelname)) {}

std::string OstrelGotoStatement::getclassname() const {
    return "OstrelGoto";
}

// The target is held only as a label name and not as a link to the label's node, so walking the
// children does not lead from a goto to its label.
int32_t OstrelGotoStatement::getchildren(ExpressionList& children) const {
    return nochildren(children);
}

}  // namespace ostrel
