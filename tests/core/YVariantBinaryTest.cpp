/*
 * Pins the byte layout of stored variants and how it is read back. BinaryOf writes a variant
 * through a write buffer into memory and VariantOf reads bytes into a new variant, so the tests
 * can compare the exact bytes as well as the value that returns. A stored value starts with a tag
 * byte, followed by a number of fixed width, a text ended by a zero byte, or a count and that many
 * bytes. ReadBinary returns the position after the value, which lets a caller read several in a
 * row. FailureOf handles the documents that must be refused.
 */
#include "core/values/YVariant.h"

#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "core/streams/YStreamWriteBuffer.h"

#include "support/TextTestSupport.h"
#include "support/StreamTestSupport.h"

#include "VariantTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The capacity is that of the write buffer, not a limit on the result; a small one forces long
// values to be passed on in several steps.
Bytes BinaryOf(const YVariant& variant, int32_t capacity = 1024) {
    YMemoryStream target;
    {
        YStreamWriteBuffer out(&target, capacity);
        variant.WriteBinary(out);
        // Bytes may still sit in the buffer after WriteBinary, so they are flushed to the target
        // before it is read.
        out.Flush();
    }
    return BytesOf(target);
}

// The block is sized to the given bytes with nothing spare behind them.
YBuffer Document(const Bytes& bytes) {
    YBuffer document;
    document.AssignCopy(bytes.data(), static_cast<int64_t>(bytes.size()));
    return document;
}

// Reads the value at position 0 of the bytes and checks that exactly those bytes were used.
YVariant VariantOf(const Bytes& bytes) {
    YVariant variant;
    const YBuffer document = Document(bytes);
    EXPECT_EQ(variant.ReadBinary(document, 0), static_cast<int64_t>(bytes.size()));
    return variant;
}

// The setter and the value have separate template types, so the value converts only at the call.
// That lets a plain 5 go to SetInt64, and 0x80000000, an unsigned literal, arrives there as
// positive 2147483648.
template <class Set, class T> YVariant Make(Set set, T value) {
    YVariant variant;
    (variant.*set)(value);
    return variant;
}

// The width follows from the value, not from the kind that held it, so a 64-bit 5 takes two bytes
// in all and comes back as kInt8. The range is signed: 200 does not fit in 8 bits and needs 16.
// Bytes are stored lowest first, so 70000 = 0x00011170 becomes 70 11 01 00.
TEST(YVariantBinary, IntegersTakeTheSmallestWidth) {
    const struct {
        YVariant variant;
        Bytes bytes;
        YVariantKind kindBack;
    } cases[] = {
        {Make(&YVariant::SetInt32, 0), {0x31, 0x00}, YVariant::kInt8},
        {Make(&YVariant::SetInt16, int16_t{-1}), {0x31, 0xFF}, YVariant::kInt8},
        {Make(&YVariant::SetInt64, 5), {0x31, 0x05}, YVariant::kInt8},
        {Make(&YVariant::SetInt8, int8_t{-128}), {0x31, 0x80}, YVariant::kInt8},
        {Make(&YVariant::SetInt32, 127), {0x31, 0x7F}, YVariant::kInt8},
        {Make(&YVariant::SetInt32, 200), {0x32, 0xC8, 0x00}, YVariant::kInt16},
        {Make(&YVariant::SetInt32, -129), {0x32, 0x7F, 0xFF}, YVariant::kInt16},
        {Make(&YVariant::SetInt64, 300), {0x32, 0x2C, 0x01}, YVariant::kInt16},
        {Make(&YVariant::SetInt32, 70000), {0x34, 0x70, 0x11, 0x01, 0x00}, YVariant::kInt32},
        {Make(&YVariant::SetInt64, 0x7FFFFFFF), {0x34, 0xFF, 0xFF, 0xFF, 0x7F}, YVariant::kInt32},
        {Make(&YVariant::SetInt64, 0x80000000), {0x38, 0x00, 0x00, 0x00, 0x80, 0, 0, 0, 0}, YVariant::kInt64},
        {Make(&YVariant::SetInt64, int64_t{1} << 40), {0x38, 0, 0, 0, 0, 0, 0x01, 0, 0}, YVariant::kInt64},
        {Make(&YVariant::SetInt64, INT64_MIN), {0x38, 0, 0, 0, 0, 0, 0, 0, 0x80}, YVariant::kInt64},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BinaryOf(c.variant), c.bytes) << c.variant.ToInt64();
        const YVariant back = VariantOf(c.bytes);
        EXPECT_EQ(back.GetKind(), c.kindBack);
        // Both sides are widened to 64 bits because the kinds may differ after the round trip.
        EXPECT_EQ(back.ToInt64(), c.variant.ToInt64());
    }
}

TEST(YVariantBinary, FloatsAndDoublesKeepTheirKinds) {
    const Bytes floatBytes = BinaryOf(Make(&YVariant::SetFloat, 1.5f));
    // 1.5f has the bit pattern 0x3FC00000, again stored lowest byte first.
    EXPECT_EQ(floatBytes, (Bytes{0x66, 0x00, 0x00, 0xC0, 0x3F}));
    EXPECT_EQ(VariantOf(floatBytes).GetKind(), YVariant::kFloat);
    EXPECT_EQ(VariantOf(floatBytes).ToFloat(), 1.5f);
    const Bytes doubleBytes = BinaryOf(Make(&YVariant::SetDouble, -2.0));
    EXPECT_EQ(doubleBytes, (Bytes{0x64, 0, 0, 0, 0, 0, 0, 0x00, 0xC0}));
    EXPECT_EQ(VariantOf(doubleBytes).GetKind(), YVariant::kDouble);
    EXPECT_EQ(VariantOf(doubleBytes).ToDouble(), -2.0);
    // A NaN is not equal to itself, so the round trip is checked with isnan.
    EXPECT_TRUE(std::isnan(VariantOf(BinaryOf(Make(&YVariant::SetDouble, std::nan("")))).ToDouble()));
}

// A text whose characters all fit in Latin-1 is stored one byte each with a closing zero. Any
// other text is stored as UTF-8 behind a 4-byte count of bytes, not of characters: "a" and one
// surrogate pair give 1 + 4 = 5.
TEST(YVariantBinary, TextsAsLatin1OrUTF8) {
    const struct {
        YString text;
        Bytes bytes;
    } cases[] = {
        {"abc", {0x73, 0x61, 0x62, 0x63, 0x00}},
        {YString(u"\u00e9"), {0x73, 0xE9, 0x00}},
        {"\xe9", {0x73, 0xE9, 0x00}}, // an 8-bit constant
        {YString(u"\u20ac"), {0x75, 0x03, 0x00, 0x00, 0x00, 0xE2, 0x82, 0xAC}},
        {YString(u"a\xD83D\xDE00"), {0x75, 0x05, 0x00, 0x00, 0x00, 0x61, 0xF0, 0x9F, 0x98, 0x80}},
        {"", {0x73, 0x00}},
        {YString(u""), {0x73, 0x00}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BinaryOf(Textual(c.text)), c.bytes);
        const YVariant back = VariantOf(c.bytes);
        EXPECT_EQ(back.GetKind(), YVariant::kText);
        EXPECT_EQ(Text(back.ToText()), Text(c.text));
    }
    // Long texts go through the buffer in chunks and straight to the stream.
    const YString longText = Letters(5000);
    const Bytes encoded = BinaryOf(Textual(longText), 64);
    // One tag byte, 5000 letters and the closing zero.
    ASSERT_EQ(encoded.size(), 5002u);
    EXPECT_EQ(Text(VariantOf(encoded).ToText()), Text(longText));
}

// The tag tells plain blocks (0x62) from packed ones (0x7A), and that is how the packed state
// survives storage. Behind it stand a 4-byte count and the bytes as the block holds them.
TEST(YVariantBinary, BlocksKeepTheirBytesAndPacking) {
    const Bytes bytes{1, 2, 3};
    const Bytes plain = BinaryOf(Block(bytes, false));
    EXPECT_EQ(plain, (Bytes{0x62, 0x03, 0x00, 0x00, 0x00, 1, 2, 3}));
    const YVariant plainBack = VariantOf(plain);
    EXPECT_EQ(plainBack.GetKind(), YVariant::kBlock);
    EXPECT_FALSE(plainBack.IsPacked());

    const YVariant packed = Block(NoisyBytes(3000), true);
    const int64_t packedSize = packed.GetBlock()->GetSize();
    const Bytes packedBytes = BinaryOf(packed, 100);
    ASSERT_EQ(static_cast<int64_t>(packedBytes.size()), 5 + packedSize);
    EXPECT_EQ(packedBytes[0], 0x7A);
    int32_t count;
    // The count starts at offset 1, where an int32_t may not be aligned, so it is copied out
    // instead of read through a cast pointer.
    std::memcpy(&count, packedBytes.data() + 1, 4);
    EXPECT_EQ(count, packedSize);
    const YVariant packedBack = VariantOf(packedBytes);
    EXPECT_TRUE(packedBack.IsPacked());
    EXPECT_EQ(packedBack.Compare(packed), 0); // deflated bytes stay deflated
    YMemoryStream inflated;
    packedBack.ReadData(inflated, true, false, INT64_MAX);
    EXPECT_EQ(BytesOf(inflated), NoisyBytes(3000));

    // The 8-byte counts are read as well.
    const YVariant large = VariantOf({0x5A, 0x02, 0, 0, 0, 0, 0, 0, 0, 0xAB, 0xCD});
    // Reading only takes over the bytes and the packed flag. The two bytes here are no zlib
    // stream, and that would matter only on inflating.
    EXPECT_TRUE(large.IsPacked());
    EXPECT_EQ(large.GetBlock()->GetSize(), 2);
    // A stored block of size 0 stays a block.
    const YVariant empty = VariantOf({0x42, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(empty.GetKind(), YVariant::kBlock);
    EXPECT_TRUE(empty.IsEmpty());
}

// The three values lie at 0, 2 and 6 and take 2, 4 and 6 bytes, so the returned positions are 2, 6
// and 12. The 0x34 at 12 starts a further value that is incomplete, which must not disturb the
// reads before it.
TEST(YVariantBinary, ReadingReplacesTheValueAndReturnsTheNextPosition) {
    const YBuffer document = Document({0x31, 0x05, 0x73, 0x68, 0x69, 0x00, 0x62, 0x01, 0, 0, 0, 0x7F, 0x34});
    YVariant variant;
    EXPECT_EQ(variant.ReadBinary(document, 0), 2);
    EXPECT_EQ(variant.GetKind(), YVariant::kInt8);
    EXPECT_EQ(variant.ToInt32(), 5);
    EXPECT_EQ(variant.ReadBinary(document, 2), 6);
    EXPECT_EQ(Text(variant.ToText()), u"hi");
    EXPECT_EQ(variant.ReadBinary(document, 6), 12);
    EXPECT_EQ(variant.GetBlock()->GetData()[0], 0x7F);
}

// Returns the exception's message. On the way it checks that a failed read leaves the variant's
// earlier value in place, so a caller may keep using it.
std::string FailureOf(const Bytes& bytes, int64_t position = 0) {
    const YBuffer document = Document(bytes);
    YVariant variant;
    variant.SetText("unchanged");
    try {
        variant.ReadBinary(document, position);
    } catch (const YException& e) {
        EXPECT_EQ(Text(variant.ToText()), u"unchanged");
        EXPECT_EQ(e.GetCode(), 0);
        const std::u16string message = Text(e.GetMessage());
        return std::string(message.begin(), message.end());
    }
    // This text matches no expected message, so a read that wrongly succeeds fails the comparison
    // in the caller.
    return "no exception";
}

// A short or corrupt document must fail without reading past its bytes (the sanitizer watches the
// reads, as each document is an allocation of exactly its size).
TEST(YVariantBinary, ShortOrCorruptDocumentsThrowWithoutReadingPastTheEnd) {
    const std::string range = "Data range not available.";
    // An unknown tag has its own message. The range message covers a position outside the
    // document, a number or count that is cut short, a text without its zero byte, and a count
    // that is negative or larger than what remains, such as 4 with three bytes left.
    const struct {
        Bytes bytes;
        int64_t position;
        std::string message;
    } cases[] = {
        {{0x47}, 0, "Unknown variant type."},
        {{0x21}, 0, "Unknown variant type."},
        {{}, 0, range},
        {{0x31}, 1, range},
        {{0x31}, -1, range},
        {{0x31}, 0, range},
        {{0x32, 0x01}, 0, range},
        {{0x34, 0x01, 0x02, 0x03}, 0, range},
        {{0x38, 0, 0, 0, 0, 0, 0, 0}, 0, range},
        {{0x66, 0, 0}, 0, range},
        {{0x64, 0, 0, 0, 0, 0, 0, 0}, 0, range},
        {{0x73}, 0, range},
        {{0x73, 0x61, 0x62}, 0, range}, // no zero byte
        {{0x75, 0x0A, 0, 0, 0, 1, 2, 3, 4, 5}, 0, range},
        {{0x75, 0xFF, 0xFF, 0xFF, 0xFF, 1}, 0, range}, // negative count
        {{0x75, 0x01, 0}, 0, range},
        {{0x62, 0x04, 0, 0, 0, 1, 2, 3}, 0, range},
        {{0x7A, 0xFF, 0xFF, 0xFF, 0x7F, 1}, 0, range},
        {{0x42, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1}, 0, range}, // count + position overflows
        {{0x5A, 0, 0, 0, 0, 0, 0, 0, 0x80}, 0, range},
        {{0x42, 1, 0, 0}, 0, range},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FailureOf(c.bytes, c.position), c.message) << testing::PrintToString(c.bytes);
    }
}

} // namespace
