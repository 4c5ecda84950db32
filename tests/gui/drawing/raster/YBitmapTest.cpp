/*
 * Tests a bitmap of four-byte pixels, from sizing, clipping and ownership of pixel memory through
 * blending, frame decoding, stretching and rotation to the cache of tagged objects. Expected
 * colours are worked out by hand from integer rules, so a change in rounding shows as a difference
 * of one. Colours are written blue, green, red, alpha, and rectangles include their right and
 * bottom edges. Ramp gives pixels that tell their own position, which exposes a shifted or
 * mirrored copy, and Attachment makes object lifetimes countable.
 */
#include "core/YException.h"
#include "gui/drawing/raster/YBitmap.h"
#include "core/streams/YMemoryStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

YColor Grey(uint8_t v, uint8_t a = 255) { return YColor{v, v, v, a}; }

// A bitmap whose pixel (x, y) has blue x, green y, red x + y and the given alpha.
std::unique_ptr<YBitmap> Ramp(int32_t w, int32_t h, uint8_t alpha = 255) {
    auto ramp = std::make_unique<YBitmap>(w, h);
    YBitmap& b = *ramp;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.PixelAt(x, y) = YColor{static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x + y), alpha};
    return ramp;
}

// Adds one to the caller's counter when destroyed. The counter is only pointed to, so it must
// outlive the object.
class Attachment : public YSlotObject {
public:
    explicit Attachment(int* deaths) : m_deaths(deaths) {}
    ~Attachment() override { ++*m_deaths; }

private:
    int* m_deaths;
};

} // namespace

TEST(YBitmap, SizedBitmapIsOpaqueWhiteWithWholeClipAndUnchangedSizeKeepsPixels) {
    YBitmap b(3, 2);
    EXPECT_EQ(b.GetClip(), (YRect{0, 0, 2, 1}));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(b.GetPixels()[i], (YColor{255, 255, 255, 255}));
    b.Fill(Grey(7));
    // Asking for the present size must leave the pixels alone; SetSizeZeroed differs in clearing
    // them even then.
    b.SetSize(YSize{3, 2});
    EXPECT_EQ(b.PixelAt(2, 1), Grey(7));
    // One zero dimension empties the whole bitmap: the height of 5 does not keep a buffer alive.
    b.SetSize(YSize{0, 5});
    EXPECT_EQ(b.GetWidth(), 0);
    EXPECT_EQ(b.GetClip(), YRect{});
    EXPECT_EQ(b.GetPixels(), nullptr);
}

TEST(YBitmap, ZeroedSizeClearsEvenAtTheSameSizeAndMarksModified) {
    YBitmap b(3, 2);
    b.Fill(Grey(7));
    b.ClearModified();
    b.SetSizeZeroed(YSize{3, 2});
    EXPECT_EQ(b.GetClip(), (YRect{0, 0, 2, 1}));
    EXPECT_TRUE(b.IsModified());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(b.GetPixels()[i], YColor{});
    b.SetSizeZeroed(YSize{4, 0});
    EXPECT_EQ(b.GetWidth(), 0);
    EXPECT_EQ(b.GetPixels(), nullptr);
}

TEST(YBitmap, ClipBlitFollowsItsSixSteps) {
    YBitmap target(10, 10);
    target.SetClipRectangle(YRect{2, 2, 7, 7});
    YBitmap source(4, 5);
    // ClipBlit changes both its rectangle and its source point: rect and moved are their values
    // after the call, and empty is its result, true when nothing is left to copy.
    struct Case {
        YRect dest;
        YPoint point;
        bool empty;
        YRect rect;
        YPoint moved;
    };
    // In the first case the corner rises from 0 to 2, which moves the source point to (2, 2). The
    // 4 x 5 source then has 2 columns and 3 rows left, so the rectangle ends at column 3 and row
    // 4. In the fourth case no source column is left, and the right edge becomes 3 + 0 - 1 = 2,
    // one before the left.
    const Case cases[] = {
        {{0, 0, 9, 9}, {0, 0}, false, {2, 2, 3, 4}, {2, 2}},    // raised to the clip, cut to the source
        {{3, 3, 9, 9}, {-2, -1}, false, {5, 4, 7, 7}, {0, 0}},  // negative source point moves the corner
        {{3, 3, 4, 4}, {1, 1}, false, {3, 3, 4, 4}, {1, 1}},    // inside everything
        {{3, 3, 9, 9}, {4, 0}, true, {3, 3, 2, 7}, {4, 0}},     // source point past the source
        {{5, 5, 4, 9}, {0, 0}, true, {5, 5, 4, 9}, {0, 0}},     // empty from the start
        {{8, 8, 9, 9}, {0, 0}, true, {8, 8, 7, 7}, {0, 0}},     // wholly outside the clip
    };
    for (const Case& c : cases) {
        YRect rect = c.dest;
        YPoint point = c.point;
        EXPECT_EQ(target.ClipBlit(rect, source, point), c.empty);
        EXPECT_EQ(rect, c.rect);
        EXPECT_EQ(point, c.moved);
    }
}

TEST(YBitmap, SetClipRectangleKeepsTheClipInsideAndPassesTheRectangleToTheSystemBitmap) {
    YBitmap b;
    b.SetSizeWithSystemBitmap(YSize{4, 3});
    ASSERT_NE(b.GetSystemBitmap(), nullptr);
    EXPECT_EQ(b.GetSystemBitmap()->GetPixels(), b.GetPixels());
    // The bitmap's own clip is cut to its 4 x 3 pixels, while the system bitmap receives the
    // rectangle as given.
    b.SetClipRectangle(YRect{-5, 1, 10, 10});
    EXPECT_EQ(b.GetClip(), (YRect{0, 1, 3, 2}));
    EXPECT_EQ(b.GetSystemBitmap()->GetClip(), (YRect{-5, 1, 10, 10}));
    YRect r{1, 0, 8, 1};
    // False means that something of the rectangle is left, the same sense as the result of
    // ClipBlit.
    EXPECT_FALSE(b.ClipRectangle(r));
    EXPECT_EQ(r, (YRect{1, 1, 3, 1}));
    b.SetSizeWithSystemBitmap(YSize{0, 3});
    EXPECT_EQ(b.GetSystemBitmap(), nullptr);
    EXPECT_EQ(b.GetWidth(), 0);
}

TEST(YBitmap, PixelsOfAnotherOwnerAreKeptWhileHeldAndNeverFreedByTheBitmap) {
    // Pixels on the stack: a free() of them would be caught at once.
    YColor pixels[12] = {};
    auto holder = std::make_shared<int>(0);
    const std::weak_ptr<int> watched = holder;
    YBitmap b;
    // The only strong reference moves into the bitmap, so the weak pointer expires exactly when
    // the bitmap's side lets the pixels go.
    b.SetSizeWithSystemBitmap(YSize{4, 3}, pixels, std::move(holder));
    EXPECT_EQ(b.GetPixels(), pixels);
    ASSERT_NE(b.GetSystemBitmap(), nullptr);
    EXPECT_EQ(b.GetSystemBitmap()->GetPixels(), pixels);
    // Taken over with the pixels, then let go when the new owner's pixels change.
    YBitmap other;
    other.TakeOver(b);
    EXPECT_EQ(other.GetPixels(), pixels);
    EXPECT_FALSE(watched.expired());
    // New pixels replace the borrowed ones here, and the holder has to be released with them.
    other.SetSize(YSize{2, 2});
    EXPECT_TRUE(watched.expired());
    EXPECT_NE(other.GetPixels(), pixels);
}

TEST(YBitmap, WindowSizedSystemBitmapsStartTransparentBlackThroughResizesAndTakeOver) {
    // Sizes of a window's buffer, from just over a megabyte to past several huge pages, most of
    // them no whole number of 2 MiB; each comes after a buffer whose every pixel was written.
    const auto allZero = [](const YBitmap& b) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(b.GetPixels());
        const size_t count = static_cast<size_t>(b.GetWidth()) * static_cast<size_t>(b.GetHeight()) * 4;
        for (size_t i = 0; i < count; ++i)
            if (bytes[i] != 0) return false;
        return true;
    };
    YBitmap b;
    // At four bytes a pixel, 1024 x 512 is exactly 2 MiB and the other three sizes are not whole
    // multiples. Filling each buffer at the end of a round means that memory reused without
    // clearing would fail the next zero check.
    for (const YSize size : {YSize{700, 500}, YSize{1280, 800}, YSize{1283, 1601}, YSize{1024, 512}}) {
        b.SetSizeWithSystemBitmap(size);
        ASSERT_EQ(b.GetWidth(), size.width);
        ASSERT_NE(b.GetSystemBitmap(), nullptr);
        EXPECT_EQ(b.GetSystemBitmap()->GetPixels(), b.GetPixels());
        EXPECT_TRUE(allZero(b)) << size.width << " x " << size.height;
        // Every pixel is the bitmap's to write, the last row's end included.
        b.Fill(YColor{1, 2, 3, 4});
        EXPECT_EQ(b.PixelAt(size.width - 1, size.height - 1), (YColor{1, 2, 3, 4}));
    }
    // Taken over, the pixels stay with the new owner after the old one sizes anew.
    YBitmap owner;
    owner.TakeOver(b);
    // The old bitmap must get memory of its own. If it still shared the buffer, clearing it would
    // wipe the last pixel of the 1024 x 512 picture, which the new owner is checked for below.
    b.SetSizeWithSystemBitmap(YSize{1280, 800});
    EXPECT_TRUE(allZero(b));
    EXPECT_EQ(owner.PixelAt(1023, 511), (YColor{1, 2, 3, 4}));
    owner.SetSizeWithSystemBitmap(YSize{8, 8});
    EXPECT_TRUE(allZero(owner));
}

TEST(YBitmap, CopyRectangleCopiesAllFourBytesAndMarksModified) {
    const auto sourceOwner = Ramp(4, 4, 9);
    YBitmap& source = *sourceOwner;
    YBitmap target(6, 6);
    target.ClearModified();
    target.CopyRectangle(YRect{-1, 2, 10, 10}, source, YPoint{1, 0});
    EXPECT_TRUE(target.IsModified());
    // Destination left -1 is raised to 0, so the source starts at column 2.
    EXPECT_EQ(target.PixelAt(0, 2), source.PixelAt(2, 0));
    EXPECT_EQ(target.PixelAt(1, 5), source.PixelAt(3, 3));
    // Only source columns 2 and 3 were left to copy, into target columns 0 and 1, so column 2
    // keeps its initial white. Row 1 lies above the copy.
    EXPECT_EQ(target.PixelAt(2, 2), (YColor{255, 255, 255, 255}));
    EXPECT_EQ(target.PixelAt(0, 1), (YColor{255, 255, 255, 255}));
}

TEST(YBitmap, BilinearSampleFollowsTheIntegerRule) {
    YBitmap b(2, 2);
    b.PixelAt(0, 0) = Grey(255);
    b.PixelAt(1, 0) = Grey(255);
    b.PixelAt(0, 1) = Grey(0, 0);
    b.PixelAt(1, 1) = Grey(100, 50);
    struct Case {
        float x, y;
        YColor expected;
    };
    // The two weights add up to 255 while the shift divides by 256, so a blend of equal values can
    // lose one: (255 * 127 + 255 * 128) >> 8 = 65025 >> 8 = 254. Weights of 0 and 255 have to
    // return the pixel unchanged; the plain formula would turn 100 at weight 255 into 99.
    const Case cases[] = {
        {0.5f, 0.0f, Grey(254, 254)},                   // an even blend of two 255 gives 254
        {0.0f, 0.0f, Grey(255)},                        // weights 0: the pixel itself
        {1.0f, 1.0f, Grey(100, 50)},                    // clamped cell, weights 255: the far corner
        {0.0f, 1.0f, Grey(0, 0)},
        {0.5f, 1.0f, YColor{50, 50, 50, 25}},           // weight 128 (127.5 rounds to even)
        {0.0f, 0.5f, YColor{126, 126, 126, 126}},      // (0 * 128 + 255 * 127) >> 8
    };
    for (const Case& c : cases) EXPECT_EQ(b.GetPixelBilinear(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(YBitmap, PixelOperationsTable) {
    YBitmap b(2, 3);
    b.PixelAt(0, 0) = YColor{0, 64, 128, 10};
    b.PixelAt(1, 0) = YColor{0, 0, 0, 20};
    b.PixelAt(0, 1) = YColor{255, 255, 255, 30};
    // The brightest channel is inverted and the others keep their ratio to it: 128 becomes 255 -
    // 128 = 127, and 64 becomes 64 * 127 / 128 = 63.5, cut to 63. Black has no ratio to keep and
    // turns white. Alpha stays.
    b.InvertBrightness();
    EXPECT_EQ(b.PixelAt(0, 0), (YColor{0, 63, 127, 10})); // (128, 64, 0) -> (127, 63, 0)
    EXPECT_EQ(b.PixelAt(1, 0), (YColor{255, 255, 255, 20}));
    EXPECT_EQ(b.PixelAt(0, 1), (YColor{0, 0, 0, 30}));
    // Here each colour channel is inverted on its own, starting from the result above: (0, 63,
    // 127) becomes (255, 192, 128).
    b.InvertColors();
    EXPECT_EQ(b.PixelAt(0, 0), (YColor{255, 192, 128, 10}));

    const auto rOwner = Ramp(3, 2);
    YBitmap& r = *rOwner;
    r.Rotate90();
    ASSERT_EQ(r.GetWidth(), 2);
    ASSERT_EQ(r.GetHeight(), 3);
    const auto originalOwner = Ramp(3, 2);
    const YBitmap& original = *originalOwner;
    // The turn is clockwise: column 0 of the result is the source's bottom row, so (0, 0) comes
    // from (0, 1). A fresh ramp serves for comparison because the rotation replaced the first
    // one's pixels.
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 2; ++x) EXPECT_EQ(r.PixelAt(x, y), original.PixelAt(y, 2 - 1 - x));

    const auto fOwner = Ramp(2, 3);
    YBitmap& f = *fOwner;
    f.FlipVertical();
    EXPECT_EQ(f.PixelAt(1, 0), Ramp(2, 3)->PixelAt(1, 2));
    f.ClearModified();
    f.SetAlpha(77);
    EXPECT_TRUE(f.IsModified());
    EXPECT_EQ(f.PixelAt(1, 1).alpha, 77);
}

TEST(YBitmap, BlendVerticalLineAppliesTheOverlayRuleInsideTheClip) {
    YBitmap b(3, 4);
    b.PixelAt(1, 0) = YColor{10, 20, 30, 0};
    b.PixelAt(1, 1) = YColor{100, 100, 100, 200};
    b.PixelAt(1, 2) = YColor{100, 100, 100, 10};
    b.PixelAt(1, 3) = YColor{1, 2, 3, 4};
    b.SetClipRectangle(YRect{0, 0, 2, 2});
    // The ends may come in either order and may lie outside: 5 to -3 is cut to rows 0 to 2 of the
    // clip.
    b.BlendVerticalLine(1, 5, -3, YColor{200, 0, 50, 128});
    EXPECT_EQ(b.PixelAt(1, 0), (YColor{200, 0, 50, 128}));  // transparent: takes the colour
    EXPECT_EQ(b.PixelAt(1, 1), (YColor{149, 49, 74, 255})); // (100 * 127 + 200 * 128) >> 8; alpha saturates
    EXPECT_EQ(b.PixelAt(1, 2), (YColor{149, 49, 74, 138}));
    EXPECT_EQ(b.PixelAt(1, 3), (YColor{1, 2, 3, 4}));       // below the clip
    b.BlendVerticalLine(3, 0, 3, YColor{0, 0, 0, 255});     // outside the columns: nothing
    EXPECT_EQ(b.PixelAt(2, 0), (YColor{255, 255, 255, 255}));
    // Alpha 255 must give the exact colour and alpha 0 below must change nothing, with no loss
    // from the shift at either end.
    b.BlendVerticalLine(0, 0, 0, YColor{9, 9, 9, 255});
    EXPECT_EQ(b.PixelAt(0, 0), (YColor{9, 9, 9, 255}));
    b.BlendVerticalLine(2, 0, 0, YColor{9, 9, 9, 0});
    EXPECT_EQ(b.PixelAt(2, 0), (YColor{255, 255, 255, 255}));
}

TEST(YBitmap, DrawFrameBlendsEveryOutlinePixelOnce) {
    YBitmap b(4, 4);
    b.Fill(YColor{0, 0, 0, 0});
    // The low alpha makes double drawing visible: a corner blended by both a horizontal and a
    // vertical edge would end with alpha 64 instead of 32.
    b.DrawFrame(YRect{0, 0, 3, 3}, YColor{10, 20, 30, 32});
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) {
            const bool edge = x == 0 || y == 0 || x == 3 || y == 3;
            EXPECT_EQ(b.PixelAt(x, y), edge ? (YColor{10, 20, 30, 32}) : (YColor{0, 0, 0, 0})) << x << "," << y;
        }
}

TEST(YBitmap, FrameDeltasAndAlphaFramesUndoTheirEncoding) {
    // Encode two frames of a 3 x 2 picture the way the tools store them: each byte of a later frame
    // as (byte - byte above) XOR 0x80, alpha of later frames as alpha - first alpha - 128.
    const int32_t w = 3, frame = 2;
    // Six rows hold three frames of two rows each, stacked downwards.
    YBitmap original(w, frame * 3);
    for (int32_t i = 0; i < w * frame * 3; ++i)
        original.GetPixels()[i] = YColor{static_cast<uint8_t>(i * 37), static_cast<uint8_t>(i * 11 + 5),
                                         static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 53)};
    YBitmap encoded;
    encoded.Assign(original);
    auto* bytes = reinterpret_cast<uint8_t*>(encoded.GetPixels());
    const auto* plain = reinterpret_cast<const uint8_t*>(original.GetPixels());
    const int32_t distance = w * frame * 4;
    // One frame is 3 * 2 * 4 = 24 bytes, and the first 24 stay as they are. For a byte 5 below a
    // byte 200, (5 ^ 0x80) - 200 = -67 is stored as 189; decoding gives 189 + 200 = 389, which
    // wraps to 133, and 133 ^ 0x80 = 5.
    for (int32_t i = w * frame * 3 * 4 - 1; i >= distance; --i)
        bytes[i] = static_cast<uint8_t>(((plain[i] ^ 0x80) - plain[i - distance]) & 0xFF);
    // Deltas refer to the decoded frame above, so decoding has to run from the top: the third
    // frame needs the second already restored.
    encoded.DecodeFrameDeltas(frame);
    for (int32_t i = 0; i < w * frame * 3; ++i) EXPECT_EQ(encoded.GetPixels()[i], original.GetPixels()[i]) << i;

    std::vector<uint8_t> alphas(static_cast<size_t>(w * frame * 3));
    for (size_t i = 0; i < alphas.size(); ++i) {
        const uint8_t a = original.GetPixels()[i].alpha;
        // Alpha refers to the first frame throughout, not to the one before, hence the remainder
        // by the frame's 6 pixels. Pixel 6 has alpha 62 over 0, stored as 62 - 0 - 128 = -66,
        // which wraps to 190.
        alphas[i] = i < size_t(w * frame) ? a
                                          : static_cast<uint8_t>(a - original.GetPixels()[i % (w * frame)].alpha - 128);
    }
    YMemoryStream stream;
    stream.Write(alphas.data(), static_cast<int64_t>(alphas.size()));
    // Writing leaves the position at the end, so without the seek there would be nothing to read.
    stream.Seek(0, YSeekOrigin::FromStart);
    // Wiping the alpha that the delta decoding restored makes the next check depend on the stream
    // alone.
    encoded.SetAlpha(0);
    encoded.ReadAlphaFrames(frame, stream);
    for (int32_t i = 0; i < w * frame * 3; ++i) EXPECT_EQ(encoded.GetPixels()[i].alpha, original.GetPixels()[i].alpha);

    YMemoryStream shortStream;
    // Five bytes fall one short of the six alphas in the first frame.
    shortStream.Write(alphas.data(), 5);
    shortStream.Seek(0, YSeekOrigin::FromStart);
    try {
        encoded.ReadAlphaFrames(frame, shortStream);
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(e.GetMessage().CompareNoCase("Could not read the required data from stream."), 0);
    }
}

TEST(YBitmap, StretchFromMapsCornerToCornerScalesAlphaAndLeavesTheMarkAlone) {
    const auto sourceOwner = Ramp(10, 1, 255);
    YBitmap& source = *sourceOwner;
    YBitmap target(20, 1);
    target.ClearModified();
    YRect dest{0, 0, 19, 0};
    // Column x samples source column x * 9 / 19, so first meets first and last meets last. The
    // colour's alpha of 128 scales the source alpha. Unlike CopyRectangle, this call does not mark
    // the target as modified.
    target.StretchFrom(dest, source, 0, 0, 9, 0, YColor{0, 0, 0, 128}, YBitmap::kNearest);
    EXPECT_FALSE(target.IsModified());
    EXPECT_EQ(target.PixelAt(19, 0).blue, 9);
    EXPECT_EQ(target.PixelAt(0, 0).blue, 0);
    EXPECT_EQ(target.PixelAt(10, 0).blue, 5); // 10 * 9 / 19 = 4.74
    EXPECT_EQ(target.PixelAt(3, 0).alpha, 128); // (256 * 128) >> 8

    // Clipping moves the source start with it: the picture does not shift.
    YBitmap whole(8, 8), clipped(8, 8);
    const auto wideOwner = Ramp(16, 16);
    const YBitmap& wide = *wideOwner;
    YRect a{0, 0, 7, 7}, b{0, 0, 7, 7};
    whole.StretchFrom(a, wide, 0, 0, 15, 15, YColor{0, 0, 0, 255}, YBitmap::kBilinear);
    clipped.SetClipRectangle(YRect{3, 2, 6, 5});
    // Column 3 must sample 3 * 15 / 7 = 6.43 in both bitmaps. Stretching the whole source over the
    // clipped rectangle instead would make column 3 sample 0.
    clipped.StretchFrom(b, wide, 0, 0, 15, 15, YColor{0, 0, 0, 255}, YBitmap::kBilinear);
    EXPECT_EQ(b, (YRect{3, 2, 6, 5}));
    for (int32_t y = 2; y <= 5; ++y)
        for (int32_t x = 3; x <= 6; ++x) EXPECT_EQ(clipped.PixelAt(x, y), whole.PixelAt(x, y));
    EXPECT_EQ(clipped.PixelAt(2, 2), (YColor{255, 255, 255, 255}));

    // A source rectangle reaching past the source is cut, never read outside.
    YBitmap cut(10, 1);
    YRect c{0, 0, 9, 0};
    // Each column steps 14 / 9 = 1.56 through the source, so column 0 samples -2 and column 9
    // samples 12, both outside the source's 0 to 9. The checks ask only that both edges move
    // inwards.
    cut.StretchFrom(c, source, -2, 0, 12, 0, YColor{0, 0, 0, 255}, YBitmap::kNearest);
    EXPECT_GT(c.left, 0);
    EXPECT_LT(c.right, 9);
}

TEST(YBitmap, ResampleHalvesExactHalvesAndStretchesOtherSizes) {
    YBitmap source(4, 2);
    source.PixelAt(0, 0) = Grey(0);
    source.PixelAt(1, 0) = Grey(1);
    source.PixelAt(0, 1) = Grey(2);
    source.PixelAt(1, 1) = Grey(2);
    YBitmap half;
    // Halving both sides averages each 2 x 2 block, with 2 added before the shift for rounding.
    // Only the left block was set; the right one is still white.
    half.ResampleFrom(source, YSize{2, 1}, 1);
    ASSERT_EQ(half.GetSize(), (YSize{2, 1}));
    EXPECT_EQ(half.PixelAt(0, 0), Grey(1)); // (0 + 1 + 2 + 2 + 2) >> 2
    EXPECT_TRUE(half.IsModified());

    const auto grownOwner = Ramp(3, 3);
    YBitmap& grown = *grownOwner;
    grown.Resize(YSize{5, 5});
    EXPECT_EQ(grown.GetSize(), (YSize{5, 5}));
    EXPECT_EQ(grown.PixelAt(4, 4), Ramp(3, 3)->PixelAt(2, 2));
    // Corners map to corners, so column 2 of 0 to 4 samples source column 2 * 2 / 4 = 1.
    EXPECT_EQ(grown.PixelAt(2, 0).blue, 1);
    const auto shrunkOwner = Ramp(40, 40);
    YBitmap& shrunk = *shrunkOwner;
    shrunk.Resize(YSize{7, 3}, 2);
    EXPECT_EQ(shrunk.GetSize(), (YSize{7, 3}));
}

TEST(YBitmap, PremultipliedSurfaceScalesTheColoursByAlpha) {
    YBitmap b(2, 1);
    b.PixelAt(0, 0) = YColor{200, 100, 255, 128};
    b.PixelAt(1, 0) = YColor{200, 100, 255, 0};
    b.CreateAlphaSystemBitmap();
    ASSERT_NE(b.GetAlphaSystemBitmap(), nullptr);
    // Each colour is multiplied by alpha and shifted down by eight: 255 * 128 >> 8 = 127. Alpha
    // itself is not scaled, and at alpha 0 the colour is lost.
    EXPECT_EQ(b.GetAlphaSystemBitmap()->GetPixels()[0], (YColor{100, 50, 127, 128}));
    EXPECT_EQ(b.GetAlphaSystemBitmap()->GetPixels()[1], (YColor{0, 0, 0, 0}));
    EXPECT_EQ(b.GetAlphaSystemBitmap()->GetClip(), (YRect{0, 0, 1, 0}));
    // Every value against every alpha, a different value in each channel.
    YBitmap all(256, 256);
    // Columns run over values and rows over alphas, so the pair sits at index a * 256 + v. Row 255
    // is included: in a copy even an opaque 255 becomes 255 * 255 >> 8 = 254.
    for (int a = 0; a < 256; ++a)
        for (int v = 0; v < 256; ++v)
            all.PixelAt(v, a) = YColor{static_cast<uint8_t>(v), static_cast<uint8_t>(255 - v),
                                       static_cast<uint8_t>(v ^ 0x5A), static_cast<uint8_t>(a)};
    all.CreateAlphaSystemBitmap();
    const YColor* scaled = all.GetAlphaSystemBitmap()->GetPixels();
    for (int a = 0; a < 256; ++a)
        for (int v = 0; v < 256; ++v) {
            const YColor c = all.PixelAt(v, a);
            ASSERT_EQ(scaled[a * 256 + v], (YColor{static_cast<uint8_t>(c.blue * a >> 8),
                                                   static_cast<uint8_t>(c.green * a >> 8),
                                                   static_cast<uint8_t>(c.red * a >> 8), c.alpha}))
                << "value " << v << ", alpha " << a;
        }
    YBitmap empty;
    // With no pixels there is nothing to scale: the call throws and leaves no surface behind.
    EXPECT_THROW(empty.CreateAlphaSystemBitmap(), YException);
    EXPECT_EQ(empty.GetAlphaSystemBitmap(), nullptr);
}

TEST(YBitmap, OnlyAWhollyOpaqueBitmapPremultipliesToAViewOfItsPixels) {
    // 111 pixels: whole steps of sixteen and four, and a rest.
    YBitmap opaque(37, 3);
    opaque.CreateAlphaSystemBitmap();
    ASSERT_NE(opaque.GetAlphaSystemBitmap(), nullptr);
    // Equal pointers show that the surface shares the bitmap's memory, so colours keep their exact
    // values and no scaling takes place.
    EXPECT_EQ(opaque.GetAlphaSystemBitmap()->GetPixels(), opaque.GetPixels());
    // One pixel short of opaque anywhere, first or last of a step or in the rest, gets a copy.
    for (const int32_t at : {0, 5, 15, 16, 63, 95, 96, 107, 108, 110}) {
        // 111 = 6 * 16 + 3 * 4 + 3, so 95 is the last pixel of the sixteens, 96 and 107 bound the
        // fours, and 108 and 110 lie in the rest.
        SCOPED_TRACE(at);
        YBitmap b(37, 3);
        b.PixelAt(at % 37, at / 37) = YColor{200, 100, 50, 254};
        b.CreateAlphaSystemBitmap();
        ASSERT_NE(b.GetAlphaSystemBitmap(), nullptr);
        EXPECT_NE(b.GetAlphaSystemBitmap()->GetPixels(), b.GetPixels());
        EXPECT_EQ(b.GetAlphaSystemBitmap()->GetPixels()[at], (YColor{198, 99, 49, 254}));
    }
}

TEST(YRaster, TaggedCacheProbesFromTheTagSlotAndDeletesOwnedObjects) {
    // The first character sits in the lowest byte: 'S' is 0x53. The expected slots below match the
    // XOR of the four character codes, masked to the table size: for CCBI, 0x43 ^ 0x43 ^ 0x42 ^
    // 0x49 = 0x0B = 11.
    EXPECT_EQ(MakeTag("Scri"), 0x69726353);
    EXPECT_EQ(YTaggedEntryTable<8>::StartSlot(MakeTag("Scri")), 3);
    EXPECT_EQ(YTaggedEntryTable<16>::StartSlot(MakeTag("CCDE")), 1);
    EXPECT_EQ(YTaggedEntryTable<16>::StartSlot(MakeTag("CCBI")), 11);
    EXPECT_EQ(YTaggedEntryTable<16>::StartSlot(MakeTag("YBCP")), 8);
    int deaths = 0;
    {
        YBitmap b(1, 1);
        auto& cache = b.GetCache();
        // The last argument hands the object over to the cache, which then deletes it when it is
        // replaced or the bitmap goes away.
        ASSERT_TRUE(cache.StoreObject(MakeTag("Scri"), new Attachment(&deaths), true));
        EXPECT_EQ(&cache.GetEntry(3), cache.Find(MakeTag("Scri")));
        ASSERT_TRUE(cache.StoreObject(MakeTag("Scri"), new Attachment(&deaths), true));
        EXPECT_EQ(deaths, 1); // replaced: the old owned object is gone
        // Two tags with the same start slot: the second goes to the next free entry.
        const int32_t other = MakeTag("Scri") ^ 0x08000000; // start slot 3 ^ 8 & 7 = 3
        ASSERT_TRUE(cache.StoreValue(other, nullptr));
        EXPECT_EQ(cache.Find(other), &cache.GetEntry(4));
        b.SetAttachedObject(new Attachment(&deaths));
    }
    // Leaving the block destroys the second cached object and the attached one, which with the
    // replaced object makes three.
    EXPECT_EQ(deaths, 3);
}

TEST(YBitmap, CopyRotatedTurnsAboutTheSourceCentreAndStaysInsideTheDestination) {
    const auto sourceOwner = Ramp(3, 3, 255);
    const YBitmap& source = *sourceOwner;
    YBitmap straight(5, 5), turned(5, 5);
    YRect a{1, 1, 3, 3};
    straight.CopyRotated(a, source, 0, 0, 2, 2, 0.0f, YColor{0, 0, 0, 128});
    YRect b{1, 1, 3, 3};
    turned.CopyRotated(b, source, 0, 0, 2, 2, static_cast<float>(M_PI / 2), YColor{0, 0, 0, 255});
    int32_t drawn = 0;
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x) {
            YColor expected = source.PixelAt(x, y);
            expected.alpha = 128; // ((255 + 1) * 128) >> 8
            EXPECT_EQ(straight.PixelAt(x + 1, y + 1), expected);
            // A quarter turn shows the source's lower edge at the right: (x, y) samples (2 - y, x).
            // Points that single-precision sine and cosine put a hair outside the source stay as
            // they were.
            const YColor& pixel = turned.PixelAt(x + 1, y + 1);
            // Ramp colours here reach at most 4, so a white pixel can only be one that the
            // rotation did not write.
            if (pixel == YColor{255, 255, 255, 255}) continue;
            EXPECT_EQ(pixel, source.PixelAt(2 - y, x)) << x << "," << y;
            ++drawn;
        }
    // Skipped pixels are not compared, so this count keeps a rotation that draws nothing from
    // passing; at most two of the nine may be missed.
    EXPECT_GE(drawn, 7);
    EXPECT_EQ(straight.PixelAt(0, 0), (YColor{255, 255, 255, 255}));
    EXPECT_EQ(straight.PixelAt(4, 2), (YColor{255, 255, 255, 255}));
}
