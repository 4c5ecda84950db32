// The zlib and bzip2 streams beside gzip and bzip2 on the same 32 MiB of data (16 MiB of C headers
// and 16 MiB of programs from the system, read in a fixed order), compressing and decompressing,
// with the speeds and compressed sizes printed side by side at the end.
//
// Decompression is compared like with like twice: our streams from memory beside the same library
// driven directly from memory (what the stream adds), and this program run as a whole process over
// a file (StreamToolMode.cpp) beside the tool over its own file, both writing through a pipe.

#include "SystemBenchSupport.h"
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

template <typename Compressor> void CompressBench(benchmark::State& state) {
    const auto quality = static_cast<int32_t>(state.range(0));
    int64_t size = 0;
    for (auto _ : state) {
        CountingSink sink;
        CompressInto<Compressor>(sink, quality);
        size = sink.GetCount();
    }
    state.SetBytesProcessed(state.iterations() * SampleSize());
    state.counters["ratio"] = static_cast<double>(size) / static_cast<double>(SampleSize());
}

template <typename Compressor> void DecompressBench(benchmark::State& state) {
    const std::vector<uint8_t>& packed = Compressed<Compressor>();
    std::vector<uint8_t> step(kStep);
    for (auto _ : state) {
        YMemoryStream source;
        source.AttachBuffer(packed.data(), static_cast<int64_t>(packed.size()));
        Compressor decompressor;
        decompressor.Init(&source, false, 100);
        while (decompressor.Read(step.data(), kStep) == kStep) {
        }
        if (decompressor.GetPosition() != SampleSize()) state.SkipWithError("the data did not come back");
    }
    state.SetBytesProcessed(state.iterations() * SampleSize());
}

// zlib's inflate over the same compressed bytes, in the same steps into the same discard buffer.
void BM_Decompress_Zlib9_zlib(benchmark::State& state) {
    const std::vector<uint8_t>& packed = Compressed<YZLIBStream>();
    std::vector<uint8_t> step(kStep);
    for (auto _ : state) {
        z_stream stream{};
        if (inflateInit(&stream) != Z_OK) {
            state.SkipWithError("inflateInit failed");
            return;
        }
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
        if (!whole) state.SkipWithError("the data did not come back");
    }
    state.SetBytesProcessed(state.iterations() * SampleSize());
}

// libbz2's decompressor over the same compressed bytes, the same way.
void BM_Decompress_Bzip2_libbz2(benchmark::State& state) {
    const std::vector<uint8_t>& packed = Compressed<YBZIP2Stream>();
    std::vector<uint8_t> step(kStep);
    for (auto _ : state) {
        bz_stream stream{};
        if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) {
            state.SkipWithError("BZ2_bzDecompressInit failed");
            return;
        }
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
        if (result != BZ_STREAM_END || total != SampleSize())
            state.SkipWithError("the data did not come back");
    }
    state.SetBytesProcessed(state.iterations() * SampleSize());
}

// This program as a tool, decompressing our own compressed file of the sample to a pipe.
template <typename Compressor> void OwnToolDecompressBench(benchmark::State& state, const char* mode) {
    const BenchFile packedFile(Compressed<Compressor>());
    const int64_t size = TimeTool(state, "sh", OwnToolCommand(mode, packedFile.Path()));
    if (size != SampleSize() && !state.error_occurred()) state.SkipWithError("the data did not come back");
    state.SetBytesProcessed(state.iterations() * SampleSize());
}

void ToolCompressBench(benchmark::State& state, const std::string& tool, const std::string& options) {
    const int64_t size = TimeTool(state, tool, tool + " -c " + options + " " + SampleFile().Path());
    state.SetBytesProcessed(state.iterations() * SampleSize());
    state.counters["ratio"] = static_cast<double>(size) / static_cast<double>(SampleSize());
}

void ToolDecompressBench(benchmark::State& state, const std::string& tool) {
    if (!HasTool(tool)) {
        state.SkipWithError((tool + " is not installed").c_str());
        return;
    }
    // The tool's own compressed file of the sample, made outside the timing.
    std::vector<uint8_t> packed;
    {
        FILE* pipe = popen((tool + " -9 -c " + SampleFile().Path()).c_str(), "r");
        static char chunk[1 << 20];
        for (std::size_t n; pipe && (n = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0;)
            packed.insert(packed.end(), chunk, chunk + n);
        if (pipe) pclose(pipe);
    }
    const BenchFile packedFile(packed);
    TimeTool(state, tool, tool + " -dc " + packedFile.Path());
    state.SetBytesProcessed(state.iterations() * SampleSize());
}

void BM_Compress_Zlib9_YZLIBStream(benchmark::State& state) { CompressBench<YZLIBStream>(state); }
void BM_Compress_Zlib1_YZLIBStream(benchmark::State& state) { CompressBench<YZLIBStream>(state); }
void BM_Compress_Bzip2_YBZIP2Stream(benchmark::State& state) { CompressBench<YBZIP2Stream>(state); }
void BM_Compress_Zlib9_gzip(benchmark::State& state) { ToolCompressBench(state, "gzip", "-9"); }
void BM_Compress_Zlib1_gzip(benchmark::State& state) { ToolCompressBench(state, "gzip", "-1"); }
void BM_Compress_Bzip2_bzip2(benchmark::State& state) { ToolCompressBench(state, "bzip2", "-9"); }
void BM_Decompress_Zlib9_YZLIBStream(benchmark::State& state) { DecompressBench<YZLIBStream>(state); }
void BM_Decompress_Bzip2_YBZIP2Stream(benchmark::State& state) { DecompressBench<YBZIP2Stream>(state); }
void BM_Decompress_Zlib9_gzip(benchmark::State& state) { ToolDecompressBench(state, "gzip"); }
void BM_DecompressProcess_Zlib9_YZLIBStream(benchmark::State& state) {
    OwnToolDecompressBench<YZLIBStream>(state, "inflate");
}
void BM_DecompressProcess_Bzip2_YBZIP2Stream(benchmark::State& state) {
    OwnToolDecompressBench<YBZIP2Stream>(state, "bunzip2");
}
void BM_Decompress_Bzip2_bzip2(benchmark::State& state) { ToolDecompressBench(state, "bzip2"); }

// Quality 100 is zlib level 9 and bzip2 blocks of 900 kB; quality 20 is zlib level 1.
BENCHMARK(BM_Compress_Zlib9_YZLIBStream)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(BM_Compress_Zlib9_gzip)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_Compress_Zlib1_YZLIBStream)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(BM_Compress_Zlib1_gzip)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_Compress_Bzip2_YBZIP2Stream)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(BM_Compress_Bzip2_bzip2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_Decompress_Zlib9_YZLIBStream)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_Decompress_Zlib9_zlib)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_DecompressProcess_Zlib9_YZLIBStream)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);
BENCHMARK(BM_Decompress_Zlib9_gzip)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_Decompress_Bzip2_YBZIP2Stream)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_Decompress_Bzip2_libbz2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_DecompressProcess_Bzip2_YBZIP2Stream)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);
BENCHMARK(BM_Decompress_Bzip2_bzip2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

const bool kSummary = AddSummary([](const Runs& runs) {
    static constexpr struct {
        const char* title;
        const char* ours;
        const char* tool;
    } kPairs[] = {
        {"compress, zlib level 9 / gzip -9", "BM_Compress_Zlib9_YZLIBStream", "BM_Compress_Zlib9_gzip"},
        {"compress, zlib level 1 / gzip -1", "BM_Compress_Zlib1_YZLIBStream", "BM_Compress_Zlib1_gzip"},
        {"compress, bzip2 / bzip2 -9", "BM_Compress_Bzip2_YBZIP2Stream", "BM_Compress_Bzip2_bzip2"},
        {"decompress in memory, zlib / inflate", "BM_Decompress_Zlib9_YZLIBStream",
         "BM_Decompress_Zlib9_zlib"},
        {"decompress in memory, bzip2 / libbz2", "BM_Decompress_Bzip2_YBZIP2Stream",
         "BM_Decompress_Bzip2_libbz2"},
        {"decompress process, zlib / gzip -dc", "BM_DecompressProcess_Zlib9_YZLIBStream",
         "BM_Decompress_Zlib9_gzip"},
        {"decompress process, bzip2 / bzip2 -dc", "BM_DecompressProcess_Bzip2_YBZIP2Stream",
         "BM_Decompress_Bzip2_bzip2"},
    };
    bool header = false;
    for (const auto& pair : kPairs) {
        const auto* ours = FindRun(runs, pair.ours);
        const auto* tool = FindRun(runs, pair.tool);
        if (!ours) continue;
        if (!header) {
            std::printf(
                "\nStreams beside the tools on %lld MiB of headers and programs, MB/s of uncompressed "
                "bytes\n(speed ratio above 1: ours is faster; size: compressed / original; \"in memory\": "
                "our stream beside\nthe library it drives; \"process\": this program as a tool beside "
                "the tool, each over a file, through a pipe)\n",
                static_cast<long long>(SampleSize() >> 20));
            std::printf("  %-38s %8s %8s %7s %8s %8s\n", "", "ours", "tool", "speed", "size", "size");
            std::printf("  %-38s %8s %8s %7s %8s %8s\n", "", "", "", "ratio", "ours", "tool");
            header = true;
        }
        const double ourSpeed = MegabytesPerSecond(ours);
        const double toolSpeed = MegabytesPerSecond(tool);
        std::printf("  %-38s %8.1f", pair.title, ourSpeed);
        if (toolSpeed > 0)
            std::printf(" %8.1f %7.2f", toolSpeed, ourSpeed / toolSpeed);
        else
            std::printf(" %8s %7s", "skipped", "");
        if (CounterOf(ours, "ratio") > 0)
            std::printf(" %8.4f %8.4f", CounterOf(ours, "ratio"), CounterOf(tool, "ratio"));
        std::printf("\n");
    }
});

} // namespace
