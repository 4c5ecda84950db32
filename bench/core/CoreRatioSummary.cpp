// The summary of the core benchmarks, after the usual table: the time ratio of each subject beside
// its baseline.

#include "support/BenchSupport.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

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
            const auto found = runs.find(other);
            if (found == runs.end()) continue;
            const double baseline = found->second.GetAdjustedRealTime();
            if (baseline <= 0) continue;
            std::printf("  %-28s %6.3f\n", name.c_str(), run.GetAdjustedRealTime() / baseline);
        }
    }
});

} // namespace
