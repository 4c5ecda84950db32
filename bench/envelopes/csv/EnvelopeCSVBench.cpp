// CSV import of 1,000,000 points (parse, clamp, sort and validate into an envelope) as a whole
// process, beside python3 reading the same file with its csv module into a list of float pairs.

#include "support/BenchSupport.h"
#include "support/PairedRuns.h"

#include "core/YException.h"
#include "graph/YEnvelope.h"
#include "graph/editors/YEnvelopePointsText.h"
#include "system/streams/YFileStream.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace bench;
namespace fs = std::filesystem;

// Shared by the file writer and by both readers' checks, so the three cannot disagree on the
// count.
constexpr int32_t kPoints = 1000000;

// Runs in a child process started through ToolCommand. The exit code is 0 only if the envelope
// ends up with every point; a call without a path throws at arguments.at(0).
const bool kImportTool = AddToolMode("csvimport", [](const std::vector<std::string>& arguments) {
    YEnvelope envelope;
    YFileStream file(YString::FromCString(arguments.at(0).c_str()), YFileStream::kRead);
    StoreCSVPoints(envelope, ReadEnvelopeCSV(file), true);
    return envelope.GetCount() == kPoints ? 0 : 1;
});

std::string MakeFile() {
    // The process id keeps benchmark processes running at the same time from sharing a file.
    const fs::path path = fs::temp_directory_path() / ("kw-envelope-points-" + std::to_string(::getpid()) + ".csv");
    // Binary mode writes the "\r\n" line ends exactly as given.
    std::ofstream out(path, std::ios::binary);
    for (int32_t i = 0; i < kPoints; ++i) {
        const double x = static_cast<double>(i) / kPoints;
        out << FormatCSVLine(x, 0.5 + 0.4 * static_cast<double>((int64_t{i} * 7919) % 1000) / 1000.0) << "\r\n";
    }
    return path.string();
}

// The point file for one benchmark run, removed with it.
struct PointFile {
    std::string path = MakeFile();
    ~PointFile() { fs::remove(path); }
};

void BM_CSVImport_vs_python_csv(benchmark::State& state) {
    // Must outlive RunPairs, since both commands open the file by its path.
    const PointFile file;
    const std::string& path = file.path;
    const std::string ours = ToolCommand("csvimport", {path});
    const std::string script =
        "import csv,sys\n"
        "with open(sys.argv[1], newline='') as f:\n"
        "    p = [(float(r[0]), float(r[1])) for r in csv.reader(f, delimiter=';')]\n"
        "sys.exit(0 if len(p) == " + std::to_string(kPoints) + " else 1)\n";
    const std::string python = "python3 -c " + Quoted(script) + " " + Quoted(path);
    RunPairs(state, {[&] { return TimeCommand(ours); }, {}}, {[&] { return TimeCommand(python); }, {}});
}

// Manual time reports the measured commands instead of the loop around them, and the single
// iteration stops the library from repeating the whole set of pairs.
BENCHMARK(BM_CSVImport_vs_python_csv)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

const bool kSummary = AddSummary([](const Runs& runs) {
    const auto* import = FindRun(runs, "BM_CSVImport_vs_python_csv");
    std::printf("\nEnvelope points: a CSV file of %d lines, whole process against whole process\n", kPoints);
    if (import)
        std::printf("  ReadEnvelopeCSV + StoreCSVPoints vs python3 csv.reader: %s (goal: above 1)\n",
                    PairedText(import).c_str());
});

} // namespace
