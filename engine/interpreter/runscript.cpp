// runscript, evaluatenode and the helpers that put the context right after an error or a jump.
#include "engine/interpreter/runscript.h"

#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>

#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/largestack.h"
#include "engine/interpreter/precheck.h"
#include "engine/interpreter/treewalk.h"
#include "engine/syntax/expressionnodes.h"
#include "engine/syntax/statementnodes.h"
#include "engine/values/filebufferregistry.h"
#include "engine/values/scripterror.h"
#include "utility/process.h"
#include "utility/translatable.h"
#include "utility/unittest.h"

namespace ostrel {

using vivuzaderez::TranslatableText;

namespace {

// A write to an open file that failed where no call of the script could report it, on the
// run's error stream, as a failed write to standard output is told.
void reportfailedwriteout(OstrelContextBase& context, const std::string& path, int errnumber) {
    context.geterrorstream()
        << TranslatableText("error writing to file", "interpreter").translated() << ' ' << path
        << ": " << vivuzaderez::systemerrortext(errnumber) << '\n';
    context.filewritefailed = true;
}

// Makes a context the current one for one run and counts the run, undoing both however the
// run ends. When the outermost run ends, what the script's open files hold in their buffers is
// written: a script need not close its files, and a program may keep the context to its end.
// While it lasts, a file closed because its last value went reports a failed write-out on the
// run's error stream; so does, at its end, a failure no later call on its file reported, and an
// error left for a next node that never came (raiselater).
class RunScope {
public:
    explicit RunScope(OstrelContextBase& context) : context(context), previous(currentcontext) {
        currentcontext = &context;
        if (++context.runnesting == 1) {
            failures.emplace([&context](const std::string& path, int errnumber) {
                reportfailedwriteout(context, path, errnumber);
            });
        }
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;
    ~RunScope() {
        if (--context.runnesting == 0) {
            settlebufferedfiles();
            reportunheardfailures();
            context.writelaterlines(context.geterrorstream());
            const std::string later = context.takelatererror();
            if (!later.empty()) context.geterrorstream() << later << '\n';
        }
        currentcontext = previous;
    }

private:
    OstrelContextBase& context;
    OstrelContextBase* previous;
    std::optional<WriteOutFailureListener> failures;
};

// The queued postfix operation behind a node, else null. The class is final, so comparing
// the dynamic type answers what a dynamic_cast would, without its hierarchy search on every
// statement that queued one.
OstrelPostExpression* aspostexpression(OstrelExpressionBase* node) {
    if (node == nullptr || typeid(*node) != typeid(OstrelPostExpression)) return nullptr;
    return static_cast<OstrelPostExpression*>(node);
}

// Lists the tree's breakable nodes for the debugger, unless an earlier run of the same tree (an
// unchanged file included again) listed them: the list then grows no further.
void listbreakablenodes(const ExpressionPtr& tree, OstrelContextBase& context) {
    ExpressionList found;
    collectbreakablenodes(tree, found);
    int32_t listed = -1;
    if (found.empty() || context.findbreakablenode(found.front().get(), listed)) return;
    context.breakablenodes.insert(context.breakablenodes.end(),
                                  std::make_move_iterator(found.begin()),
                                  std::make_move_iterator(found.end()));
}

}  // namespace

void runscript(const ExpressionPtr& tree, OstrelObjectPtr& result, OstrelContextBase* context) {
    result.reset();
    if (!tree) return;
    std::unique_ptr<OstrelContextBase> owncontext;
    if (context == nullptr) {
        owncontext = std::make_unique<OstrelContextBase>();
        context = owncontext.get();
    }
    RunScope run(*context);
    context->pendinggoto = nullptr;
    if (context->evaldepth == 0) {
        // A debugger shows an unknown function's call by its breakable node.
        listbreakablenodes(tree, *context);
        if (!containsincludecall(tree)) checkunknownfunctions(tree, *context);
    }
    tree->prepare(*context);
    evaluatenode(tree, result, *context);
    checkpendinggoto(*context);
    // Only the outermost run asks: an include or a file run by ostrelexecute may well come
    // before the script fetches its results.
    const vivuzaderez::vyunittest* tests = context->unittest.get();
    if (context->evaldepth == 0 && context->runnesting == 1 && tests != nullptr &&
        tests->getcount() > 0 && !tests->resultsfetched()) {
        tree->raiseerror(context, "unit test used but results were not checked", false);
    }
}

void placeerror(const OstrelExpressionBase& node, const OstrelErrorException& error,
                OstrelContextBase& context) {
    if (error.line == 0 && error.column == 0) {
        node.raiseerror(&context, error.message, error.fatal);
    }
}

void evaluateinstrumented(OstrelExpressionBase& node, OstrelObjectPtr& result,
                          OstrelContextBase& context) {
    context.beforeevaluate(node, context);
    const int64_t started = context.currentticks();
    ++node.evaluationcount;
    try {
        node.evaluate(result, context);
    } catch (const OstrelErrorException& error) {
        result.reset();
        node.evaluationticks += context.currentticks() - started;
        context.afterevaluate(node, result, context);
        placeerror(node, error, context);
        throw;
    }
    node.evaluationticks += context.currentticks() - started;
    context.afterevaluate(node, result, context);
}

void raisestacklimit(const OstrelExpressionBase& node, OstrelContextBase& context) {
    node.raiseerror(&context, "stack limit reached", true);
}

void raisependinggoto(OstrelContextBase& context) {
    const OstrelGotoStatement* jump = context.pendinggoto;
    context.pendinggoto = nullptr;
    const std::string& label = jump->label;
    if (context.labelnames.count(label) != 0) {
        jump->raiseerror(
            &context, TranslatableText("goto to label not allowed", "interpreter") + ": " + label,
            true);
    }
    jump->raiseerror(&context,
                     TranslatableText("goto label not found", "interpreter") + ": " + label, true);
}

void unwindcontext(int32_t saveddepth, OstrelContextBase& context, size_t savedcallstacksize) {
    while (context.scopedepth() > 1 && context.scopedepth() > saveddepth) context.popscope();
    while (!context.callstack.empty() && context.callstack.size() > savedcallstacksize) {
        context.callstack.pop_back();
    }
}

void collectbreakablenodes(const ExpressionPtr& tree, ExpressionList& list) {
    walktree(tree, [&list](const ExpressionPtr& node) {
        if (node->isbreakable()) list.push_back(node);
        return true;
    });
}

int64_t nettotime(const OstrelExpressionBase& node) {
    ExpressionList children;
    node.getchildren(children);
    int64_t net = node.evaluationticks;
    for (const ExpressionPtr& child : children) {
        if (child) net -= child->evaluationticks;
    }
    return net < 0 ? 0 : net;
}

void OstrelContextBase::runqueuedpostexpressions(const ExpressionPtr& statement) {
    OstrelScope& scope = currentscope();
    if (scope.postexpressions.empty()) return;
    // Indexed, and each node held while it runs: the debugger's hooks may run other
    // statements, which change this list.
    for (size_t i = 0; i < scope.postexpressions.size(); ++i) {
        const ExpressionPtr node = scope.postexpressions[i];
        if (auto* post = aspostexpression(node.get())) applypostexpression(statement, *post, *this);
    }
    constexpr size_t keptspares = 64;
    for (ExpressionPtr& node : scope.postexpressions) {
        if (sparepostexpressions.size() >= keptspares || node.use_count() != 1) continue;
        auto* post = aspostexpression(node.get());
        if (post == nullptr || post->operand) continue;
        post->lvalueobject.reset();
        sparepostexpressions.push_back(
            std::static_pointer_cast<OstrelPostExpression>(std::move(node)));
    }
    scope.postexpressions.clear();
}

}  // namespace ostrel
