// The pre-check of called functions with its suggestions.
#include "engine/interpreter/precheck.h"

#include "engine/interpreter/builtinfunctions.h"
#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/functionprototype.h"
#include "engine/interpreter/treewalk.h"
#include "engine/syntax/expressionnodes.h"
#include "engine/syntax/statementnodes.h"
#include "engine/values/scripterror.h"
#include "utility/stringbasics.h"
#include "utility/wildcard.h"

namespace ostrel {

namespace {

// Gives null both for a node of another class and for an empty pointer, so callers need only one
// test.
const OstrelFunctionCall* ascall(const ExpressionPtr& node) {
    return dynamic_cast<const OstrelFunctionCall*>(node.get());
}

// The named parameters of a variadic function are its minimum: with two of them it takes 2, 3 or
// more arguments, but not 1.
bool takescount(size_t parametercount, bool variadic, int32_t count) {
    const auto parameters = static_cast<int32_t>(parametercount);
    return count == parameters || (variadic && count >= parameters);
}

// 100 for a name equal ignoring case, else the similarity when it is at least 60, else 0.
int32_t namescore(const std::string& candidate, const std::string& name) {
    if (vivuzaderez::isequalnocase(candidate, name)) return 100;
    const int32_t similarity = vivuzaderez::textsimilarity(candidate, name);
    return similarity >= 60 ? similarity : 0;
}

}  // namespace

// The visitor returns false at the first match, which stops the walk, and the negation turns the
// stopped walk into true. Only calls with exactly one argument count, and the names must match in
// case.
bool containsincludecall(const ExpressionPtr& tree) {
    return !walktree(tree, [](const ExpressionPtr& node) {
        const OstrelFunctionCall* call = ascall(node);
        return !(call != nullptr && call->arguments.size() == 1 &&
                 (call->name == "include" || call->name == "uselibrary"));
    });
}

// The list holds plain pointers into the tree, so the tree must outlive it. The visitor returns
// true even at a definition, so that the walk goes on to the ones after it.
TreeFunctionDefinitions collectfunctiondefinitions(const ExpressionPtr& tree) {
    TreeFunctionDefinitions definitions;
    walktree(tree, [&definitions](const ExpressionPtr& node) {
        if (const auto* definition = dynamic_cast<const OstrelFunctionDefinition*>(node.get())) {
            definitions.push_back(definition);
        }
        return true;
    });
    return definitions;
}

// The tree's own definitions are asked first, since they need not be registered in the context
// yet. Both name and argument count must fit: a function of the right name that takes another
// number of arguments is still unknown.
bool isfunctionknown(const TreeFunctionDefinitions& definitions, const std::string& name,
                     int32_t count, OstrelContextBase& context) {
    for (const OstrelFunctionDefinition* definition : definitions) {
        if (definition->name == name &&
            takescount(definition->parameters.size(), definition->variadic, count)) {
            return true;
        }
    }
    if (context.isscriptfunctiondefined(name, count)) return true;
    if (context.finduserfunction(name, count) != nullptr) return true;
    const BuiltinFunctions* builtins = installedbuiltinfunctions();
    return builtins != nullptr && builtins->findrow(name, static_cast<size_t>(count)) >= 0;
}

// Keeps only the texts that share the best score. With one entry at 70, a text at 65 is dropped,
// one at 70 is added, and one at 90 empties the list and stands alone.
void addsuggestion(SuggestionList& list, const std::string& text, int32_t score) {
    for (const auto& [existing, existingscore] : list) {
        if (existing == text) return;
    }
    if (!list.empty()) {
        // Every entry holds the best score so far.
        if (score < list.front().second) return;
        if (score > list.front().second) list.clear();
    }
    list.emplace_back(text, score);
}

// Scores go by name alone, not by argument count. A call with the right name and a wrong count
// therefore finds that function at 100, which pushes out names that are merely similar. Without a
// context only the tree and the built-in functions are searched.
std::string buildsuggestions(const TreeFunctionDefinitions& definitions, const std::string& name,
                             OstrelContextBase* context) {
    SuggestionList list;
    for (const OstrelFunctionDefinition* definition : definitions) {
        const int32_t score = namescore(definition->name, name);
        if (score > 0) addsuggestion(list, definition->prototypetext(), score);
    }
    if (context != nullptr) {
        // Goes from the innermost scope outwards; among equal scores the order of adding is the
        // order shown.
        for (int32_t i = context->scopedepth() - 1; i >= 0; --i) {
            for (const auto& function : context->scopeat(i).functions) {
                const int32_t score = namescore(function->name, name);
                if (score > 0) addsuggestion(list, userfunctionprototype(*function), score);
            }
        }
    }
    if (const BuiltinFunctions* builtins = installedbuiltinfunctions()) {
        for (const auto& [rowname, calltext] : builtins->callforms()) {
            const int32_t score = namescore(rowname, name);
            if (score > 0) addsuggestion(list, calltext, score);
        }
    }
    // Stays empty when no name scored, which the caller uses to leave out the hint.
    std::string text;
    for (const auto& [suggestion, score] : list) {
        if (!text.empty()) text += ',';
        text += suggestion;
    }
    return text;
}

// The definitions are collected before any call is checked, so a call may stand ahead of the
// function it names.
void checkunknownfunctions(const ExpressionPtr& tree, OstrelContextBase& context) {
    const TreeFunctionDefinitions definitions = collectfunctiondefinitions(tree);
    walktree(tree, [&](const ExpressionPtr& node) {
        const OstrelFunctionCall* call = ascall(node);
        if (call == nullptr) return true;
        const auto count = static_cast<int32_t>(call->arguments.size());
        if (isfunctionknown(definitions, call->name, count, context)) return true;
        std::string message = "function " + call->signaturetext() + " not existing";
        const std::string suggestions = buildsuggestions(definitions, call->name, &context);
        if (!suggestions.empty()) message += " maybe you mean: " + suggestions;
        // Raising ends the walk, so only the first unknown call is reported, at its own position.
        // The visitor has no return after it and relies on the raise not coming back.
        call->raiseerror(&context, message, false);
    });
}

}  // namespace ostrel
