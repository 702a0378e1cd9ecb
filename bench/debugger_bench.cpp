// The dialog debugger's source view at a stop of a 10,000-line script, with 10 and with 10,000
// breakpoints: a stop renders every line with its mark, and the marks come by line, so that the
// cost is the lines' whatever the number of breakpoints.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/debugger/sourceview.h"
#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/runscript.h"
#include "engine/syntax/scriptparser.h"
#include "engine/sysfunctions/installsystemfunctions.h"

namespace ostrel {
namespace {

constexpr int32_t scriptlines = 10000;

void BM_SourceViewAtStop(benchmark::State& state) {
    installsystemfunctions();
    std::string script;
    for (int32_t line = 1; line <= scriptlines; ++line)
        script += "var v" + std::to_string(line) + " = " + std::to_string(line) + ";\n";
    OstrelContextBase context;
    context.setprofiling(false);
    ScriptSource source{"lines.ostrel", nullptr};
    source.settext(script);
    context.addsourcetocache(source);
    ScriptParser parser(source);
    OstrelObjectPtr result;
    runscript(parser.parsescript(), result, &context);
    const auto breakpoints = static_cast<size_t>(state.range(0));
    for (size_t i = 0; i < breakpoints && i < context.breakablenodes.size(); ++i)
        context.setbreakpoint(context.breakablenodes[i], "", context);
    const ScriptPosition stop{scriptlines / 2, 1, 0, "lines.ostrel"};
    for (auto _ : state) benchmark::DoNotOptimize(sourceviewtext(stop, context).linecount);
}
BENCHMARK(BM_SourceViewAtStop)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ostrel
