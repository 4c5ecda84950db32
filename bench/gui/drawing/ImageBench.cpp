// Decoding speed of the image readers on one 1024 x 768 picture per format, and PNG encoding,
// beside the Python imaging library on the same files, both timed inside their own process (the
// library in a Python process that this program keeps running and asks for each timing), in
// interleaved pairs of rounds with the same number of calls, the median ratio printed with its
// spread; and the bitmap samplers per million pixels. Both sides end a decode in 32-bit pixels
// (the library's RGB and palette results are converted inside its timing); the encoders' file
// sizes are printed side by side.

#include "support/BenchSupport.h"
#include "support/PairedRuns.h"
#include "gui/drawing/images/ImageReaders.h"
#include "gui/drawing/images/ImageSupport.h"
#include "gui/drawing/raster/YBitmap.h"
#include "core/streams/YMemoryStream.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// The script runs once, on the first call. If it fails, that is only reported and the path is
// returned all the same; a picture that is not there then reads as no bytes in FileBytes.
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

// Keeps each file in memory after the first read, so that no decode is timed with disk access. The
// references handed out stay valid while other files are added, because a std::map does not move
// its elements. An empty result is not taken as loaded and is read again on the next call.
const std::vector<uint8_t>& FileBytes(const std::string& name) {
    static std::map<std::string, std::vector<uint8_t>> files;
    auto& bytes = files[name];
    if (bytes.empty()) {
        std::ifstream in(Folder() + "/" + name, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return bytes;
}

// The Python imaging library's timing server (tools/bench_images.py serve), kept running for the
// whole program so that each timing is of the calls alone.
class PythonAnchor {
public:
    PythonAnchor() {
        // In each pair from pipe, element 0 is the end to read and element 1 the end to write.
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe failed");
        m_child = fork();
        if (m_child == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            // The child must not keep the writing end of its own input: with a copy open it would
            // never see the end of input when the parent closes its side.
            close(toChild[1]);
            close(fromChild[0]);
            const std::string script = std::string(KW_SOURCE_DIR) + "/tools/bench_images.py";
            // Folder() is already made when the fork happens, as the benchmarks read their picture
            // through FileBytes before they ask for a timing; the child only looks up the path.
            execl(KW_PYTHON, KW_PYTHON, script.c_str(), "serve", Folder().c_str(), static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit leaves without running the parent's exit handlers
            // or flushing its copied output buffers a second time.
            _exit(127);
        }
        close(toChild[0]);
        // With the parent's copy of this end closed, a child that has died shows as end of file in
        // Time; otherwise the read would block for good.
        close(fromChild[1]);
        m_requests = fdopen(toChild[1], "w");
        m_answers = fdopen(fromChild[0], "r");
    }
    ~PythonAnchor() {
        // Closing the requests comes before the wait, since it is what gives the child its end of
        // input. Waiting first could hang on a child that is itself waiting for the next request.
        if (m_requests) std::fclose(m_requests);
        if (m_answers) std::fclose(m_answers);
        if (m_child > 0) waitpid(m_child, nullptr, 0);
    }
    // A copy would close the same streams and wait for the same child a second time.
    PythonAnchor(const PythonAnchor&) = delete;
    PythonAnchor& operator=(const PythonAnchor&) = delete;

    // Seconds of the calls; `bytes` gets the size of the last result.
    double Time(const std::string& request, int64_t& bytes) {
        std::fprintf(m_requests, "%s\n", request.c_str());
        // A stream on a pipe is buffered in full, so without the flush the request would stay here
        // while fscanf waits for its answer, and both processes would stand still.
        std::fflush(m_requests);
        double seconds = 0;
        long long size = 0;
        // An answer is two fields, the seconds and the size. Anything else, end of file included,
        // becomes an exception, which PairedRounds turns into a skipped benchmark.
        if (std::fscanf(m_answers, "%lf %lld", &seconds, &size) != 2)
            throw std::runtime_error("the Python imaging library failed: " + request);
        bytes = size;
        return seconds;
    }

private:
    pid_t m_child = -1;
    FILE* m_requests = nullptr;
    FILE* m_answers = nullptr;
};

// The process starts with the first timing asked for, so a run of only the samplers starts none.
// Its launch does not count, as the seconds are those the child measures itself.
PythonAnchor& Anchor() {
    static PythonAnchor anchor;
    return anchor;
}

// Calls a timed round: about 50 ms of ours, the same number on the other side.
int32_t CallsForRound(const std::function<void()>& call) {
    // The first call warms caches and is not timed; the second sets the count. A call of 2 ms
    // gives 0.05 / 0.002 = 25 calls, one of 200 ms gives 0.25, raised to 1, and those under 50
    // microseconds stop at 1000. The lower bound on the time avoids a division by zero.
    call();
    const double once = bench::TimeCall(call);
    return static_cast<int32_t>(std::clamp(0.05 / std::max(once, 1e-6), 1.0, 1000.0));
}

// Times `ours` against the same number of calls in the Python process and reports seconds per call
// for both. The count is added to the request, so 25 calls of "decode png" are sent as "decode png
// 25". Both sides leave the size of their last result, which becomes a counter.
void PairedRounds(benchmark::State& state, const std::function<int64_t()>& ours, const std::string& request) {
    int64_t ourBytes = 0, theirBytes = 0;
    try {
        const int32_t calls = CallsForRound([&] { ourBytes = ours(); });
        bench::RunPairs(state,
                        {[&] {
                             return bench::TimeCall([&] {
                                        for (int32_t i = 0; i < calls; ++i) ourBytes = ours();
                                    }) /
                                    calls;
                         },
                         {}},
                        {[&] { return Anchor().Time(request + " " + std::to_string(calls), theirBytes) / calls; }, {}});
    } catch (const std::exception& failure) {
        // Returning here leaves the two size counters unset, so a caller has to look at
        // error_occurred before it compares them.
        state.SkipWithError(failure.what());
        return;
    }
    state.counters["ours_bytes"] = static_cast<double>(ourBytes);
    state.counters["anchor_bytes"] = static_cast<double>(theirBytes);
}

template <void (*Reader)(YBitmap&, YStream&)> void Decode(benchmark::State& state, const char* file, const char* format) {
    const std::vector<uint8_t>& bytes = FileBytes(file);
    PairedRounds(
        state,
        [&] {
            // The stream and the bitmap are new in each call, so reading starts at the beginning
            // of the file, and allocating the pixels is part of the time, as it is for any first
            // decode.
            YMemoryStream stream;
            stream.AttachBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
            YBitmap bitmap;
            Reader(bitmap, stream);
            benchmark::DoNotOptimize(bitmap.GetPixels());
            // The bytes of 32-bit pixels, 1024 * 768 * 4 = 3,145,728 for these pictures. The width
            // is widened first, so the product is made in 64 bits.
            return int64_t{bitmap.GetWidth()} * bitmap.GetHeight() * 4;
        },
        std::string("decode ") + format);
    // The counters are doubles, but sizes of this order are held exactly, so the comparison is
    // sound. It shows that both sides decoded a picture of the same size, not that the pixels
    // agree.
    if (!state.error_occurred() && state.counters["ours_bytes"] != state.counters["anchor_bytes"])
        state.SkipWithError("the two decoders made different numbers of pixels");
}

void BM_DecodePNG(benchmark::State& state) { Decode<images::ReadPNGImage>(state, "picture.png", "png"); }
void BM_DecodeJPEG(benchmark::State& state) { Decode<images::ReadJPEGImage>(state, "picture.jpg", "jpeg"); }
void BM_DecodeTIFF(benchmark::State& state) { Decode<images::ReadTIFFImage>(state, "picture.tif", "tiff"); }
void BM_DecodeGIF(benchmark::State& state) { Decode<images::ReadGIFImage>(state, "picture.gif", "gif"); }
void BM_DecodeTGA(benchmark::State& state) { Decode<images::ReadTGAImage>(state, "picture.tga", "tga"); }
// One iteration with manual time, because RunPairs repeats the rounds itself and the calls per
// round are already chosen.
BENCHMARK(BM_DecodePNG)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_DecodeJPEG)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_DecodeTIFF)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_DecodeGIF)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_DecodeTGA)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_EncodePNG(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = FileBytes("picture.png");
    YMemoryStream stream;
    stream.AttachBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    YBitmap bitmap;
    // Decoded once before the timing; the rounds encode this same bitmap again and again. The
    // sizes are not compared as in Decode, since two encoders may pack the same pixels
    // differently.
    images::ReadPNGImage(bitmap, stream);
    PairedRounds(
        state,
        [&] {
            images::YPixelBlock out;
            int64_t size = 0;
            images::EncodePNGImage(bitmap, out, size);
            benchmark::DoNotOptimize(out.Get());
            return size;
        },
        "encode");
}
BENCHMARK(BM_EncodePNG)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// A plug-in's picture as the servers publish them: 420 x 240 eight-bit RGB in diagonal bands, one
// zlib stream in one IDAT chunk. Timed alone, per decode from memory (the window's start-up decodes
// each cached picture this way).
std::string PluginPicturePng() {
    // PNG stores its numbers with the highest byte first: 420 is written as 00 00 01 A4.
    const auto be32 = [](std::string& out, uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
    };
    // The length counts the data alone, while the checksum covers the type and the data. IEND
    // therefore has length 0 and still a checksum over its four letters.
    const auto chunk = [&be32](std::string& out, const char* type, const std::string& data) {
        be32(out, static_cast<uint32_t>(data.size()));
        const std::string typed = std::string(type, 4) + data;
        out += typed;
        be32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                              static_cast<uInt>(typed.size()))));
    };
    constexpr uint32_t kWidth = 420, kHeight = 240, kColour = 0x3060A0;
    std::string header;
    be32(header, kWidth);
    be32(header, kHeight);
    // The length is given because the literal contains zero bytes; without it the string would end
    // after the second byte and the header would be three bytes short.
    header += std::string("\x08\x02\x00\x00\x00", 5);
    std::string raw;
    for (uint32_t y = 0; y < kHeight; ++y) {
        // Each row starts with its filter byte, 0 for unfiltered, so the raw data is 240 * (1 +
        // 420 * 3) = 302,640 bytes.
        raw += '\0';
        for (uint32_t x = 0; x < kWidth; ++x) {
            // Bands are 16 pixels wide along x + y: sums 0 to 15 take 0x3060A0, 16 to 31 take
            // 0x104080, then the first colour returns.
            const uint32_t colour = ((x + y) / 16) % 2 == 0 ? kColour : (kColour ^ 0x202020u);
            for (int shift = 16; shift >= 0; shift -= 8) raw += static_cast<char>((colour >> shift) & 0xFF);
        }
    }
    // compressBound is the largest size the result can have. compress replaces it by the real one,
    // and the resize below cuts off the unused tail, which would otherwise end up in the chunk.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    packed.resize(packedSize);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", std::string());
    return png;
}

void BM_DecodePluginPicture(benchmark::State& state) {
    const std::string png = PluginPicturePng();
    for (auto _ : state) {
        YBitmap bitmap;
        // A failed decode ends the benchmark with an error, as the time of a refused picture would
        // look like a very fast one.
        if (!images::DecodePNGMemory(bitmap, png.data(), static_cast<int64_t>(png.size()))) {
            state.SkipWithError("the plug-in picture did not decode");
            return;
        }
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
}
BENCHMARK(BM_DecodePluginPicture)->Unit(benchmark::kMicrosecond);

// A 512 x 512 picture stretched to 1000 x 1000: one million samples a run.
void Sample(benchmark::State& state, int32_t sampling) {
    YBitmap source(512, 512);
    // Gives neighbouring pixels different values, so the samplers have something to blend. The
    // casts keep the low byte: pixel 1000 gets 232, 125 and 1, the last being its row.
    for (int32_t i = 0; i < 512 * 512; ++i)
        source.GetPixels()[i] = YColor{static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 3), static_cast<uint8_t>(i >> 9), 200};
    YBitmap target(1000, 1000);
    for (auto _ : state) {
        // Corners are inclusive, so 0 to 999 is 1000 pixels. The rectangle is made anew each time,
        // so each run starts from the full target whatever the call does with it.
        YRect dest{0, 0, 999, 999};
        target.StretchFrom(dest, source, 0, 0, 511, 511, YColor{0, 0, 0, 255}, sampling);
        benchmark::DoNotOptimize(target.GetPixels());
    }
    // One iteration is a million pixels, so the number of iterations is the number of megapixels,
    // which kIsRate divides by the measured time.
    state.counters["Mpixel/s"] = benchmark::Counter(1e6 * static_cast<double>(state.iterations()) / 1e6,
                                                    benchmark::Counter::kIsRate);
}
void BM_SampleBilinear(benchmark::State& state) { Sample(state, YBitmap::kBilinear); }
void BM_SampleBicubic(benchmark::State& state) { Sample(state, YBitmap::kBicubic); }
BENCHMARK(BM_SampleBilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleBicubic)->Unit(benchmark::kMillisecond);

const bool kSummary = bench::AddSummary([](const bench::Runs& runs) {
    // The two PNG benchmarks decide whether anything is printed: a filter that leaves out both
    // also drops the lines of the other formats and the samplers.
    if (!bench::FindRun(runs, "BM_DecodePNG") && !bench::FindRun(runs, "BM_EncodePNG")) return;
    std::printf("\nImage files beside the Python imaging library, both in process, per call (goal: ratio >= 1)\n");
    const std::pair<const char*, const char*> rows[] = {{"BM_DecodePNG", "png"},   {"BM_DecodeJPEG", "jpeg"},
                                                        {"BM_DecodeTIFF", "tiff"}, {"BM_DecodeGIF", "gif"},
                                                        {"BM_DecodeTGA", "tga"},   {"BM_EncodePNG", "png-encode"}};
    for (const auto& [benchmarkName, key] : rows) {
        const auto* run = bench::FindRun(runs, benchmarkName);
        if (!run) continue;
        std::printf("  %-11s %s%s\n", key, bench::PairedText(run).c_str(),
                    bench::PairedRatio(run) < 1 ? "  (below goal)" : "");
    }
    if (const auto* encode = bench::FindRun(runs, "BM_EncodePNG"))
        std::printf("  png-encode file sizes: ours %.0f bytes, PIL %.0f bytes\n", bench::CounterOf(encode, "ours_bytes"),
                    bench::CounterOf(encode, "anchor_bytes"));
    for (const char* sampler : {"BM_SampleBilinear", "BM_SampleBicubic"}) {
        const auto* run = bench::FindRun(runs, sampler);
        // Skips the nine characters of "BM_Sample", leaving "Bilinear" or "Bicubic". A run is one
        // million pixels, so its milliseconds are already the figure wanted.
        if (run) std::printf("  %-18s %6.1f ms per million pixels\n", sampler + 9, bench::SecondsOf(run) * 1e3);
    }
});

} // namespace
