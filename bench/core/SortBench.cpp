// The framework's merge sort beside std::stable_sort with the same comparison, and CompareNoCase
// beside a plain std::u16string comparison. Each benchmark times both sides in the same run: the
// reported time is ours, the counter "reference" is the other side's time per iteration in
// seconds, and "ratio" is ours / reference (below 1: ours is faster).

#include "core/containers/YMergeSort.h"
#include "core/text/YStringArray.h"
#include "core/text/YStringCompare.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

template <class Work> double SecondsFor(Work&& work) {
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Both sides' total times over the run, reported once the timing loop has ended.
struct PairTimes {
    double ours = 0;
    double reference = 0;

    void Report(benchmark::State& state) const {
        state.counters["reference"] = benchmark::Counter(reference, benchmark::Counter::kAvgIterations);
        state.counters["ratio"] = reference > 0 ? ours / reference : 0;
    }
};

// File-list names: words, blanks and numbers of varying width, some with leading zeros.
std::vector<std::u16string> FileNames(int32_t count) {
    static const char16_t* const kWords[] = {u"track", u"Take",  u"sample", u"Bass",
                                             u"kick",  u"Snare", u"pad"};
    std::mt19937 random(42);
    std::vector<std::u16string> names;
    for (int32_t i = 0; i < count; ++i) {
        std::u16string name = kWords[random() % 7];
        name += u' ';
        const uint32_t number = random() % (random() % 2 ? 100 : 100000);
        std::u16string digits;
        for (uint32_t n = number;; n /= 10) {
            digits.insert(digits.begin(), static_cast<char16_t>(u'0' + n % 10));
            if (n < 10) break;
        }
        if (random() % 4 == 0) digits.insert(0, u"00");
        name += digits;
        name += random() % 3 ? u" v2.wav" : u".wav";
        names.push_back(name);
    }
    return names;
}

bool NaturallyBefore(const YString& a, const YString& b) noexcept { return CompareNatural(a, b) < 0; }

void BM_NaturalSort_MergeVsStdStable(benchmark::State& state) {
    const std::vector<std::u16string> names = FileNames(static_cast<int32_t>(state.range(0)));
    YStringArray unsorted;
    for (const std::u16string& name : names) unsorted.Add(YString(name.c_str()));
    PairTimes times;
    for (auto _ : state) {
        YStringArray ours(unsorted);
        const double seconds = SecondsFor([&] {
            ysort::MergeSortRecords(ours.begin(), ours.GetCount(),
                                    [](const YString& right, const YString& left) noexcept {
                                        return NaturallyBefore(right, left);
                                    });
        });
        state.SetIterationTime(seconds);
        times.ours += seconds;
        std::vector<YString> theirs(unsorted.begin(), unsorted.end());
        times.reference +=
            SecondsFor([&] { std::stable_sort(theirs.begin(), theirs.end(), NaturallyBefore); });
        benchmark::DoNotOptimize(ours.begin());
        benchmark::DoNotOptimize(theirs.data());
    }
    times.Report(state);
}

// Pairs of texts of the given length that are equal, or equal but for the case of every letter
// (so each character goes through the fold); the reference compares the same characters exactly.
void BM_CompareNoCase_VsU16Compare(benchmark::State& state) {
    constexpr int32_t kPairs = 1000;
    const int32_t length = static_cast<int32_t>(state.range(0));
    const bool caseDiffers = state.range(1) != 0;
    std::vector<YString> left, right;
    std::vector<std::u16string> left16, right16;
    for (int32_t p = 0; p < kPairs; ++p) {
        std::u16string text;
        for (int32_t i = 0; i < length; ++i) text.push_back(static_cast<char16_t>(u'a' + (i + p) % 26));
        std::u16string other = text;
        if (caseDiffers)
            for (char16_t& c : other) c -= 32;
        left.emplace_back(text.c_str());
        right.emplace_back(other.c_str());
        left16.push_back(text);
        right16.push_back(text);
    }
    PairTimes times;
    for (auto _ : state) {
        int64_t sum = 0;
        const double seconds = SecondsFor([&] {
            for (int32_t p = 0; p < kPairs; ++p) sum += left[p].CompareNoCase(right[p]);
            benchmark::DoNotOptimize(sum);
        });
        state.SetIterationTime(seconds);
        times.ours += seconds;
        times.reference += SecondsFor([&] {
            for (int32_t p = 0; p < kPairs; ++p) sum += left16[p].compare(right16[p]);
            benchmark::DoNotOptimize(sum);
        });
    }
    times.Report(state);
}

BENCHMARK(BM_NaturalSort_MergeVsStdStable)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareNoCase_VsU16Compare)
    ->Args({20, 0})
    ->Args({20, 1})
    ->Args({200, 0})
    ->Args({200, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
