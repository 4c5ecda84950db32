// The UTF-8 codec's block conversions beside glibc's iconv doing the same conversion, in MB/s of
// UTF-8 bytes either way; the time ratio of each pair is printed at the end of the core benchmark
// run (CoreRatioSummary.cpp). The argument picks the text: 0 English words (ASCII), 1 German, French
// and Russian words (two-byte characters among ASCII), 2 Chinese and Japanese words (three-byte
// characters). The codec returns a new text or block each time, as its callers get them; iconv
// writes into a buffer made once outside the loop.

#include "core/values/YBuffer.h"
#include "core/codecs/YCodec.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iconv.h>
#include <string>
#include <vector>

namespace {

// About 64 KiB of UTF-16 text from repeated words of one script.
std::u16string SampleText(int64_t kind) {
    static const char16_t* const kWords[][6] = {
        {u"Volume ", u"envelope ", u"filter ", u"release ", u"cutoff ", u"preset\n"},
        {u"Lautst\u00e4rke ", u"r\u00e9sonance ", u"\u00fcber ", u"\u0433\u0440\u043e\u043c\u043a\u043e ",
         u"fa\u00e7ade ", u"Kl\u00e4nge\n"},
        {u"\u97f3\u91cf ", u"\u30d5\u30a3\u30eb\u30bf ", u"\u5305\u7edc ", u"\u91ca\u653e ", u"\u9884\u8bbe ",
         u"\u58f0\u97f3\n"},
    };
    std::u16string text;
    for (int32_t i = 0; text.size() < 32768; ++i) text += kWords[kind][(i * 7) % 6];
    return text;
}

const char* const kKindNames[] = {"ascii", "latin_cyrillic", "cjk"};

// One open conversion descriptor of iconv.
class Iconv {
public:
    Iconv(const char* to, const char* from) : m_descriptor(iconv_open(to, from)) {
        if (m_descriptor == reinterpret_cast<iconv_t>(-1)) std::abort();
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    ~Iconv() { iconv_close(m_descriptor); }

    // The number of bytes written to out.
    std::size_t Convert(const void* in, std::size_t inBytes, std::vector<char>& out) {
        char* source = const_cast<char*>(static_cast<const char*>(in));
        char* target = out.data();
        std::size_t targetLeft = out.size();
        iconv(m_descriptor, nullptr, nullptr, nullptr, nullptr);
        if (iconv(m_descriptor, &source, &inBytes, &target, &targetLeft) == static_cast<std::size_t>(-1))
            std::abort();
        return out.size() - targetLeft;
    }

private:
    iconv_t m_descriptor;
};

// The sample as UTF-16 and as UTF-8, and the kind's name for the label.
struct Sample {
    explicit Sample(benchmark::State& state)
        : chars(SampleText(state.range(0))), text(chars.data(), static_cast<int32_t>(chars.size())),
          utf8(YCodec::FindByName("utf-8").EncodeBuffer(text, false)) {
        state.SetLabel(kKindNames[state.range(0)]);
    }
    void Count(benchmark::State& state) const {
        state.SetBytesProcessed(state.iterations() * utf8.GetSize());
    }

    std::u16string chars;
    YString text;
    YBuffer utf8;
};

void BM_UTF8Encode_YCodec(benchmark::State& state) {
    const Sample sample(state);
    const YCodec& codec = YCodec::FindByName("utf-8");
    for (auto _ : state) {
        YBuffer bytes = codec.EncodeBuffer(sample.text, false);
        benchmark::DoNotOptimize(bytes.GetData());
    }
    sample.Count(state);
}

void BM_UTF8Encode_Iconv(benchmark::State& state) {
    const Sample sample(state);
    Iconv iconv("UTF-8", "UTF-16LE");
    std::vector<char> out(sample.chars.size() * 3 + 1);
    if (static_cast<int64_t>(iconv.Convert(sample.chars.data(), sample.chars.size() * 2, out)) !=
        sample.utf8.GetSize())
        std::abort(); // both sides must do the same work
    for (auto _ : state)
        benchmark::DoNotOptimize(iconv.Convert(sample.chars.data(), sample.chars.size() * 2, out));
    sample.Count(state);
}

void BM_UTF8Decode_YCodec(benchmark::State& state) {
    const Sample sample(state);
    const YCodec& codec = YCodec::FindByName("utf-8");
    if (codec.DecodeBuffer(sample.utf8).GetLength() != static_cast<int32_t>(sample.chars.size()))
        std::abort();
    for (auto _ : state) {
        YString text = codec.DecodeBuffer(sample.utf8);
        benchmark::DoNotOptimize(text.GetWideText());
    }
    sample.Count(state);
}

void BM_UTF8Decode_Iconv(benchmark::State& state) {
    const Sample sample(state);
    Iconv iconv("UTF-16LE", "UTF-8");
    std::vector<char> out(sample.chars.size() * 2 + 2);
    const std::size_t size = static_cast<std::size_t>(sample.utf8.GetSize());
    if (iconv.Convert(sample.utf8.GetData(), size, out) != sample.chars.size() * 2) std::abort();
    for (auto _ : state) benchmark::DoNotOptimize(iconv.Convert(sample.utf8.GetData(), size, out));
    sample.Count(state);
}

BENCHMARK(BM_UTF8Encode_YCodec)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UTF8Encode_Iconv)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UTF8Decode_YCodec)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UTF8Decode_Iconv)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

} // namespace
