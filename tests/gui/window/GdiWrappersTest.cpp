/*
 * Exercises the GDI wrappers by recording the platform calls they make and by counting the handles
 * left alive. A test brackets its drawing with StartRecording and StopRecording, filters the
 * returned list through CallsNamed and checks the count or the raw arguments. Where a refusal is
 * needed, FailNextCalls is armed just before the wrapper call, and the resulting YException is
 * compared by text and code. Coordinates given to the wrappers include the right and bottom edges,
 * so 0 to 24 spans 25 pixels, while the recorded calls carry widths and heights.
 */
#include "core/YException.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/window/YWindowText.h"
#include "gui/window/gdi/YGDIWrappers.h"
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace gdi = platform::gdi;

namespace {
// Keeps the recorded order, so an index into the result is also the order of drawing; the tile
// checks rely on this.
std::vector<gdi::Call> CallsNamed(const std::vector<gdi::Call>& calls, const std::string& name) {
    std::vector<gdi::Call> out;
    for (const gdi::Call& call : calls)
        if (call.name == name) out.push_back(call);
    return out;
}

// A destination and a 10 x 10 source, each a bitmap in a memory context.
struct TwoContexts {
    // The bitmaps are declared before the contexts because members are built in this order and
    // destroyed in reverse: each context needs its system bitmap when it is constructed and must
    // be gone before the bitmap is.
    YBitmap destBitmap{30, 30};
    YBitmap sourceBitmap{10, 10};
    YBitmapDeviceContext dest{*Prepared(destBitmap)};
    YBitmapDeviceContext source{*Prepared(sourceBitmap)};
    // Static, since it runs inside member initializers. It sets the bitmap to its own size again
    // through SetSizeWithSystemBitmap, so that GetSystemBitmap has something to return; the
    // callers dereference the result at once.
    static YSystemBitmap* Prepared(YBitmap& bitmap) {
        bitmap.SetSizeWithSystemBitmap(bitmap.GetSize());
        return bitmap.GetSystemBitmap();
    }
};
} // namespace

// Covers the three tiling calls: partial tiles at the far edges first, then ranges that are empty
// or touch INT_MAX.
TEST(GDIWrappers, TilesCutTheLastRowAndColumnAndStopOnEmptySizes) {
    TwoContexts c;
    gdi::StartRecording();
    c.dest.Get().AlphaBlendTile(0, 0, 24, 24, c.source.Get(), 0, 0, 9, 9, 255, true);
    std::vector<gdi::Call> blends = CallsNamed(gdi::StopRecording(), "AlphaBlend");
    ASSERT_EQ(blends.size(), 9u);
    // Rows of 10, 10 and 5; in each, columns of 10, 10 and 5, all from the source's corner.
    const int64_t sizes[] = {10, 10, 5};
    // Tiles run row by row, so i % 3 picks the column and i / 3 the row: blend 5 is column 2 of
    // row 1, 5 wide and 10 high. Arguments 3 and 4 are the destination width and height, 6 is the
    // source x and 8 the source width. An equal source and destination width means a cut tile is
    // cropped, not squeezed.
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(blends[i].args[3], sizes[i % 3]);
        EXPECT_EQ(blends[i].args[4], sizes[i / 3]);
        EXPECT_EQ(blends[i].args[6], 0);
        EXPECT_EQ(blends[i].args[8], sizes[i % 3]);
    }

    gdi::StartRecording();
    // The vertical call covers 25 rows in bands of 10, 10 and 5, each stretched from 10 to 20
    // columns, giving blends 0 to 2. The horizontal call covers 15 columns as 10 and 5, giving
    // blends 3 and 4.
    c.dest.Get().AlphaBlendTileVertical(0, 0, 19, 24, c.source.Get(), 0, 0, 9, 9, 255, false);
    c.dest.Get().AlphaBlendTileHorizontal(0, 0, 14, 9, c.source.Get(), 0, 0, 9, 9, 255, false);
    blends = CallsNamed(gdi::StopRecording(), "AlphaBlend");
    ASSERT_EQ(blends.size(), 5u);
    EXPECT_EQ((std::vector<int64_t>{blends[2].args[3], blends[2].args[4], blends[2].args[9]}),
              (std::vector<int64_t>{20, 5, 5})); // the last band stretches the source's upper 5 rows
    EXPECT_EQ((std::vector<int64_t>{blends[4].args[3], blends[4].args[8]}), (std::vector<int64_t>{5, 5}));

    // Sources without rows or columns, empty destinations and edges near the end of the integer
    // range: every loop stops (or never starts) instead of running on.
    gdi::StartRecording();
    // With inclusive edges a source from 0 to -1 has no columns, and one from 5 to 4 has no rows.
    // A tile step of zero or less would never reach the far edge.
    c.dest.Get().AlphaBlendTile(0, 0, 24, 24, c.source.Get(), 0, 0, -1, 9, 255, true);
    c.dest.Get().AlphaBlendTile(0, 0, 24, 24, c.source.Get(), 5, 5, 5, 4, 255, true);
    c.dest.Get().AlphaBlendTileVertical(0, 10, 24, 9, c.source.Get(), 0, 0, 9, 9, 255, true);
    c.dest.Get().AlphaBlendTileVertical(0, 0, 24, 24, c.source.Get(), 0, 9, 9, 0, 255, true);
    c.dest.Get().AlphaBlendTileHorizontal(0, 0, 24, 24, c.source.Get(), 9, 0, 0, 9, 255, true);
    // From INT_MAX - 3 to INT_MAX is 4 pixels, less than one tile, so this call and the next draw
    // once each. Stepping a signed position by 10 from here would overflow.
    c.dest.Get().AlphaBlendTile(INT_MAX - 3, INT_MAX - 3, INT_MAX, INT_MAX, c.source.Get(), 0, 0, 9, 9, 255,
                                true);
    c.dest.Get().AlphaBlendTileVertical(0, INT_MAX - 3, 0, INT_MAX, c.source.Get(), 0, 0, 0, 9, 255, true);
    // The two blends come from the calls next to INT_MAX; the five calls before them add none.
    EXPECT_EQ(CallsNamed(gdi::StopRecording(), "AlphaBlend").size(), 2u);
}

TEST(GDIWrappers, RefusedDrawingThrowsTheOperationErrorAndEmptyDestinationsMakeNoCall) {
    TwoContexts c;
    gdi::StartRecording();
    // The destination runs from x 5 to 4 and is therefore empty. The source rectangle reaches far
    // outside the 10 x 10 bitmap, yet nothing is thrown, because no call is made that could be
    // refused.
    c.dest.Get().AlphaBlend(5, 5, 4, 9, c.source.Get(), 0, 0, 100, 100, 255, true);
    EXPECT_TRUE(CallsNamed(gdi::StopRecording(), "AlphaBlend").empty());
    // ADD_FAILURE sits inside the try block, so a call that returns normally fails the test
    // instead of passing unnoticed.
    const auto expectOperationError = [](auto&& call) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const YException& e) {
            EXPECT_EQ(ToUTF8(e.GetMessage()), "GDI operation error.");
            EXPECT_EQ(e.GetCode(), 768);
        }
    };
    // Source columns and rows 5 to 14 go past the last index, 9, so the blend is refused without
    // FailNextCalls.
    expectOperationError(
        [&] { c.dest.Get().AlphaBlend(0, 0, 9, 9, c.source.Get(), 5, 5, 14, 14, 255, true); });
    gdi::FailNextCalls("Ellipse", 1);
    expectOperationError([&] { c.dest.Get().Ellipse(0, 0, 9, 9); });
    // A default-constructed holder has no object to select; this is reported with its own text and
    // code 0, not as a refused operation with code 768.
    YGDIObject empty;
    try {
        c.dest.Get().SelectObject(empty);
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(ToUTF8(e.GetMessage()), "Specified GDI object is not initialized.");
        EXPECT_EQ(e.GetCode(), 0);
    }
}

TEST(GDIWrappers, ABitmapContextSelectsItsClipOnlyWhenItIsNotTheWholeBitmap) {
    YBitmap bitmap;
    bitmap.SetSizeWithSystemBitmap({20, 10});
    gdi::StartRecording();
    { YBitmapDeviceContext whole(*bitmap.GetSystemBitmap()); }
    EXPECT_TRUE(CallsNamed(gdi::StopRecording(), "SelectClipRgn").empty());
    // The fill comes before the clip is set, so the pixels outside the clip have a known grey to
    // be compared with later.
    bitmap.Fill(YColor::FromArgb(0xFF808080));
    bitmap.SetClipRectangle({2, 3, 50, 7});
    gdi::StartRecording();
    {
        YBitmapDeviceContext clipped(*bitmap.GetSystemBitmap());
        clipped.Get().Rectangle(0, 0, 19, 9); // the whole bitmap, cut by the clip
    }
    const std::vector<gdi::Call> calls = gdi::StopRecording();
    const std::vector<gdi::Call> regions = CallsNamed(calls, "CreateRectRgn");
    ASSERT_EQ(regions.size(), 1u);
    // The clip's right edge 50 is cut to the bitmap's last column, 19. Region edges are exclusive,
    // so the inclusive 19 and 7 become 20 and 8.
    EXPECT_EQ(regions[0].args, (std::vector<int64_t>{2, 3, 20, 8}));
    EXPECT_EQ(CallsNamed(calls, "SelectClipRgn").size(), 1u);
    // Column 1 lies left of the clip and stays grey. Column 19 is the rectangle's right border,
    // and (5, 5) is its interior.
    EXPECT_EQ(bitmap.PixelAt(1, 5).ToArgb(), 0xFF808080u);
    EXPECT_EQ(bitmap.PixelAt(19, 5).ToArgb(), 0xFF000000u); // the black pen, alpha kept
    EXPECT_EQ(bitmap.PixelAt(5, 5).ToArgb(), 0xFFFFFFFFu);  // the white brush
}

TEST(GDIWrappers, HoldersShareRecordsAndOnlyOwnedHandlesAreReleased) {
    // Handles may already be alive when the test starts, so every later count is relative to this
    // one.
    const size_t live = gdi::CountLiveHandles();
    {
        YGDIObject brush = YGDIObject::CreateSolidBrush(0x123456);
        YGDIObject copy = brush;
        EXPECT_EQ(brush.GetRecord()->count, 2);
        YGDIObject stock = YGDIObject::Stock(gdi::kHollowBrush);
        YGDIObject region = YGDIObject::CreateRegion(0, 0, 9, 9, false);
        // Only the brush and the region count: the copy shares the brush's record, and the stock
        // object is not owned by its holder.
        EXPECT_EQ(gdi::CountLiveHandles(), live + 2);
    }
    EXPECT_EQ(gdi::CountLiveHandles(), live);
    // The stock brush can still be fetched after its holder has gone.
    EXPECT_NE(gdi::GetStockObject(gdi::kHollowBrush), 0u);
    gdi::StartRecording();
    {
        // Two holders share one window context, so it must be released once, by whichever goes
        // last; argument 0 of the call is the window, 77.
        YDeviceContext window(77);
        YDeviceContext shared = window;
    }
    const std::vector<gdi::Call> released = CallsNamed(gdi::StopRecording(), "ReleaseDC");
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].args[0], 77);
    EXPECT_EQ(gdi::CountLiveHandles(), live);
    gdi::FailNextCalls("CreateRectRgn", 1);
    EXPECT_THROW(YGDIObject::CreateRegion(0, 0, 1, 1, true), YException);
    // A brush or pen the system refuses: the text of its creation, code 0, and no handle left behind.
    const struct {
        const char* call;
        const char* text;
        // A plain function pointer is enough because the lambdas below capture nothing.
        YGDIObject (*make)();
    } refusals[] = {
        {"CreateSolidBrush", "Could not create solid brush.", [] { return YGDIObject::CreateSolidBrush(0x123456); }},
        {"CreatePen", "Could not create system pen.", [] { return YGDIObject::CreatePen(0, 1, 0x123456); }},
    };
    for (const auto& refusal : refusals) {
        gdi::FailNextCalls(refusal.call, 1);
        try {
            refusal.make();
            ADD_FAILURE() << refusal.call << ": no exception";
        } catch (const YException& e) {
            // The comparison ignores case, so only the wording of the message is fixed here.
            EXPECT_EQ(e.GetMessage().CompareNoCase(YString::FromCString(refusal.text)), 0) << refusal.call;
            EXPECT_EQ(e.GetCode(), 0);
        }
        EXPECT_EQ(gdi::CountLiveHandles(), live);
    }
}
