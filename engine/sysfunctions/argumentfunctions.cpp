// Script arguments, variables, translation and version. Texts handed back are new values whose
// type follows from their text, so an argument "5" reads as a number where the script wants one.
#include "engine/sysfunctions/argumentfunctions.h"

#include <map>

#include "engine/interpreter/contextbase.h"
#include "engine/sysfunctions/dispatcher.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "engine/values/simplevalues.h"
#include "utility/numbertext.h"
#include "utility/translatable.h"

namespace ostrel {

namespace {

using vivuzaderez::TranslatableText;

// Answers script calls about arguments, variables, translation and version through a table that
// pairs a signature with a small entry function. The entry takes the arguments out of the call
// record and passes them to a handler, which puts its answer in result. A handler that can fail
// returns false with a message in error, and clears error when it succeeds. Variables and
// parameters are read from the context and not changed there.
OstrelObjectPtr textobject(std::string text) {
    return makestringobject(std::move(text), typetagnone);
}

// A variable name as getarg and isvariabledefined accept it: one word, so no "::" and no
// member or index.
bool isvariablename(const std::string& name) {
    return iswordtext(name);
}

// A version number: digits with an optional fraction and exponent after optional blanks,
// nothing but blanks behind it. The whole text must be read, so a NUL inside it refuses too.
bool scanversion(const std::string& text, double& version) {
    const char* cursor = text.c_str();
    if (!vivuzaderez::scandouble(cursor, version)) return false;
    cursor = vivuzaderez::skipblanks(cursor);
    // Comparing with the real end of the text catches whatever was left unread: "1.2.3" stops
    // behind 1.2 and is refused.
    return cursor == text.c_str() + text.size();
}

}  // namespace

bool getfunctionargshandler(OstrelContextBase& context, OstrelObjectPtr& result,
                            std::string& error) {
    const OstrelScope* scope = context.findfunctionscope();
    // Outside a function there is no such scope, which is an error for the script and not an empty
    // structure.
    if (scope == nullptr) {
        error = "no function call found";
        return false;
    }
    result = makestructureobject(scope->variables.ordered());
    error.clear();
    return true;
}

bool getargshandler(OstrelContextBase& context, OstrelObjectPtr& result, std::string& error) {
    // This is a copy, so the entries added below do not reach the context's own options.
    std::map<std::string, std::string> arguments = context.options;
    const std::vector<std::string>& parameters = context.scriptparameters;
    // The first parameter is the script's name, hence the check before parameters[0]. The list
    // "s", "a", "b" gives scriptfilename "s", param1 "a" and param2 "b", and these replace options
    // of the same name.
    if (!parameters.empty()) {
        arguments["scriptfilename"] = parameters[0];
        for (size_t i = 1; i < parameters.size(); ++i)
            arguments["param" + std::to_string(i)] = parameters[i];
    }
    result = makestringstructureobject(arguments);
    error.clear();
    return true;
}

bool getglobalvariableshandler(OstrelContextBase& context, OstrelObjectPtr& result,
                               std::string& error) {
    result = makestructureobject(context.globalscope().variables.ordered());
    error.clear();
    return true;
}

bool getarghandler(OstrelContextBase& context, const OstrelObjectPtr& name,
                   const OstrelObjectPtr& defvalue, OstrelObjectPtr& result, std::string& error) {
    std::string variablename;
    if (!valuetostring(name, variablename, error)) return false;
    if (!isvariablename(variablename)) {
        error =
            TranslatableText("function getarg requires a variable name as argument", "interpreter")
                .translated();
        return false;
    }
    const OstrelObjectPtr value = context.getglobalvariable(variablename);
    // A variable that holds null counts as not given, just like a missing one, so the default
    // applies to both.
    if (value && !value->isnull()) {
        result = textobject(value->tostring());
    } else {
        // Without a default the script gets an empty text, not null and not an error.
        result = textobject(defvalue ? defvalue->tostring() : std::string());
    }
    error.clear();
    return true;
}

bool isvariabledefinedhandler(OstrelContextBase& context, const OstrelObjectPtr& name,
                              OstrelObjectPtr& result, std::string& error) {
    std::string variablename;
    if (!valuetostring(name, variablename, error)) return false;
    // A text that is no variable name gives false here, where getarg fails with an error. The name
    // check comes first, so such a text is not looked up.
    result = makeboolobject(isvariablename(variablename) &&
                            context.findvariable(variablename, true) != nullptr);
    error.clear();
    return true;
}

bool isdefinedhandler(OstrelContextBase& context, const OstrelObjectPtr& value,
                      OstrelObjectPtr& result, std::string& error) {
    // The pointer test must stay first, as the later ones call through it. A simple value without
    // a name is taken as the name of a variable: isdefined("x") asks about x, not about the text
    // "x".
    if (value && !value->isnull() && value->getkind() == kindsimple && value->getname().empty())
        return isvariabledefinedhandler(context, value, result, error);
    result = makeboolobject(value && !value->isnull());
    error.clear();
    return true;
}

bool translatehandler(const OstrelObjectPtr& text, const OstrelObjectPtr& contextword,
                      OstrelObjectPtr& result) {
    // An empty pointer for either argument becomes an empty text. This handler cannot fail and
    // leaves error alone, so it takes no error parameter.
    TranslatableText phrase(text ? text->tostring() : std::string(),
                            contextword ? contextword->tostring() : std::string());
    result = textobject(phrase.translated());
    return true;
}

bool versionhandler(OstrelObjectPtr& result) {
    result = textobject(OstrelContextBase::getversion());
    return true;
}

bool useversionhandler(const OstrelObjectPtr& version, OstrelObjectPtr& result,
                       std::string& error) {
    double required = 0;
    // A missing argument is read as an empty text, which is no number and so ends in the message
    // below.
    if (!scanversion(version ? version->tostring() : std::string(), required)) {
        error = "function __USEVERSION__ requires a version number argument (e.g. 1.0)";
        return false;
    }
    const std::string engineversion = OstrelContextBase::getversion();
    double current = 0;
    // An engine version that is not a plain number counts as 0, so any positive requirement is
    // then refused.
    if (!scanversion(engineversion, current)) current = 0;
    // Versions compare as numbers, not part by part: "1.10" reads as 1.1 and is lower than 1.9. An
    // equal version is accepted.
    if (required > current) {
        error = TranslatableText("ostrel version is older than required version", "interpreter") +
                ": " + engineversion;
        return false;
    }
    // The result is true or the call fails. A script does not get false back from a version that
    // is too old.
    result = makeboolobject(true);
    error.clear();
    return true;
}

namespace {

// getarg and translate pass their left-out second argument as an empty pointer.
constexpr SystemFunctionEntry getargentry = [](SystemFunctionCall& call) {
    return getarghandler(call.context, call.argument(0), call.argument(1), call.result, call.error);
};
constexpr SystemFunctionEntry translateentry = [](SystemFunctionCall& call) {
    return translatehandler(call.argument(0), call.argument(1), call.result);
};

// Each accepted form has its own row, so getarg and translate stand here twice with the same
// entry. The argument numbers in an entry must follow the order of the parameters in its
// signature.
constexpr SystemFunctionRow rows[] = {
    {"__VERSION__()", [](SystemFunctionCall& call) { return versionhandler(call.result); }},
    {"__USEVERSION__(version)",
     [](SystemFunctionCall& call) {
         return useversionhandler(call.argument(0), call.result, call.error);
     }},
    {"translate(text, context)", translateentry},
    {"translate(text)", translateentry},
    {"isdefined(variable)",
     [](SystemFunctionCall& call) {
         return isdefinedhandler(call.context, call.argument(0), call.result, call.error);
     }},
    {"isvariabledefined(varname)",
     [](SystemFunctionCall& call) {
         return isvariabledefinedhandler(call.context, call.argument(0), call.result, call.error);
     }},
    {"getarg(varname)", getargentry},
    {"getarg(varname,defvalue)", getargentry},
    {"getargs()",
     [](SystemFunctionCall& call) {
         return getargshandler(call.context, call.result, call.error);
     }},
    {"getfunctionargs()",
     [](SystemFunctionCall& call) {
         return getfunctionargshandler(call.context, call.result, call.error);
     }},
    {"getglobalvariables()",
     [](SystemFunctionCall& call) {
         return getglobalvariableshandler(call.context, call.result, call.error);
     }},
};

}  // namespace

// The span points into the constant table, which lives as long as the program, so the caller may
// keep it.
std::span<const SystemFunctionRow> argumentfunctionrows() {
    return rows;
}

}  // namespace ostrel
