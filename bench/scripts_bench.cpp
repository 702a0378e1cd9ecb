// Whole scripts through runscript: a counting loop, recursive calls, building a text and
// filling and summing a vector; and appending, counting and sorting at growing sizes with
// their fitted complexity. Each script is parsed once; every iteration runs it in a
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

// Parses the script once and runs it once per iteration in a fresh context; stops with an
// error when accepts(result text) says no.
template <class Accepts>
void runeachiteration(benchmark::State& state, const std::string& script, Accepts accepts) {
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
        if (!result || !accepts(result->tostring())) {
            state.SkipWithError("unexpected result");
            break;
        }
    }
}

void BM_Script(benchmark::State& state, const char* script, const char* expected) {
    const size_t size = std::string(expected).size();
    runeachiteration(state, script,
                     [size](const std::string& text) { return text.size() == size; });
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

// How the cost grows with the size: appending to a text and counting must stay linear
// however long the text, sorting n log n. The script is the pattern with every "N" replaced by
// the size, which is also the result it must give.
void runsized(benchmark::State& state, const std::string& pattern) {
    const std::string size = std::to_string(state.range(0));
    std::string script = pattern;
    for (size_t at = script.find('N'); at != std::string::npos; at = script.find('N', at))
        script.replace(at, 1, size);
    runeachiteration(state, script, [&size](const std::string& text) { return text == size; });
    state.SetComplexityN(state.range(0));
}

void BM_AppendDigits(benchmark::State& state) {
    runsized(state, "var s = ''; for (var i = 0; i < N; i++) s += (string)(i % 10); s.size()");
}
BENCHMARK(BM_AppendDigits)
    ->RangeMultiplier(4)
    ->Range(1 << 12, 1 << 18)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_CountingLoop(benchmark::State& state) {
    runsized(state, "var s = 0; for (var i = 0; i < N; i++) s += i; N");
}
BENCHMARK(BM_CountingLoop)
    ->RangeMultiplier(4)
    ->Range(1 << 12, 1 << 18)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_SortNumeric(benchmark::State& state) {
    runsized(state,
             "var x = 42; var v = []; for (var i = 0; i < N; i++) { x = x * 48271 % "
             "2147483647; v.push(x); } var sorted = sortnumeric(v); sorted.size()");
}
BENCHMARK(BM_SortNumeric)
    ->RangeMultiplier(4)
    ->Range(1 << 12, 1 << 18)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

// A reading built-in on a structure of N members, called N times: each call must cost the
// same however big the structure, so the whole stays linear.
void BM_ContainsKey(benchmark::State& state) {
    runsized(state,
             "var s = {}; for (var i = 0; i < N; i++) s['k' + i] = i; var found = 0; "
             "for (var i = 0; i < N; i++) if (containskey(s, 'k' + i)) found++; found");
}
BENCHMARK(BM_ContainsKey)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
}  // namespace ostrel
