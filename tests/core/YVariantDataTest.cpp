/*
 * Checks how variants hold raw bytes, plain or packed with zlib, and how ReadData writes them to a
 * stream. ReadOut collects that output from a fresh memory stream for comparison. The bytes can
 * also take the detour through a block's text form and come back unchanged, while a number is
 * refused with an exception.
 */
#include "core/values/YVariant.h"

#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "core/streams/YZLIBStream.h"

#include "support/TextTestSupport.h"
#include "support/StreamTestSupport.h"

#include "VariantTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int64_t kAll = INT64_MAX;

std::vector<uint8_t> ReadOut(const YVariant& variant, bool inflate, bool dollar, int64_t maxCount = kAll) {
    YMemoryStream target;
    const int64_t written = variant.ReadData(target, inflate, dollar, maxCount);
    // The returned count must agree with what reached the stream, in limited reads as well.
    EXPECT_EQ(written, target.GetSize());
    return BytesOf(target);
}

// Half noise that hardly compresses and half one repeated letter that almost vanishes. Packing the
// 200000 bytes therefore leaves a little over 100000, which the bound of 110000 in the packing
// test relies on.
std::vector<uint8_t> MixedBytes() {
    std::vector<uint8_t> bytes = NoisyBytes(100000);
    bytes.insert(bytes.end(), 100000, 'q');
    return bytes;
}

TEST(YVariantData, PlainBlocksHoldACopyOfTheBytes) {
    const YVariant variant = Block(BytesOfText("abc"), false);
    EXPECT_EQ(variant.GetKind(), YVariant::kBlock);
    EXPECT_FALSE(variant.IsPacked());
    ASSERT_NE(variant.GetBlock(), nullptr);
    EXPECT_EQ(variant.GetBlock()->GetSize(), 3);
    EXPECT_FALSE(variant.GetBlock()->IsBorrowed());
    EXPECT_EQ(Text(variant.ToText()), u"$YWJj");
    EXPECT_EQ(ReadOut(variant, true, true), BytesOfText("abc"));
    EXPECT_EQ(ReadOut(variant, false, false, 2), BytesOfText("ab"));
    // A negative limit writes nothing and is not taken as "no limit"; kAll serves for that.
    EXPECT_EQ(ReadOut(variant, false, false, -1), std::vector<uint8_t>());

    YVariant empty = Block(BytesOfText("abc"), false);
    // Setting zero bytes drops the old block and leaves the empty text, even with packing asked
    // for.
    empty.SetData("", 0, true);
    EXPECT_EQ(empty.GetKind(), YVariant::kText);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(YVariantData, PackedBlocksRoundTripThroughZlib) {
    const std::vector<uint8_t> bytes = MixedBytes();
    const YVariant variant = Block(bytes, true);
    EXPECT_TRUE(variant.IsPacked());
    ASSERT_NE(variant.GetBlock(), nullptr);
    EXPECT_LT(variant.GetBlock()->GetSize(), 110000);
    EXPECT_EQ(ReadOut(variant, true, false), bytes);
    // A limit stops the inflation early.
    const std::vector<uint8_t> first = ReadOut(variant, true, false, 70000);
    EXPECT_EQ(first, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 70000));

    // The stored bytes are a zlib stream of their own.
    YMemoryStream stored;
    stored.AttachBuffer(variant.GetBlock()->GetData(), variant.GetBlock()->GetSize());
    YZLIBStream inflater;
    inflater.Init(&stored, false, 100);
    // The spare byte lets a stream that yields too much show up in the count; it is removed before
    // the contents are compared.
    std::vector<uint8_t> inflated(bytes.size() + 1);
    EXPECT_EQ(inflater.Read(inflated.data(), static_cast<int64_t>(inflated.size())),
              static_cast<int64_t>(bytes.size()));
    inflated.pop_back();
    EXPECT_EQ(inflated, bytes);

    // Copies keep the packing and the bytes.
    const YVariant copy(variant);
    EXPECT_TRUE(copy.IsPacked());
    EXPECT_EQ(copy.Compare(variant), 0);
}

TEST(YVariantData, TextsAreDecodedFromTheirBlockText) {
    YVariant text;
    text.SetText("$YWJj");
    EXPECT_EQ(ReadOut(text, false, true), BytesOfText("abc"));
    // Without the dollar sign the text is read as hex digits, two for each byte.
    text.SetText("616263");
    EXPECT_EQ(ReadOut(text, false, true), BytesOfText("abc"));
    EXPECT_EQ(ReadOut(text, false, true, 2), BytesOfText("ab"));

    // A text that holds a packed block's text inflates; one that holds plain bytes gives them raw.
    const std::vector<uint8_t> bytes = MixedBytes();
    YVariant packedText;
    // The new variant is of the text kind, so its packed state can be recognized only from the
    // text itself.
    packedText.SetText(Block(bytes, true).ToText());
    EXPECT_EQ(ReadOut(packedText, true, true), bytes);
    text.SetText("$YWJj");
    EXPECT_EQ(ReadOut(text, true, true), BytesOfText("abc"));
    text.SetText("");
    EXPECT_EQ(ReadOut(text, true, true), std::vector<uint8_t>());
}

TEST(YVariantData, OtherKindsAreNoBuffers) {
    YVariant number;
    number.SetInt32(5);
    YMemoryStream target;
    try {
        number.ReadData(target, false, true, kAll);
        // Reached only when ReadData does not throw.
        ADD_FAILURE();
    } catch (const YException& e) {
        EXPECT_EQ(Text(e.GetMessage()), u"Not a buffer variant.");
        EXPECT_EQ(e.GetCode(), 0);
    }
}

} // namespace
