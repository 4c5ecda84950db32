// The core benchmarks' entry point, shared by every benchmark file of the folder: the usual table,
// then the time ratio of each subject beside its baseline.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Prints the usual table and remembers each run's time for the ratio summary.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

    void PrintRatios() const {
        // Each subject beside its baseline: benchmarks whose names differ only in these suffixes.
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
            for (const auto& [name, time] : m_times) {
                const std::string::size_type at = name.find(pair.subject);
                if (at == std::string::npos) continue;
                std::string other = name;
                other.replace(at, std::strlen(pair.subject), pair.baseline);
                const auto found = m_times.find(other);
                if (found == m_times.end() || found->second <= 0) continue;
                std::printf("  %-28s %6.3f\n", name.c_str(), time / found->second);
            }
        }
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
