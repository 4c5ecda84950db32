// The zlib and bzip2 streams beside gzip and bzip2 on the same 32 MiB of data (16 MiB of C headers
// and 16 MiB of programs from the system, read in a fixed order), compressing and decompressing,
// with the speeds and compressed sizes printed side by side at the end.
//
// Every figure is a pair timed alike, in interleaved pairs: compression as this program run as a
// whole process over the file (StreamToolMode.cpp) beside the tool over the same file, both
// writing to /dev/null; decompression twice, our streams from memory beside the same library
// driven directly from memory (what the stream adds), and as whole processes, each over its own
// compressed file. The compressed sizes of both sides are printed.

#include "SystemBenchSupport.h"
#include "support/PairedRuns.h"
#include "system/streams/YBZIP2Stream.h"
#include "core/streams/YMemoryStream.h"
#include "core/streams/YZLIBStream.h"

#include <bzlib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

using namespace system_bench;

constexpr int64_t kPartSize = int64_t{16} << 20;
constexpr int64_t kStep = 65536; // callers copy through the streams in steps of this size

// Appends regular files below the folder, in path order, until the part is full.
void AppendFiles(std::vector<uint8_t>& bytes, const char* folder, int64_t partSize) {
    namespace fs = std::filesystem;
    const std::size_t end = bytes.size() + static_cast<std::size_t>(partSize);
    std::vector<fs::path> paths;
    std::error_code error;
    for (auto it =
             fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error) break;
        if (it->is_regular_file(error) && !it->is_symlink(error)) paths.push_back(it->path());
    }
    std::sort(paths.begin(), paths.end());
    for (const fs::path& path : paths) {
        if (bytes.size() >= end) break;
        std::ifstream in(path, std::ios::binary);
        bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Whatever the folders lack is made up with a repeating text.
    for (std::size_t i = 0; bytes.size() < end; ++i)
        bytes.push_back(static_cast<uint8_t>("filler text "[i % 12]));
    bytes.resize(end);
}

const std::vector<uint8_t>& Sample() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> sample;
        AppendFiles(sample, "/usr/include", kPartSize);
        AppendFiles(sample, "/usr/bin", kPartSize);
        return sample;
    }();
    return bytes;
}

int64_t SampleSize() { return static_cast<int64_t>(Sample().size()); }

const BenchFile& SampleFile() {
    static const BenchFile file(Sample());
    return file;
}

// Counts what is written and keeps none of it.
class CountingSink : public YStream {
public:
    void Write(const void*, int64_t count) override { m_count += count; }
    void Flush() override {}
    int64_t GetCount() const { return m_count; }

private:
    int64_t m_count = 0;
};

template <typename Compressor> void Finish(Compressor& stream) {
    if constexpr (std::is_same_v<Compressor, YZLIBStream>)
        stream.FinishDeflate();
    else
        stream.Finish();
}

template <typename Compressor> int64_t CompressInto(YStream& target, int32_t quality) {
    const std::vector<uint8_t>& bytes = Sample();
    Compressor compressor;
    compressor.Init(&target, true, quality);
    for (std::size_t done = 0; done < bytes.size(); done += kStep)
        compressor.Write(bytes.data() + done,
                         std::min<int64_t>(kStep, static_cast<int64_t>(bytes.size() - done)));
    Finish(compressor);
    compressor.End();
    return compressor.GetPosition();
}

template <typename Compressor> const std::vector<uint8_t>& Compressed() {
    static const std::vector<uint8_t> bytes = [] {
        YMemoryStream packed;
        CompressInto<Compressor>(packed, 100);
        return std::vector<uint8_t>(packed.GetData(), packed.GetData() + packed.GetSize());
    }();
    return bytes;
}

// The zlib library's inflate over the same compressed bytes, in the same steps into the same
// discard buffer; false when the data did not come back.
bool InflateWithZlib(const std::vector<uint8_t>& packed, std::vector<uint8_t>& step) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = step.data();
        stream.avail_out = static_cast<uInt>(kStep);
        result = inflate(&stream, Z_NO_FLUSH);
    }
    const bool whole = result == Z_STREAM_END && static_cast<int64_t>(stream.total_out) == SampleSize();
    inflateEnd(&stream);
    return whole;
}

// libbz2's decompressor over the same compressed bytes, the same way.
bool DecompressWithLibbz2(const std::vector<uint8_t>& packed, std::vector<uint8_t>& step) {
    bz_stream stream{};
    if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) return false;
    stream.next_in = reinterpret_cast<char*>(const_cast<uint8_t*>(packed.data()));
    stream.avail_in = static_cast<unsigned>(packed.size());
    int64_t total = 0;
    int result = BZ_OK;
    while (result == BZ_OK) {
        stream.next_out = reinterpret_cast<char*>(step.data());
        stream.avail_out = static_cast<unsigned>(kStep);
        result = BZ2_bzDecompress(&stream);
        total += kStep - stream.avail_out;
    }
    BZ2_bzDecompressEnd(&stream);
    return result == BZ_STREAM_END && total == SampleSize();
}

template <typename Compressor> bool DecompressWithStream(const std::vector<uint8_t>& packed, std::vector<uint8_t>& step) {
    YMemoryStream source;
    source.AttachBuffer(packed.data(), static_cast<int64_t>(packed.size()));
    Compressor decompressor;
    decompressor.Init(&source, false, 100);
    while (decompressor.Read(step.data(), kStep) == kStep) {
    }
    return decompressor.GetPosition() == SampleSize();
}

// Our stream and the library it drives, both in this process over the same compressed bytes.
template <typename Compressor>
void DecompressInMemory(benchmark::State& state, bool (*library)(const std::vector<uint8_t>&, std::vector<uint8_t>&)) {
    const std::vector<uint8_t>& packed = Compressed<Compressor>();
    std::vector<uint8_t> step(kStep);
    const auto timed = [&](bool (*decompress)(const std::vector<uint8_t>&, std::vector<uint8_t>&)) {
        return bench::TimeCall([&] {
            if (!decompress(packed, step)) throw std::runtime_error("the data did not come back");
        });
    };
    bench::RunPairs(state, {[&] { return timed(DecompressWithStream<Compressor>); }, {}},
                    {[&] { return timed(library); }, {}});
    state.SetBytesProcessed(state.iterations() * SampleSize());
}

// Both sides as whole processes over a file, writing to /dev/null; the sizes of what each wrote
// are taken once, outside the timing.
void ProcessPair(benchmark::State& state, const std::string& tool, const std::string& ours, const std::string& theirs,
                 bool sizes) {
    if (!HasTool(tool)) {
        state.SkipWithError((tool + " is not installed").c_str());
        return;
    }
    if (sizes) {
        const ToolRun ourRun = RunTool(ours);
        const ToolRun theirRun = RunTool(theirs);
        state.counters["ours_bytes"] = static_cast<double>(ourRun.outputSize);
        state.counters["anchor_bytes"] = static_cast<double>(theirRun.outputSize);
    }
    bench::RunPairs(state, {[&] { return bench::TimeCommand(ours + " > /dev/null"); }, {}},
                    {[&] { return bench::TimeCommand(theirs + " > /dev/null"); }, {}});
    state.SetBytesProcessed(state.iterations() * SampleSize());
}

// The tool's own compressed file of the sample, made outside the timing.
const BenchFile& ToolPacked(const std::string& tool) {
    static std::map<std::string, std::unique_ptr<BenchFile>> files;
    auto& file = files[tool];
    if (!file) {
        std::vector<uint8_t> packed;
        FILE* pipe = popen((tool + " -9 -c " + SampleFile().Path()).c_str(), "r");
        static char chunk[1 << 20];
        for (std::size_t n; pipe && (n = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0;)
            packed.insert(packed.end(), chunk, chunk + n);
        if (pipe) pclose(pipe);
        file = std::make_unique<BenchFile>(packed);
    }
    return *file;
}

template <typename Compressor> const BenchFile& OwnPacked() {
    static const BenchFile file(Compressed<Compressor>());
    return file;
}

void BM_Compress_Zlib9_vs_gzip(benchmark::State& state) {
    ProcessPair(state, "gzip", OwnToolCommand("zlib9", SampleFile().Path()), "gzip -c -9 " + SampleFile().Path(), true);
}
void BM_Compress_Zlib1_vs_gzip(benchmark::State& state) {
    ProcessPair(state, "gzip", OwnToolCommand("zlib1", SampleFile().Path()), "gzip -c -1 " + SampleFile().Path(), true);
}
void BM_Compress_Bzip2_vs_bzip2(benchmark::State& state) {
    ProcessPair(state, "bzip2", OwnToolCommand("bzip2", SampleFile().Path()), "bzip2 -c -9 " + SampleFile().Path(),
                true);
}
void BM_DecompressMemory_Zlib_vs_zlib(benchmark::State& state) {
    DecompressInMemory<YZLIBStream>(state, InflateWithZlib);
}
void BM_DecompressMemory_Bzip2_vs_libbz2(benchmark::State& state) {
    DecompressInMemory<YBZIP2Stream>(state, DecompressWithLibbz2);
}
void BM_DecompressProcess_Zlib_vs_gzip(benchmark::State& state) {
    ProcessPair(state, "gzip", OwnToolCommand("inflate", OwnPacked<YZLIBStream>().Path()),
                "gzip -dc " + ToolPacked("gzip").Path(), false);
}
void BM_DecompressProcess_Bzip2_vs_bzip2(benchmark::State& state) {
    ProcessPair(state, "bzip2", OwnToolCommand("bunzip2", OwnPacked<YBZIP2Stream>().Path()),
                "bzip2 -dc " + ToolPacked("bzip2").Path(), false);
}

BENCHMARK(BM_Compress_Zlib9_vs_gzip)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Compress_Zlib1_vs_gzip)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Compress_Bzip2_vs_bzip2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_DecompressMemory_Zlib_vs_zlib)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_DecompressMemory_Bzip2_vs_libbz2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_DecompressProcess_Zlib_vs_gzip)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_DecompressProcess_Bzip2_vs_bzip2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

const bool kSummary = AddSummary([](const Runs& runs) {
    static constexpr struct {
        const char* title;
        const char* run;
    } kPairs[] = {
        {"compress, zlib level 9 / gzip -9", "BM_Compress_Zlib9_vs_gzip"},
        {"compress, zlib level 1 / gzip -1", "BM_Compress_Zlib1_vs_gzip"},
        {"compress, bzip2 / bzip2 -9", "BM_Compress_Bzip2_vs_bzip2"},
        {"decompress in memory, zlib / inflate", "BM_DecompressMemory_Zlib_vs_zlib"},
        {"decompress in memory, bzip2 / libbz2", "BM_DecompressMemory_Bzip2_vs_libbz2"},
        {"decompress process, zlib / gzip -dc", "BM_DecompressProcess_Zlib_vs_gzip"},
        {"decompress process, bzip2 / bzip2 -dc", "BM_DecompressProcess_Bzip2_vs_bzip2"},
    };
    bool header = false;
    for (const auto& pair : kPairs) {
        const auto* run = FindRun(runs, pair.run);
        if (!run) continue;
        if (!header) {
            std::printf("\nStreams beside the tools on %lld MiB of headers and programs (ratio above 1: ours is "
                        "faster; \"in memory\": our stream beside the library it drives, both in process; the "
                        "others whole process against whole process)\n",
                        static_cast<long long>(SampleSize() >> 20));
            header = true;
        }
        std::printf("  %-38s %s\n", pair.title, bench::PairedText(run).c_str());
        if (CounterOf(run, "ours_bytes") > 0)
            std::printf("  %-38s sizes: ours %.4f, tool %.4f of the original\n", "",
                        CounterOf(run, "ours_bytes") / double(SampleSize()),
                        CounterOf(run, "anchor_bytes") / double(SampleSize()));
    }
});

} // namespace
