// Decoding speed of the image readers on one 1024 x 768 picture per format, and PNG encoding,
// beside the Python imaging library on the same files in the same run (its best of several runs),
// with the ratios printed at the end; and the bitmap samplers per million pixels. Speeds count
// megabytes of 32-bit pixels. The machine is shared, so single numbers are noisy.

#include "support/BenchSupport.h"
#include "gui/drawing/images/ImageReaders.h"
#include "gui/drawing/images/ImageSupport.h"
#include "gui/drawing/raster/YBitmap.h"
#include "core/streams/YMemoryStream.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

const std::string& Folder() {
    static const std::string folder = [] {
        const std::string path = (std::filesystem::temp_directory_path() / "kw-drawing-bench").string();
        const std::string command =
            std::string(KW_PYTHON) + " " + KW_SOURCE_DIR + "/tools/bench_images.py make " + path;
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not write the bench pictures\n");
        return path;
    }();
    return folder;
}

const std::vector<uint8_t>& FileBytes(const std::string& name) {
    static std::map<std::string, std::vector<uint8_t>> files;
    auto& bytes = files[name];
    if (bytes.empty()) {
        std::ifstream in(Folder() + "/" + name, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return bytes;
}

template <void (*Reader)(YBitmap&, YStream&)> void Decode(benchmark::State& state, const char* file) {
    const std::vector<uint8_t>& bytes = FileBytes(file);
    int64_t pixels = 0;
    for (auto _ : state) {
        YMemoryStream stream;
        stream.AttachBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        YBitmap bitmap;
        Reader(bitmap, stream);
        pixels = int64_t{bitmap.GetWidth()} * bitmap.GetHeight();
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
    state.SetBytesProcessed(state.iterations() * pixels * 4);
}

void BM_DecodePNG(benchmark::State& state) { Decode<images::ReadPNGImage>(state, "picture.png"); }
void BM_DecodeJPEG(benchmark::State& state) { Decode<images::ReadJPEGImage>(state, "picture.jpg"); }
void BM_DecodeTIFF(benchmark::State& state) { Decode<images::ReadTIFFImage>(state, "picture.tif"); }
void BM_DecodeGIF(benchmark::State& state) { Decode<images::ReadGIFImage>(state, "picture.gif"); }
void BM_DecodeTGA(benchmark::State& state) { Decode<images::ReadTGAImage>(state, "picture.tga"); }
BENCHMARK(BM_DecodePNG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJPEG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTIFF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeGIF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTGA)->Unit(benchmark::kMillisecond);

void BM_EncodePNG(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = FileBytes("picture.png");
    YMemoryStream stream;
    stream.AttachBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    YBitmap bitmap;
    images::ReadPNGImage(bitmap, stream);
    for (auto _ : state) {
        images::YPixelBlock out;
        int64_t size = 0;
        images::EncodePNGImage(bitmap, out, size);
        benchmark::DoNotOptimize(out.Get());
    }
    state.SetBytesProcessed(state.iterations() * int64_t{bitmap.GetWidth()} * bitmap.GetHeight() * 4);
}
BENCHMARK(BM_EncodePNG)->Unit(benchmark::kMillisecond);

// A 512 x 512 picture stretched to 1000 x 1000: one million samples a run.
void Sample(benchmark::State& state, int32_t sampling) {
    YBitmap source(512, 512);
    for (int32_t i = 0; i < 512 * 512; ++i)
        source.GetPixels()[i] = YColor{static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 3), static_cast<uint8_t>(i >> 9), 200};
    YBitmap target(1000, 1000);
    for (auto _ : state) {
        YRect dest{0, 0, 999, 999};
        target.StretchFrom(dest, source, 0, 0, 511, 511, YColor{0, 0, 0, 255}, sampling);
        benchmark::DoNotOptimize(target.GetPixels());
    }
    state.counters["Mpixel/s"] = benchmark::Counter(1e6 * static_cast<double>(state.iterations()) / 1e6,
                                                    benchmark::Counter::kIsRate);
}
void BM_SampleBilinear(benchmark::State& state) { Sample(state, YBitmap::kBilinear); }
void BM_SampleBicubic(benchmark::State& state) { Sample(state, YBitmap::kBicubic); }
BENCHMARK(BM_SampleBilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleBicubic)->Unit(benchmark::kMillisecond);

const bool kSummary = bench::AddSummary([](const bench::Runs& runs) {
    const std::string command = std::string(KW_PYTHON) + " " + KW_SOURCE_DIR + "/tools/bench_images.py time " + Folder() + " 7";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return;
    std::map<std::string, double> anchor;
    char name[64];
    double rate = 0;
    while (std::fscanf(pipe, "%63s %lf", name, &rate) == 2) anchor[name] = rate;
    pclose(pipe);
    std::printf("\nImage files beside the Python imaging library (MB/s of 32-bit pixels; goal: ratio >= 1)\n");
    const std::pair<const char*, const char*> rows[] = {{"BM_DecodePNG", "png"},   {"BM_DecodeJPEG", "jpeg"},
                                                        {"BM_DecodeTIFF", "tiff"}, {"BM_DecodeGIF", "gif"},
                                                        {"BM_DecodeTGA", "tga"},   {"BM_EncodePNG", "png-encode"}};
    for (const auto& [benchmarkName, key] : rows) {
        const auto* run = bench::FindRun(runs, benchmarkName);
        const double ours = bench::CounterOf(run, "bytes_per_second") / 1e6;
        if (!run) continue;
        const double theirs = anchor.count(key) ? anchor[key] : 0.0;
        std::printf("  %-11s ours %8.1f  PIL %8.1f  ratio %5.2f%s\n", key, ours, theirs,
                    theirs > 0 ? ours / theirs : 0.0, theirs > 0 && ours < theirs ? "  (below goal)" : "");
    }
    for (const char* sampler : {"BM_SampleBilinear", "BM_SampleBicubic"}) {
        const auto* run = bench::FindRun(runs, sampler);
        if (run) std::printf("  %-18s %6.1f ms per million pixels\n", sampler + 9, bench::SecondsOf(run) * 1e3);
    }
});

} // namespace
