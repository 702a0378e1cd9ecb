// The scope stack and the variable operations of the context.
//
// An unqualified name is searched from the innermost scope outward up to the first scope with a
// name (the running function's scope, or the root); from a function scope the search goes on
// only in the global scopes: the root and the scopes named "::". A caller's locals are thus
// invisible to the function it calls. A name written "::x" means the root's x.
//
// A variable reference keeps where it found its variable (scope, entry position) with the layout
// stamp of the moment. Only a change of some table's names or of the named scopes on the stack
// can make the same search end elsewhere, and each renews the stamp; so while it stands, the
// kept place is the place the search would find. A variable of the running function's own
// scopes is kept relative to the frame's base, any other by its index in the stack: a call
// frame laid out like an earlier one takes that one's stamp (enterfunctionbody), and a caller
// gets its stamp back when a call returns (returnedto).
#include <atomic>
#include <utility>

#include "engine/interpreter/contextbase.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "engine/values/simplevalues.h"
#include "utility/translatable.h"

namespace ostrel {

namespace {

bool isqualified(std::string_view name) {
    return name.size() >= 2 && name[0] == ':' && name[1] == ':';
}

std::string_view unqualified(std::string_view name) {
    return isqualified(name) ? name.substr(2) : name;
}

bool isglobalscope(const OstrelScope& scope) {
    return OstrelScope::isglobalname(scope.name);
}

}  // namespace

// ---- The stack ----

void OstrelContextBase::addscope(std::string_view scopename) {
    scopes.push_back(std::make_unique<OstrelScope>(std::string(scopename), &layout));
}

OstrelScope* OstrelContextBase::findfunctionscope() {
    for (int32_t i = depth - 1; i >= 1; --i) {
        if (!scopes[i]->name.empty()) return scopes[i].get();
    }
    return nullptr;
}

// ---- Lookup ----

// Inline, with the next: they are the search of nearly every variable read.
[[gnu::always_inline]] inline OstrelContextBase::VariableLocation OstrelContextBase::locatein(
    int32_t index, std::string_view key) const {
    const size_t position = scopes[index]->variables.position(key);
    return position == VariableTable::npos ? VariableLocation() : VariableLocation{index, position};
}

[[gnu::always_inline]] inline OstrelContextBase::VariableLocation
OstrelContextBase::locateinfunction(std::string_view name, int32_t& boundary) const {
    for (boundary = depth - 1; boundary >= 0; --boundary) {
        const VariableLocation found = locatein(boundary, name);
        if (found.scope >= 0) return found;
        if (!scopes[boundary]->name.empty()) break;
    }
    return {};
}

// An unqualified name searched outward: the running function's scopes, then the global scopes
// outside them.
[[gnu::always_inline]] inline OstrelContextBase::VariableLocation OstrelContextBase::locateoutward(
    std::string_view name) const {
    int32_t boundary = depth;
    const VariableLocation found = locateinfunction(name, boundary);
    if (found.scope >= 0) return found;
    // Stopped at a function's scope: only the global scopes outside it remain.
    return locateinglobals(boundary, name);
}

OstrelContextBase::VariableLocation OstrelContextBase::locatevariable(std::string_view name,
                                                                      bool searchoutward) const {
    if (isqualified(name)) return locateinglobals(depth, name.substr(2));
    if (name.empty() || depth == 0) return {};
    if (!searchoutward) return locatein(depth - 1, name);
    return locateoutward(name);
}

OstrelContextBase::VariableLocation OstrelContextBase::locateinglobals(int32_t from,
                                                                       std::string_view key) const {
    for (int32_t i = from - 1; i >= 0; --i) {
        if (i != 0 && !isglobalscope(*scopes[i])) continue;
        const VariableLocation found = locatein(i, key);
        if (found.scope >= 0) return found;
    }
    return {};
}

OstrelContextBase::VariableLocation OstrelContextBase::locateforread(std::string_view name,
                                                                     bool searchoutward) const {
    if (!isqualified(name)) return locatevariable(name, searchoutward);
    // Only the root: unlike findvariablescope, other "::" scopes are not consulted.
    if (depth == 0) return {};
    const size_t position = scopes[0]->variables.position(name.substr(2));
    return position == VariableTable::npos ? VariableLocation() : VariableLocation{0, position};
}

OstrelScope* OstrelContextBase::findvariablescope(std::string_view name, bool searchoutward) {
    const VariableLocation found = locatevariable(name, searchoutward);
    return found.scope >= 0 ? scopes[found.scope].get() : nullptr;
}

OstrelObjectPtr OstrelContextBase::makelivevariable(std::string_view name) {
    if (name.empty() || isqualified(name)) return {};
    const std::string variablename(name);
    if (!existslivevariable(variablename)) return {};
    // Every lookup makes a new object around a new handler.
    return makeobjectfromhandler(livevariable_create(variablename));
}

OstrelObjectPtr OstrelContextBase::findvariable(std::string_view name, bool searchoutward) {
    const VariableLocation found = locateforread(name, searchoutward);
    if (found.scope >= 0) return valueat(found);
    if (searchoutward && !isqualified(name)) return makelivevariable(name);
    return {};
}

// Inline into the next, which then needs few registers: its search is out of line.
[[gnu::always_inline]] inline bool OstrelContextBase::nothingabove(int32_t index) const {
    for (int32_t i = depth - 1; i > index; --i) {
        const OstrelScope& scope = *scopes[i];
        if (!scope.variables.empty() || !scope.name.empty()) return false;
    }
    return true;
}

OstrelObjectPtr* OstrelContextBase::findvariableuncached(std::string_view name,
                                                         VariableLookupCache& cache) {
    // Inside a function every call's scopes are new, so the generation rarely holds; but the
    // variable is usually where the last call had it, as many scopes down from the innermost.
    // While the scopes above it are empty and nameless (no function boundary), the search
    // would find it nowhere else: its table holds a name once.
    if (cache.context == this && cache.levels >= 0 && cache.levels < depth) {
        const int32_t found = depth - 1 - cache.levels;
        VariableTable& table = scopes[found]->variables;
        if (nothingabove(found) && table.holdsnameat(cache.position, name)) {
            // Nothing with a name above it: it is one of the running function's scopes.
            cache.generation = layout.current;
            cache.scope = found - framebase;
            cache.framemask = -1;
            return &table.valueat(cache.position);
        }
    }
    return searchvariable(name, cache);
}

OstrelObjectPtr* OstrelContextBase::searchvariable(std::string_view name,
                                                   VariableLookupCache& cache) {
    // The search of the running function's own scopes inline, then the globals.
    const bool plain = !name.empty() && !isqualified(name);
    const VariableLocation found = plain ? locateoutward(name) : locateforread(name, true);
    if (found.scope < 0) return nullptr;
    if (cachevariablelookups) {
        // At or above the frame's base only when the search found it in the function's scopes.
        const bool inframe = plain && found.scope >= framebase;
        cache = {this,
                 layout.current,
                 inframe ? found.scope - framebase : found.scope,
                 plain ? depth - 1 - found.scope : -1,
                 static_cast<uint32_t>(found.position),
                 inframe ? -1 : 0};
    }
    return &valueat(found);
}

OstrelObjectPtr OstrelContextBase::getglobalvariable(std::string_view name) {
    if (depth == 0) return {};
    const OstrelObjectPtr* slot = scopes[0]->variables.find(name);
    return slot != nullptr ? *slot : OstrelObjectPtr();
}

// ---- Variable operations ----

bool OstrelContextBase::definevariable(std::string_view name, const OstrelObjectPtr& value,
                                       std::string& error, bool reuse) {
    OstrelObjectPtr variable = findvariable(name, reuse);
    if (variable && !reuse) {
        error = vivuzaderez::TranslatableText("variable is defined multiple", "interpreter") +
                ": " + std::string(name);
        return false;
    }
    const bool isnew = !variable;
    if (isnew) {
        const std::string_view key = unqualified(name);
        OstrelScope& scope = isqualified(name) ? globalscope() : currentscope();
        variable = makeemptyobject(kindnull);
        variable->setname(key);
        scope.variables.assign(key, variable);
    }
    variable->setlvalue(true);
    if (isnew && !name.empty()) markvariablechanged(name);
    if (value && !variable->assignreference(value, error)) return false;
    error.clear();
    return true;
}

bool OstrelContextBase::adoptvariable(std::string_view name, OstrelObjectPtr value,
                                      std::string& error, uint32_t* markedstamp) {
    if (!value || name.empty() || isqualified(name) || depth == 0) {
        return definevariable(name, value, error, false);
    }
    OstrelScope& scope = currentscope();
    if (scope.variables.contains(name)) return definevariable(name, value, error, false);
    value->setname(name);
    value->setlvalue(true);
    scope.variables.add(name, std::move(value));
    markboundvariablechanged(name, markedstamp);
    error.clear();
    return true;
}

bool OstrelContextBase::bindvariable(std::string_view name, const OstrelObjectPtr& value,
                                     std::string& error, bool searchoutward) {
    OstrelScope* scope =
        isqualified(name) ? &globalscope() : findvariablescope(name, searchoutward);
    if (scope == nullptr) scope = &currentscope();
    const std::string_view key = unqualified(name);
    // A name never stands for nothing: binding an absent value gives a null variable.
    OstrelObjectPtr object = value ? value : makenullobject();
    if (object->getname().empty()) object->setname(key);
    object->setlvalue(true);
    scope->variables.assign(key, std::move(object));
    error.clear();
    return true;
}

bool OstrelContextBase::setvariable(std::string_view name, const OstrelObjectPtr& value,
                                    std::string& error, bool searchoutward, bool byreference,
                                    bool definewhenmissing) {
    OstrelObjectPtr variable = findvariable(name, searchoutward);
    if (variable) {
        const OstrelObjectPtr source = value ? value : makenullobject();
        return byreference ? variable->assignreference(source, error)
                           : variable->assign(source, error);
    }
    if (definewhenmissing) return definevariable(name, value, error, false);
    error = "variable is not defined";
    return false;
}

bool OstrelContextBase::setvariabletext(std::string_view name, const std::string& text,
                                        std::string& error, bool searchoutward, bool byreference) {
    return setvariable(name, makestringobject(text, typetagnone), error, searchoutward, byreference,
                       true);
}

bool OstrelContextBase::getvariable(std::string_view name, OstrelObjectPtr& value,
                                    std::string& error, bool searchoutward) {
    value = findvariable(name, searchoutward);
    if (!value) {
        error = "variable is not defined";
        return false;
    }
    error.clear();
    return true;
}

bool OstrelContextBase::getvariabletext(std::string_view name, std::string& text,
                                        std::string& error, bool searchoutward) {
    OstrelObjectPtr value;
    return getvariable(name, value, error, searchoutward) && valuetostring(value, text, error);
}

bool OstrelContextBase::undefinevariable(std::string_view name, std::string& error) {
    if (OstrelScope* scope = findvariablescope(name, true)) {
        scope->variables.erase(unqualified(name));
    }
    error.clear();
    return true;
}

namespace {

// The stamps of the records of changed names, one count for all contexts: a value marked in
// one context's record never counts as marked in another's.
uint32_t newchangedstamp() {
    static std::atomic<uint32_t> last{0};
    uint32_t stamp = ++last;
    // 0 is the stamp of a value never marked.
    while (stamp == 0) stamp = ++last;
    return stamp;
}

}  // namespace

void OstrelContextBase::clearchangedvariables() {
    changedvariables.clear();
    changedstamp = newchangedstamp();
}

void OstrelContextBase::markvariablechanged(std::string_view name) {
    if (name.empty() || changedvariables.find(name) != changedvariables.end()) return;
    changedvariables.emplace(name);
}

OstrelObjectPtr OstrelContextBase::copyiflocalvariable(const OstrelObjectPtr& value) {
    if (value && holdsvalue(currentscope(), value.get())) return castrvalueobject(value);
    return value;
}

bool OstrelContextBase::takereturnedlocal(const OstrelObjectPtr& value) {
    // Held here and by one variable table, and nothing queued that would change it after the
    // return statement.
    if (!value || value.use_count() != 2 || depth == 0 || isinstrumented() ||
        !scopes[depth - 1]->postexpressions.empty()) {
        return false;
    }
    OstrelObject& object = *value;
    if (!object.isplaintext() || object.isconst() || object.sharesdata()) {
        return false;
    }
    // The function's scopes: from the innermost down to its parameters' scope, the first with
    // a name. A file's scope ("::") and the root belong to no call.
    for (int32_t i = depth - 1; i >= 1; --i) {
        const OstrelScope& scope = *scopes[i];
        if (isglobalscope(scope)) return false;
        if (scope.variables.holds(&object)) {
            object.clearname();
            object.setlvalue(false);
            return true;
        }
        if (!scope.name.empty()) return false;
    }
    return false;
}

// ---- Postfix operations ----

void OstrelContextBase::queuepostexpression(ExpressionPtr node) {
    if (node) currentscope().postexpressions.push_back(std::move(node));
}

}  // namespace ostrel
