// The summary of the core benchmarks, after the usual table: the time ratio of each subject beside
// its baseline, both in process, registered next to each other and run in rounds, so that the two
// alternate; the median of the rounds' ratios with their spread.

#include "support/BenchSupport.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

const bool kRounds = bench::UseRounds();

// Each subject beside its baseline: benchmarks whose names differ only in these suffixes.
const bool kSummary = bench::AddSummary([](const bench::Runs& runs) {
    static constexpr struct {
        const char* subject;
        const char* baseline;
        const char* title;
    } kPairs[] = {
        {"_YString", "_U16", "YString time / std::u16string time (below 1: YString is faster)"},
        {"_YFormatter", "_Snprintf", "YFormatter time / snprintf time (below 1: YFormatter is faster)"},
        {"_YMap", "_StdMap",
         "Framework map time / std::unordered_map time (below 1: the framework map is faster)"},
        {"_YCodec", "_Iconv", "UTF-8 codec time / iconv time (below 1: the codec is faster)"},
        {"_YVariant", "_Snprintf",
         "Variant conversion time / C library time (below 1: the variant is faster)"},
    };
    for (const auto& pair : kPairs) {
        std::printf("\n%s\n", pair.title);
        for (const auto& [name, run] : runs) {
            const std::string::size_type at = name.find(pair.subject);
            if (at == std::string::npos) continue;
            std::string other = name;
            other.replace(at, std::strlen(pair.subject), pair.baseline);
            if (runs.find(other) == runs.end()) continue;
            std::vector<double> ratios;
            for (const bench::Runs& round : bench::AllRounds()) {
                const auto subject = round.find(name);
                const auto baseline = round.find(other);
                if (subject == round.end() || baseline == round.end()) continue;
                if (baseline->second.GetAdjustedRealTime() <= 0) continue;
                ratios.push_back(subject->second.GetAdjustedRealTime() / baseline->second.GetAdjustedRealTime());
            }
            if (ratios.empty()) continue;
            std::sort(ratios.begin(), ratios.end());
            const double median = ratios.size() % 2 ? ratios[ratios.size() / 2]
                                                    : (ratios[ratios.size() / 2 - 1] + ratios[ratios.size() / 2]) / 2;
            std::printf("  %-28s %6.3f (median of %zu rounds, spread %.3f-%.3f)\n", name.c_str(), median,
                        ratios.size(), ratios.front(), ratios.back());
        }
    }
});

} // namespace
