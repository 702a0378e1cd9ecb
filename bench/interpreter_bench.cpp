// The interpreter's hot paths: finding a variable through the scope stack, and calling a
// script function (two scopes, two parameters, the body through evaluatenode).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/interpreter/callresolution.h"
#include "engine/interpreter/contextbase.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"

namespace ostrel {
namespace {

// A body that yields its context's variable "a".
class ReturnA : public OstrelExpressionBase {
public:
    std::string getclassname() const override { return "ReturnA"; }
    int32_t getchildren(ExpressionList& children) const override {
        children.clear();
        return 0;
    }
    void dumpto(std::string&, int32_t) const override {}
    void evaluate(OstrelObjectPtr& result, OstrelContextBase& context) override {
        result = context.findvariable("a", true);
    }
};

// A running function with a loop scope, called from a script with many globals.
void preparecall(OstrelContextBase& context, int32_t globals) {
    std::string error;
    for (int32_t i = 0; i < globals; ++i) {
        context.definevariable("global" + std::to_string(i), makelongobject(i), error, false);
    }
    context.pushscope("f");
    context.definevariable("parameter", makelongobject(1), error, false);
    context.pushscope("");
    context.definevariable("local", makelongobject(2), error, false);
    context.pushscope("");
}

// A local of the running body, a parameter of the call, a global outside the call.
void BM_FindVariable(benchmark::State& state, const char* name) {
    OstrelContextBase context;
    preparecall(context, static_cast<int32_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(context.findvariable(name, true));
}
BENCHMARK_CAPTURE(BM_FindVariable, local, "local")->Arg(10)->Arg(10000);
BENCHMARK_CAPTURE(BM_FindVariable, parameter, "parameter")->Arg(10)->Arg(10000);
BENCHMARK_CAPTURE(BM_FindVariable, global, "global7")->Arg(10)->Arg(10000);

void BM_CallScriptFunction(benchmark::State& state) {
    OstrelContextBase context;
    for (int32_t i = 0; i < state.range(0); ++i) {
        registerfunction(context, "other" + std::to_string(i), {"a"}, {false}, false,
                         std::make_shared<ReturnA>());
    }
    registerfunction(context, "add", {"a", "b"}, {false, true}, false, std::make_shared<ReturnA>());
    OstrelObjectList arguments{makelongobject(3), makelongobject(4)};
    OstrelObjectPtr result;
    std::string error;
    for (auto _ : state) {
        evaluatefunctioncall("add", arguments, result, error, context, nullptr);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_CallScriptFunction)->Arg(1)->Arg(1000);

}  // namespace
}  // namespace ostrel
