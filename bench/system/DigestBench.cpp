// MD5 of one 256 MiB file: this program run as a whole process that digests the file
// (StreamToolMode.cpp) beside md5sum and openssl on the same file, in interleaved pairs, the ratio
// that counts; the digest stream reading the file inside the benchmark; and the digest stream over
// bytes already in memory (these two without an anchor).

#include "SystemBenchSupport.h"
#include "support/PairedRuns.h"
#include "system/streams/YFileStream.h"
#include "system/streams/YMD5Stream.h"

#include <cstdio>
#include <memory>

namespace {

using namespace system_bench;

// The braces make the value 64 bits wide before the shift: 256 << 20 is 268435456 bytes. The
// summary's heading spells out 256 MiB as text, so the two have to change together.
constexpr int64_t kFileSize = int64_t{256} << 20;

// Bytes that do not repeat, the same on every run.
std::vector<uint8_t> NoiseBytes(int64_t count) {
    std::vector<uint8_t> bytes(static_cast<std::size_t>(count));
    uint64_t seed = 0x9E3779B97F4A7C15u;
    // Each step of the generator fills eight bytes, lowest byte first. Only whole groups of eight
    // are filled: a count of 20 would leave bytes 16 to 19 at zero. kFileSize is a multiple of
    // eight, so no such tail arises here.
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        for (int k = 0; k < 8; ++k) bytes[i + k] = static_cast<uint8_t>(seed >> (8 * k));
    }
    return bytes;
}

// Built on the first call and kept, so a run whose filter leaves these benchmarks out never pays
// for the 256 MiB. The file and the memory benchmark share these bytes and so digest the same
// input.
const std::vector<uint8_t>& MemoryBytes() {
    static const std::vector<uint8_t> bytes = NoiseBytes(kFileSize);
    return bytes;
}

const BenchFile& DigestFile() {
    static const BenchFile file(MemoryBytes());
    return file;
}

void ProcessBeside(benchmark::State& state, const std::string& tool, const std::string& command) {
    if (!HasTool(tool)) {
        state.SkipWithError((tool + " is not installed").c_str());
        return;
    }
    // Building the commands calls DigestFile(), which writes the file on first use; that happens
    // here, before either side is timed.
    const std::string ours = OwnToolCommand("md5", DigestFile().Path()) + " > /dev/null";
    const std::string theirs = command + " " + DigestFile().Path() + " > /dev/null";
    bench::RunPairs(state, {[&] { return bench::TimeCommand(ours); }, {}},
                    {[&] { return bench::TimeCommand(theirs); }, {}});
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

void BM_MD5_Process_vs_md5sum(benchmark::State& state) { ProcessBeside(state, "md5sum", "md5sum"); }
BENCHMARK(BM_MD5_Process_vs_md5sum)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
void BM_MD5_Process_vs_openssl(benchmark::State& state) { ProcessBeside(state, "openssl", "openssl dgst -md5"); }
BENCHMARK(BM_MD5_Process_vs_openssl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_MD5_YMD5Stream_File(benchmark::State& state) {
    // Asking for the path before the loop also creates the file outside the timed part.
    const YString path = YString::FromCString(DigestFile().Path().c_str());
    for (auto _ : state) {
        YMD5Stream md5;
        YFileStream file(path, YFileStream::kRead);
        // A short count marks the run as failed, and FindRun passes over failed runs, so the
        // summary prints no speed for it.
        if (md5.WriteFromStream(file) != kFileSize) state.SkipWithError("the file was not read whole");
        md5.Finish();
        benchmark::DoNotOptimize(md5.GetState());
    }
    // Three iterations give 805306368 bytes; the library divides this by the time to get the
    // bytes_per_second that MegabytesPerSecond reads.
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
// Real time is used so that waiting for the file counts too, which CPU time would leave out.
BENCHMARK(BM_MD5_YMD5Stream_File)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_MD5_YMD5Stream_Memory(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = MemoryBytes();
    for (auto _ : state) {
        YMD5Stream md5;
        md5.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        md5.Finish();
        benchmark::DoNotOptimize(md5.GetState());
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_MD5_YMD5Stream_Memory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The constant exists for its initializer, which registers the printer before main starts; the
// lambda itself runs after all benchmarks.
const bool kSummary = AddSummary([](const Runs& runs) {
    const auto* md5sum = FindRun(runs, "BM_MD5_Process_vs_md5sum");
    const auto* openssl = FindRun(runs, "BM_MD5_Process_vs_openssl");
    // Without a successful process run nothing is printed, not even the in-process speeds below.
    if (!md5sum && !openssl) return;
    std::printf("\nMD5 of a 256 MiB file, whole process against whole process (ratio above 1: ours is faster)\n");
    if (md5sum) std::printf("  YMD5Stream vs md5sum:  %s\n", bench::PairedText(md5sum).c_str());
    if (openssl) std::printf("  YMD5Stream vs openssl: %s\n", bench::PairedText(openssl).c_str());
    if (const auto* file = FindRun(runs, "BM_MD5_YMD5Stream_File"))
        std::printf("  YMD5Stream reading the file in process: %.0f MB/s\n", MegabytesPerSecond(file));
    if (const auto* memory = FindRun(runs, "BM_MD5_YMD5Stream_Memory"))
        std::printf("  YMD5Stream over memory: %.0f MB/s\n", MegabytesPerSecond(memory));
});

} // namespace
