// Edge cases of the OpenGL drawer's operations: the scissor box, calls that draw nothing, the
// masks of the round shapes, and operations that must agree with each other.

#include "OpenGLTestFixture.h"

#include "gui/opengl/YOpenGLTexture.h"

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>

namespace {

constexpr YColor kBlack{0, 0, 0, 255};

class OpenGLEdgeCasesTest : public OpenGLTest {
protected:
    YControl* Window(YWindowPoint size = {300, 200}) {
        YControl* window = MakeWindow({20, 20}, size);
        EXPECT_TRUE(GLDrawerOf(window) && GLDrawerOf(window)->HasContext());
        return window;
    }
    static void Black(YDrawer& d) {
        YRect all{0, 0, 299, 199};
        d.FillRectangle(all, kBlack, 12);
    }
    static std::unique_ptr<YBitmap> Picture() {
        auto bitmap = std::make_unique<YBitmap>(30, 20);
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 30; ++x)
                bitmap->PixelAt(x, y) = YColor{static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 12), 90, 255};
        return bitmap;
    }
    static int64_t CountNotBlack(const YBitmap& shot) {
        int64_t count = 0;
        for (int64_t i = 0; i < int64_t{shot.GetWidth()} * shot.GetHeight(); ++i)
            if (!(shot.GetPixels()[i] == kBlack)) ++count;
        return count;
    }
};

TEST_F(OpenGLEdgeCasesTest, ClipBecomesTheScissorBoxCountedFromTheBottom) {
    YControl* window = Window();
    std::array<GLint, 4> box{};
    PaintAndShoot(window, [&](YDrawer& d) {
        d.SetClipRectangle({10, 20, 109, 69});
        d.SetPixel({0, 0}, YColor{0, 0, 0, 0});
        glGetIntegerv(GL_SCISSOR_BOX, box.data());
    });
    EXPECT_EQ(box, (std::array<GLint, 4>{10, 130, 100, 50}));
}

TEST_F(OpenGLEdgeCasesTest, CallsThatDrawNothing) {
    YControl* window = Window();
    auto bitmap = Picture();
    YAlphaMask mask;
    mask.SetSize(YSize{8, 8});
    mask.Fill(255);
    const std::unique_ptr<YBitmap> shot = PaintAndShoot(window, [&](YDrawer& d) {
        Black(d);
        YRect reversed{50, 50, 20, 20};
        d.FillRectangleGradient(reversed, kWhite, kWhite, 0, 12);
        d.LineTo({10, 10}, YLineStyle{kWhite, 1, 1});
        d.EndLineToF();
        YPointArray two;
        two.Add(YPoint{10, 10});
        two.Add(YPoint{100, 100});
        d.PolyLine(two, YLineStyle{kWhite, 1, 1}, {0, 0});
        two.Add(YPoint{10, 100});
        d.FillPolygon(two, kWhite, 12, {0, 0});
        d.FillTriangle({10, 10}, {10, 10}, {100, 50}, &kWhite, 12);
        d.SetPixel({5, 5}, YColor{255, 255, 255, 0});
        d.SetClipRectangle({0, 0, 99, 99});
        d.AlphaMaskCopy({150, 150, 157, 157}, mask, {0, 0}, kWhite, 12);
        // A source point beyond the source leaves nothing to copy.
        d.BitBltCopy({10, 10, 60, 60}, *bitmap, {30, 0}, 255, 12);
    });
    EXPECT_EQ(CountNotBlack(*shot), 0);
}

TEST_F(OpenGLEdgeCasesTest, ReversedRectanglesAreNormalisedForTheCaller) {
    YControl* window = Window();
    YRect fill{5, 5, 2, 2};
    YRect round{10, 20, 5, 8};
    const std::unique_ptr<YBitmap> shot = PaintAndShoot(window, [&](YDrawer& d) {
        Black(d);
        d.FillRectangle(fill, kWhite, 12);
        d.FillRoundRectangle(round, 0, kWhite, 12);
    });
    EXPECT_EQ(fill, (YRect{2, 2, 5, 5}));
    EXPECT_EQ(round, (YRect{5, 8, 10, 20}));
    EXPECT_EQ(shot->PixelAt(2, 2), kWhite);
    EXPECT_EQ(shot->PixelAt(5, 5), kWhite);
    EXPECT_EQ(shot->PixelAt(6, 6), kBlack);
    EXPECT_EQ(CountNotBlack(*shot), 16 + 6 * 13);
}

TEST_F(OpenGLEdgeCasesTest, RoundShapesKeepOneMaskPerRadiusUpToSixtyFour) {
    YControl* window = Window();
    YDrawerOpenGL* drawer = GLDrawerOf(window);
    PaintAndShoot(window, [&](YDrawer& d) {
        YRect big{0, 0, 299, 199};
        d.FillRoundRectangle(big, 64, kWhite, 1);
        YRect bigger{0, 0, 299, 199};
        d.FillRoundRectangle(bigger, 65, kWhite, 1);
        d.FillCircle({150, 100}, 64, kWhite, 1);
    });
    EXPECT_EQ(drawer->GetCornerMask(64).GetWidth(), 128);
    EXPECT_EQ(drawer->GetCornerMask(64).GetHeight(), 128);
    const YAlphaMask& disc = drawer->GetDiscMask(64);
    ASSERT_EQ(disc.GetWidth(), 129);
    EXPECT_EQ(disc.ByteAt(64, 64), 255);
    EXPECT_EQ(disc.ByteAt(0, 0), 0);
    // The centre row spans the whole mask, its end pixels at distance r and so fully covered.
    EXPECT_EQ(disc.ByteAt(0, 64), 255);
    EXPECT_EQ(disc.ByteAt(128, 64), 255);
    const uint8_t* bytes = disc.GetBytes();
    PaintAndShoot(window, [&](YDrawer& d) { d.FillCircle({150, 100}, 64, YColor{0, 0, 255, 255}, 1); });
    EXPECT_EQ(drawer->GetDiscMask(64).GetBytes(), bytes);
}

TEST_F(OpenGLEdgeCasesTest, TurnedAndSectorBlitsAgreeWithTheStraightOne) {
    YControl* window = Window();
    auto bitmap = Picture();
    auto straight = [&](YDrawer& d) {
        Black(d);
        YRect r{20, 20, 139, 99};
        d.StretchBlt(r, *bitmap, {0, 0, 29, 19}, 255, 12);
    };
    auto turned = [&](YDrawer& d) {
        Black(d);
        YRect r{20, 20, 139, 99};
        d.RotatedBlt(r, *bitmap, {0, 0, 29, 19}, 0.0f, 255, 12);
    };
    auto sector = [&](double from, double to) {
        return [&, from, to](YDrawer& d) {
            Black(d);
            YRect r{20, 20, 139, 99};
            d.StretchBltArc(r, *bitmap, {0, 0, 29, 19}, from, to, 255, 12);
        };
    };
    const std::unique_ptr<YBitmap> a = PaintAndShoot(window, straight);
    const std::unique_ptr<YBitmap> b = PaintAndShoot(window, turned);
    EXPECT_EQ(Compare(*a, *b, 0).pixelsOver, 0);
    const double twoPi = 2 * 3.14159265358979323846;
    const std::unique_ptr<YBitmap> whole = PaintAndShoot(window, sector(0.0, twoPi));
    const std::unique_ptr<YBitmap> swapped = PaintAndShoot(window, sector(twoPi, 0.0));
    EXPECT_EQ(Compare(*whole, *swapped, 0).pixelsOver, 0);
    // The fan covers the same pixels as the quad; texture coordinates interpolated over other
    // triangles may round a channel differently.
    const PictureDifference d = Compare(*a, *whole, 2);
    EXPECT_EQ(d.pixelsOver, 0) << d.maxChannel;
    // From 0 to pi the left half: the right half stays black.
    const std::unique_ptr<YBitmap> left = PaintAndShoot(window, sector(0.0, twoPi / 2));
    EXPECT_EQ(left->PixelAt(130, 60), kBlack);
    EXPECT_EQ(left->PixelAt(30, 60), a->PixelAt(30, 60));
}

// Angles far beyond a turn lie in the last octant: from 0 to such an angle the fan runs round the
// corners as it does to 2 pi; NaN angles draw nothing.
TEST_F(OpenGLEdgeCasesTest, SectorBlitsTakeHugeAnglesAsTheLastOctant) {
    YControl* window = Window();
    auto bitmap = Picture();
    auto sector = [&](double from, double to) {
        return [&, from, to](YDrawer& d) {
            Black(d);
            YRect r{20, 20, 139, 99};
            d.StretchBltArc(r, *bitmap, {0, 0, 29, 19}, from, to, 255, 12);
        };
    };
    const std::unique_ptr<YBitmap> whole = PaintAndShoot(window, sector(0.0, 2 * 3.14159265358979323846));
    for (const double end : {1e10, 1e30, std::numeric_limits<double>::infinity()}) {
        const std::unique_ptr<YBitmap> huge = PaintAndShoot(window, sector(0.0, end));
        for (const YPoint at : {YPoint{30, 30}, YPoint{130, 30}, YPoint{30, 90}, YPoint{130, 60}})
            EXPECT_EQ(huge->PixelAt(at.x, at.y), whole->PixelAt(at.x, at.y)) << end << " at " << at.x << "," << at.y;
    }
    const std::unique_ptr<YBitmap> none =
        PaintAndShoot(window, sector(std::numeric_limits<double>::quiet_NaN(), 1.0));
    EXPECT_EQ(CountNotBlack(*none), 0);
}

// Radii of many million pixels draw their arcs from a bounded number of chords: the top of a
// circle through the window's middle still shows there, and nothing counts past int32.
TEST_F(OpenGLEdgeCasesTest, HugeRadiiDrawFromABoundedNumberOfChords) {
    YControl* window = Window();
    constexpr int32_t kRadius = 600'000'000;
    const struct {
        const char* name;
        std::function<void(YDrawer&)> paint;
        bool filled;
    } cases[] = {
        {"Circle", [](YDrawer& d) { d.Circle({150, 100 + kRadius}, kRadius, kWhite, 12); }, false},
        {"FillCircle", [](YDrawer& d) { d.FillCircle({150, 100 + kRadius}, kRadius, kWhite, 12); }, true},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<YBitmap> shot = PaintAndShoot(window, [&](YDrawer& d) {
            Black(d);
            c.paint(d);
        });
        EXPECT_EQ(shot->PixelAt(150, 90), kBlack) << c.name;
        EXPECT_NE(shot->PixelAt(150, c.filled ? 102 : 100), kBlack) << c.name;
        EXPECT_EQ(shot->PixelAt(150, 150) != kBlack, c.filled) << c.name;
    }
    // A rectangle of two thousand million pixels a side: its corners lie far outside the window.
    const std::unique_ptr<YBitmap> shot = PaintAndShoot(window, [&](YDrawer& d) {
        Black(d);
        YRect outline{-1'000'000'000, 100, 1'000'000'000, 2'000'000'100};
        d.RoundRectangle(outline, 2 * kRadius, kWhite, 12);
        YRect fill{-1'000'000'000, 150, 1'000'000'000, 2'000'000'150};
        d.FillRoundRectangle(fill, 2 * kRadius, kWhite, 12);
    });
    EXPECT_NE(shot->PixelAt(150, 100), kBlack);
    EXPECT_EQ(shot->PixelAt(150, 120), kBlack);
    EXPECT_NE(shot->PixelAt(150, 170), kBlack);
}

// The work arrays hold at most 2^30 entries, the largest power of two of their int32 capacity.
TEST(OpenGLWorkArray, AskingForMoreThanTwoToTheThirtyEntriesFails) {
    YAlignedBuffer<double> buffer;
    EXPECT_NE(buffer.Grow(5), nullptr);
    EXPECT_EQ(buffer.GetCapacity(), 8);
    for (const int32_t n : {(int32_t{1} << 30) + 1, std::numeric_limits<int32_t>::max()})
        EXPECT_THROW(buffer.Grow(n), std::bad_alloc) << n;
    EXPECT_EQ(buffer.GetCapacity(), 8);
}

TEST_F(OpenGLEdgeCasesTest, FramebufferObjectNeedsTexturesAbove4096) {
    GetOpenGLGlobals().maxTextureSizeOverride = 4096;
    YControl* at4096 = Window({100, 80});
    EXPECT_EQ(GLDrawerOf(at4096)->GetFramebuffer(), 0u);
    GetOpenGLGlobals().maxTextureSizeOverride = 4097;
    YControl* at4097 = Window({100, 80});
    EXPECT_NE(GLDrawerOf(at4097)->GetFramebuffer(), 0u);
}

TEST(OpenGLTextureWithoutContext, DestroyedWithoutSharedContextQueuesNothing) {
    ASSERT_EQ(GetOpenGLGlobals().sharedContext, 0u);
    const size_t before = GetOpenGLGlobals().pendingDeletes.size();
    { YOpenGLTexture texture; }
    EXPECT_EQ(GetOpenGLGlobals().pendingDeletes.size(), before);
}

} // namespace

namespace {

// The system's contexts, except that a context may not share with another.
class UnsharedContexts final : public platform::window::GLPlatform {
public:
    explicit UnsharedContexts(std::shared_ptr<platform::window::GLPlatform> inner) : m_inner(std::move(inner)) {}
    bool LoadLibrary() override { return m_inner->LoadLibrary(); }
    uint64_t CreateBackgroundSurface() override { return m_inner->CreateBackgroundSurface(); }
    void DestroyBackgroundSurface(uint64_t s) override { m_inner->DestroyBackgroundSurface(s); }
    uint64_t GetWindowSurface(uint64_t w) override { return m_inner->GetWindowSurface(w); }
    void ReleaseWindowSurface(uint64_t w, uint64_t s) override { m_inner->ReleaseWindowSurface(w, s); }
    int32_t ChoosePixelFormat(uint64_t s) override { return m_inner->ChoosePixelFormat(s); }
    bool SetPixelFormat(uint64_t s, int32_t f) override { return m_inner->SetPixelFormat(s, f); }
    uint64_t CreateContext(uint64_t s, uint64_t share) override { return share ? 0 : m_inner->CreateContext(s, 0); }
    void DeleteContext(uint64_t c) override { m_inner->DeleteContext(c); }
    bool MakeCurrent(uint64_t s, uint64_t c) override { return m_inner->MakeCurrent(s, c); }
    void SwapBuffers(uint64_t s) override { m_inner->SwapBuffers(s); }
    bool IsLost() override { return m_inner->IsLost(); }
    std::string GetLastErrorText() override { return "refused"; }

private:
    std::shared_ptr<platform::window::GLPlatform> m_inner;
};

TEST_F(OpenGLEdgeCasesTest, ARefusedJoinLeavesTheWindowInSoftwareWithItsOwnMessage) {
    SetOpenGLPlatform(std::make_shared<UnsharedContexts>(glx));
    YControl* window = MakeWindow({20, 20}, {100, 80});
    EXPECT_FALSE(GLDrawerOf(window)->HasContext());
    ASSERT_EQ(ErrorMessages().size(), 1u);
    const YString& text = ErrorMessages()[0];
    const YString tail("Information: Error joining OpenGL context to global. refused");
    EXPECT_EQ(text.Find(tail), text.GetLength() - tail.GetLength());
    // The shared context made on the way stays for later windows.
    EXPECT_NE(GetOpenGLGlobals().sharedContext, 0u);
}

} // namespace

namespace {
TEST_F(OpenGLEdgeCasesTest, DrawingOutsideAFrameMakesNoTexture) {
    YControl* window = Window();
    auto bitmap = Picture();
    YDrawerOpenGL* drawer = GLDrawerOf(window);
    drawer->BitBltCopy({0, 0, 29, 19}, *bitmap, {0, 0}, 255, 12);
    EXPECT_EQ(bitmap->GetAttachedObject(), nullptr);
    // Inside the next frame the bitmap is uploaded and drawn as usual.
    const std::unique_ptr<YBitmap> shot = PaintAndShoot(window, [&](YDrawer& d) {
        Black(d);
        d.BitBltCopy({0, 0, 29, 19}, *bitmap, {0, 0}, 255, 12);
    });
    EXPECT_EQ(shot->PixelAt(10, 10), bitmap->PixelAt(10, 10));
}
} // namespace

namespace {
// A frame drawn at half the window's size is magnified onto it with linear filtering: the pixels
// along each edge show only their own side of the picture, never the opposite one.
TEST_F(OpenGLEdgeCasesTest, ScaledFrameKeepsEachEdgeToItself) {
    YControl* window = Window();
    YDrawerOpenGL* drawer = GLDrawerOf(window);
    ASSERT_NE(drawer->GetFramebuffer(), 0u);
    const YColor kBlue{255, 0, 0, 255};
    const YColor kGreen{0, 255, 0, 255};
    const double scale[2] = {2.0, 2.0};
    drawer->BeginFrame(150, 100, scale);
    YRect left{0, 0, 74, 99};
    drawer->FillRectangle(left, kBlue, 12);
    YRect right{75, 0, 149, 99};
    drawer->FillRectangle(right, kGreen, 12);
    drawer->EndFrame(YColor{0, 0, 0, 0});
    YBitmap shot;
    drawer->GetScreenShot(shot);
    ASSERT_EQ(shot.GetWidth(), 300);
    ASSERT_EQ(shot.GetHeight(), 200);
    for (const int32_t y : {0, 100, 199}) {
        EXPECT_EQ(shot.PixelAt(0, y), kBlue) << y;
        EXPECT_EQ(shot.PixelAt(299, y), kGreen) << y;
    }
}
} // namespace

namespace {
// A single pixel, also as the circle of radius 0, changes that pixel and no neighbour.
TEST_F(OpenGLEdgeCasesTest, SetPixelChangesOnlyItsOwnPixel) {
    YControl* window = Window();
    const std::unique_ptr<YBitmap> shot = PaintAndShoot(window, [&](YDrawer& d) {
        Black(d);
        d.SetPixel({50, 50}, kWhite);
        d.SetPixel({10, 10}, YColor{255, 255, 255, 128});
        d.Circle({100, 60}, 0, kWhite, 12);
        d.FillCircle({150, 60}, 0, kWhite, 12);
    });
    EXPECT_EQ(shot->PixelAt(50, 50), kWhite);
    EXPECT_NEAR(shot->PixelAt(10, 10).red, 128, 1);
    EXPECT_EQ(shot->PixelAt(100, 60), kWhite);
    EXPECT_EQ(shot->PixelAt(150, 60), kWhite);
    EXPECT_EQ(CountNotBlack(*shot), 4);
}
} // namespace

namespace {
// With a framebuffer object the tint is laid over the copied frame on the whole window, whatever
// clip the frame's painting left behind. A scale a hair above 1 makes the screenshot read the
// window's own buffer, where the tint lies, instead of the off-screen frame.
TEST_F(OpenGLEdgeCasesTest, FrameTintCoversTheWholeWindowOverTheCopiedFrame) {
    YControl* window = Window({120, 80});
    YDrawerOpenGL* drawer = GLDrawerOf(window);
    ASSERT_NE(drawer->GetFramebuffer(), 0u);
    const double scale[2] = {1.000001, 1.000001};
    drawer->BeginFrame(120, 80, scale);
    YRect all{0, 0, 119, 79};
    drawer->FillRectangle(all, kBlack, 12);
    drawer->SetClipRectangle({10, 10, 20, 20});
    drawer->EndFrame(YColor{0, 0, 200, 128});
    YBitmap shot;
    drawer->GetScreenShot(shot);
    ASSERT_EQ(shot.GetWidth(), 120);
    ASSERT_EQ(shot.GetHeight(), 80);
    int64_t untinted = 0;
    for (int32_t y = 0; y < 80; ++y)
        for (int32_t x = 0; x < 120; ++x)
            if (std::abs(shot.PixelAt(x, y).red - 100) > 2) ++untinted;
    EXPECT_EQ(untinted, 0);
    EXPECT_NEAR(shot.PixelAt(119, 40).red, 100, 2);
}

TEST_F(OpenGLEdgeCasesTest, FrameTintDrawnStraightIntoTheWindowIgnoresTheLastClip) {
    windows->GetSettings().enable = 2;
    YControl* window = Window({120, 80});
    YDrawerOpenGL* drawer = GLDrawerOf(window);
    ASSERT_EQ(drawer->GetFramebuffer(), 0u);
    for (const double factor : {1.0, 2.0}) {
        const double scale[2] = {factor, factor};
        drawer->BeginFrame(static_cast<int32_t>(120 / factor), static_cast<int32_t>(80 / factor), scale);
        YRect all{0, 0, 119, 79};
        drawer->FillRectangle(all, kBlack, 12);
        drawer->SetClipRectangle({10, 10, 20, 20}); // the clip of the control painted last
        drawer->EndFrame(YColor{0, 0, 200, 128});
        YBitmap shot;
        drawer->GetScreenShot(shot);
        ASSERT_EQ(shot.GetWidth(), 120);
        ASSERT_EQ(shot.GetHeight(), 80);
        int64_t untinted = 0;
        for (int32_t y = 0; y < 80; ++y)
            for (int32_t x = 0; x < 120; ++x)
                if (std::abs(shot.PixelAt(x, y).red - 100) > 2) ++untinted;
        EXPECT_EQ(untinted, 0) << factor;
    }
}

TEST_F(OpenGLEdgeCasesTest, FrameTintCoversTheWholeWindowOfATwiceScaledFrame) {
    YControl* window = Window({120, 80});
    YDrawerOpenGL* drawer = GLDrawerOf(window);
    ASSERT_NE(drawer->GetFramebuffer(), 0u);
    const double scale[2] = {2.0, 2.0};
    drawer->BeginFrame(60, 40, scale);
    YRect all{0, 0, 59, 39};
    drawer->FillRectangle(all, kBlack, 12);
    drawer->EndFrame(YColor{0, 0, 200, 128});
    YBitmap shot;
    drawer->GetScreenShot(shot);
    ASSERT_EQ(shot.GetWidth(), 120);
    ASSERT_EQ(shot.GetHeight(), 80);
    int64_t untinted = 0;
    for (int32_t y = 0; y < 80; ++y)
        for (int32_t x = 0; x < 120; ++x)
            if (std::abs(shot.PixelAt(x, y).red - 100) > 2) ++untinted;
    EXPECT_EQ(untinted, 0);
}
} // namespace
