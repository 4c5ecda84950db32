// The texture cache, the limits of the texture size, the refused context and the safe forms of
// the drawer, on Xvfb.

#include "OpenGLTestFixture.h"

#include "gui/opengl/YOpenGLTexture.h"

#include <GL/gl.h>

#include <thread>

namespace {

class OpenGLCacheTest : public OpenGLTest {
protected:
    YControl* Window() {
        YControl* window = MakeWindow({20, 20}, {200, 150});
        EXPECT_TRUE(GLDrawerOf(window) && GLDrawerOf(window)->HasContext());
        return window;
    }
    static YOpenGLTexture* TextureOf(const YRaster& raster) {
        return dynamic_cast<YOpenGLTexture*>(raster.GetAttachedObject());
    }
    static std::unique_ptr<YBitmap> Checker(int32_t width, int32_t height) {
        auto bitmap = std::make_unique<YBitmap>(width, height);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                bitmap->PixelAt(x, y) = YColor{static_cast<uint8_t>(x * 3), static_cast<uint8_t>(y * 5),
                                               static_cast<uint8_t>(((x ^ y) & 8) ? 255 : 0), 255};
        return bitmap;
    }
    static void Black(YDrawer& d) {
        YRect all{0, 0, 199, 149};
        d.FillRectangle(all, YColor{0, 0, 0, 255}, 12);
    }
};

TEST_F(OpenGLCacheTest, UnchangedBitmapIsUploadedOnceAndAChangedOneAgainUnderItsName) {
    YControl* window = Window();
    auto bitmap = Checker(50, 40);
    auto draw = [&](YDrawer& d) {
        Black(d);
        d.BitBltCopy({10, 10, 100, 100}, *bitmap, {0, 0}, 255, 12);
        d.BitBltCopy({70, 60, 150, 140}, *bitmap, {0, 0}, 255, 12);
    };
    const int64_t before = GetOpenGLGlobals().uploads;
    PaintAndShoot(window, draw);
    EXPECT_EQ(GetOpenGLGlobals().uploads - before, 1);
    const YOpenGLTexture* texture = TextureOf(*bitmap);
    ASSERT_NE(texture, nullptr);
    const uint32_t name = texture->name;
    PaintAndShoot(window, draw);
    EXPECT_EQ(GetOpenGLGlobals().uploads - before, 1);
    bitmap->Fill(YColor{0, 0, 255, 255}); // marks the bitmap modified
    const std::unique_ptr<YBitmap> shot = PaintAndShoot(window, draw);
    EXPECT_EQ(GetOpenGLGlobals().uploads - before, 2);
    EXPECT_EQ(TextureOf(*bitmap), texture);
    EXPECT_EQ(texture->name, name);
    EXPECT_EQ(shot->PixelAt(20, 20), (YColor{0, 0, 255, 255}));
}

TEST_F(OpenGLCacheTest, RepeatedPartsGetSortedSubTexturesThatAChangeDrops) {
    YControl* window = Window();
    auto bitmap = Checker(32, 32);
    auto draw = [&](YDrawer& d) {
        Black(d);
        for (const YRect& part : {YRect{0, 5, 9, 9}, YRect{0, 0, 9, 9}, YRect{0, 0, 20, 9}}) {
            YRect dest{10, 10, 80, 80};
            YRect source = part;
            d.PatBlt(dest, *bitmap, source, 255, 12);
        }
    };
    const int64_t before = GetOpenGLGlobals().uploads;
    PaintAndShoot(window, draw);
    const YOpenGLTexture* own = TextureOf(*bitmap);
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(own->subTextures.size(), 3u);
    EXPECT_EQ(own->subTextures[0]->key, (YRect{0, 0, 9, 9}));
    EXPECT_EQ(own->subTextures[1]->key, (YRect{0, 0, 20, 9}));
    EXPECT_EQ(own->subTextures[2]->key, (YRect{0, 5, 9, 9}));
    EXPECT_EQ(GetOpenGLGlobals().uploads - before, 3);
    PaintAndShoot(window, draw); // found again by bisection, not uploaded again
    EXPECT_EQ(GetOpenGLGlobals().uploads - before, 3);
    bitmap->Fill(YColor{0, 0, 0, 255});
    PaintAndShoot(window, [&](YDrawer& d) { d.BitBltCopy({0, 0, 10, 10}, *bitmap, {0, 0}, 255, 12); });
    EXPECT_TRUE(own->subTextures.empty());
}

TEST_F(OpenGLCacheTest, SmallMaximumTextureSizeSplitsLargeBitmapsAndMatchesSoftware) {
    // A GPU whose textures end at 64 texels: power-of-two textures padded by edge extension, and a
    // bitmap larger than that drawn in tiles.
    GetOpenGLGlobals().maxTextureSizeOverride = 64;
    YControl* window = Window();
    EXPECT_FALSE(GetOpenGLGlobals().nonPowerOfTwo);
    EXPECT_EQ(GLDrawerOf(window)->GetFramebuffer(), 0u); // no framebuffer object below 4097
    auto bitmap = Checker(150, 100);
    auto draw = [&](YDrawer& d) {
        Black(d);
        d.BitBltCopy({20, 30, 199, 149}, *bitmap, {0, 0}, 255, 12);
    };
    const int64_t before = GetOpenGLGlobals().uploads;
    const std::unique_ptr<YBitmap> gl = PaintAndShoot(window, draw);
    EXPECT_EQ(GetOpenGLGlobals().uploads - before, 6); // 3 x 2 tiles of at most 64 x 64
    const YOpenGLTexture* own = TextureOf(*bitmap);
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(own->subTextures.size(), 6u);
    // A 22-column tile is padded to 32 texels.
    EXPECT_EQ(own->subTextures[5]->textureWidth, 32);
    EXPECT_DOUBLE_EQ(own->subTextures[5]->texScaleX, 22.0 / 32.0);
    const std::unique_ptr<YBitmap> soft = PaintInSoftware({200, 150}, draw);
    const PictureDifference d = Compare(*gl, *soft, 0);
    EXPECT_EQ(d.pixelsOver, 0) << "max " << d.maxChannel;

    // Stretched in tiles, the picture differs from the one stretched whole only where a tile's edge
    // stops the filter from reaching into its neighbour: along the seams.
    auto stretch = [&](YDrawer& d) {
        Black(d);
        YRect r{0, 0, 199, 149};
        d.StretchBlt(r, *bitmap, {0, 0, 149, 99}, 255, 12);
    };
    const std::unique_ptr<YBitmap> tiled = PaintAndShoot(window, stretch);
    GetOpenGLGlobals().maxTextureSizeOverride = 0;
    const std::unique_ptr<YBitmap> whole = PaintAndShoot(window, stretch);
    const PictureDifference seams = Compare(*tiled, *whole, 24);
    EXPECT_LE(seams.pixelsOver, 2 * 150 + 2 * 200) << "max " << seams.maxChannel;
    EXPECT_LT(seams.meanChannel, 2.0);
}

TEST_F(OpenGLCacheTest, MasksGetPowerOfTwoAlphaTexturesOfAtLeastFour) {
    YControl* window = Window();
    YAlphaMask small;
    small.SetSize(YSize{3, 3});
    small.Fill(255);
    YAlphaMask wide;
    wide.SetSize(YSize{5, 2});
    wide.Fill(128);
    PaintAndShoot(window, [&](YDrawer& d) {
        Black(d);
        d.AlphaMaskCopy({10, 10, 20, 20}, small, {0, 0}, YColor{255, 255, 255, 255}, 1);
        d.AlphaMaskCopy({30, 10, 40, 20}, wide, {0, 0}, YColor{255, 255, 255, 255}, 1);
    });
    ASSERT_NE(TextureOf(small), nullptr);
    EXPECT_EQ(TextureOf(small)->textureWidth, 4);
    EXPECT_EQ(TextureOf(small)->textureHeight, 4);
    EXPECT_EQ(TextureOf(wide)->textureWidth, 8);
    EXPECT_EQ(TextureOf(wide)->textureHeight, 4);
}

TEST_F(OpenGLCacheTest, ShutdownDeletesEveryTextureAndDestroyedTexturesQueueTheirNames) {
    YControl* window = Window();
    auto kept = Checker(20, 20);
    {
        auto gone = Checker(10, 10);
        PaintAndShoot(window, [&](YDrawer& d) {
            d.BitBltCopy({0, 0, 30, 30}, *kept, {0, 0}, 255, 12);
            d.BitBltCopy({40, 0, 60, 30}, *gone, {0, 0}, 255, 12);
        });
        ASSERT_NE(TextureOf(*gone), nullptr);
    }
    {
        YLockGuard lock(&GetOpenGLGlobals().pendingLock);
        EXPECT_EQ(GetOpenGLGlobals().pendingDeletes.size(), 1u);
    }
    PaintAndShoot(window, [](YDrawer&) {}); // the next frame deletes the queued name
    EXPECT_TRUE(GetOpenGLGlobals().pendingDeletes.empty());
    ShutdownOpenGL();
    EXPECT_EQ(TextureOf(*kept), nullptr);
    EXPECT_TRUE(GetOpenGLGlobals().textureList.empty());
    EXPECT_EQ(GetOpenGLGlobals().sharedContext, 0u);
}

TEST_F(OpenGLCacheTest, ShutdownDetachesATextureThatHoldsNoSubTextureYet) {
    YControl* window = Window();
    auto bitmap = Checker(8, 8);
    // A repeated part that is empty makes the bitmap's own texture but no sub-texture for it.
    PaintAndShoot(window, [&](YDrawer& d) {
        YRect dest{0, 0, 20, 20};
        YRect part{4, 4, 3, 3};
        d.PatBlt(dest, *bitmap, part, 255, 12);
    });
    ASSERT_NE(TextureOf(*bitmap), nullptr);
    ShutdownOpenGL();
    EXPECT_TRUE(GetOpenGLGlobals().textureList.empty());
    EXPECT_EQ(bitmap->GetAttachedObject(), nullptr);
    bitmap.reset(); // the bitmap must not delete the texture a second time
}

TEST_F(OpenGLCacheTest, FailedUploadLeavesTheTextureUnmarkedAndDrawsNothing) {
    YControl* window = Window();
    // Wider than any texture GL takes, in either size form.
    auto bitmap = Checker(40000, 2);
    const YOpenGLTexture* given = reinterpret_cast<const YOpenGLTexture*>(1);
    PaintAndShoot(window, [&](YDrawer&) { given = YOpenGLTexture::CreateTexture(*bitmap, nullptr, false); });
    EXPECT_EQ(given, nullptr);
    ASSERT_NE(TextureOf(*bitmap), nullptr);
    EXPECT_FALSE(TextureOf(*bitmap)->flags & YOpenGLTexture::kUploaded);
    // The next draw tries again rather than showing whatever GL holds under the name.
    const int64_t before = GetOpenGLGlobals().uploads;
    PaintAndShoot(window, [&](YDrawer&) { given = YOpenGLTexture::CreateTexture(*bitmap, nullptr, false); });
    EXPECT_EQ(given, nullptr);
    EXPECT_GT(GetOpenGLGlobals().uploads, before);
}

TEST_F(OpenGLCacheTest, TextureListStaysWholeWhenTwoThreadsMakeAndDropTextures) {
    // Rasters die wherever their owners do; no context is current on these threads, so GL makes
    // no names, but the list of live textures must survive the race.
    const size_t before = GetOpenGLGlobals().textureList.size();
    auto churn = [] {
        for (int32_t i = 0; i < 2000; ++i) {
            YOpenGLTexture a;
            YOpenGLTexture b;
        }
    };
    std::thread first(churn);
    std::thread second(churn);
    first.join();
    second.join();
    EXPECT_EQ(GetOpenGLGlobals().textureList.size(), before);
}

TEST_F(OpenGLCacheTest, FramebufferObjectUnlessTheSettingSaysTwo) {
    YControl* retained = Window();
    EXPECT_NE(GLDrawerOf(retained)->GetFramebuffer(), 0u);
    windows->GetSettings().enable = 2;
    YControl* direct = MakeWindow({20, 20}, {120, 90});
    ASSERT_TRUE(GLDrawerOf(direct) && GLDrawerOf(direct)->HasContext());
    EXPECT_EQ(GLDrawerOf(direct)->GetFramebuffer(), 0u);
    // Both paint the same picture: with the framebuffer object through its texture, without it
    // straight into the window's back buffer.
    auto paint = [](YDrawer& d) {
        YRect r{0, 0, 119, 89};
        d.FillRectangle(r, YColor{10, 20, 30, 255}, 12);
        YRect s{5, 6, 50, 40};
        d.FillRectangle(s, YColor{200, 100, 0, 255}, 12);
    };
    const std::unique_ptr<YBitmap> a = PaintAndShoot(retained, paint);
    const std::unique_ptr<YBitmap> b = PaintAndShoot(direct, paint);
    EXPECT_EQ(a->PixelAt(5, 6), b->PixelAt(5, 6));
    EXPECT_EQ(a->PixelAt(50, 40), (YColor{200, 100, 0, 255}));
    EXPECT_EQ(b->PixelAt(51, 41), (YColor{10, 20, 30, 255}));
}

TEST_F(OpenGLCacheTest, RefusedContextLeavesTheWindowInSoftwareAndSaysSoOnce) {
    SetOpenGLPlatform(nullptr);
    GetOpenGLGlobals().libraryLoaded = false;
    YControl* first = MakeWindow({0, 0}, {100, 80});
    YControl* second = MakeWindow({0, 0}, {100, 80});
    ASSERT_EQ(ErrorMessages().size(), 1u);
    EXPECT_EQ(ErrorMessages()[0].Find(YString("Sorry, your system is out of GPU resources.")), 0);
    EXPECT_GT(ErrorMessages()[0].Find(YString("Information: Error opening OpenGL library. ")), 0);
    EXPECT_EQ(windows->GetSettings().enable, 0);
    EXPECT_FALSE(GLDrawerOf(first) && GLDrawerOf(first)->HasContext());
    EXPECT_EQ(GLDrawerOf(second), nullptr); // later windows do not try
    const std::unique_ptr<YBitmap> shot = PaintAndShoot(first, [](YDrawer& d) {
        YRect r{0, 0, 99, 79};
        d.FillRectangle(r, YColor{0, 0, 255, 255}, 12);
    });
    EXPECT_EQ(shot->PixelAt(50, 40), (YColor{0, 0, 255, 255}));
}

TEST_F(OpenGLCacheTest, SafeFormsOfTheDrawer) {
    YControl* window = Window();
    auto bitmap = Checker(20, 20);
    auto fresh = Checker(20, 20);
    const std::unique_ptr<YBitmap> shot = PaintAndShoot(window, [&](YDrawer& d) {
        Black(d);
        // A reversed clip is empty: nothing drawn, not the previous box.
        d.SetClipRectangle({50, 50, 40, 40});
        YRect r{0, 0, 199, 149};
        d.FillRectangle(r, YColor{255, 255, 255, 255}, 12);
        d.SetClipRectangle({0, 0, 199, 149});
        // A strip left open is closed before the next operation, which then draws.
        d.LineTo({0, 140}, YLineStyle{YColor{255, 255, 255, 255}, 1, 1});
        d.LineTo({10, 140}, YLineStyle{YColor{255, 255, 255, 255}, 1, 1});
        YRect box{100, 10, 119, 29};
        d.FillRectangle(box, YColor{0, 255, 0, 255}, 12);
        // The same for a blit whose texture must first be uploaded.
        d.LineTo({0, 145}, YLineStyle{YColor{255, 255, 255, 255}, 1, 1});
        d.LineTo({10, 145}, YLineStyle{YColor{255, 255, 255, 255}, 1, 1});
        d.BitBltCopy({100, 40, 119, 59}, *fresh, {0, 0}, 255, 12);
        // An error left by an earlier call is not blamed on the next upload.
        glEnable(0xFFFF);
        d.BitBltCopy({150, 10, 169, 29}, *bitmap, {0, 0}, 255, 12);
    });
    EXPECT_EQ(shot->PixelAt(45, 45), (YColor{0, 0, 0, 255}));
    EXPECT_EQ(shot->PixelAt(110, 20), (YColor{0, 255, 0, 255}));
    EXPECT_EQ(shot->PixelAt(105, 45), fresh->PixelAt(5, 5));
    EXPECT_EQ(GLDrawerOf(window)->GetStripCount(), 0);
    ASSERT_NE(TextureOf(*bitmap), nullptr);
    EXPECT_TRUE(TextureOf(*bitmap)->flags & YOpenGLTexture::kUploaded);
    // Taken for the upload's own error, the old one would have switched every texture to
    // power-of-two sizes.
    EXPECT_TRUE(GetOpenGLGlobals().nonPowerOfTwo);
    EXPECT_EQ(shot->PixelAt(155, 15), bitmap->PixelAt(5, 5));
}

} // namespace
