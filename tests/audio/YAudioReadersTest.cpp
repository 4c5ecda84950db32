/*
 * Builds small WAV, AIFF and YAF files byte by byte, many of them malformed, and checks that
 * YSampleBuffer either loads the exact samples or reports the exact message. Most tests feed a
 * memory stream straight to one reader, so no file name takes part; those about custom chunks or
 * extensions write a temporary file and go through LoadFile. An empty message stands for a
 * successful load. Several tests load into the same buffer repeatedly, which also checks that
 * nothing of the earlier load remains.
 */
#include "audio/AudioTestSupport.h"
#include "audio/buffer/YCustomChunkList.h"
#include "audio/buffer/YSampleBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace audiotest;

namespace {

// Common start of the messages about file contents. Expectations written without it, such as the
// one for an odd sample width, are complete messages.
const std::string kInvalid = "Invalid file contents. ";

// Gives the text of the failure, or an empty string when the load succeeds. The caller owns the
// buffer, so it can inspect the result or load into it again.
std::string LoadWAVMessage(const std::vector<uint8_t>& bytes, YSampleBuffer& buffer) {
    YMemoryStream stream;
    FillStream(stream, bytes);
    return MessageOf([&] { buffer.LoadWAV(stream); });
}

// Distinct values in steps of 100 from -3000, so a shifted or swapped sample shows up. Counts up
// to 358 stay within 16 bits: the last value is then 32700.
std::vector<int16_t> Ramp(int count) {
    std::vector<int16_t> samples;
    for (int i = 0; i < count; ++i) samples.push_back(static_cast<int16_t>(i * 100 - 3000));
    return samples;
}

TEST(WAVReader, MalformedHeadersAndChunksGiveTheirMessages) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string message;
    };
    // Each of these starts from a well-formed file and spoils one spot, so the message can come
    // from that spot alone.
    std::vector<uint8_t> rf64 = Riff({Format(1, 1, 8000, 16), Samples16(Ramp(4))});
    std::memcpy(rf64.data(), "RF64", 4);
    std::vector<uint8_t> notWave = Riff({});
    // Bytes 8 to 11 hold the form type, after "RIFF" and the 4-byte length.
    std::memcpy(notWave.data() + 8, "WAVX", 4);
    std::vector<uint8_t> cut = Riff({Format(1, 1, 8000, 16)});
    // Three of the four bytes of a chunk identifier, so the file ends in the middle of it.
    PutText(cut, "dat");
    std::vector<uint8_t> noLength = Riff({Format(1, 1, 8000, 16)});
    PutText(noLength, "data");
    Chunk badTag = Format(2, 1, 8000, 16);
    // The third value of a Chunk is the length written in its header in place of the real body
    // size. An unknown chunk of length -3 is refused here, while -2 is accepted in a later test.
    const std::vector<Case> cases = {
        {"short", {'R', 'I', 'F', 'F'}, kInvalid + "No WAVe header found."},
        {"rf64", rf64, kInvalid + "The stream is not a RIFF standard file."},
        {"not wave", notWave, kInvalid + "Note a WAVe file."},
        {"cut id", cut, kInvalid + "No chunk identifier found."},
        {"no data length", noLength, kInvalid + "No data chunk length found."},
        {"format tag", Riff({badTag, Samples16(Ramp(4))}),
         kInvalid + "Invalid WAVe file format tag contents."},
        {"data length 0", Riff({Format(1, 1, 8000, 16), Chunk{"data", {}}}),
         kInvalid + "Invalid data chunk length."},
        {"unknown -3", Riff({Format(1, 1, 8000, 16), Chunk{"junk", {}, -3}, Samples16(Ramp(4))}),
         kInvalid + "Invalid unknown chunk length."},
        // Refused for want of a frame size or a rate: data before the format, no channels, rate 0.
        {"data first", Riff({Samples16(Ramp(4)), Format(1, 1, 8000, 16)}),
         kInvalid + "No usable format chunk before the data chunk."},
        {"no channels", Riff({Format(1, 0, 8000, 16), Samples16(Ramp(4))}),
         kInvalid + "No usable format chunk before the data chunk."},
        {"rate 0", Riff({Format(1, 1, 0, 16), Samples16(Ramp(4))}), kInvalid + "Invalid sample rate."},
        // A negative format length would step back before the chunk and read it again for ever.
        {"format -40", Riff({Chunk{"fmt ", Format(1, 1, 8000, 16).body, -40}, Samples16(Ramp(4))}),
         kInvalid + "Invalid format chunk length."},
        {"width 12", Riff({Format(1, 1, 8000, 12), Samples16(Ramp(4))}), "Invalid source bitrate."},
    };
    for (const Case& c : cases) {
        // A new buffer for each case, so that no format from an earlier case can stand in for a
        // missing one.
        YSampleBuffer buffer;
        EXPECT_EQ(LoadWAVMessage(c.bytes, buffer), c.message) << c.what;
    }
}

TEST(WAVReader, FormatChunksOfAnyLengthLeaveTheWalkOnTheNextChunk) {
    for (size_t extra : {size_t{2}, size_t{24}}) {
        YSampleBuffer buffer;
        EXPECT_EQ(LoadWAVMessage(Riff({Format(1, 2, 8000, 16, extra), Samples16(Ramp(8))}), buffer), "")
            << extra;
        EXPECT_EQ(buffer.GetLength(), 4);
        // Eight interleaved samples make 4 stereo frames, and frame 3 of channel 1 is sample 3 * 2
        // + 1 = 7. Checking the last one proves that the data began at the right byte.
        EXPECT_EQ(buffer.GetChannel(1)[3], static_cast<float>(Ramp(8)[7]) * (1.0F / 32767.0F));
    }
    // A 14-byte format ends before its bits per sample: they come from the next chunk's first two
    // bytes, and the walk steps back 2 bytes to read that chunk whole.
    Chunk shortFormat = Format(1, 1, 8000, 16);
    shortFormat.body.resize(14);
    YSampleBuffer buffer;
    // The identifier begins with the bytes 0x10 and 0, which read as 16 bits in little-endian
    // order. The explicit length 4 is needed because the text contains a zero byte.
    EXPECT_EQ(LoadWAVMessage(
                  Riff({shortFormat, Chunk{std::string("\x10\0ab", 4), {1, 2}}, Samples16(Ramp(6))}), buffer),
              "");
    // Six samples come out only if the width was taken as 16 and the odd chunk was then skipped
    // from its true start.
    EXPECT_EQ(buffer.GetLength(), 6);
    EXPECT_EQ(buffer.GetBitsPerSample(), 16);
}

TEST(WAVReader, ChunkLengthsThatWrapOrPointBackwardEndOrSkipNothing) {
    // -1 and -2 skip nothing: the walk goes on with the following bytes as the next chunk.
    YSampleBuffer buffer;
    EXPECT_EQ(
        LoadWAVMessage(Riff({Format(1, 1, 8000, 16), Chunk{"junk", {}, -2}, Samples16(Ramp(6))}), buffer),
        "");
    EXPECT_EQ(buffer.GetLength(), 6);
    // The largest length, rounded up to even, does not wrap negative: the walk passes the end.
    EXPECT_EQ(LoadWAVMessage(
                  Riff({Format(1, 1, 8000, 16), Chunk{"junk", {}, 0x7FFFFFFF}, Samples16(Ramp(6))}), buffer),
              "");
    // Running past the data chunk is no error here. The buffer held 6 frames from the load before,
    // so 0 also shows that they were dropped.
    EXPECT_EQ(buffer.GetLength(), 0);
}

TEST(WAVReader, DataClaimsBeyondTheFileLoadTheFramesPresentWithoutAllocatingForTheClaim) {
    // 24-bit stereo frames of 6 bytes: 10 frames and half of another are present.
    Chunk data{"data", std::vector<uint8_t>(63, 0x11), 0x7FFFFFF0};
    YSampleBuffer buffer;
    // The claim alone would stand for 357913938 frames; the 63 bytes present decide instead, and
    // the 3 bytes left over are dropped.
    EXPECT_EQ(LoadWAVMessage(Riff({Format(1, 2, 44100, 24), data}), buffer), "");
    EXPECT_EQ(buffer.GetLength(), 10);
    EXPECT_EQ(buffer.GetChannel(0)[10], 0.0F); // the guard after the last frame
    // The same file with a trailing pad byte in a file the stream cannot size still loads.
    data.body.resize(60);
    // 600 bytes would be 100 frames, yet the 60 present hold exactly 10, this time with no partial
    // frame at the end.
    data.lengthOverride = 600;
    EXPECT_EQ(LoadWAVMessage(Riff({Format(1, 2, 44100, 24), data}), buffer), "");
    EXPECT_EQ(buffer.GetLength(), 10);
}

// Channels of 2^20 samples and more have their pages backed on another thread while they are read:
// each way of reading the data still gives every sample, also where the data ends before its claim.
TEST(WAVReader, LongDataLoadsEverySampleInEachLayout) {
    // Just above the 2^20 threshold. The shortened case still has 1048799 frames, so it stays
    // above it too.
    constexpr int32_t kFrames = (1 << 20) + 1000;
    struct Case {
        const char* what;
        uint16_t tag, channels, bits;
        // Frames really written. The header claims kFrames in each case, so a smaller number here
        // makes a file that ends before its claim.
        int32_t present;
    };
    const Case cases[] = {
        {"16-bit stereo", 1, 2, 16, kFrames},
        {"float stereo", 3, 2, 32, kFrames},
        {"float mono", 3, 1, 32, kFrames},
        {"16-bit stereo cut short", 1, 2, 16, kFrames - 777},
    };
    auto code = [](int32_t frame, int32_t channel) {
        return static_cast<int16_t>(static_cast<uint16_t>(frame * 7919 + channel * 3001));
    };
    for (const Case& c : cases) {
        Chunk data{"data", {}, kFrames * c.channels * (c.bits / 8)};
        data.body.reserve(static_cast<size_t>(data.lengthOverride));
        for (int32_t f = 0; f < c.present; ++f)
            for (int32_t ch = 0; ch < c.channels; ++ch) {
                // The float files store the very value a 16-bit code decodes to, so one comparison
                // below serves both formats.
                const float value = code(f, ch) * (1.0F / 32767.0F);
                uint32_t bits = 0;
                std::memcpy(&bits, &value, 4);
                // The cast to 16 unsigned bits keeps a negative code from being sign-extended when
                // both branches become 32 bits wide; the last argument then picks 2 or 4 bytes.
                PutLE(data.body, c.bits == 16 ? static_cast<uint16_t>(code(f, ch)) : bits, c.bits / 8);
            }
        YSampleBuffer buffer;
        ASSERT_EQ(LoadWAVMessage(Riff({Format(c.tag, c.channels, 44100, c.bits), data}), buffer), "")
            << c.what;
        ASSERT_EQ(buffer.GetLength(), c.present) << c.what;
        ASSERT_EQ(buffer.GetChannelCount(), c.channels) << c.what;
        // Counted rather than asserted one by one: a broken stereo load could otherwise print
        // about two million failures.
        int64_t wrong = 0;
        for (int32_t ch = 0; ch < c.channels; ++ch)
            for (int32_t f = 0; f < c.present; ++f)
                wrong += buffer.GetChannel(ch)[f] != code(f, ch) * (1.0F / 32767.0F);
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

TEST(WAVReader, CustomChunksAreKeptAroundTheData) {
    // 36 bytes of fixed fields and one loop record of 24. The loop count sits at byte 28 and the
    // record starts at byte 36, with the loop's start 8 bytes into it.
    std::vector<uint8_t> smpl(60, 0);
    smpl[28] = 1;     // one loop
    smpl[36 + 8] = 7; // its start
    std::vector<uint8_t> inst = {60, 0, 0, 0, 127, 1, 127};
    // Three samples and a stray byte make 7 bytes of data. The chunks behind it are found only if
    // the walk also passes the pad byte, and the stray byte must not count as a frame.
    Chunk oddData = Samples16(Ramp(3));
    oddData.body.push_back(0x55); // an odd data length with its pad byte
    YTempFolder folder;
    WriteBytes(folder / "c.wav", Riff({Format(1, 1, 8000, 16), Chunk{"LIST", {1, 2, 3}}, oddData,
                                       Chunk{"smpl", smpl}, Chunk{"inst", inst}}));
    YSampleBuffer buffer;
    buffer.LoadFile(HostPath(folder / "c.wav"));
    EXPECT_EQ(buffer.GetLength(), 3);
    const YCustomChunkList* chunks = buffer.GetCustomChunks();
    ASSERT_NE(chunks, nullptr);
    // LIST, smpl and inst, from both sides of the data; the format and data chunks are not in the
    // list.
    ASSERT_EQ(chunks->GetCount(), 3);
    const YBuffer& list = chunks->GetChunk(0);
    ASSERT_EQ(list.GetSize(), 12);
    // A kept chunk includes its header, and its length is stored rounded up to even: the 3-byte
    // body is recorded as 4, which gives 4 + 4 + 4 = 12 bytes.
    EXPECT_EQ(std::memcmp(list.GetData(), "LIST\x04\0\0\0\x01\x02\x03\0", 12), 0);
    EXPECT_TRUE(chunks->smplSeen && chunks->loopSeen && chunks->instSeen);
    EXPECT_EQ(chunks->firstLoop[8], 7);
    EXPECT_EQ(chunks->inst[4], 127);

    // With the loop count at zero the loop record is still in the bytes but must not be reported.
    // Loading into the same buffer also shows that the flag set by the first file is cleared.
    smpl[28] = 0;
    WriteBytes(folder / "d.wav", Riff({Format(1, 1, 8000, 16), Samples16(Ramp(4)), Chunk{"smpl", smpl}}));
    buffer.LoadFile(HostPath(folder / "d.wav"));
    EXPECT_TRUE(buffer.GetCustomChunks()->smplSeen);
    EXPECT_FALSE(buffer.GetCustomChunks()->loopSeen);
}

TEST(WAVReader, ABigChunkIsSkippedByTheReaderAndEndsTheChunkPass) {
    YTempFolder folder;
    WriteBytes(folder / "big.wav", Riff({Chunk{"note", {1, 2}}, Format(1, 1, 8000, 16),
                                         Chunk{"huge", std::vector<uint8_t>(2 << 20, 0)}, Samples16(Ramp(5)),
                                         Chunk{"tail", {9, 9}}}));
    YSampleBuffer buffer;
    buffer.LoadFile(HostPath(folder / "big.wav"));
    EXPECT_EQ(buffer.GetLength(), 5);
    ASSERT_NE(buffer.GetCustomChunks(), nullptr);
    // Only "note" is kept. The 2 MiB chunk ends the collection, so "tail" is missing although the
    // reader itself went past the big chunk to the samples.
    EXPECT_EQ(buffer.GetCustomChunks()->GetCount(), 1);
}

TEST(WAVReader, AFileWithoutSamplesIsEmptyByNameAndAnErrorByGuess) {
    YTempFolder folder;
    const std::vector<uint8_t> bytes = Riff({Format(1, 1, 8000, 16)});
    WriteBytes(folder / "e.wav", bytes);
    // Identical bytes under an extension that does not name the format. Having no samples is
    // accepted for .wav, but is an error once the format had to be guessed.
    WriteBytes(folder / "e.snd", bytes);
    YSampleBuffer buffer;
    EXPECT_EQ(MessageOf([&] { buffer.LoadFile(HostPath(folder / "e.wav")); }), "");
    EXPECT_EQ(buffer.GetLength(), 0);
    EXPECT_EQ(MessageOf([&] { buffer.LoadFile(HostPath(folder / "e.snd")); }), "Empty audio file.");
    WriteBytes(folder / "noise.bin", std::vector<uint8_t>(300, 0x42));
    EXPECT_EQ(MessageOf([&] { buffer.LoadFile(HostPath(folder / "noise.bin")); }),
              "Unknown audio format " + (folder / "noise.bin") + ".");
}

// Assembles an AIFF or AIFC file. An empty comm leaves that chunk out. The sound length is written
// as given, whatever the size of samples, so that tests can make false claims. No pad byte follows
// comm, so its size must be even.
std::vector<uint8_t> Aiff(const std::vector<uint8_t>& comm,
                          const std::vector<std::pair<std::string, std::vector<uint8_t>>>& chunks,
                          int32_t ssndLength, const std::vector<uint8_t>& samples,
                          const char* type = "AIFF") {
    std::vector<uint8_t> bytes;
    PutText(bytes, "FORM");
    // The length of the whole form stays 0, and files built this way still load, so the reader
    // does not depend on it.
    PutBE(bytes, 0, 4);
    PutText(bytes, type);
    if (!comm.empty()) {
        PutText(bytes, "COMM");
        PutBE(bytes, comm.size(), 4);
        bytes.insert(bytes.end(), comm.begin(), comm.end());
    }
    for (const auto& [id, body] : chunks) {
        PutText(bytes, id.c_str());
        PutBE(bytes, body.size(), 4);
        bytes.insert(bytes.end(), body.begin(), body.end());
        // The pad byte is not counted in the length written above, so a reader has to add it by
        // itself.
        if (body.size() % 2) bytes.push_back(0);
    }
    PutText(bytes, "SSND");
    PutBE(bytes, static_cast<uint32_t>(ssndLength), 4);
    // Offset and block size, 4 bytes each. The sound length includes them: two 16-bit samples need
    // 8 + 4 = 12.
    PutBE(bytes, 0, 8);
    bytes.insert(bytes.end(), samples.begin(), samples.end());
    return bytes;
}

// Builds a 24-byte common chunk: channels at 0, frame count at 2, bits at 6, rate at 8 and
// compression type at 18. The rate must have exactly 10 bytes or the fields after it move.
std::vector<uint8_t> Common(int16_t channels, int16_t bits, std::vector<uint8_t> rate) {
    std::vector<uint8_t> comm;
    PutBE(comm, static_cast<uint16_t>(channels), 2);
    // The frame count is left at 0 on purpose for the readers' tests: two samples still load, so
    // the length comes from the sound chunk.
    PutBE(comm, 0, 4);
    PutBE(comm, static_cast<uint16_t>(bits), 2);
    comm.insert(comm.end(), rate.begin(), rate.end());
    PutText(comm, "NONE");
    comm.push_back(0);
    comm.push_back(0);
    return comm;
}

std::string LoadAIFFMessage(const std::vector<uint8_t>& bytes, YSampleBuffer& buffer) {
    YMemoryStream stream;
    FillStream(stream, bytes);
    return MessageOf([&] { buffer.LoadAIFF(stream); });
}

TEST(AIFFReader, ExtendedRatesRoundToTheNearestEvenInteger) {
    // The two extremes of 16 bits, 32767 and -32768. The second lands slightly below -1.0 because
    // the scale divides by 32767.
    const std::vector<uint8_t> samples = {0x7F, 0xFF, 0x80, 0x00};
    struct Case {
        std::vector<uint8_t> rate;
        double expected;
    };
    // 22050.5 = 0x5621.8 x 2^0 and 22051.5; 44100 as the big-endian bytes of the common header.
    for (const Case& c : {Case{{0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 44100.0},
                          Case{{0x40, 0x0D, 0xAC, 0x45, 0, 0, 0, 0, 0, 0}, 22050.0},
                          Case{{0x40, 0x0D, 0xAC, 0x47, 0, 0, 0, 0, 0, 0}, 22052.0}}) {
        YSampleBuffer buffer;
        ASSERT_EQ(
            LoadAIFFMessage(Aiff(Common(1, 16, c.rate), {{"ANNO", {1, 2, 3}}}, 12, samples, "AIFC"), buffer),
            "");
        EXPECT_EQ(buffer.GetSampleRate(), c.expected);
        ASSERT_EQ(buffer.GetLength(), 2);
        EXPECT_EQ(buffer.GetChannel(0)[0], 1.0F);
        EXPECT_EQ(buffer.GetChannel(0)[1], -32768.0F * (1.0F / 32767.0F));
    }
}

TEST(AIFFReader, MalformedFilesAreRefusedWithoutAllocatingForClaims) {
    const std::vector<uint8_t> rate = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> samples(8, 0);
    // Ends right after a complete 18-byte common chunk. There is no next chunk header to read, so
    // the error comes from the stream and lacks the usual prefix.
    std::vector<uint8_t> commLast;
    PutText(commLast, "FORM");
    PutBE(commLast, 0, 4);
    PutText(commLast, "AIFF");
    PutText(commLast, "COMM");
    PutBE(commLast, 18, 4);
    std::vector<uint8_t> common = Common(1, 16, rate);
    commLast.insert(commLast.end(), common.begin(), common.begin() + 18);
    std::vector<uint8_t> negative = Aiff(Common(1, 16, rate), {{"ANNO", {}}}, 16, samples);
    // The form header takes 12 bytes and the common chunk 8 + 24, so ANNO starts at 44. Its length
    // follows at 48, highest byte first, and 0xFF there sets the sign.
    negative[12 + 8 + 24 + 4] = 0xFF; // the length of ANNO becomes negative
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string message;
    };
    // A sound length of 16 fits the 8 bytes of samples plus the two leading fields. The length 4
    // of "short sound" does not even cover those fields, and the 2 GiB claim has only 8 bytes of
    // samples behind it.
    const std::vector<Case> cases = {
        {"not form",
         {'F', 'O', 'R', 'X', 0, 0, 0, 0, 'A', 'I', 'F', 'F'},
         kInvalid + "The stream is not an AIFF standard file."},
        {"wrong type",
         {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'W', 'A', 'V', 'E'},
         kInvalid + "The stream is not an AIFF standard file."},
        {"comm last", commLast, "Could not read the required data from stream."},
        {"sound first", Aiff({}, {}, 16, samples),
         kInvalid + "No usable common chunk before the sound data."},
        {"negative chunk", negative, kInvalid + "Invalid chunk length."},
        {"rate 0", Aiff(Common(1, 16, std::vector<uint8_t>(10, 0)), {}, 16, samples),
         kInvalid + "Invalid sample rate."},
        {"short sound", Aiff(Common(1, 16, rate), {}, 4, samples), kInvalid + "Could not load AIFF samples."},
        {"claimed 2 GiB", Aiff(Common(2, 16, rate), {}, 0x7FFFFFF0, samples),
         kInvalid + "Could not load AIFF samples."},
        {"width 12", Aiff(Common(1, 12, rate), {}, 16, samples), "Invalid source bitrate."},
    };
    for (const Case& c : cases) {
        YSampleBuffer buffer;
        EXPECT_EQ(LoadAIFFMessage(c.bytes, buffer), c.message) << c.what;
    }
}

// Writes a 60-byte header and then 32-bit samples, one whole channel after another. Rate,
// channels, length and scale lie at 36, 40, 44 and 48; both resize calls fill the gaps with zeros
// and fix those offsets. Nothing ties length to the number of samples, which the tests for short
// files rely on.
std::vector<uint8_t> Yaf(int32_t rate, int32_t channels, int32_t length, float scale,
                         const std::vector<int32_t>& samples) {
    std::vector<uint8_t> bytes;
    PutText(bytes, "YAF1");
    bytes.resize(36, 0);
    PutLE(bytes, static_cast<uint32_t>(rate), 4);
    PutLE(bytes, static_cast<uint32_t>(channels), 4);
    PutLE(bytes, static_cast<uint32_t>(length), 4);
    uint32_t scaleBits;
    // Copies the bits of the float, since PutLE writes integers and a cast would convert the
    // value.
    std::memcpy(&scaleBits, &scale, 4);
    PutLE(bytes, scaleBits, 4);
    bytes.resize(60, 0);
    for (int32_t s : samples) PutLE(bytes, static_cast<uint32_t>(s), 4);
    return bytes;
}

TEST(YAFReader, PlanarSamplesScaleByTheHeader) {
    YMemoryStream stream;
    // The first three values are channel 0 and the last three channel 1. Full scale is 2147483647,
    // so with scale 1.0 the value 1073741824 rounds to exactly 0.5 as a float.
    FillStream(stream, Yaf(32000, 2, 3, 1.0F, {2147483647, 0, -2147483647, 1073741824, 0, 0}));
    YSampleBuffer buffer;
    buffer.LoadYAF(stream);
    EXPECT_EQ(buffer.GetSampleRate(), 32000.0);
    EXPECT_EQ(buffer.GetBitsPerSample(), 32);
    ASSERT_EQ(buffer.GetLength(), 3);
    EXPECT_EQ(buffer.GetChannel(0)[0], 1.0F);
    EXPECT_EQ(buffer.GetChannel(0)[2], -1.0F);
    EXPECT_EQ(buffer.GetChannel(1)[0], 0.5F);
    EXPECT_EQ(buffer.GetChannel(1)[2], 0.0F);
}

TEST(YAFReader, BadHeadersAndShortFilesAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string message;
    };
    // A valid file in which only the last character of the mark is changed, so no other header
    // check can cause the refusal.
    std::vector<uint8_t> magic = Yaf(1, 1, 1, 1.0F, {5});
    magic[3] = '2';
    // 59 bytes is one short of a full header. The huge claim multiplies to nearly 2^64 bytes,
    // beyond a signed 64-bit size, so the comparison with the file's 1020 bytes must not be made
    // on an overflowed product.
    const std::vector<Case> cases = {
        {"short header", std::vector<uint8_t>(59, 0), kInvalid + "No YAF header found."},
        {"magic", magic, kInvalid + "Invalid YAF header."},
        {"length 0", Yaf(48000, 1, 0, 1.0F, {}), kInvalid + "Invalid YAF header."},
        {"rate 0", Yaf(0, 1, 1, 1.0F, {1}), kInvalid + "Invalid YAF header."},
        {"ends after one sample", Yaf(48000, 1, 2, 1.0F, {1}), kInvalid + "Could not load samples."},
        // Claims of 2^31 - 1 channels and samples in a small file: refused before any allocation.
        {"huge claim", Yaf(48000, 2147483647, 2147483647, 1.0F, std::vector<int32_t>(240, 1)),
         kInvalid + "Could not load samples."},
    };
    for (const Case& c : cases) {
        YMemoryStream stream;
        FillStream(stream, c.bytes);
        YSampleBuffer buffer;
        EXPECT_EQ(MessageOf([&] { buffer.LoadYAF(stream); }), c.message) << c.what;
    }
}

} // namespace

namespace {

TEST(WAVReader, AReloadWithoutWholeFramesKeepsTheBufferEmpty) {
    YSampleBuffer buffer;
    // Leaves 4 stereo frames in the buffer, so the next load starts from an existing shape instead
    // of an empty object.
    EXPECT_EQ(LoadWAVMessage(Riff({Format(1, 2, 8000, 16), Samples16(Ramp(8))}), buffer), "");
    // The same shape again with less than one frame of data: nothing to read, nothing to crash on.
    EXPECT_EQ(LoadWAVMessage(Riff({Format(1, 2, 8000, 16), Chunk{"data", {1, 2}}}), buffer), "");
    EXPECT_EQ(buffer.GetLength(), 0);
    // Repeated because the buffer now has the same shape with no frames, a different starting
    // state from the load before.
    EXPECT_EQ(LoadWAVMessage(Riff({Format(1, 2, 8000, 16), Chunk{"data", {1, 2}}}), buffer), "");
    EXPECT_EQ(buffer.GetLength(), 0);
}

} // namespace

namespace {

TEST(WAVReader, ANegativeLengthEndsTheCustomChunkWalkAndKeepsWhatCameBefore) {
    YTempFolder folder;
    // -2 skips nothing for the audio reader, which then finds the data; the chunk pass stops there.
    WriteBytes(folder / "n.wav", Riff({Format(1, 1, 8000, 16), Chunk{"LIST", {1, 2}}, Chunk{"junk", {}, -2},
                                       Samples16(Ramp(6)), Chunk{"tail", {3, 4}}}));
    YSampleBuffer buffer;
    buffer.LoadFile(HostPath(folder / "n.wav"));
    EXPECT_EQ(buffer.GetLength(), 6);
    ASSERT_NE(buffer.GetCustomChunks(), nullptr);
    // Only LIST is kept. "tail" is well formed but lies behind the negative length, where the
    // chunk pass has already stopped, even though the audio reader found all 6 samples.
    EXPECT_EQ(buffer.GetCustomChunks()->GetCount(), 1);
}

} // namespace
