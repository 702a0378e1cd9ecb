// The replace engine over a 10 MB text with hundreds of thousands of matches: the cost must
// grow with the text, not with the text times the matches.
#include <benchmark/benchmark.h>

#include <string>

#include "utility/replace.h"

namespace {

using vivuzaderez::VyReplaceOptions;

// 10 MiB, that is 10,485,760 bytes.
constexpr size_t textsize = 10 * 1024 * 1024;

const std::string& sampletext() {
    // Built once, on the first call, and then shared by every case, so that they all search the
    // same bytes and none pays for building it more than once.
    static const std::string text = [] {
        // 59 bytes with the lower-case "the" three times, so the whole text holds about 533,000 of
        // them. The hex escape ends before the "t", which is no hex digit.
        const std::string line = "The quick brown fox jumps over the lazy dog; the end. \xE4the\n";
        std::string t;
        // The last line appended may overshoot by less than its own length, and the reserve covers
        // that without a second allocation.
        t.reserve(textsize + line.size());
        while (t.size() < textsize) t += line;
        // Cuts to the exact size, which leaves the last line incomplete after 44 bytes.
        t.resize(textsize);
        return t;
    }();
    return text;
}

void runreplace(benchmark::State& state, const VyReplaceOptions& options, const char* search,
                const char* replacement) {
    const std::string& text = sampletext();
    std::string result;
    std::string error;
    for (auto _ : state) {
        vivuzaderez::replacetext(text, search, replacement, options, result, error);
        benchmark::DoNotOptimize(result.data());
    }
    // Counts the bytes searched, not those produced, so the rates of cases with replacements of
    // different length stay comparable.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}

void BM_ReplaceLiteral(benchmark::State& state) {
    runreplace(state, VyReplaceOptions{}, "the", "a");
}

void BM_ReplaceIgnoreCaseWords(benchmark::State& state) {
    VyReplaceOptions options;
    options.ignorecase = true;
    options.wordsonly = true;
    // The sample never has "THE" in capitals, so without ignorecase nothing would match.
    runreplace(state, options, "THE", "a");
}

void BM_ReplaceEncodeNotAscii(benchmark::State& state) {
    VyReplaceOptions options;
    options.encodenotascii = true;
    // The byte 0xE4 is the sample's only one outside ASCII, once in each full line.
    runreplace(state, options, "Q_xE4_E", "ae");
}

void BM_ReplaceRegularExpression(benchmark::State& state) {
    VyReplaceOptions options;
    options.regularexpressions = true;
    runreplace(state, options, "th(e)", "[$1]");
}

}  // namespace

BENCHMARK(BM_ReplaceLiteral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceIgnoreCaseWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceEncodeNotAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceRegularExpression)->Unit(benchmark::kMillisecond);
