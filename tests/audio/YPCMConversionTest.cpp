/*
 * Checks how YSampleBuffer turns raw PCM bytes into float channels: the scale of each sample
 * width, the split of interleaved frames, and the refusal of unsupported widths. Two helpers build
 * the byte input, and each test passes it to ConvertPCM with the width, channel count, float flag,
 * skipped channels and destination offset, then reads the channels back.
 */
#include "audio/AudioTestSupport.h"
#include "audio/buffer/YSampleBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace audiotest;

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> bytes;
    for (int v : values) bytes.push_back(static_cast<uint8_t>(v));
    return bytes;
}

// Copies the values in memory order, so T must be trivially copyable. 24-bit samples have no such
// type and are listed byte by byte, low byte first.
template <class T> std::vector<uint8_t> BytesOf(std::initializer_list<T> values) {
    std::vector<uint8_t> bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), std::data(values), bytes.size());
    return bytes;
}

// Integers are scaled by the largest positive value of their width, so the most negative can pass
// -1: -32768 / 32767 = -1.0000305. 8-bit samples are centred on 127, hence 128 gives 1 / 127 =
// 0.00787. 32-bit floats pass unchanged, but 64-bit ones are limited to [-100, 100].
TEST(ConvertPCM, EachWidthUsesItsFullScale) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t bits;
        bool isFloat;
        std::vector<float> expected;
    };
    const std::vector<Case> cases = {
        {"8-bit", Bytes({0, 127, 128, 255}), 8, false, {-1.0F, 0.0F, 0.0078740157F, 1.0078740F}},
        {"16-bit", BytesOf<int16_t>({-32768, 32767, 0}), 16, false, {-1.0000305F, 1.0F, 0.0F}},
        {"24-bit",
         Bytes({0, 0, 0x80, 0xFF, 0xFF, 0x7F, 1, 0, 0}),
         24,
         false,
         {-1.0000001F, 1.0F, 1.1920930e-07F}},
        {"32-bit", BytesOf<int32_t>({2147483647, -2147483647 - 1}), 32, false, {1.0F, -1.0F}},
        {"32-bit float", BytesOf<float>({250.0F, -0.5F}), 32, true, {250.0F, -0.5F}},
        {"64-bit", BytesOf<int64_t>({INT64_MIN, int64_t{1} << 62}), 64, false, {-1.0F, 0.5F}},
        {"64-bit float", BytesOf<double>({250.0, -1e300, 0.25}), 64, true, {100.0F, -100.0F, 0.25F}},
    };
    for (const Case& c : cases) {
        YSampleBuffer buffer;
        buffer.ConvertPCM(c.bytes.data(), static_cast<int64_t>(c.bytes.size()), c.bits, 1, c.isFloat, 0, 0);
        ASSERT_EQ(buffer.GetLength(), static_cast<int32_t>(c.expected.size())) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_FLOAT_EQ(buffer.GetChannel(0)[i], c.expected[i]) << c.what << " " << i;
    }
}

TEST(ConvertPCM, StereoPathsAndSkippedChannelsTakeTheRightSamples) {
    // 16-bit: a byte count of 10 holds two whole 4-byte frames.
    const std::vector<uint8_t> stereo = BytesOf<int16_t>({100, -100, 200, -200, 300});
    YSampleBuffer buffer;
    buffer.ConvertPCM(stereo.data(), 10, 16, 2, false, 0, 0);
    ASSERT_EQ(buffer.GetLength(), 2);
    // The match is exact, so the expected value multiplies by the reciprocal; a division by 32767
    // could round differently.
    EXPECT_EQ(buffer.GetChannel(0)[1], 200.0F * (1.0F / 32767.0F));
    EXPECT_EQ(buffer.GetChannel(1)[1], -200.0F * (1.0F / 32767.0F));
    // Three channels with one skipped: samples 0 and 1 of each frame.
    const std::vector<uint8_t> three = BytesOf<int16_t>({1, 2, 3, 4, 5, 6});
    // The skipped channel widens the stride to three samples, so the second frame starts at the
    // value 4 and its 6 is passed over.
    buffer.ConvertPCM(three.data(), 12, 16, 2, false, 1, 0);
    ASSERT_EQ(buffer.GetLength(), 2);
    EXPECT_EQ(buffer.GetChannel(0)[1] * 32767.0F, 4.0F);
    EXPECT_EQ(buffer.GetChannel(1)[1] * 32767.0F, 5.0F);
    // Float stereo de-interleaves bit for bit, also at a destination offset.
    const std::vector<uint8_t> floats = BytesOf<float>({0.5F, -0.25F, 3.0F, -7.0F});
    buffer.SetSize(2, 4);
    // Offset 2 puts the two frames at indices 2 and 3.
    buffer.ConvertPCM(floats.data(), 16, 32, 2, true, 0, 2);
    EXPECT_EQ(buffer.GetChannel(0)[3], 3.0F);
    EXPECT_EQ(buffer.GetChannel(1)[2], -0.25F);
}

TEST(ConvertPCM, OtherWidthsAreRefusedBeforeAnythingChanges) {
    YSampleBuffer buffer;
    buffer.SetSize(1, 5);
    const std::vector<uint8_t> bytes(64, 0);
    for (int32_t bits : {12, 20, 40, 0}) {
        EXPECT_EQ(MessageOf([&] { buffer.ConvertPCM(bytes.data(), 64, bits, 1, false, 0, 0); }),
                  "Invalid source bitrate.");
        EXPECT_EQ(buffer.GetLength(), 5);
    }
    // Three bytes are less than one 4-byte stereo frame: no error, but the length drops from 5 to
    // 0.
    buffer.ConvertPCM(bytes.data(), 3, 16, 2, false, 0, 0);
    EXPECT_EQ(buffer.GetLength(), 0);
}

} // namespace
