#include "audio/AudioTestSupport.h"
#include "audio/buffer/YSampleBuffer.h"
#include "support/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace audiotest;

namespace {

const std::string kData = KW_TEST_DATA_DIR;

// sox decodes MP3 through another decoder (libmad), which keeps every frame as it is, as ours does:
// no gapless trimming. It carries samples as 32-bit integers; two decoders of the same frames agree
// within this bound. The comparison searches for an offset so that a shifted decoding shows as one.
constexpr float kDecoderAgreement = 2e-6F;

struct Comparison {
    int64_t offset = -1;
    float worst = 0;
};

Comparison CompareWithSox(const YSampleBuffer& buffer, const std::string& path) {
    const std::string raw = RunCommand("sox -D '" + path + "' -t raw -e floating-point -b 32 -L -");
    const int32_t channels = buffer.GetChannelCount();
    std::vector<float> sox(raw.size() / 4);
    std::memcpy(sox.data(), raw.data(), sox.size() * 4);
    const int64_t soxFrames = static_cast<int64_t>(sox.size()) / channels;
    Comparison best;
    best.worst = 1e9F;
    for (int64_t offset = -2304; offset <= 2304; ++offset) {
        float worst = 0;
        int64_t compared = 0;
        for (int64_t i = 0; i < buffer.GetLength() && worst <= best.worst; ++i) {
            const int64_t j = i + offset;
            if (j < 0 || j >= soxFrames) continue;
            for (int32_t c = 0; c < channels; ++c)
                worst = std::max(worst, std::fabs(buffer.GetChannel(c)[i] - sox[j * channels + c]));
            ++compared;
        }
        if (compared > buffer.GetLength() * 9 / 10 && worst < best.worst) best = {offset, worst};
    }
    return best;
}

// A 16-bit 44.1 kHz tone made by sox (its synth arguments) and encoded by lame with the options;
// the MP3's path.
std::string EncodeTone(const YTempFolder& folder, const std::string& name, const std::string& channels,
                       const std::string& synth, const std::string& lameOptions) {
    const std::string wav = folder / (name + ".wav");
    const std::string mp3 = folder / (name + ".mp3");
    RunCommand("sox -n -r 44100 -c " + channels + " -b 16 '" + wav + "' synth " + synth);
    RunCommand("lame --quiet " + lameOptions + " '" + wav + "' '" + mp3 + "'");
    return mp3;
}

TEST(MP3Decoding, StereoAndMonoFilesDecodeAsSoxDecodesThem) {
    struct Case {
        const char* name;
        int32_t channels;
        double rate;
    };
    for (const Case& c : {Case{"stereo.mp3", 2, 44100.0}, Case{"mono.mp3", 1, 22050.0}}) {
        SCOPED_TRACE(c.name);
        YSampleBuffer buffer;
        buffer.LoadFile(HostPath(kData + "/" + c.name));
        EXPECT_EQ(buffer.GetChannelCount(), c.channels);
        EXPECT_EQ(buffer.GetSampleRate(), c.rate);
        ASSERT_GT(buffer.GetLength(), 8000);
        const Comparison comparison = CompareWithSox(buffer, kData + "/" + c.name);
        EXPECT_LE(comparison.worst, kDecoderAgreement) << "at offset " << comparison.offset;
        EXPECT_EQ(comparison.offset, 0);
    }
}

// lame writes an info frame and records its delay and padding; the reader trims neither and
// decodes the info frame as the silent frame it is, so the sample positions are the frames' own.
// sox also starts with the info frame's silence (it stops early at the end, where it drops the
// padding), so the two agree from the first sample on.
TEST(MP3Decoding, AnInfoFrameAndTheEncoderDelayStay) {
    YTempFolder folder;
    const std::string mp3 = EncodeTone(folder, "tagged", "2", "0.3 sine 500 gain -6", "-b 128");
    YSampleBuffer buffer;
    buffer.LoadFile(HostPath(mp3));
    const std::string raw = RunCommand("sox -D '" + mp3 + "' -t raw -e floating-point -b 32 -L -");
    EXPECT_GT(buffer.GetLength(), static_cast<int64_t>(raw.size() / 8));
    EXPECT_EQ(buffer.GetLength() % 1152, 0);
    // The info frame decodes to silence.
    for (int32_t i = 0; i < 1152; ++i) ASSERT_EQ(buffer.GetChannel(0)[i], 0.0F) << i;
    const Comparison comparison = CompareWithSox(buffer, mp3);
    EXPECT_LE(comparison.worst, kDecoderAgreement);
    EXPECT_EQ(comparison.offset, 0);
}

TEST(MP3Decoding, ACorruptFrameIsSkipped) {
    std::vector<uint8_t> bytes = ReadBytes(kData + "/stereo.mp3");
    YSampleBuffer whole;
    YMemoryStream stream;
    FillStream(stream, bytes);
    whole.LoadMP3(stream);
    // Wipe two to three frames in the middle (frames of this file are 417 or 418 bytes): sync is
    // lost until the next intact header, and the frame after the gap may miss its reservoir bytes.
    std::memset(bytes.data() + bytes.size() / 2, 0, 1000);
    YMemoryStream damaged;
    FillStream(damaged, bytes);
    YSampleBuffer buffer;
    buffer.LoadMP3(damaged);
    EXPECT_LT(buffer.GetLength(), whole.GetLength());
    EXPECT_GE(buffer.GetLength(), whole.GetLength() - 4 * 1152);
    EXPECT_EQ(buffer.GetLength() % 1152, 0);
}

// A damaged header makes the decoder search for the next one, and the frames after it hold
// patterns that look like headers of other layers and rates (in this file one at offset 3556, an
// MPEG-2 layer I mono "frame" of 172 bytes). Such a find counts only when a header follows it: the
// damaged frame is missing, nothing takes its place, and the stream keeps its format.
TEST(MP3Decoding, AFalseHeaderBehindADamagedOneIsPassedOver) {
    const std::vector<uint8_t> bytes = ReadBytes(kData + "/stereo.mp3");
    constexpr size_t kNinthFrame = 3343;
    ASSERT_EQ(bytes[kNinthFrame], 0xFF);
    YSampleBuffer whole;
    YMemoryStream stream;
    FillStream(stream, bytes);
    whole.LoadMP3(stream);
    struct Damage {
        const char* what;
        size_t offset;
        uint8_t value;
    };
    for (const Damage& d :
         {Damage{"bit-rate index 15", kNinthFrame + 2, static_cast<uint8_t>(bytes[kNinthFrame + 2] | 0xF0)},
          Damage{"sync word cut", kNinthFrame + 1, 0}}) {
        SCOPED_TRACE(d.what);
        std::vector<uint8_t> damagedBytes = bytes;
        damagedBytes[d.offset] = d.value;
        YMemoryStream damaged;
        FillStream(damaged, damagedBytes);
        YSampleBuffer buffer;
        buffer.LoadMP3(damaged);
        EXPECT_EQ(buffer.GetChannelCount(), 2);
        EXPECT_EQ(buffer.GetSampleRate(), 44100.0);
        ASSERT_EQ(buffer.GetLength(), whole.GetLength() - 1152);
        // Some frames on, the decoding is the undamaged one again, one frame earlier.
        float worst = 0;
        for (int32_t i = 12 * 1152; i < buffer.GetLength(); ++i)
            for (int32_t c = 0; c < 2; ++c)
                worst = std::max(worst, std::fabs(buffer.GetChannel(c)[i] - whole.GetChannel(c)[i + 1152]));
        EXPECT_LT(worst, 1e-6F);
    }
}

// Noise over a frame may hold a header of its own: one exactly where the frame began (the stream
// seems to go on in step, in another format), or one whose "frame" ends on a sync word by chance.
// A frame that changes the format, like one found by searching, counts only when the header of a
// frame of its version, layer and rate follows it. The generator's seeds give such noise.
TEST(MP3Decoding, NoiseOverAFrameDecodesToNoFrameOfAnotherFormat) {
    const std::vector<uint8_t> bytes = ReadBytes(kData + "/stereo.mp3");
    constexpr size_t kNinthFrame = 3343;
    YSampleBuffer whole;
    YMemoryStream stream;
    FillStream(stream, bytes);
    whole.LoadMP3(stream);
    for (const uint32_t seed : {1429u, 2765u}) {
        SCOPED_TRACE(seed);
        std::mt19937 noise(seed);
        std::vector<uint8_t> damagedBytes = bytes;
        for (size_t i = kNinthFrame; i < kNinthFrame + 418; ++i)
            damagedBytes[i] = static_cast<uint8_t>(noise());
        YMemoryStream damaged;
        FillStream(damaged, damagedBytes);
        YSampleBuffer buffer;
        buffer.LoadMP3(damaged);
        EXPECT_EQ(buffer.GetChannelCount(), 2);
        EXPECT_EQ(buffer.GetSampleRate(), 44100.0);
        const int32_t lost = whole.GetLength() - buffer.GetLength();
        ASSERT_EQ(lost % 1152, 0) << lost;
        ASSERT_GE(lost, 1152);
        ASSERT_LE(lost, 2 * 1152);
        float worst = 0;
        for (int32_t i = 12 * 1152; i < buffer.GetLength(); ++i)
            for (int32_t c = 0; c < 2; ++c)
                worst = std::max(worst, std::fabs(buffer.GetChannel(c)[i] - whole.GetChannel(c)[i + lost]));
        EXPECT_LT(worst, 1e-6F);
    }
}

// A frame found by searching needs a header after it, but a closing ID3 tag stands for the end: the
// last frame, found again after a damaged one, is kept.
TEST(MP3Decoding, TheLastFrameBeforeTheClosingTagIsKeptAfterDamage) {
    std::vector<uint8_t> bytes = ReadBytes(kData + "/stereo.mp3");
    constexpr size_t kNinthFrame = 3343;
    constexpr size_t kEleventhFrame = 4179;
    ASSERT_EQ(bytes[kEleventhFrame], 0xFF);
    bytes.resize(kEleventhFrame);
    const uint8_t tag[3] = {'T', 'A', 'G'};
    bytes.insert(bytes.end(), tag, tag + 3);
    bytes.resize(bytes.size() + 125, 0);
    YSampleBuffer whole;
    YMemoryStream stream;
    FillStream(stream, bytes);
    whole.LoadMP3(stream);
    bytes[kNinthFrame + 1] = 0;
    YMemoryStream damaged;
    FillStream(damaged, bytes);
    YSampleBuffer buffer;
    buffer.LoadMP3(damaged);
    EXPECT_EQ(buffer.GetLength(), whole.GetLength() - 1152);
}

// A square wave encoded at twice sox's level decodes to samples past full scale; they are clamped to
// [-1, 1].
TEST(MP3Decoding, OvershootsAreClampedToFullScale) {
    YTempFolder folder;
    for (const char* channels : {"2", "1"}) {
        SCOPED_TRACE(channels);
        const std::string mp3 =
            EncodeTone(folder, "square", channels, "0.3 square 150", "-t -b 128 --scale 2");
        YSampleBuffer buffer;
        buffer.LoadFile(HostPath(mp3));
        ASSERT_GT(buffer.GetLength(), 8000);
        for (int32_t c = 0; c < buffer.GetChannelCount(); ++c) {
            const float* samples = buffer.GetChannel(c);
            const auto [low, high] = std::minmax_element(samples, samples + buffer.GetLength());
            EXPECT_EQ(*low, -1.0F);
            EXPECT_EQ(*high, 1.0F);
        }
    }
}

// Decodings of millions of samples fill channels whose pages are backed ahead of the decoding on
// another thread, a window at a time. They give the very samples that a stream which cannot tell
// its size gives (decoded without a reservation, so without the backing), also where the stream
// outgrows the reservation made from its first frame's bit rate (a 320 kbit/s start before
// 128 kbit/s frames).
TEST(MP3Decoding, LongStreamsDecodeAsUnreservedOnes) {
    YTempFolder folder;
    const std::string mp3 = EncodeTone(folder, "head", "2", "0.2 sine 300 gain -6", "-t -b 320");
    auto repeated = [](std::vector<uint8_t> head, const std::vector<uint8_t>& piece, int32_t count) {
        for (int32_t i = 0; i < count; ++i) head.insert(head.end(), piece.begin(), piece.end());
        return head;
    };
    const std::vector<uint8_t> stereo = ReadBytes(kData + "/stereo.mp3");
    const std::vector<uint8_t> mono = ReadBytes(kData + "/mono.mp3");
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t channels;
        int32_t atLeast;
    };
    const Case cases[] = {
        {"stereo, several windows", repeated({}, stereo, 190), 2, 190 * 24192},
        {"mono", repeated({}, mono, 120), 1, 120 * 10368},
        {"stereo outgrowing its reservation", repeated(ReadBytes(mp3), stereo, 140), 2, 140 * 24192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YMemoryStream stream;
        FillStream(stream, c.bytes);
        YSampleBuffer buffer;
        buffer.LoadMP3(stream);
        YTrickleStream unsized(c.bytes, 65536);
        YSampleBuffer reference;
        reference.LoadMP3(unsized);
        ASSERT_EQ(buffer.GetChannelCount(), c.channels);
        ASSERT_GE(buffer.GetLength(), c.atLeast);
        ASSERT_EQ(buffer.GetLength(), reference.GetLength());
        for (int32_t ch = 0; ch < c.channels; ++ch)
            EXPECT_EQ(std::memcmp(buffer.GetChannel(ch) - 1, reference.GetChannel(ch) - 1,
                                  (static_cast<size_t>(buffer.GetLength()) + 4) * sizeof(float)),
                      0)
                << ch;
    }
}

TEST(MP3Decoding, OnlyMPEGNamesReachTheDecoderByGuess) {
    const std::vector<uint8_t> bytes = ReadBytes(kData + "/mono.mp3");
    YTempFolder folder;
    for (const char* name : {"x.mpg", "x.MPEG"}) {
        WriteBytes(folder / name, bytes);
        YSampleBuffer buffer;
        EXPECT_EQ(MessageOf([&] { buffer.LoadFile(HostPath(folder / name)); }), "") << name;
        EXPECT_EQ(buffer.GetChannelCount(), 1);
    }
    WriteBytes(folder / "x.bin", bytes);
    YSampleBuffer buffer;
    EXPECT_EQ(MessageOf([&] { buffer.LoadFile(HostPath(folder / "x.bin")); }),
              "Unknown audio format " + (folder / "x.bin") + ".");
    // Bytes that hold no frame decode to nothing, and by guess that is an empty file.
    WriteBytes(folder / "n.mpg", std::vector<uint8_t>(4000, 0x11));
    EXPECT_EQ(MessageOf([&] { buffer.LoadFile(HostPath(folder / "n.mpg")); }), "Empty audio file.");
}

} // namespace
