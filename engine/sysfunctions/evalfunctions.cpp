// eval and ostrelexecute. Both parse their text and hand the tree to runscript; they differ in
// the eval depth (which makes eval's text nested code), in the scope the code runs in and in
// how errors come back. A file ostrelexecute runs is taken, as an include file is, only where
// no other user than root controls it.
#include "engine/sysfunctions/evalfunctions.h"

#include "engine/interpreter/abstractdebugger.h"
#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/runscript.h"
#include "engine/interpreter/scriptfile.h"
#include "engine/interpreter/trustedsearch.h"
#include "engine/syntax/scriptparser.h"
#include "engine/sysfunctions/dispatcher.h"
#include "engine/sysfunctions/fileaccess.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/scripterror.h"
#include "utility/translatable.h"
#include "utility/trustedfile.h"

namespace ostrel {

using vivuzaderez::FileTrust;
using vivuzaderez::TranslatableText;

namespace {

// Puts the eval depth back to its value at entry, however the run ends: a nested eval that
// failed may have left its own raise behind.
class EvalDepthRestorer {
public:
    explicit EvalDepthRestorer(OstrelContextBase& context)
        : context(context), saved(context.evaldepth) {}
    ~EvalDepthRestorer() { context.evaldepth = saved; }
    EvalDepthRestorer(const EvalDepthRestorer&) = delete;
    EvalDepthRestorer& operator=(const EvalDepthRestorer&) = delete;

private:
    OstrelContextBase& context;
    int32_t saved;
};

// A scope of its own for an executed file, popped with whatever the run left above it.
class ExecutionScope {
public:
    explicit ExecutionScope(OstrelContextBase& context)
        : context(context), saveddepth(context.scopedepth()) {
        context.pushscope("::");
    }
    ~ExecutionScope() {
        while (context.scopedepth() > saveddepth) context.popscope();
    }
    ExecutionScope(const ExecutionScope&) = delete;
    ExecutionScope& operator=(const ExecutionScope&) = delete;

private:
    OstrelContextBase& context;
    int32_t saveddepth;
};

ExpressionPtr parsetext(const std::string& name, const std::string& text) {
    ScriptSource source;
    source.name = name;
    source.settext(text);
    ScriptParser parser(source);
    return parser.parsescript();
}

// The parsed text, from the cache unless the debugger evaluates an expression right now.
ExpressionPtr evaltree(const std::string& text, OstrelContextBase& context) {
    const bool usecache = context.debuggerevaldepth == 0;
    if (usecache) {
        if (const ExpressionPtr* cached = context.evalcache.find(text)) return *cached;
    }
    ExpressionPtr tree = parsetext("", text);
    if (tree && usecache) context.evalcache.insert(text, tree);
    return tree;
}

}  // namespace

bool evalhandler(const OstrelObjectPtr& code, OstrelContextBase& context, OstrelObjectPtr& result,
                 std::string& error) {
    std::string text;
    if (!valuetostring(code, text, error)) return false;
    const auto failed = [&](const OstrelErrorException& failure) {
        error = "<evalerror> " + failure.getfulltext();
        result = makestringobject(error, typetagnone);
        return true;
    };
    ExpressionPtr tree;
    try {
        tree = evaltree(text, context);
    } catch (const OstrelErrorException& failure) {
        // A syntax error of the text is the caller's to look at, whatever its flag.
        return failed(failure);
    }
    error.clear();
    if (!tree) return true;
    const EvalDepthRestorer restorer(context);
    try {
        ++context.evaldepth;
        runscript(tree, result, &context);
    } catch (const OstrelErrorException& failure) {
        // Whatever goes wrong in the text is the caller's to look at, a fatal error too (a goto
        // loop, the stack limit, a broken regular expression): only the user's quit in the
        // debugger, which must end the whole run, passes on.
        if (failure.fatal && context.lastcommandresult.action == action_quit) throw;
        return failed(failure);
    }
    return true;
}

bool ostrelexecutehandler(const OstrelObjectPtr& scriptpath, OstrelContextBase& context,
                          OstrelObjectPtr& result, std::string& error) {
    std::string path;
    const PathArgument read = valuetopath(scriptpath, path, error);
    if (read == PathArgument::failed) return false;
    if (read == PathArgument::ready && !context.checkfileaccess(path, 'i')) {
        error = TranslatableText("no permission to read script file", "interpreter") + ": " + path;
        return false;
    }
    // A file run here is code as an included one is: none that another user controls. Only one
    // the look found is read, since a file missing then could be hers, made at the free name
    // since.
    std::string text;
    FileTrust trust = FileTrust::absent;
    if (read != PathArgument::ready || !readtrustedscriptfile(path, text, trust)) {
        error = TranslatableText("error reading script file", "interpreter") + ": " + path +
                (trust == FileTrust::foreign ? refusednote(path) : std::string());
        return false;
    }
    const ExecutionScope scope(context);
    try {
        runscript(parsetext(path, text), result, &context);
    } catch (const OstrelErrorException& failure) {
        error = path + " " + failure.getfulltext();
        result = makestringobject(error, typetagnone);
        if (failure.fatal) {
            // The calling script ends too, with the error where the executed file has it: an
            // error with a position is never placed again at the call.
            if (failure.line != 0 || failure.column != 0) throw;
            throw OstrelErrorException(error, "", 0, 0, true);
        }
        return false;
    }
    error.clear();
    return true;
}

namespace {

constexpr SystemFunctionRow rows[] = {
    {"eval(code)",
     [](SystemFunctionCall& call) {
         return evalhandler(call.argument(0), call.context, call.result, call.error);
     }},
    {"ostrelexecute(scriptpath)",
     [](SystemFunctionCall& call) {
         return ostrelexecutehandler(call.argument(0), call.context, call.result, call.error);
     }},
};

}  // namespace

std::span<const SystemFunctionRow> evalfunctionrows() {
    return rows;
}

}  // namespace ostrel
