/*
 * Decodes generated audio files through YSampleBuffer and compares each sample with the raw 32-bit
 * output of a separate decoder. A Python script runs once before the first test, and the manifest
 * it prints becomes the shared list of entries; the files themselves stay in one temporary folder
 * that the tests read by name. The first test walks the whole list, while the other two pick fixed
 * names and check the reported layout and the choice of reader.
 */
#include "audio/AudioTestSupport.h"
#include "audio/buffer/YSampleBuffer.h"
#include "audio/buffer/YCustomChunkList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>

using namespace audiotest;

namespace {

// The fixtures of every format and layout, written once for the suite by the generator script,
// each beside its decoding by sox (or flac where sox cannot read it).
class AudioFixtures : public testing::Test {
protected:
    // One manifest line of three words split at white space. The meaning of param follows kind: a
    // tolerance for "float", a bit width for the integer kinds. "reject" entries never use it, but
    // the word must still be there or the following lines would shift.
    struct Entry {
        std::string name, kind, param;
    };
    static void SetUpTestSuite() {
        s_folder = std::make_unique<YTempFolder>("audio-fixtures");
        int status = 0;
        const std::string manifest = RunCommand(std::string(KW_PYTHON) + " " + KW_TEST_DATA_DIR +
                                                    "/audio_fixtures.py '" + s_folder->Path() + "'",
                                                &status);
        // A failed assertion only returns from this function, so the list stays empty; the size
        // check in the first test then fails as well.
        ASSERT_EQ(status, 0) << "the fixture generator failed";
        std::istringstream lines(manifest);
        Entry entry;
        while (lines >> entry.name >> entry.kind >> entry.param) s_entries.push_back(entry);
    }
    static void TearDownTestSuite() {
        s_entries.clear();
        s_folder.reset();
    }
    static std::string PathOf(const std::string& name) { return (*s_folder) / name; }

    // Static because gtest builds a new fixture object for each test, while the generated files
    // have to outlive them all.
    static std::unique_ptr<YTempFolder> s_folder;
    static std::vector<Entry> s_entries;
};
std::unique_ptr<YTempFolder> AudioFixtures::s_folder;
std::vector<AudioFixtures::Entry> AudioFixtures::s_entries;

// The value the loaders give a source code of the width: the system's full scale of each width.
float ExpectedOfCode(int32_t oracle, const std::string& kind, int bits) {
    // The oracle keeps codes in the top bits of 32, so the shift brings them down with their sign:
    // 0x7FFF0000 at 16 bits gives 32767.
    const int32_t code = oracle >> (32 - bits);
    if (kind == "flac") {
        // FLAC codes are widened to 32 bits before scaling, so 16-bit 32767 becomes 2147418112 /
        // 2147483647, just under 1.0, where the WAV rule below gives 1.0. The 64-bit scale keeps
        // the product from overflowing.
        const int64_t scale = bits == 8 ? 16777216 : bits == 16 ? 65536 : bits == 24 ? 256 : 1;
        return static_cast<float>(static_cast<double>(code * scale) * (1.0 / 2147483647.0));
    }
    switch (bits) {
    // Adding 128 restores the unsigned byte of the file, and byte 127 counts as zero: code -1
    // gives 0.0, -128 gives -1.0 and 127 gives 128/127, slightly above 1.
    case 8: return static_cast<float>(code + 128 - 127) * (1.0F / 127.0F);
    case 16: return static_cast<float>(code) * (1.0F / 32767.0F);
    case 24: return static_cast<float>(code) * (1.0F / 8388607.0F);
    default: return static_cast<float>(static_cast<double>(code) * (1.0 / 2147483647.0));
    }
}

TEST_F(AudioFixtures, EveryFixtureDecodesToTheSamplesOfTheIndependentDecoder) {
    // Without a minimum count, an empty manifest would let the loop pass with nothing checked.
    ASSERT_GE(s_entries.size(), 25u);
    for (const Entry& entry : s_entries) {
        SCOPED_TRACE(entry.name);
        YSampleBuffer buffer;
        if (entry.kind == "reject") {
            EXPECT_EQ(MessageOf([&] { buffer.LoadFile(HostPath(PathOf(entry.name))); }),
                      "Unknown audio format " + PathOf(entry.name) + ".");
            continue;
        }
        ASSERT_EQ(MessageOf([&] { buffer.LoadFile(HostPath(PathOf(entry.name))); }), "");
        ASSERT_GT(buffer.GetLength(), 0);
        const int32_t channels = buffer.GetChannelCount();
        const std::vector<uint8_t> oracle = ReadBytes(PathOf(entry.name + ".oracle"));
        // Four bytes for each sample of each channel. This checks the decoded length and also
        // keeps the copies below inside the oracle.
        ASSERT_EQ(oracle.size(), static_cast<size_t>(buffer.GetLength()) * channels * 4);
        int64_t mismatches = 0;
        std::string first;
        for (int32_t i = 0; i < buffer.GetLength(); ++i) {
            for (int32_t c = 0; c < channels; ++c) {
                // The oracle is interleaved while the buffer holds separate channels: frame 3,
                // channel 1 of a stereo file sits at byte (3 * 2 + 1) * 4 = 28.
                const size_t at = (static_cast<size_t>(i) * channels + c) * 4;
                const float ours = buffer.GetChannel(c)[i];
                bool same;
                float expected;
                if (entry.kind == "float") {
                    std::memcpy(&expected, oracle.data() + at, 4);
                    same = std::fabs(ours - expected) <= std::stod(entry.param) + 1e-9;
                } else {
                    int32_t value;
                    std::memcpy(&value, oracle.data() + at, 4);
                    expected = ExpectedOfCode(value, entry.kind, std::stoi(entry.param));
                    // Integer sources must match to the last bit, so ExpectedOfCode has to round
                    // exactly as the loader does.
                    same = ours == expected;
                }
                // The counter moves only on a mismatch, so just the first one is described and a
                // bad file gives one message.
                if (!same && mismatches++ == 0)
                    first = "sample " + std::to_string(i) + " channel " + std::to_string(c) + ": " +
                            std::to_string(ours) + " instead of " + std::to_string(expected);
            }
        }
        EXPECT_EQ(mismatches, 0) << first;
    }
}

TEST_F(AudioFixtures, ReadersFollowTheSourceLayout) {
    struct Case {
        const char* name;
        int32_t channels;
        double rate;
        int32_t bits;
    };
    for (const Case& c : {Case{"pcm24_2ch.wav", 2, 44100, 24}, Case{"float32_mono.wav", 1, 48000, 32},
                          Case{"float64_stereo.wav", 2, 48000, 64}, Case{"pcm8_3ch.wav", 3, 44100, 8},
                          Case{"aiff16_2ch.aiff", 2, 44100, 16}, Case{"sowt16.aifc", 2, 22050, 16},
                          Case{"flac24_1ch.flac", 1, 44100, 24}, Case{"flac20.flac", 2, 96000, 20},
                          Case{"flac16_3ch.flac", 3, 44100, 16}}) {
        SCOPED_TRACE(c.name);
        YSampleBuffer buffer;
        buffer.LoadFile(HostPath(PathOf(c.name)));
        EXPECT_EQ(buffer.GetChannelCount(), c.channels);
        EXPECT_EQ(buffer.GetSampleRate(), c.rate);
        // The width is that of the source, not of the floats in the buffer: 20-bit FLAC reports 20
        // and 64-bit float reports 64.
        EXPECT_EQ(buffer.GetBitsPerSample(), c.bits);
    }
}

TEST_F(AudioFixtures, UnknownExtensionsFallBackThroughTheReaders) {
    const std::vector<uint8_t> wav = ReadBytes(PathOf("extensible24.wav"));
    const std::vector<uint8_t> flac = ReadBytes(PathOf("flac16_2ch.flac"));
    YTempFolder folder;
    // The same WAV bytes under foreign, missing and differently cased extensions must give the
    // same 900 frames, and the custom chunks must survive whichever way the reader was found.
    for (const char* name : {"x.rf64", "x.bin", "x", "song.WAV", "song.Wav"}) {
        WriteBytes(folder / name, wav);
        YSampleBuffer buffer;
        EXPECT_EQ(MessageOf([&] { buffer.LoadFile(HostPath(folder / name)); }), "") << name;
        EXPECT_EQ(buffer.GetLength(), 900) << name;
        ASSERT_NE(buffer.GetCustomChunks(), nullptr) << name;
        EXPECT_EQ(buffer.GetCustomChunks()->GetCount(), 2) << name;
    }
    WriteBytes(folder / "f.dat", flac);
    YSampleBuffer buffer;
    buffer.LoadFile(HostPath(folder / "f.dat"));
    EXPECT_EQ(buffer.GetLength(), 1500);
    // A FLAC file named as AIFF takes the AIFF reader only.
    WriteBytes(folder / "f.AIFFX", flac);
    EXPECT_EQ(MessageOf([&] { buffer.LoadFile(HostPath(folder / "f.AIFFX")); }),
              "Invalid file contents. The stream is not an AIFF standard file.");
}

} // namespace
