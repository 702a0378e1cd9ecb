// Resolving and running one call.
#include "engine/interpreter/callresolution.h"

#include <algorithm>

#include "engine/interpreter/borrowedparameters.h"
#include "engine/interpreter/builtinfunctions.h"
#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/runscript.h"
#include "engine/syntax/expressionnodes.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "utility/translatable.h"

namespace ostrel {

using vivuzaderez::TranslatableText;

namespace {

// The two scopes of a call and the caller's return flag. However the call ends, the scopes go
// and the flag comes back: callers that do not unwind after an error (sort comparators,
// window callbacks) find the stack as they left it, and their cached lookups hold again.
class CallScopes {
public:
    CallScopes(OstrelContextBase& context, const std::string& functionname)
        : context(context),
          saveddepth(context.scopedepth()),
          savedreturn(context.returnpending),
          savedlayout(context.layoutmark()) {
        context.pushscope(functionname);
    }
    CallScopes(const CallScopes&) = delete;
    CallScopes& operator=(const CallScopes&) = delete;
    ~CallScopes() {
        while (context.scopedepth() > saveddepth) context.popscope();
        context.returnpending = savedreturn;
        context.returnedto(savedlayout);
    }

private:
    OstrelContextBase& context;
    int32_t saveddepth;
    bool savedreturn;
    OstrelContextBase::LayoutMark savedlayout;
};

// A script function's fresh arguments (results nobody else holds) become its parameters as
// they are; the caller does not read its argument list after the call. An extension function
// receives the list too, so its arguments are copied.
bool bindparameters(const UserFunction& function, OstrelObjectList& arguments, bool movefresh,
                    OstrelContextBase& context, std::string& error) {
    if (function.markedstamps.size() != function.parameters.size()) {
        function.markedstamps.assign(function.parameters.size(), 0);
    }
    const bool references = function.hasreferenceparameters();
    // Only a script function's run is known to the body: an extension function may keep or
    // change what it is given.
    const uint32_t borrowable = movefresh ? borrowableparameters(function) : 0;
    for (size_t i = 0; i < function.parameters.size(); ++i) {
        const std::string& parameter = function.parameters[i];
        bool bound = false;
        if (i >= arguments.size()) {
            bound = context.definevariable(parameter, nullptr, error, false);
        } else if (references && i < function.byreference.size() && function.byreference[i]) {
            bound = context.bindvariable(parameter, arguments[i], error, false);
        } else {
            OstrelObjectPtr value = movefresh ? std::move(arguments[i]) : arguments[i];
            // Only a script function's record belongs to this context alone.
            uint32_t* markedstamp = movefresh ? &function.markedstamps[i] : nullptr;
            if (borrowable != 0 &&
                borrowparameter(context, parameter, i, value, borrowable, markedstamp)) {
                bound = true;
            } else if (value && !value->copyreference()) {
                bound = context.adoptvariable(parameter, takervalueobject(std::move(value)), error,
                                              markedstamp);
            } else {
                bound = context.definevariable(parameter, value, error, false);
            }
        }
        if (!bound) return false;
    }
    if (!function.variadic) return true;
    // The extra arguments are the caller's own objects: writing to variableargs[i] writes
    // to the caller's variable.
    OstrelObjectList extras;
    for (size_t i = function.parameters.size(); i < arguments.size(); ++i) {
        extras.push_back(arguments[i] ? arguments[i] : makenullobject());
    }
    return context.definevariable("variableargs", makevectorobject(extras, true), error, false);
}

// After the call: a change made through a reference parameter is a change of the caller's
// variable too, for the debugger's watches.
void markreferencechanges(const UserFunction& function, const OstrelObjectList& arguments,
                          OstrelContextBase& context) {
    if (!function.hasreferenceparameters()) return;
    const size_t count = std::min(function.parameters.size(), arguments.size());
    for (size_t i = 0; i < count; ++i) {
        const std::string& parameter = function.parameters[i];
        if (!arguments[i] || i >= function.byreference.size() || !function.byreference[i] ||
            parameter.empty()) {
            continue;
        }
        if (context.changedvariables.count(parameter) != 0) {
            context.markvariablechanged(arguments[i]->getname());
        }
    }
}

bool calluserfunctionrecord(const UserFunction& function, bool isscriptfunction,
                            const std::string& functionname, OstrelObjectList& arguments,
                            OstrelObjectPtr& result, std::string& error, OstrelContextBase& context,
                            const ScriptPosition* position) {
    CallScopes scopes(context, functionname);
    if (!bindparameters(function, arguments, isscriptfunction, context, error)) return false;
    context.pushscope("");
    bool outcome = true;
    if (isscriptfunction) {
        context.enterfunctionbody(function);
        // Held here: the body's own run may register functions, and the record stays put,
        // but the body must not go away while it runs.
        const ExpressionPtr body = function.body;
        evaluatenode(body, result, context);
    } else {
        outcome = context.calluserfunction(functionname, arguments, result, error, position);
    }
    markreferencechanges(function, arguments, context);
    return outcome;
}

}  // namespace

bool evaluatefunctioncall(const std::string& functionname, OstrelObjectList& arguments,
                          OstrelObjectPtr& result, std::string& error, OstrelContextBase& context,
                          const ScriptPosition* position) {
    int32_t builtinrow = OstrelFunctionCall::unresolvedbuiltin;
    return evaluatefunctioncall(functionname, arguments, result, error, context, position,
                                builtinrow);
}

bool evaluatefunctioncall(const std::string& functionname, OstrelObjectList& arguments,
                          OstrelObjectPtr& result, std::string& error, OstrelContextBase& context,
                          const ScriptPosition* position, int32_t& builtinrow,
                          FunctionLookupCache* functionlookup) {
    result.reset();
    error.clear();
    if (functionname.empty()) {
        error = TranslatableText("function call requires a function name", "interpreter").totext();
        return false;
    }
    const auto count = static_cast<int32_t>(arguments.size());
    const UserFunction* scriptfunction =
        functionlookup != nullptr ? context.findscriptfunction(functionname, count, *functionlookup)
                                  : context.findscriptfunction(functionname, count);
    if (const UserFunction* function = scriptfunction) {
        if (!function->body) {
            error = TranslatableText("function has no implementation", "interpreter") + " " +
                    functionname;
            return false;
        }
        return calluserfunctionrecord(*function, true, functionname, arguments, result, error,
                                      context, position);
    }
    if (const UserFunction* function = context.finduserfunction(functionname, count)) {
        return calluserfunctionrecord(*function, false, functionname, arguments, result, error,
                                      context, position);
    }
    const BuiltinFunctions* builtins = installedbuiltinfunctions();
    if (builtins != nullptr && builtinrow == OstrelFunctionCall::unresolvedbuiltin) {
        builtinrow = builtins->findrow(functionname, arguments.size());
    }
    if (builtins != nullptr && builtinrow >= 0) {
        if (!context.checksystemfunction(functionname, error)) return false;
        return builtins->callrow(builtinrow, functionname, arguments, result, error, context,
                                 position);
    }
    error = TranslatableText("function not found", "interpreter") + ": " +
            callkey(functionname, arguments.size());
    return false;
}

}  // namespace ostrel
