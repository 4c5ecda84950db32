#include "audio/AudioTestSupport.h"
#include "audio/buffer/YSampleBuffer.h"
#include "audio/files/YFLACStreamCheck.h"
#include "system/streams/YFileStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace audiotest;

namespace {

// The interleaved 32-bit codes sox decodes from the file (the source code in the top bits).
std::vector<int32_t> SoxCodes(const std::string& path, int bits) {
    const std::string raw = RunCommand("sox -D '" + path + "' -t raw -e signed-integer -b 32 -L -");
    std::vector<int32_t> codes(raw.size() / 4);
    std::memcpy(codes.data(), raw.data(), codes.size() * 4);
    for (int32_t& code : codes) code >>= 32 - bits;
    return codes;
}

bool FlacTestPasses(const std::string& path) {
    int status = -1;
    RunCommand("flac -t -s '" + path + "' 2>&1", &status);
    return status == 0;
}

void Save(const YSampleBuffer& buffer, const std::string& path) {
    YFileStream stream(HostPath(path), YFileStream::kWrite | YFileStream::kCreate);
    buffer.SaveFLAC(stream);
    stream.Close();
}

TEST(FLACWriter, FloatBuffersBecomeVerified24BitStreamsThatReadBack) {
    YSampleBuffer buffer;
    buffer.SetFormat(1, 48000.0, 8192, false);
    float* samples = buffer.GetChannel(0);
    for (int32_t i = 0; i < 8192; ++i) samples[i] = static_cast<float>(std::sin(i * 0.01) * 0.8);
    samples[10] = 1.0F;
    samples[11] = -1.0F;
    YTempFolder folder;
    Save(buffer, folder / "a.flac");
    EXPECT_TRUE(FlacTestPasses(folder / "a.flac"));
    EXPECT_EQ(RunCommand("soxi -b '" + (folder / "a.flac") + "'"), "24\n");
    const std::vector<int32_t> codes = SoxCodes(folder / "a.flac", 24);
    ASSERT_EQ(codes.size(), 8192u);
    int mismatches = 0;
    for (int32_t i = 0; i < 8192; ++i)
        mismatches +=
            codes[i] != static_cast<int32_t>(std::trunc(static_cast<double>(samples[i]) * 8388605.0));
    EXPECT_EQ(mismatches, 0);

    YSampleBuffer back;
    back.LoadFLACFile(HostPath(folder / "a.flac"), 2147483647);
    ASSERT_EQ(back.GetLength(), 8192);
    EXPECT_EQ(back.GetSampleRate(), 48000.0);
    EXPECT_FLOAT_EQ(back.GetChannel(0)[10], 0.99999964F);
    float worst = 0;
    for (int32_t i = 0; i < 8192; ++i) worst = std::max(worst, std::fabs(back.GetChannel(0)[i] - samples[i]));
    EXPECT_LT(worst, 5e-7F);
}

TEST(FLACWriter, SixteenBitOutputWrapsWhereTheProductLeavesTheRange) {
    YSampleBuffer buffer;
    buffer.SetFormat(2, 44100.4, 5000, false);
    buffer.SetBitsPerSample(16);
    for (int32_t i = 0; i < 5000; ++i) {
        buffer.GetChannel(0)[i] = static_cast<float>(std::sin(i * 0.003));
        buffer.GetChannel(1)[i] = static_cast<float>(std::cos(i * 0.007) * 0.5);
    }
    buffer.GetChannel(0)[100] = 1.5F;
    buffer.GetChannel(1)[100] = -1.5F;
    buffer.GetChannel(0)[101] = std::nanf("");
    YTempFolder folder;
    Save(buffer, folder / "b.flac");
    EXPECT_TRUE(FlacTestPasses(folder / "b.flac"));
    EXPECT_EQ(RunCommand("soxi -r '" + (folder / "b.flac") + "'"), "44100\n");
    const std::vector<int32_t> codes = SoxCodes(folder / "b.flac", 16);
    ASSERT_EQ(codes.size(), 10000u);
    // 1.5 x 32765 = 49147 keeps its low 16 bits: 49147 - 65536.
    EXPECT_EQ(codes[200], -16389);
    EXPECT_EQ(codes[201], 16389);
    EXPECT_EQ(codes[202], 0);
    int mismatches = 0;
    for (int32_t i = 0; i < 5000; ++i)
        for (int32_t c = 0; c < 2; ++c)
            if (i != 100 && i != 101)
                mismatches += codes[2 * i + c] != static_cast<int32_t>(buffer.GetChannel(c)[i] * 32765.0F);
    EXPECT_EQ(mismatches, 0);
}

// Mono, stereo and more channels fill their blocks in loops of their own: each layout and width
// must hand over every frame of every block with its channels in order.
TEST(FLACWriter, EveryLayoutHandsOverEachChannelsCodesInOrder) {
    for (const int32_t bits : {16, 24})
        for (const int32_t channels : {1, 2, 3}) {
            SCOPED_TRACE(std::to_string(channels) + " channels, " + std::to_string(bits) + " bits");
            YSampleBuffer buffer;
            buffer.SetFormat(channels, 48000.0, 5000, false);
            buffer.SetBitsPerSample(bits);
            for (int32_t c = 0; c < channels; ++c)
                for (int32_t i = 0; i < 5000; ++i)
                    buffer.GetChannel(c)[i] = static_cast<float>(std::sin(i * 0.002 * (c + 1) + c) * 0.99);
            buffer.GetChannel(channels - 1)[4321] = bits == 16 ? -1.5F : -1.0F;
            YTempFolder folder;
            Save(buffer, folder / "c.flac");
            const std::vector<int32_t> codes = SoxCodes(folder / "c.flac", bits);
            ASSERT_EQ(codes.size(), 5000u * channels);
            int mismatches = 0;
            for (int32_t i = 0; i < 5000; ++i)
                for (int32_t c = 0; c < channels; ++c) {
                    const float x = buffer.GetChannel(c)[i];
                    const int32_t expected =
                        bits == 24 ? static_cast<int32_t>(static_cast<double>(x) * 8388605.0)
                                   : static_cast<int16_t>(static_cast<int32_t>(x * 32765.0F) & 0xFFFF);
                    mismatches += codes[static_cast<size_t>(i) * channels + c] != expected;
                }
            EXPECT_EQ(mismatches, 0);
        }
}

TEST(FLACWriter, EncoderRefusalsNameLibFLACsStatus) {
    YSampleBuffer none;
    YMemoryStream stream;
    EXPECT_EQ(MessageOf([&] { none.SaveFLAC(stream); }),
              "Error initializing FLAC encoder.FLAC__STREAM_ENCODER_INIT_STATUS_INVALID_NUMBER_OF_CHANNELS");
    // A 24-bit code is not clamped: 1.5 x 8388605 is no 24-bit value, and the encoder stops on it.
    YSampleBuffer loud;
    loud.SetFormat(1, 48000.0, 8192, false);
    loud.GetChannel(0)[5000] = 1.5F;
    const std::string message = MessageOf([&] { loud.SaveFLAC(stream); });
    EXPECT_EQ(message.rfind("Error encoding FLAC stream.FLAC__STREAM_ENCODER_", 0), 0u) << message;
}

// The writer decodes what it writes on a second thread and compares it with the codes it encoded. A
// stream of noise (hardly compressible, so several of the check's chunks are in flight at once) is
// handed over in uneven pieces: intact it passes; each kind of damage must be caught, a wrong sample
// at the frame that holds it, since that decides whether encoding or finishing reports it.
TEST(FLACWriter, TheCheckBesideTheEncoderCatchesStreamsThatDoNotDecodeToTheInput) {
    constexpr int32_t kFrames = 200000;
    std::vector<int16_t> codes(static_cast<size_t>(kFrames) * 2);
    uint32_t seed = 777;
    for (int16_t& code : codes) code = static_cast<int16_t>((seed = seed * 1664525U + 1013904223U) >> 16);
    YTempFolder folder;
    std::vector<uint8_t> raw(codes.size() * 2);
    std::memcpy(raw.data(), codes.data(), raw.size());
    WriteBytes(folder / "noise.raw", raw);
    int status = 0;
    RunCommand("flac -s -f -8 --force-raw-format --endian=little --sign=signed --channels=2 --bps=16 "
               "--sample-rate=44100 -o '" +
                   (folder / "noise.flac") + "' '" + (folder / "noise.raw") + "' 2>&1",
               &status);
    ASSERT_EQ(status, 0);
    const std::vector<uint8_t> good = ReadBytes(folder / "noise.flac");
    // More than the check's chunks in flight hold, so that the writer waits for the decoder.
    ASSERT_GT(good.size(), size_t{640} << 10);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t changedFrame;
        FLAC__StreamEncoderState state;
    };
    std::vector<uint8_t> damaged = good;
    for (size_t i = good.size() / 2; i < good.size() / 2 + 8; ++i) damaged[i] ^= 0x5A;
    const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() * 3 / 5));
    const std::vector<Case> cases = {
        {"intact", good, -1, FLAC__STREAM_ENCODER_OK},
        {"one sample differs", good, 10000, FLAC__STREAM_ENCODER_VERIFY_MISMATCH_IN_AUDIO_DATA},
        {"damaged frame", damaged, -1, FLAC__STREAM_ENCODER_VERIFY_DECODER_ERROR},
        {"cut short", cut, -1, FLAC__STREAM_ENCODER_VERIFY_DECODER_ERROR},
    };
    const auto codesWith = [&](int32_t changedFrame) {
        return [&codes, changedFrame](int32_t channel, int64_t first, uint32_t count, FLAC__int32* out) {
            for (uint32_t i = 0; i < count; ++i) {
                const int64_t frame = first + i;
                out[i] = codes[static_cast<size_t>(frame * 2 + channel)] + (frame == changedFrame);
            }
        };
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YFLACStreamCheck check(2, kFrames, codesWith(c.changedFrame));
        ASSERT_TRUE(check.Start());
        for (size_t at = 0, piece = 1; at < c.bytes.size(); at += piece, piece = piece * 7 % 40009 + 1)
            check.Add(c.bytes.data() + at, std::min(piece, c.bytes.size() - at));
        EXPECT_EQ(check.Finish(kFrames), c.state);
        // At level 8 the frames hold 4096 samples each: the one with sample 10000 starts at 8192.
        if (c.changedFrame >= 0) {
            EXPECT_EQ(check.GetFailurePosition(), 8192);
        }
        if (c.state != FLAC__STREAM_ENCODER_OK) {
            EXPECT_EQ(check.GetFailurePosition() % 4096, 0);
        }
    }
    // A check left halfway, as an encoding that fails leaves it, stops its thread on the way out.
    YFLACStreamCheck left(2, kFrames, codesWith(-1));
    ASSERT_TRUE(left.Start());
    left.Add(good.data(), good.size() / 2);
}

class FLACDecoding : public testing::Test {
protected:
    void SetUp() override {
        int status = 0;
        RunCommand("sox -n -r 44100 -c 1 -b 16 '" + (m_folder / "mono.flac") + "' synth 0.2 sine 500 2>&1",
                   &status);
        ASSERT_EQ(status, 0);
    }
    std::string Load(const std::vector<uint8_t>& bytes, int32_t maximum = 2147483647) {
        YMemoryStream stream;
        FillStream(stream, bytes);
        return MessageOf([&] { m_buffer.LoadFLAC(stream, maximum); });
    }
    // STREAMINFO's channel field: bits 3 to 1 of byte 20 hold the count minus one.
    static std::vector<uint8_t> WithChannels(std::vector<uint8_t> bytes, int channels) {
        bytes[20] = static_cast<uint8_t>((bytes[20] & ~0x0E) | ((channels - 1) << 1));
        return bytes;
    }

    YTempFolder m_folder;
    YSampleBuffer m_buffer;
};

TEST_F(FLACDecoding, StreamsOutsideTheAcceptedShapesAreRefused) {
    const std::vector<uint8_t> good = ReadBytes(m_folder / "mono.flac");
    ASSERT_EQ(Load(good), "");
    EXPECT_EQ(m_buffer.GetLength(), 8820);
    int status = 0;
    RunCommand("sox -n -r 8000 -c 1 -b 16 '" + (m_folder / "low.flac") + "' synth 0.1 sine 500 2>&1",
               &status);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t maximum;
    };
    std::vector<uint8_t> damaged = good;
    for (size_t i = good.size() / 2; i < good.size() / 2 + 8; ++i) damaged[i] ^= 0x5A;
    const std::vector<Case> cases = {
        {"8000 Hz", ReadBytes(m_folder / "low.flac"), 2147483647},
        {"maximum reached", good, 1000},
        {"not FLAC", std::vector<uint8_t>(500, 7), 2147483647},
        // Frames of one channel under a header of two: the frames' count decides, and disagrees.
        {"header claims two channels", WithChannels(good, 2), 2147483647},
        // A damaged frame decodes as silence; the stream's MD5 signature then fails the load.
        {"damaged frame", damaged, 2147483647},
    };
    for (const Case& c : cases) EXPECT_EQ(Load(c.bytes, c.maximum), "Could not load FLAC file.") << c.what;
}

// A stream of more than 2^20 samples per channel stores its floats past the caches, in a loop of
// its own, while its blocks are backed on another thread: it must give the same values as the
// short streams do, also where it holds more than it announced and its blocks move.
TEST_F(FLACDecoding, LongStreamsLoadTheSamplesOfAnIndependentDecoder) {
    const std::string path = m_folder / "long.flac";
    int status = 0;
    RunCommand("sox -n -r 44100 -c 2 -b 16 '" + path + "' synth 25 sine 440 sine 1234 gain -0.5 2>&1",
               &status);
    ASSERT_EQ(status, 0);
    const std::vector<int32_t> codes = SoxCodes(path, 16);
    // The same stream announcing only 2^20 samples per channel: its blocks grow while it decodes.
    std::vector<uint8_t> understated = ReadBytes(path);
    understated[21] &= 0xF0;
    understated[22] = 0;
    understated[23] = 0x10;
    understated[24] = 0;
    understated[25] = 0;
    for (const bool announced : {true, false}) {
        if (announced) {
            m_buffer.LoadFLACFile(HostPath(path), 2147483647);
        } else {
            ASSERT_EQ(Load(understated), "");
        }
        ASSERT_EQ(codes.size(), static_cast<size_t>(m_buffer.GetLength()) * 2) << announced;
        ASSERT_GT(m_buffer.GetLength(), 1 << 20);
        int64_t mismatches = 0;
        for (int32_t i = 0; i < m_buffer.GetLength(); ++i)
            for (int32_t c = 0; c < 2; ++c) {
                const int64_t scaled = int64_t{codes[static_cast<size_t>(i) * 2 + c]} * 65536;
                mismatches += m_buffer.GetChannel(c)[i] != static_cast<float>(scaled * (1.0 / 2147483647.0));
            }
        EXPECT_EQ(mismatches, 0) << announced;
    }
}

// The reader digests the decoded samples itself, packed by width and interleaved by channel; the
// streams hold noise over the full range, so that every byte of every width takes part, and are
// long enough in the wider layouts to fill several chunks of the digest.
TEST_F(FLACDecoding, TheRecordedSignatureDecidesForEveryWidthAndLayout) {
    // STREAMINFO's MD5 signature: after "fLaC", the block's header and 18 bytes of the stream's shape.
    constexpr size_t kSignature = 4 + 4 + 18;
    constexpr int32_t kFrames = 200000;
    uint32_t seed = 12345;
    for (const int bits : {8, 16, 24})
        for (const int channels : {1, 2, 6}) {
            const size_t bytesPerSample = static_cast<size_t>(bits / 8);
            std::vector<uint8_t> raw(static_cast<size_t>(kFrames) * channels * bytesPerSample);
            for (uint8_t& byte : raw)
                byte = static_cast<uint8_t>((seed = seed * 1664525U + 1013904223U) >> 24);
            const std::string stem =
                m_folder / ("noise" + std::to_string(bits) + "_" + std::to_string(channels));
            WriteBytes(stem + ".raw", raw);
            int status = 0;
            RunCommand("flac -s -f --force-raw-format --endian=little --sign=signed --channels=" +
                           std::to_string(channels) + " --bps=" + std::to_string(bits) +
                           " --sample-rate=44100 -o '" + stem + ".flac' '" + stem + ".raw' 2>&1",
                       &status);
            ASSERT_EQ(status, 0) << stem;
            const std::vector<uint8_t> encoded = ReadBytes(stem + ".flac");
            std::vector<uint8_t> withoutSignature = encoded;
            std::fill_n(withoutSignature.begin() + kSignature, 16, 0);
            std::vector<uint8_t> wrongSignature = encoded;
            wrongSignature[kSignature + 7] ^= 0x01;
            const std::string what =
                std::to_string(bits) + " bits, " + std::to_string(channels) + " channels";
            for (const auto& [bytes, loads] :
                 {std::pair{&encoded, true}, {&withoutSignature, true}, {&wrongSignature, false}}) {
                const std::string message = Load(*bytes);
                if (!loads) {
                    EXPECT_EQ(message, "Could not load FLAC file.") << what;
                    continue;
                }
                EXPECT_EQ(message, "") << what;
                EXPECT_EQ(m_buffer.GetLength(), kFrames) << what;
                EXPECT_EQ(m_buffer.GetChannelCount(), channels) << what;
            }
            // Stopping halfway, with the digest's thread running in the wider layouts.
            EXPECT_EQ(Load(encoded, kFrames / 2), "Could not load FLAC file.") << what;
        }
}

TEST_F(FLACDecoding, DecodingStopsAtTheExpansionLimit) {
    // Ten minutes of stereo silence in blocks of 65535 frames: a few kilobytes that would decode to
    // 230 MB of samples.
    int status = 0;
    RunCommand("head -c 115200000 /dev/zero | flac -s --lax -b 65535 --force-raw-format --endian=little "
               "--sign=signed "
               "--channels=2 --bps=16 --sample-rate=48000 -o '" +
                   (m_folder / "silence.flac") + "' - 2>&1",
               &status);
    ASSERT_EQ(status, 0);
    const std::vector<uint8_t> bytes = ReadBytes(m_folder / "silence.flac");
    ASSERT_LT(bytes.size(), 20000u);
    EXPECT_EQ(Load(bytes), "Could not load FLAC file.");
}

} // namespace
