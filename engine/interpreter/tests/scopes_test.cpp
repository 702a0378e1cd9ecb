// Scopes and variables of the context: the lookup rules across function and global scopes,
// defining, binding, setting and removing variables, live variables of extensions, and the
// scope stack itself.
#include <gtest/gtest.h>

#include <string>

#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/runscript.h"
#include "engine/interpreter/tests/testsupport.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"

namespace ostrel {
namespace {

using testing::SampleExtension;

// The text of the variable the context finds, or "<none>".
std::string lookup(OstrelContextBase& context, const std::string& name, bool outward = true) {
    const OstrelObjectPtr value = context.findvariable(name, outward);
    return value ? value->tostring() : "<none>";
}

void define(OstrelContextBase& context, const std::string& name, const std::string& text) {
    std::string error;
    // A fatal assertion leaves only this helper, and the calling test goes on. With false as the
    // last argument, a name that the current scope already has is an error.
    ASSERT_TRUE(context.definevariable(name, makestringobject(text, typetagnone), error, false))
        << error;
}

TEST(Scopes, TheRootIsMadeOnlyWhenTheStackIsAskedFor) {
    OstrelContextBase context;
    EXPECT_EQ(lookup(context, "x"), "<none>");
    EXPECT_EQ(context.findvariablescope("x", true), nullptr);
    EXPECT_EQ(context.findfunctionscope(), nullptr);
    // Lookups work without any scope and create none. Asking for the depth makes the root, so the
    // answer is 1, not 0.
    EXPECT_EQ(context.scopedepth(), 1);
    EXPECT_EQ(context.globalscope().name, "::");
    // popscope takes away even the root, unlike unwindcontext; the next request for the current
    // scope makes a new one.
    context.popscope();
    context.popscope();  // nothing left: no effect
    EXPECT_EQ(context.currentscope().name, "::");
}

// root: g=root, x=rootx | "::" (a file run by ostrelexecute): e=exec | caller "caller": local
// | "" | callee "f": p=param | "": x=bodyx | "" (a block)
class ScopeLookup : public ::testing::Test {
protected:
    // The tests address these scopes by index: root 0, the second "::" 1, caller 2, its block 3, f
    // 4, the body 5 and the innermost block 6, which starts without variables.
    void SetUp() override {
        define(context, "g", "root");
        define(context, "x", "rootx");
        context.pushscope("::");
        define(context, "e", "exec");
        context.pushscope("caller");
        define(context, "local", "callerlocal");
        context.pushscope("");
        context.pushscope("f");
        define(context, "p", "param");
        context.pushscope("");
        define(context, "x", "bodyx");
        context.pushscope("");
    }
    OstrelContextBase context;
};

TEST_F(ScopeLookup, AFunctionSeesItsScopesAndTheGlobalsButNotItsCaller) {
    struct Case {
        const char* name;
        const char* found;
    };
    // The search goes outward from scope 6 to the function scope f at 4 and then continues only in
    // scopes named "::". So x is found at 5, p at 4, e at 1 and g at 0, while local at 2 is
    // skipped. A leading "::" goes straight to the root, past the x at 5.
    for (const Case testcase :
         {Case{"x", "bodyx"}, Case{"p", "param"}, Case{"g", "root"}, Case{"e", "exec"},
          Case{"local", "<none>"}, Case{"::x", "rootx"}, Case{"::e", "<none>"},
          Case{"::local", "<none>"}, Case{"", "<none>"}}) {
        EXPECT_EQ(lookup(context, testcase.name), testcase.found) << testcase.name;
    }
    // Without the outward search only the innermost block is looked at, and x stands one scope
    // further out.
    EXPECT_EQ(lookup(context, "x", false), "<none>");
    // The scope search of a qualified name knows every "::" scope, the value lookup only the
    // root.
    EXPECT_EQ(context.findvariablescope("::e", true), &context.scopeat(1));
    EXPECT_EQ(context.findvariablescope("local", true), nullptr);
    EXPECT_EQ(context.findfunctionscope(), &context.scopeat(4));
    EXPECT_EQ(context.getglobalvariable("x")->tostring(), "rootx");
    EXPECT_EQ(context.getglobalvariable("e"), nullptr);
}

TEST_F(ScopeLookup, DefiningShadowsOrFailsOrReuses) {
    std::string error;
    // Goes into the innermost block and hides the x of the body. A second definition there fails,
    // because the name is now taken in that same scope.
    define(context, "x", "blockx");
    EXPECT_EQ(lookup(context, "x"), "blockx");
    EXPECT_FALSE(context.definevariable("x", makelongobject(1), error, false));
    EXPECT_EQ(error, "variable is defined multiple: x");
    // Reuse finds the variable outward and shares the given value's data.
    EXPECT_TRUE(context.definevariable("p", makestringobject("reused", typetagnone), error, true));
    EXPECT_EQ(error, "");
    EXPECT_EQ(lookup(context, "p"), "reused");
    // The prefix selects the root scope and is not part of the stored name. The set of changed
    // variables, however, records the name as it was written, prefix included.
    EXPECT_TRUE(context.definevariable("::made", makelongobject(5), error, false));
    EXPECT_EQ(context.getglobalvariable("made")->tostring(), "5");
    EXPECT_EQ(context.getglobalvariable("made")->getname(), "made");
    EXPECT_TRUE(context.definevariable("empty", nullptr, error, false));
    EXPECT_TRUE(context.findvariable("empty", false)->isnull());
    EXPECT_EQ(context.changedvariables.count("made"), 0u);
    EXPECT_EQ(context.changedvariables.count("::made"), 1u);
    EXPECT_EQ(context.changedvariables.count("empty"), 1u);
}

TEST_F(ScopeLookup, UndefiningSearchesOutwardAndAlwaysSucceeds) {
    std::string error = "stale";
    const OstrelObjectPtr global = context.findvariable("g", true);
    // Removes only the name from its scope, here the root, seen from inside a function.
    EXPECT_TRUE(context.undefinevariable("g", error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(lookup(context, "g"), "<none>");
    EXPECT_EQ(global->tostring(), "root");  // other holders keep the object
    // A missing name is no error, so the return value does not tell whether something was removed.
    EXPECT_TRUE(context.undefinevariable("nothing", error));
    EXPECT_TRUE(context.undefinevariable("::x", error));
    EXPECT_EQ(lookup(context, "::x"), "<none>");
    EXPECT_EQ(lookup(context, "x"), "bodyx");
}

TEST(Variables, BindingStoresTheCallersObjectItself) {
    OstrelContextBase context;
    std::string error;
    const OstrelObjectPtr caller = makestringobject("one", typetagnone);
    // The name set here must survive the binding, since the object still belongs to the caller's
    // variable. An object without a name, like the long bound below, takes the variable's name
    // without the prefix.
    caller->setname("callervariable");
    context.pushscope("f");
    ASSERT_TRUE(context.bindvariable("r", caller, error, false));
    EXPECT_EQ(context.findvariable("r", false).get(), caller.get());
    EXPECT_EQ(caller->getname(), "callervariable");
    EXPECT_TRUE(caller->islvalue());
    // An absent value never leaves a name without an object.
    ASSERT_TRUE(context.bindvariable("nothing", nullptr, error, false));
    ASSERT_TRUE(context.findvariable("nothing", false));
    EXPECT_TRUE(context.findvariable("nothing", false)->isnull());
    ASSERT_TRUE(context.bindvariable("::global", makelongobject(2), error, true));
    EXPECT_EQ(context.getglobalvariable("global")->getname(), "global");
}

TEST(Variables, SettingCopiesOrSharesAndDefinesWhenAsked) {
    OstrelContextBase context;
    std::string error;
    define(context, "a", "1");
    const OstrelObjectPtr source = makestringobject("two", typetagnone);
    // The fifth argument decides between copying and sharing. After this copy, changing the source
    // leaves a at "two"; after the shared set below, the same kind of change shows up in a.
    ASSERT_TRUE(context.setvariable("a", source, error, true, false, false)) << error;
    std::string unused;
    source->setstring("changed", unused);
    EXPECT_EQ(lookup(context, "a"), "two");
    ASSERT_TRUE(context.setvariable("a", source, error, true, true, false)) << error;
    source->setstring("shared", unused);
    EXPECT_EQ(lookup(context, "a"), "shared");
    // The last argument is false, so an unknown name is an error and is not defined.
    EXPECT_FALSE(context.setvariable("b", source, error, true, false, false));
    EXPECT_EQ(error, "variable is not defined");
    ASSERT_TRUE(context.setvariabletext("b", "12", error, true, false));
    std::string text;
    ASSERT_TRUE(context.getvariabletext("b", text, error, true));
    EXPECT_EQ(text, "12");
    // Holds a value beforehand to show that a failed lookup clears the output.
    OstrelObjectPtr value = makelongobject(1);
    EXPECT_FALSE(context.getvariable("missing", value, error, true));
    EXPECT_FALSE(value);
    EXPECT_EQ(error, "variable is not defined");
    EXPECT_FALSE(context.getvariabletext("missing", text, error, true));
}

TEST(Variables, AReturnedLocalIsCopiedAndAnythingElseIsNot) {
    OstrelContextBase context;
    define(context, "local", "5");
    const OstrelObjectPtr local = context.findvariable("local", false);
    // A local variable comes back as a separate object with the same value; an object that is no
    // local variable comes back as the same pointer, and null stays null.
    const OstrelObjectPtr copy = context.copyiflocalvariable(local);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), local.get());
    EXPECT_EQ(copy->tostring(), "5");
    const OstrelObjectPtr other = makelongobject(3);
    EXPECT_EQ(context.copyiflocalvariable(other).get(), other.get());
    EXPECT_FALSE(context.copyiflocalvariable(nullptr));
}

TEST(Variables, ALiveVariableIsMadeAnewAtEveryOutwardLookup) {
    OstrelContextBase context;
    context.registerextension(std::make_unique<SampleExtension>("sample"));
    EXPECT_EQ(lookup(context, "livecount"), "1");
    EXPECT_EQ(lookup(context, "livecount"), "2");
    // A lookup that does not go outward does not reach the extension, so the counter stays at 2
    // and the next lookup gives 3.
    EXPECT_EQ(lookup(context, "livecount", false), "<none>");
    std::string text;
    std::string error;
    ASSERT_TRUE(context.getvariabletext("livecount", text, error, true));
    EXPECT_EQ(text, "3");
    // The constant context knows no live variables.
    EXPECT_FALSE(globalconstcontext.existslivevariable("livecount"));
}

TEST(ScopeStack, ScopesStayInPlaceWhileOthersArePushed) {
    OstrelContextBase context;
    // The reference is kept across 1000 pushes, so the stack must not move its scopes when it
    // grows; other code may hold references to them in the same way.
    OstrelScope& outer = context.currentscope();
    define(context, "kept", "yes");
    for (int32_t i = 0; i < 1000; ++i) context.pushscope("");
    EXPECT_EQ(&context.globalscope(), &outer);
    EXPECT_TRUE(outer.variables.contains("kept"));
    // The root and the 1000 pushed scopes.
    EXPECT_EQ(context.scopedepth(), 1001);
    // A reused scope starts empty.
    define(context, "inner", "1");
    context.popscope();
    context.pushscope("again");
    EXPECT_TRUE(context.currentscope().variables.empty());
    EXPECT_EQ(context.currentscope().name, "again");
}

TEST(ScopeStack, UnwindingStopsAtTheSavedDepthAndNeverPopsTheRoot) {
    OstrelContextBase context;
    for (int32_t i = 0; i < 5; ++i) context.pushscope("");
    context.callstack = {1, 2, 3, 4};
    // Cuts six scopes down to 3 and four call stack entries down to 2; the two limits are
    // independent of each other.
    unwindcontext(3, context, 2);
    EXPECT_EQ(context.scopedepth(), 3);
    EXPECT_EQ(context.callstack, (std::vector<int32_t>{1, 2}));
    // Asking for 0 scopes still leaves the root, while the call stack is emptied completely.
    unwindcontext(0, context, 0);
    EXPECT_EQ(context.scopedepth(), 1);
    EXPECT_TRUE(context.callstack.empty());
}

TEST(ScopeStack, QueuedPostfixOperationsBelongToTheCurrentScope) {
    OstrelContextBase context;
    const ExpressionPtr node = testing::codenode(nullptr);
    context.queuepostexpression(node);
    // A null node is ignored, which keeps the count at 1.
    context.queuepostexpression(nullptr);
    EXPECT_EQ(context.currentscope().postexpressions.size(), 1u);
    // Each scope has its own queue, so the outer scope's pending operations are not seen in the
    // new one.
    context.pushscope("");
    EXPECT_TRUE(context.currentscope().postexpressions.empty());
    context.popscope();
    // Only postfix nodes are applied; the list is emptied.
    context.runpostexpressions(node);
    EXPECT_TRUE(context.currentscope().postexpressions.empty());
    context.queuepostexpression(node);
    context.clearpostexpressions();
    EXPECT_TRUE(context.currentscope().postexpressions.empty());
    // The constant context is shared, and it drops what is queued.
    globalconstcontext.queuepostexpression(node);
    EXPECT_TRUE(globalconstcontext.currentscope().postexpressions.empty());
}

}  // namespace
}  // namespace ostrel
