// Scanning and parsing generated scripts of growing size; the cost per byte must stay flat.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/syntax/scriptparser.h"
#include "engine/syntax/scriptscanner.h"

namespace {

// A script of about the given size made of the usual statement forms.
std::string generatedscript(size_t size) {
    std::string text;
    // One block is a little over 400 bytes, so the 512 spare bytes take the last block's overshoot
    // without reallocating.
    text.reserve(size + 512);
    // Only whole blocks are added, so the text never breaks off inside a function. It reaches the
    // size asked for or exceeds it by less than one block: 16,384 bytes take about 40 blocks.
    for (int64_t n = 0; text.size() < size; ++n) {
        const std::string i = std::to_string(n);
        text += "// block " + i + "\n";
        // The number gives each function a name of its own.
        text += "function f" + i + "(a, &b, ...) {\n";
        text += "  var s = 'text " + i + "', v = [1, 2, 3, 0..7], m = {x: 1, 'y': a};\n";
        text += "  for (var k = 0; k < 10; k++) { s += k * 2 + (a - b) / 3; }\n";
        text += "  if (a == b && !(s =~ \"^t\")) s = s.left(3).length(); else s = m{'x'};\n";
        text += "  switch (a) { case 1: return v[2]; case 2..4: break; default: s = -a; }\n";
        text += "  /* comment */ try { b = __noescape__('c:\\x') + 0x1F; } catch (e) { }\n";
        text += "  return s ? a : b;\n}\n";
    }
    return text;
}

void BM_Scan(benchmark::State& state) {
    ostrel::ScriptSource source;
    source.name = "bench.ostrel";
    source.settext(generatedscript(static_cast<size_t>(state.range(0))));
    // Runs on over all iterations; kAvgIterations below divides it back to the tokens of one
    // script.
    int64_t tokens = 0;
    for (auto _ : state) {
        ostrel::ScriptScanner scanner(source);
        // The condition is tested before the body, so the closing endoffile token is not counted.
        for (scanner.reset(); scanner.tokentype != ostrel::token::endoffile; scanner.nexttoken()) {
            ++tokens;
        }
    }
    // Takes the real length of the text, which may lie above the size asked for; the complexity
    // fit below uses the size asked for.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.gettext().size()));
    state.counters["tokens"] =
        benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kAvgIterations);
    state.SetComplexityN(state.range(0));
}
// Four sizes: 16,384, 65,536, 262,144 and 1,048,576 bytes.
BENCHMARK(BM_Scan)->RangeMultiplier(4)->Range(1 << 14, 1 << 20)->Complexity(benchmark::oN);

void BM_Parse(benchmark::State& state) {
    ostrel::ScriptSource source;
    source.name = "bench.ostrel";
    source.settext(generatedscript(static_cast<size_t>(state.range(0))));
    for (auto _ : state) {
        // A new parser for each iteration, so that every parse starts at the beginning of the
        // source. The text itself is generated before the loop and not timed.
        ostrel::ScriptParser parser(source);
        // The returned tree is a temporary, so letting go of it falls into the measured time too.
        benchmark::DoNotOptimize(parser.parsescript());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.gettext().size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Parse)->RangeMultiplier(4)->Range(1 << 14, 1 << 20)->Complexity(benchmark::oN);

}  // namespace
