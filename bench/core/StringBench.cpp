// YString beside std::u16string doing the same work; the ratio of each pair is printed at the end of
// the core benchmark run (CoreRatioSummary.cpp).

#include "core/text/YString.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <type_traits>

namespace {

std::u16string Chars(int32_t count) {
    std::u16string chars;
    for (int32_t i = 0; i < count; ++i) chars.push_back(static_cast<char16_t>(u'a' + i % 26));
    return chars;
}

YString MakeY(int32_t count) {
    const std::u16string chars = Chars(count);
    return YString(chars.c_str(), count);
}

// Exact equality over the stored characters, whatever their width.
bool SameText(const YString& a, const YString& b) {
    if (a.GetLength() != b.GetLength()) return false;
    return a.VisitText([&](const auto* x, int32_t length) {
        return b.VisitText([&](const auto* y, int32_t) {
            if constexpr (std::is_same_v<decltype(x), decltype(y)>)
                return std::equal(x, x + length, y);
            else
                return std::equal(x, x + length, y,
                                  [](auto p, auto q) { return char16_t(p) == char16_t(q); });
        });
    });
}

// A YString copy shares the source's block (one reference count more), while a std::u16string
// copy always copies the characters: the pair below is a shared copy beside a deep one, and the
// pair after it compares deep copies on both sides.
void BM_CopySharedVsDeep_YString(benchmark::State& state) {
    const YString source = MakeY(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        YString copy = source;
        benchmark::DoNotOptimize(copy);
    }
}

void BM_CopySharedVsDeep_U16(benchmark::State& state) {
    const std::u16string source = Chars(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        std::u16string copy = source;
        benchmark::DoNotOptimize(copy);
    }
}

// A YString of its own: a new block holding the characters.
void BM_CopyDeep_YString(benchmark::State& state) {
    const YString source = MakeY(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        YString copy(source.GetWideText(), source.GetLength());
        benchmark::DoNotOptimize(copy);
    }
}

void BM_CopyDeep_U16(benchmark::State& state) {
    const std::u16string source = Chars(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        std::u16string copy = source;
        benchmark::DoNotOptimize(copy);
    }
}

void BM_Append_YString(benchmark::State& state) {
    const YString chunk = MakeY(8);
    for (auto _ : state) {
        YString text;
        for (int64_t i = 0; i < state.range(0); ++i) text.Append(chunk);
        benchmark::DoNotOptimize(text);
    }
}

void BM_Append_U16(benchmark::State& state) {
    const std::u16string chunk = Chars(8);
    for (auto _ : state) {
        std::u16string text;
        for (int64_t i = 0; i < state.range(0); ++i) text += chunk;
        benchmark::DoNotOptimize(text);
    }
}

void BM_Compare_YString(benchmark::State& state) {
    const YString a = MakeY(static_cast<int32_t>(state.range(0)));
    YString b = MakeY(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(SameText(a, b));
    }
}

void BM_Compare_U16(benchmark::State& state) {
    const std::u16string a = Chars(static_cast<int32_t>(state.range(0)));
    std::u16string b = Chars(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(a == b);
    }
}

BENCHMARK(BM_CopySharedVsDeep_YString)->Arg(20)->Arg(200);
BENCHMARK(BM_CopySharedVsDeep_U16)->Arg(20)->Arg(200);
BENCHMARK(BM_CopyDeep_YString)->Arg(20)->Arg(200);
BENCHMARK(BM_CopyDeep_U16)->Arg(20)->Arg(200);
BENCHMARK(BM_Append_YString)->Arg(4)->Arg(1000);
BENCHMARK(BM_Append_U16)->Arg(4)->Arg(1000);
BENCHMARK(BM_Compare_YString)->Arg(20)->Arg(200);
BENCHMARK(BM_Compare_U16)->Arg(20)->Arg(200);

} // namespace
