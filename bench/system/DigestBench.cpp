// MD5 of one 256 MiB file: this program run as a whole process that digests the file
// (StreamToolMode.cpp) beside md5sum and openssl on the same file, the ratio that counts; the
// digest stream reading the file inside the benchmark; and the digest stream over bytes already in
// memory.

#include "SystemBenchSupport.h"
#include "system/streams/YFileStream.h"
#include "system/streams/YMD5Stream.h"

#include <cstdio>
#include <memory>

namespace {

using namespace system_bench;

constexpr int64_t kFileSize = int64_t{256} << 20;

// Bytes that do not repeat, the same on every run.
std::vector<uint8_t> NoiseBytes(int64_t count) {
    std::vector<uint8_t> bytes(static_cast<std::size_t>(count));
    uint64_t seed = 0x9E3779B97F4A7C15u;
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        for (int k = 0; k < 8; ++k) bytes[i + k] = static_cast<uint8_t>(seed >> (8 * k));
    }
    return bytes;
}

const std::vector<uint8_t>& MemoryBytes() {
    static const std::vector<uint8_t> bytes = NoiseBytes(kFileSize);
    return bytes;
}

const BenchFile& DigestFile() {
    static const BenchFile file(MemoryBytes());
    return file;
}

void BM_MD5_YMD5Stream_Process(benchmark::State& state) {
    TimeTool(state, "sh", OwnToolCommand("md5", DigestFile().Path()));
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_MD5_YMD5Stream_Process)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_MD5_YMD5Stream_File(benchmark::State& state) {
    const YString path = YString::FromCString(DigestFile().Path().c_str());
    for (auto _ : state) {
        YMD5Stream md5;
        YFileStream file(path, YFileStream::kRead);
        if (md5.WriteFromStream(file) != kFileSize) state.SkipWithError("the file was not read whole");
        md5.Finish();
        benchmark::DoNotOptimize(md5.GetState());
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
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

void BM_MD5_md5sum(benchmark::State& state) {
    TimeTool(state, "md5sum", "md5sum " + DigestFile().Path());
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_MD5_md5sum)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_MD5_openssl(benchmark::State& state) {
    TimeTool(state, "openssl", "openssl dgst -md5 " + DigestFile().Path());
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_MD5_openssl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

const bool kSummary = AddSummary([](const Runs& runs) {
    const double ours = MegabytesPerSecond(FindRun(runs, "BM_MD5_YMD5Stream_Process"));
    if (ours <= 0) return;
    std::printf("\nMD5 of a 256 MiB file, MB/s, each a whole process over the file\n"
                "(ratio: YMD5Stream / tool, above 1: ours is faster)\n");
    std::printf("  %-22s %8.0f\n", "YMD5Stream (process)", ours);
    std::printf("  %-22s %8.0f\n", "YMD5Stream (file)",
                MegabytesPerSecond(FindRun(runs, "BM_MD5_YMD5Stream_File")));
    std::printf("  %-22s %8.0f\n", "YMD5Stream (memory)",
                MegabytesPerSecond(FindRun(runs, "BM_MD5_YMD5Stream_Memory")));
    for (const char* tool : {"md5sum", "openssl"}) {
        const double theirs = MegabytesPerSecond(FindRun(runs, std::string("BM_MD5_") + tool));
        if (theirs > 0)
            std::printf("  %-22s %8.0f   ratio %5.2f\n", tool, theirs, ours / theirs);
        else
            std::printf("  %-22s  skipped\n", tool);
    }
});

} // namespace
