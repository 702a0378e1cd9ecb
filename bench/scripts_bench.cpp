// Whole scripts through runscript: a counting loop, recursive calls, building a text and
// filling and summing a vector. Each script is parsed once; every iteration runs it in a
// fresh context.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/runscript.h"
#include "engine/syntax/scriptparser.h"
#include "engine/sysfunctions/installsystemfunctions.h"
#include "engine/values/object.h"

namespace ostrel {
namespace {

void BM_Script(benchmark::State& state, const char* script, const char* expected) {
    installsystemfunctions();
    ScriptSource source{"bench", nullptr};
    source.settext(script);
    ScriptParser parser(source);
    const ExpressionPtr tree = parser.parsescript();
    for (auto _ : state) {
        OstrelContextBase context;
        context.maxloopcount = 100000000;
        context.maxrecursions = 10000;
        OstrelObjectPtr result;
        runscript(tree, result, &context);
        if (!result || result->tostring().size() != std::string(expected).size()) {
            state.SkipWithError("unexpected result");
            break;
        }
    }
}

BENCHMARK_CAPTURE(BM_Script, countingloop, "var n = 0; for (var i = 0; i < 100000; i++) n += i; n",
                  "4999950000")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Script, fibonacci,
                  "function fib(x) { if (x <= 2) return 1; return fib(x-1) + fib(x-2); } fib(20)",
                  "6765")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Script, stringbuilding,
                  "var s = 'x'; for (var i = 0; i < 100000; i++) s += 'ab'; s.containsvalue('x') "
                  "? 'ok' : 'no'",
                  "ok")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Script, vectorfillandsum,
                  "var v = []; for (var i = 0; i < 100000; i++) v[i] = i; var s = 0; "
                  "foreach (var x in v) s += x; s",
                  "4999950000")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ostrel
