// The framework's hash maps beside std::unordered_map, filled with the same keys and searched for
// the same keys; the ratio of each pair is printed at the end of the core benchmark run
// (CoreRatioSummary.cpp). Text keys go into both maps with the same case-insensitive hash and
// comparison, so the two differ only in how they store and search their entries.

#include "core/containers/YHashMap.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The fixed seed gives the same keys for the same count on each call, so both maps of a pair are
// filled alike. Even positions get the long prefix and odd ones the short, each followed by a
// 32-bit random number, as in "Option.Display.1791095845" for the first key. The numbers are not
// checked for repeats.
std::vector<YString> TextKeys(int64_t count) {
    std::vector<YString> keys;
    std::mt19937 random(1);
    for (int64_t i = 0; i < count; ++i) {
        std::string name = (i % 2 ? "Param" : "Option.Display.") + std::to_string(random());
        keys.push_back(YString::FromCString(name.c_str()));
    }
    return keys;
}

// The same keys spelled in upper case: the look-ups must fold case.
std::vector<YString> UpperCase(const std::vector<YString>& keys) {
    std::vector<YString> upper;
    for (const YString& key : keys) {
        std::u16string chars;
        for (int32_t i = 0; i < key.GetLength(); ++i) {
            const char16_t c = key.GetAt(i);
            // Only a to z move down by 32, so u'p' (112) becomes u'P' (80). Capitals, digits and
            // the dots of the prefix pass unchanged, so a probe differs from its key in case
            // alone.
            chars.push_back(c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c);
        }
        upper.emplace_back(chars.c_str(), key.GetLength());
    }
    return upper;
}

// Full 64-bit random values spread over the whole signed range, negative ones included, and
// repeatable through the fixed seed.
std::vector<int64_t> NumberKeys(int64_t count) {
    std::vector<int64_t> keys;
    std::mt19937_64 random(2);
    for (int64_t i = 0; i < count; ++i) keys.push_back(static_cast<int64_t>(random()));
    return keys;
}

// std::unordered_map needs keys that are equal under TextEqual to have equal hashes. Both functors
// therefore have to ignore case. If only one did, the upper-case probes of the look-up benchmark
// would miss their entries.
struct TextHash {
    std::size_t operator()(const YString& key) const { return HashTextNoCase(key); }
};
struct TextEqual {
    bool operator()(const YString& a, const YString& b) const { return a.CompareNoCase(b) == 0; }
};
using StdTextMap = std::unordered_map<YString, int32_t, TextHash, TextEqual>;

// The number maps store only the addresses of these objects, so the class needs no content of its
// own.
class Cached {
public:
    virtual ~Cached() = default;
};

// The keys are made before the loop. The map is created, grown from empty and destroyed within
// each iteration, so all three count in the time.
void BM_TextInsert_YMap(benchmark::State& state) {
    const std::vector<YString> keys = TextKeys(state.range(0));
    for (auto _ : state) {
        YStringHashMap<int32_t> map;
        for (std::size_t i = 0; i < keys.size(); ++i) map.Add(keys[i], static_cast<int32_t>(i));
        benchmark::DoNotOptimize(map.GetCount());
    }
    // Counting one item per key makes the rate comparable between sizes: 10 iterations at 1024
    // keys are 10240 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// No reserve() is called, so rehashing while the map grows is part of the measured work. emplace
// leaves an existing entry as it is when a key repeats.
void BM_TextInsert_StdMap(benchmark::State& state) {
    const std::vector<YString> keys = TextKeys(state.range(0));
    for (auto _ : state) {
        StdTextMap map;
        for (std::size_t i = 0; i < keys.size(); ++i) map.emplace(keys[i], static_cast<int32_t>(i));
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TextLookup_YMap(benchmark::State& state) {
    const std::vector<YString> keys = TextKeys(state.range(0));
    const std::vector<YString> probes = UpperCase(keys);
    YStringHashMap<int32_t> map;
    for (std::size_t i = 0; i < keys.size(); ++i) map.Add(keys[i], static_cast<int32_t>(i));
    for (auto _ : state) {
        int64_t sum = 0;
        // The result is dereferenced without a test, which relies on each probe matching a stored
        // key but for its case. Summing the values makes the loop read every entry found.
        for (const YString& probe : probes) sum += *map.Lookup(probe);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TextLookup_StdMap(benchmark::State& state) {
    const std::vector<YString> keys = TextKeys(state.range(0));
    const std::vector<YString> probes = UpperCase(keys);
    StdTextMap map;
    for (std::size_t i = 0; i < keys.size(); ++i) map.emplace(keys[i], static_cast<int32_t>(i));
    for (auto _ : state) {
        int64_t sum = 0;
        // As on the other side, a probe must be found: find() would give end() for a missing key,
        // and that must not be dereferenced.
        for (const YString& probe : probes) sum += map.find(probe)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_NumberInsert_YMap(benchmark::State& state) {
    const std::vector<int64_t> keys = NumberKeys(state.range(0));
    // Sized once and not changed afterwards, so the addresses handed to the map stay valid
    // throughout the run.
    std::vector<Cached> objects(keys.size());
    for (auto _ : state) {
        YPointerMap<Cached> map;
        for (std::size_t i = 0; i < keys.size(); ++i) map.Insert(keys[i], &objects[i]);
        benchmark::DoNotOptimize(map.GetCount());
        // The objects are elements of a vector and must not be deleted one by one. Clearing is
        // timed here, as the destructor of the std map is in the paired benchmark.
        map.Clear(true); // the objects are the benchmark's
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_NumberInsert_StdMap(benchmark::State& state) {
    const std::vector<int64_t> keys = NumberKeys(state.range(0));
    std::vector<Cached> objects(keys.size());
    for (auto _ : state) {
        std::unordered_map<int64_t, Cached*> map;
        for (std::size_t i = 0; i < keys.size(); ++i) map.emplace(keys[i], &objects[i]);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_NumberLookup_YMap(benchmark::State& state) {
    const std::vector<int64_t> keys = NumberKeys(state.range(0));
    std::vector<Cached> objects(keys.size());
    YPointerMap<Cached> map;
    for (std::size_t i = 0; i < keys.size(); ++i) map.Insert(keys[i], &objects[i]);
    for (auto _ : state) {
        const Cached* last = nullptr;
        // Only the last pointer is kept, and handing it to DoNotOptimize after the pass keeps the
        // search from being dropped as unused.
        for (int64_t key : keys) last = map.Find(key);
        benchmark::DoNotOptimize(last);
    }
    // Runs after the timing loop, so emptying the map costs the look-up nothing.
    map.Clear(true);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_NumberLookup_StdMap(benchmark::State& state) {
    const std::vector<int64_t> keys = NumberKeys(state.range(0));
    std::vector<Cached> objects(keys.size());
    std::unordered_map<int64_t, Cached*> map;
    for (std::size_t i = 0; i < keys.size(); ++i) map.emplace(keys[i], &objects[i]);
    for (auto _ : state) {
        const Cached* last = nullptr;
        for (int64_t key : keys) last = map.find(key)->second;
        benchmark::DoNotOptimize(last);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The maps hold a few options up to thousands of cached images; the larger sizes show how a map
// keeps up as it grows.
void MapSizes(benchmark::internal::Benchmark* benchmark) {
    // Each Arg adds one run per benchmark, and the count arrives there as state.range(0). Both
    // sides of a pair must take the same list to be comparable.
    for (int64_t count : {16, 128, 1024, 8192, 65536, 1048576}) benchmark->Arg(count);
}

BENCHMARK(BM_TextInsert_YMap)->Apply(MapSizes);
BENCHMARK(BM_TextInsert_StdMap)->Apply(MapSizes);
BENCHMARK(BM_TextLookup_YMap)->Apply(MapSizes);
BENCHMARK(BM_TextLookup_StdMap)->Apply(MapSizes);
BENCHMARK(BM_NumberInsert_YMap)->Apply(MapSizes);
BENCHMARK(BM_NumberInsert_StdMap)->Apply(MapSizes);
BENCHMARK(BM_NumberLookup_YMap)->Apply(MapSizes);
BENCHMARK(BM_NumberLookup_StdMap)->Apply(MapSizes);

} // namespace
