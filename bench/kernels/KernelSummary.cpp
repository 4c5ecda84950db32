// The summary of the kernel benchmarks, after the usual table. Benchmarks named
// "<kernel>/<build>/<count>" are summed up at the end of the run beside "<kernel>/autovec/<count>", the same
// computation as a plain loop that the compiler vectorises by itself; one that reports bytes and the counter
// "copy_bytes" also stands beside "memcpy/<copy_bytes>".

#include "support/BenchSupport.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Result {
    double nanoseconds = 0;
    double bytesPerSecond = 0;
    double copyBytes = 0;
};

std::vector<std::string> SplitName(const std::string& name) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type slash = name.find('/', start);
        const std::string part = name.substr(start, slash - start);
        // Options such as "min_time:0.050" are no part of the name.
        if (part.find(':') == std::string::npos) parts.push_back(part);
        if (slash == std::string::npos) return parts;
        start = slash + 1;
    }
}

std::string JoinName(const std::vector<std::string>& parts) {
    std::string name;
    for (const std::string& part : parts) name += (name.empty() ? "" : "/") + part;
    return name;
}

// The runs by their names without options, in the order of those names.
std::map<std::string, Result> Results(const bench::Runs& runs) {
    std::map<std::string, Result> results;
    for (const auto& [name, run] : runs) {
        Result& r = results[JoinName(SplitName(name))];
        r.nanoseconds = run.GetAdjustedRealTime();
        const auto bytes = run.counters.find("bytes_per_second");
        if (bytes != run.counters.end()) r.bytesPerSecond = bytes->second;
        const auto copy = run.counters.find("copy_bytes");
        if (copy != run.counters.end()) r.copyBytes = copy->second;
    }
    return results;
}

const bool kSummary = bench::AddSummary([](const bench::Runs& runs) {
    const std::map<std::string, Result> results = Results(runs);
    std::printf("\n%-28s %-8s %7s %10s %10s %9s %11s\n", "kernel", "build", "count", "ns/elem", "autovec/x",
                "GB/s", "memcpy GB/s");
    for (const auto& [name, result] : results) {
        const std::vector<std::string> parts = SplitName(name);
        if (parts.size() != 3 || parts[1] == "autovec" || parts[0] == "memcpy") continue;
        const double count = std::stod(parts[2]);
        const auto plain = results.find(parts[0] + "/autovec/" + parts[2]);
        const double ratio = plain != results.end() && result.nanoseconds > 0
                                 ? plain->second.nanoseconds / result.nanoseconds
                                 : 0;
        double copyRate = 0;
        if (result.copyBytes > 0) {
            const auto copy = results.find("memcpy/" + std::to_string(static_cast<long>(result.copyBytes)));
            if (copy != results.end()) copyRate = copy->second.bytesPerSecond;
        }
        std::printf("%-28s %-8s %7s %10.3f %10.2f %9.2f %11.2f\n", parts[0].c_str(), parts[1].c_str(),
                    parts[2].c_str(), result.nanoseconds / count, ratio, result.bytesPerSecond / 1e9,
                    copyRate / 1e9);
    }
    std::printf("autovec/x: time of the auto-vectorised loop divided by the build's time.\n");
});

} // namespace
