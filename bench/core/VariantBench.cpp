// Variant text conversions per second, beside the C library doing the same work: a double written with
// 12 significant digits, and a decimal text read back as a double and as an integer.

#include "core/text/YString.h"
#include "core/values/YVariant.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The magnitudes make "%.12g" take both of its forms: 0.1 stays "0.1", 1e-7 becomes "1e-07", and
// 3.14159265358979 is rounded to "3.14159265359".
constexpr double kValues[] = {0.1, 1234.5678, -98765.4321, 3.14159265358979, 1e-7, 6.02214076e23};
constexpr int kValueCount = sizeof(kValues) / sizeof(kValues[0]);

// One variant is reused for all values, so an iteration times SetDouble, ToText and the release of
// the text, but not the making of a variant.
void BM_DoubleToText_YVariant(benchmark::State& state) {
    YVariant variant;
    int i = 0;
    for (auto _ : state) {
        variant.SetDouble(kValues[i]);
        YString text = variant.ToText();
        benchmark::DoNotOptimize(text);
        i = (i + 1) % kValueCount;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_DoubleToText_Snprintf(benchmark::State& state) {
    // "%.12g" needs at most 20 bytes with its terminator, as in "-1.23456789012e+308", so nothing
    // is cut off.
    char text[64];
    int i = 0;
    for (auto _ : state) {
        std::snprintf(text, sizeof(text), "%.12g", kValues[i]);
        benchmark::DoNotOptimize(text);
        i = (i + 1) % kValueCount;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_TextToDouble_YVariant(benchmark::State& state) {
    YVariant variant;
    // Set before the loop, so that only the conversion to a number is timed and not the storing of
    // the text.
    variant.SetText("-98765.4321");
    for (auto _ : state) benchmark::DoNotOptimize(variant.ToDouble());
    state.SetItemsProcessed(state.iterations());
}

void BM_TextToDouble_Snprintf(benchmark::State& state) {
    const char* text = "-98765.4321";
    // strtod gets the same characters as the variant and ignores where the number ended.
    for (auto _ : state) benchmark::DoNotOptimize(std::strtod(text, nullptr));
    state.SetItemsProcessed(state.iterations());
}

void BM_TextToInteger_YVariant(benchmark::State& state) {
    YVariant variant;
    // The value fits in 32 bits, so ToInt32 and strtol have the same number to produce.
    variant.SetText("-1234567");
    for (auto _ : state) benchmark::DoNotOptimize(variant.ToInt32());
    state.SetItemsProcessed(state.iterations());
}

void BM_TextToInteger_Snprintf(benchmark::State& state) {
    const char* text = "-1234567";
    for (auto _ : state) benchmark::DoNotOptimize(std::strtol(text, nullptr, 10));
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_DoubleToText_YVariant);
BENCHMARK(BM_DoubleToText_Snprintf);
BENCHMARK(BM_TextToDouble_YVariant);
BENCHMARK(BM_TextToDouble_Snprintf);
BENCHMARK(BM_TextToInteger_YVariant);
BENCHMARK(BM_TextToInteger_Snprintf);
