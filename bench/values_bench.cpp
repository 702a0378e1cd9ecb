// The value layer's hot paths: making values, assigning them, their number
// texts, and the normalisation and reading of number texts.
#include <benchmark/benchmark.h>

#include "engine/values/factories.h"
#include "engine/values/numbertexts.h"
#include "engine/values/object.h"

namespace ostrel {
namespace {

void BM_MakeLong(benchmark::State& state) {
    int64_t i = 0;
    // The number changes with every iteration, so no two calls ask for the same value.
    for (auto _ : state) benchmark::DoNotOptimize(makelongobject(++i));
}
BENCHMARK(BM_MakeLong);

void BM_MakeDouble(benchmark::State& state) {
    double d = 0.5;
    // Steps of 1.25 from 0.5 (1.75, 3, 4.25 and so on) are exact in binary, so rounding does not
    // blur the values.
    for (auto _ : state) benchmark::DoNotOptimize(makedoubleobject(d += 1.25));
}
BENCHMARK(BM_MakeDouble);

void BM_MakeString(benchmark::State& state) {
    // 25 characters are more than the 15 that libstdc++ keeps inside a std::string, so a copy of
    // this text has to allocate.
    const std::string text = "a text of moderate length";
    for (auto _ : state) benchmark::DoNotOptimize(makestringobject(text, typetagnone));
}
BENCHMARK(BM_MakeString);

// x = 5 where x already holds a simple value: written in place.
void BM_AssignSimpleInPlace(benchmark::State& state) {
    auto target = makestringobject("x", typetagnone);
    auto source = makelongobject(12345);
    std::string error;
    // Only the first iteration finds the text "x" in the target; later ones meet what the
    // assignment before them left there. The source is a named object that lives on, unlike the
    // temporary in the next case.
    for (auto _ : state) benchmark::DoNotOptimize(target->assign(source, error));
}
BENCHMARK(BM_AssignSimpleInPlace);

// x = a + b: the fresh result is handed over, its handler taken as it is.
void BM_AssignTemporaryIntoNull(benchmark::State& state) {
    std::string error;
    int64_t i = 0;
    for (auto _ : state) {
        // Assigning fills the target, so each iteration needs a new null object; making and
        // releasing it is part of the measured time.
        auto target = makenullobject();
        // Nothing but this call holds the new object, which is what lets its content be taken
        // over. Keeping it in a variable first would measure another case.
        target->assign(makelongobject(++i), error);
        benchmark::DoNotOptimize(target);
    }
}
BENCHMARK(BM_AssignTemporaryIntoNull);

void BM_AssignVectorCopy(benchmark::State& state) {
    OstrelObjectList items;
    for (int64_t i = 0; i < state.range(0); ++i) items.push_back(makelongobject(i));
    auto source = makevectorobject(items, false);
    std::string error;
    for (auto _ : state) {
        auto target = makenullobject();
        // The source is used again in the next iteration, so its elements must survive the
        // assignment.
        target->assign(source, error);
        benchmark::DoNotOptimize(target);
    }
    // Counts elements, not assignments, so that the rates for 10 and 1,000 elements can be
    // compared. The fixed cost of making the target weighs 100 times more per element in the small
    // case.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AssignVectorCopy)->Arg(10)->Arg(1000);

void BM_LongToString(benchmark::State& state) {
    // Negative and too large for 32 bits, so the text needs the sign and 13 digits.
    auto value = makelongobject(-1234567890123);
    for (auto _ : state) benchmark::DoNotOptimize(value->tostring());
}
BENCHMARK(BM_LongToString);

void BM_DoubleToString(benchmark::State& state) {
    auto value = makedoubleobject(3.14159);
    for (auto _ : state) benchmark::DoNotOptimize(value->tostring());
}
BENCHMARK(BM_DoubleToString);

void BM_VectorToString(benchmark::State& state) {
    // A hundred equal elements: the time is for the text of the whole vector, not for one element.
    auto value = makelongvectorobject(std::vector<int32_t>(100, 42));
    for (auto _ : state) benchmark::DoNotOptimize(value->tostring());
}
BENCHMARK(BM_VectorToString);

void BM_Normalize(benchmark::State& state, const char* text) {
    // Made once before the loop, so that building the std::string from the literal is not timed.
    const std::string input = text;
    for (auto _ : state) benchmark::DoNotOptimize(normalizenumbertext(input));
}
// The inputs differ in form: plain digits, no number at all, zeros in front, zeros after the
// fraction, and an exponent (1.5e3 is 1500).
BENCHMARK_CAPTURE(BM_Normalize, canonical_integer, "1234567");
BENCHMARK_CAPTURE(BM_Normalize, word, "hello");
BENCHMARK_CAPTURE(BM_Normalize, leading_zeros, "0001234");
BENCHMARK_CAPTURE(BM_Normalize, double_text, "2.500000");
BENCHMARK_CAPTURE(BM_Normalize, exponent, "1.5e3");

void BM_TextToLong(benchmark::State& state, const char* text) {
    const std::string input = text;
    int64_t value = 0;
    std::string error;
    for (auto _ : state) benchmark::DoNotOptimize(texttolong(input, value, error));
}
BENCHMARK_CAPTURE(BM_TextToLong, integer, "1234567");
// The point means that this text cannot be read as a mere run of digits, unlike the one above.
BENCHMARK_CAPTURE(BM_TextToLong, double_text, "2.500000");

void BM_CompareTextValues(benchmark::State& state) {
    // Equal in length and different only in the last digit, so the first four characters cannot
    // settle the order.
    const std::string a = "12345", b = "12346";
    int order = 0;
    std::string error;
    for (auto _ : state) benchmark::DoNotOptimize(comparetextvalues(a, b, order, error));
}
BENCHMARK(BM_CompareTextValues);

}  // namespace
}  // namespace ostrel
