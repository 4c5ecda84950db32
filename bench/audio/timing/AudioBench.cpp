// Audio in seconds per file beside its anchor, each pair timed in alternating rounds in the same run:
// reading WAV and AIFF (128 MiB by default, 1 GiB with KW_AUDIO_BENCH_FULL=1) and FLAC (32 MiB, 256 MiB
// full) beside libsndfile reading the same files into float frames; decoding a 10-minute MP3 to floats
// in process beside libsndfile (which decodes through the same libmpg123, so the ratio is our own
// overhead), and as a whole process through audio_tool beside mpg123 -q -w writing the decoded WAV to
// tmpfs (/dev/shm, or KW_AUDIO_BENCH_TMPFS); writing FLAC at level 8 beside flac -8 as whole
// processes through audio_tool; resampling ten
// minutes of stereo from 44.1 to 48 kHz with the windowed-sinc interpolator beside libsoxr at its high
// quality, with the stop-band rejection each reaches. Ratios are the anchor's time over ours (at
// least 1: ours is as fast or faster), the median of the pairs with their spread. Beside the FLAC
// rows, the checks that ours makes and the anchors do not: libFLAC alone decoding the file with and
// without its MD5 check, and flac -8 -V verifying what it writes. The test files are made once in
// $TMPDIR/kw-audio-bench (KW_AUDIO_BENCH_DIR) with sox, flac and lame.

#include "support/BenchSupport.h"

#include "audio/buffer/YSampleBuffer.h"

#include <FLAC/stream_decoder.h>
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kPairs = 5;

bool Full() { return std::getenv("KW_AUDIO_BENCH_FULL") != nullptr; }

std::string DataFolder() {
    const char* own = std::getenv("KW_AUDIO_BENCH_DIR");
    const char* temp = std::getenv("TMPDIR");
    std::string folder = own ? own : std::string(temp ? temp : "/tmp") + "/kw-audio-bench";
    std::filesystem::create_directories(folder);
    return folder;
}

std::string DataPath(const std::string& name) { return DataFolder() + "/" + name; }

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

int Run(const std::string& command) { return std::system(command.c_str()); }

// A music-like 16-bit stereo signal: a few drifting partials and a little noise, so that FLAC
// compresses it to roughly half, as it does real recordings.
int16_t SampleAt(int64_t i, int channel) {
    const double t = static_cast<double>(i) / 44100.0;
    double x = 0.3 * std::sin(2 * std::numbers::pi * (220.0 + channel * 3) * t + 0.3 * std::sin(t)) +
               0.2 * std::sin(2 * std::numbers::pi * 330.7 * t) +
               0.1 * std::sin(2 * std::numbers::pi * 1234.5 * t);
    uint32_t h = static_cast<uint32_t>(i * 2654435761u + channel * 40503u);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    x += ((h >> 8) & 0xFFF) / 4096.0 * 0.02 - 0.01;
    return static_cast<int16_t>(std::lround(x * 32767));
}

void Put(std::ofstream& out, uint64_t value, int size, bool big) {
    for (int i = 0; i < size; ++i) {
        const int shift = big ? 8 * (size - 1 - i) : 8 * i;
        out.put(static_cast<char>(value >> shift));
    }
}

// A 16-bit stereo file of the given data size, written in pieces.
void WriteSignal(const std::string& path, int64_t bytes, bool aiff) {
    std::ofstream out(path, std::ios::binary);
    const int64_t frames = bytes / 4;
    if (aiff) {
        out.write("FORM", 4);
        Put(out, static_cast<uint32_t>(46 + bytes), 4, true);
        out.write("AIFFCOMM", 8);
        Put(out, 18, 4, true);
        Put(out, 2, 2, true);
        Put(out, static_cast<uint32_t>(frames), 4, true);
        Put(out, 16, 2, true);
        const uint8_t rate[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
        out.write(reinterpret_cast<const char*>(rate), 10);
        out.write("SSND", 4);
        Put(out, static_cast<uint32_t>(bytes + 8), 4, true);
        Put(out, 0, 8, true);
    } else {
        out.write("RIFF", 4);
        Put(out, static_cast<uint32_t>(36 + bytes), 4, false);
        out.write("WAVEfmt ", 8);
        Put(out, 16, 4, false);
        Put(out, 1, 2, false);
        Put(out, 2, 2, false);
        Put(out, 44100, 4, false);
        Put(out, 44100 * 4, 4, false);
        Put(out, 4, 2, false);
        Put(out, 16, 2, false);
        out.write("data", 4);
        Put(out, static_cast<uint32_t>(bytes), 4, false);
    }
    std::vector<char> piece;
    for (int64_t frame = 0; frame < frames;) {
        const int64_t count = std::min<int64_t>(65536, frames - frame);
        piece.resize(static_cast<size_t>(count * 4));
        for (int64_t f = 0; f < count; ++f)
            for (int c = 0; c < 2; ++c) {
                const uint16_t v = static_cast<uint16_t>(SampleAt(frame + f, c));
                char* at = piece.data() + f * 4 + c * 2;
                at[aiff ? 1 : 0] = static_cast<char>(v & 0xFF);
                at[aiff ? 0 : 1] = static_cast<char>(v >> 8);
            }
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        frame += count;
    }
}

std::string Prepared(const std::string& name, const std::function<void(const std::string&)>& make) {
    const std::string path = DataPath(name);
    if (!Exists(path)) make(path);
    return path;
}

std::string WavFile() {
    const int64_t bytes = Full() ? (int64_t{1} << 30) : (int64_t{128} << 20);
    return Prepared(Full() ? "read_full.wav" : "read.wav",
                    [&](const std::string& p) { WriteSignal(p, bytes, false); });
}

std::string AiffFile() {
    const int64_t bytes = Full() ? (int64_t{1} << 30) : (int64_t{128} << 20);
    return Prepared(Full() ? "read_full.aiff" : "read.aiff",
                    [&](const std::string& p) { WriteSignal(p, bytes, true); });
}

std::string FlacFile() {
    // About 1.8 bytes of WAV per byte of FLAC for this signal.
    const int64_t wavBytes = Full() ? (int64_t{460} << 20) : (int64_t{58} << 20);
    return Prepared(Full() ? "read_full.flac" : "read.flac", [&](const std::string& p) {
        const std::string wav = p + ".wav";
        WriteSignal(wav, wavBytes, false);
        Run("flac -s -f -5 -o '" + p + "' '" + wav + "'");
        std::filesystem::remove(wav);
    });
}

std::string Mp3File() {
    return Prepared("decode10.mp3", [&](const std::string& p) {
        const std::string wav = p + ".wav";
        WriteSignal(wav, int64_t{44100} * 4 * 600, false);
        Run("lame --quiet -b 192 '" + wav + "' '" + p + "'");
        std::filesystem::remove(wav);
    });
}

std::string EncodeInput() {
    return Prepared("encode.wav",
                    [&](const std::string& p) { WriteSignal(p, int64_t{44100} * 4 * 120, false); });
}

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double MedianSeconds(const std::function<void()>& work, int runs) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) times.push_back(Seconds(work));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct PairResult {
    double ours = 0, anchor = 0, ratio = 0, low = 0, high = 0;
};

// Ours and the anchor in alternating order, pair after pair; the ratio of each pair is the
// anchor's time over ours.
PairResult TimePairs(const std::function<void()>& ours, const std::function<void()>& anchor) {
    std::vector<double> ourTimes, anchorTimes, ratios;
    for (int pair = 0; pair < kPairs; ++pair) {
        double a, o;
        if (pair % 2 == 0) {
            o = Seconds(ours);
            a = Seconds(anchor);
        } else {
            a = Seconds(anchor);
            o = Seconds(ours);
        }
        ourTimes.push_back(o);
        anchorTimes.push_back(a);
        ratios.push_back(a / o);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    return {median(ourTimes), median(anchorTimes), median(ratios),
            *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end())};
}

void Report(benchmark::State& state, const PairResult& result) {
    state.counters["ours_s"] = result.ours;
    state.counters["anchor_s"] = result.anchor;
    state.counters["ratio"] = result.ratio;
    state.counters["ratio_low"] = result.low;
    state.counters["ratio_high"] = result.high;
}

void ReadWithSndfile(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return;
    std::vector<float> frames(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    benchmark::DoNotOptimize(frames.data());
}

void ReadWithOurs(const std::string& path) {
    YSampleBuffer buffer;
    buffer.LoadFile(YString::FromCString(path.c_str()));
    benchmark::DoNotOptimize(buffer.GetChannel(0));
}

void ReaderPair(benchmark::State& state, const std::string& path) {
    for (auto _ : state)
        Report(state, TimePairs([&] { ReadWithOurs(path); }, [&] { ReadWithSndfile(path); }));
    state.counters["MiB"] = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
}

void BM_ReadWAV(benchmark::State& state) { ReaderPair(state, WavFile()); }
void BM_ReadAIFF(benchmark::State& state) { ReaderPair(state, AiffFile()); }

FLAC__StreamDecoderWriteStatus DropFrame(const FLAC__StreamDecoder*, const FLAC__Frame*,
                                         const FLAC__int32* const[], void*) {
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}
void IgnoreMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata*, void*) {}
void IgnoreError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

// libFLAC alone decoding the file and dropping the frames: the least that any reader through it can
// take, with the stream's MD5 check (ours checks it, libsndfile does not) or without.
void DecodeWithLibFLAC(const std::string& path, bool md5) {
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    FLAC__stream_decoder_set_md5_checking(decoder, md5);
    if (FLAC__stream_decoder_init_file(decoder, path.c_str(), DropFrame, IgnoreMetadata, IgnoreError,
                                       nullptr) == FLAC__STREAM_DECODER_INIT_STATUS_OK)
        FLAC__stream_decoder_process_until_end_of_stream(decoder);
    FLAC__stream_decoder_finish(decoder);
    FLAC__stream_decoder_delete(decoder);
}

void BM_ReadFLAC(benchmark::State& state) {
    const std::string path = FlacFile();
    ReaderPair(state, path);
    state.counters["libflac_md5_s"] = MedianSeconds([&] { DecodeWithLibFLAC(path, true); }, 3);
    state.counters["libflac_s"] = MedianSeconds([&] { DecodeWithLibFLAC(path, false); }, 3);
}

void BM_DecodeMP3(benchmark::State& state) { ReaderPair(state, Mp3File()); }

std::string TmpfsFolder() {
    const char* own = std::getenv("KW_AUDIO_BENCH_TMPFS");
    return own ? own : "/dev/shm";
}

void BM_DecodeMP3Process(benchmark::State& state) {
    const std::string path = Mp3File();
    const std::string tool = KW_AUDIO_TOOL;
    const std::string wav = TmpfsFolder() + "/kw-audio-bench-decoded.wav";
    for (auto _ : state)
        Report(state, TimePairs([&] { Run("'" + tool + "' load '" + path + "'"); },
                                [&] { Run("mpg123 -q -w '" + wav + "' '" + path + "'"); }));
    std::filesystem::remove(wav);
}

void BM_WriteFLAC(benchmark::State& state) {
    const std::string input = EncodeInput();
    const std::string ours = DataPath("encoded_ours.flac");
    const std::string theirs = DataPath("encoded_flac.flac");
    const std::string tool = KW_AUDIO_TOOL;
    for (auto _ : state)
        Report(state, TimePairs([&] { Run("'" + tool + "' flac '" + input + "' '" + ours + "'"); },
                                [&] { Run("flac -s -f -8 -o '" + theirs + "' '" + input + "'"); }));
    // flac verifying its output as ours does.
    state.counters["flac_verify_s"] =
        MedianSeconds([&] { Run("flac -s -f -8 -V -o '" + theirs + "' '" + input + "'"); }, 3);
    state.counters["ours_MiB"] = static_cast<double>(std::filesystem::file_size(ours)) / (1 << 20);
    state.counters["flac_MiB"] = static_cast<double>(std::filesystem::file_size(theirs)) / (1 << 20);
}

// The level of a tone in a signal: a windowed single-frequency transform (4-term Blackman-Harris).
double ToneLevel(const float* samples, int32_t count, double frequency, double rate) {
    double re = 0, im = 0;
    for (int32_t i = 0; i < count; ++i) {
        const double x = 2 * std::numbers::pi * i / (count - 1);
        const double w =
            0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
        const double phase = 2 * std::numbers::pi * frequency * i / rate;
        re += samples[i] * w * std::cos(phase);
        im -= samples[i] * w * std::sin(phase);
    }
    return std::hypot(re, im);
}

// The weakest rejection, in dB, of the image that upsampling 44.1 to 48 kHz leaves of tones at 5,
// 10, 15 and 18 kHz: the image at 44.1 kHz minus the tone folds to 48 kHz minus that.
template <class Resampler> double StopBandRejection(Resampler&& resample) {
    double weakest = 1000;
    for (double tone : {5000.0, 10000.0, 15000.0, 18000.0}) {
        std::vector<float> input(88200);
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * tone * i / 44100));
        const std::vector<float> output = resample(input);
        const float* middle = output.data() + 24000;
        const double image = 48000 - (44100 - tone);
        const double level =
            20 * std::log10(ToneLevel(middle, 32768, image, 48000) / ToneLevel(middle, 32768, tone, 48000));
        weakest = std::min(weakest, -level);
    }
    return weakest;
}

std::vector<float> ResampleOurs(const std::vector<float>& input) {
    YSampleBuffer buffer;
    buffer.SetFormat(1, 44100.0, static_cast<int32_t>(input.size()), false);
    std::copy(input.begin(), input.end(), buffer.GetChannel(0));
    buffer.Resample(static_cast<int32_t>(input.size() * 48000 / 44100), true, false);
    return std::vector<float>(buffer.GetChannel(0), buffer.GetChannel(0) + buffer.GetLength());
}

std::vector<float> ResampleSoxr(const std::vector<float>& input) {
    std::vector<float> output(input.size() * 48000 / 44100 + 16);
    size_t done = 0;
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_oneshot(44100, 48000, 1, input.data(), input.size(), nullptr, output.data(), output.size(), &done,
                 nullptr, &quality, &runtime);
    output.resize(done);
    return output;
}

void BM_ResampleTenMinutes(benchmark::State& state) {
    const int32_t length = 44100 * 600;
    const int32_t newLength = static_cast<int32_t>(int64_t{length} * 48000 / 44100);
    YSampleBuffer source;
    source.SetFormat(2, 44100.0, length, false);
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < length; ++i) source.GetChannel(c)[i] = SampleAt(i, c) / 32768.0F;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_S, SOXR_FLOAT32_S);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    // One thread, as ours runs on one.
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    std::vector<float> left(static_cast<size_t>(newLength) + 64), right(left.size());
    for (auto _ : state) {
        const PairResult result = TimePairs(
            [&] {
                YSampleBuffer buffer;
                float* channels[] = {source.GetChannel(0), source.GetChannel(1)};
                buffer.Attach(channels, 2, length, 0);
                // The resampler replaces the buffer's channels, so it works on a view of the source.
                buffer.Resample(newLength, true, false);
                benchmark::DoNotOptimize(buffer.GetChannel(0));
            },
            [&] {
                const float* in[] = {source.GetChannel(0), source.GetChannel(1)};
                float* out[] = {left.data(), right.data()};
                size_t done = 0;
                soxr_oneshot(44100, 48000, 2, in, static_cast<size_t>(length), nullptr, out, left.size(),
                             &done, &io, &quality, &runtime);
                benchmark::DoNotOptimize(left.data());
            });
        Report(state, result);
    }
    state.counters["ours_dB"] = StopBandRejection(ResampleOurs);
    state.counters["soxr_dB"] = StopBandRejection(ResampleSoxr);
}

BENCHMARK(BM_ReadWAV)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ReadAIFF)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ReadFLAC)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_DecodeMP3)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_DecodeMP3Process)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_WriteFLAC)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ResampleTenMinutes)->Iterations(1)->Unit(benchmark::kSecond);

struct Goal {
    const char* benchmark;
    const char* what;
    double goal;
};

const bool kSummary = bench::AddSummary([](const bench::Runs& runs) {
    std::printf("\nAudio: anchor time over ours, median of %d alternating pairs [lowest, highest]\n", kPairs);
    for (const Goal& goal : {Goal{"BM_ReadWAV", "WAV reading / libsndfile", 1.0},
                             Goal{"BM_ReadAIFF", "AIFF reading / libsndfile", 1.0},
                             Goal{"BM_ReadFLAC", "FLAC reading / libsndfile", 1.0},
                             Goal{"BM_DecodeMP3", "MP3 10 min to floats / libsndfile", 1.0},
                             Goal{"BM_DecodeMP3Process", "MP3 process / mpg123 -q -w to tmpfs", 0.9},
                             Goal{"BM_WriteFLAC", "FLAC writer process / flac -8", 0.9},
                             Goal{"BM_ResampleTenMinutes", "44.1 to 48 kHz, 10 min stereo / soxr HQ", 0.0}}) {
        const auto* run = bench::FindRun(runs, goal.benchmark);
        if (!run) continue;
        const double ratio = bench::CounterOf(run, "ratio");
        std::printf("  %-42s %6.3f [%.3f, %.3f]  ours %.3f s, anchor %.3f s", goal.what, ratio,
                    bench::CounterOf(run, "ratio_low"), bench::CounterOf(run, "ratio_high"),
                    bench::CounterOf(run, "ours_s"), bench::CounterOf(run, "anchor_s"));
        if (goal.goal > 0) std::printf("  goal %.1f: %s", goal.goal, ratio >= goal.goal ? "met" : "MISSED");
        std::printf("\n");
    }
    if (const auto* run = bench::FindRun(runs, "BM_ReadFLAC"))
        std::printf(
            "  FLAC through libFLAC alone, frames dropped: %.3f s with the MD5 check ours keeps, %.3f s "
            "without it (libsndfile's way)\n",
            bench::CounterOf(run, "libflac_md5_s"), bench::CounterOf(run, "libflac_s"));
    if (const auto* run = bench::FindRun(runs, "BM_WriteFLAC"))
        std::printf("  FLAC writer process / flac -8 -V (verifying as ours does): %.3f, flac -8 -V %.3f s\n",
                    bench::CounterOf(run, "flac_verify_s") / bench::CounterOf(run, "ours_s"),
                    bench::CounterOf(run, "flac_verify_s"));
    if (const auto* run = bench::FindRun(runs, "BM_ResampleTenMinutes"))
        std::printf(
            "  stop-band rejection (weakest image of 5-18 kHz tones): ours %.1f dB, soxr HQ %.1f dB\n",
            bench::CounterOf(run, "ours_dB"), bench::CounterOf(run, "soxr_dB"));
});

} // namespace
