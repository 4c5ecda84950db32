// The OpenGL drawer against the software drawer: every operation drawn into a window on Xvfb,
// read back with glReadPixels through the window's screenshot, and compared with the same
// operation painted in software.

#include "OpenGLTestFixture.h"

#include "core/values/YColorPair.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/opengl/YOpenGLTexture.h"
#include "system/streams/YFileStream.h"

#include <GL/gl.h>

#include <cmath>

namespace {

constexpr YColor kRed{40, 30, 220, 255};
constexpr YColor kGreenHalf{60, 200, 20, 128};

// A picture with detail in every direction and partly transparent pixels.
std::unique_ptr<YBitmap> MakePicture(int32_t width, int32_t height) {
    auto owned = std::make_unique<YBitmap>(width, height);
    YBitmap& bitmap = *owned;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            bitmap.PixelAt(x, y) = YColor{static_cast<uint8_t>(x * 255 / std::max(1, width - 1)),
                                          static_cast<uint8_t>(y * 255 / std::max(1, height - 1)),
                                          static_cast<uint8_t>(((x / 4 + y / 4) % 2) * 200),
                                          static_cast<uint8_t>(x < width / 2 ? 255 : 160)};
    bitmap.MarkModified();
    return owned;
}

YPointArrayF Curve(int32_t count, double step, double amplitude, double base) {
    YPointArrayF points;
    for (int32_t i = 0; i < count; ++i) points.Add(YPointF{10 + i * step, base + amplitude * std::sin(i * 0.15)});
    return points;
}

struct OperationCase {
    const char* name;
    std::function<void(YDrawer&)> paint;
    // The two drawers agree on every pixel but this many (edges: GL rasterises and samples by its
    // own rules where the software drawer rounds by its own), with no channel further apart than
    // maxChannel anywhere and the mean channel difference below meanLimit.
    int64_t pixelsOver;
    int32_t maxChannel;
    double meanLimit;
};

class DrawerOpenGLTest : public OpenGLTest {};

TEST_F(DrawerOpenGLTest, WindowSwitchesToOpenGLAndScreenshotMatchesItsSize) {
    YControl* window = MakeWindow({20, 20}, {300, 200});
    YDrawerOpenGL* drawer = GLDrawerOf(window);
    ASSERT_NE(drawer, nullptr);
    ASSERT_TRUE(drawer->HasContext()) << ToUTF8(drawer->GetErrorText());
    EXPECT_TRUE(ErrorMessages().empty());
    EXPECT_EQ(backEnd->GetWindowDrawer(window), drawer);
    const std::unique_ptr<YBitmap> shotOwned = PaintAndShoot(window, [](YDrawer& d) {
        YRect all{0, 0, 299, 199};
        d.FillRectangle(all, YColor{0, 0, 0, 255}, 12);
        YRect corner{0, 0, 9, 9};
        d.FillRectangle(corner, kRed, 12);
    });
    const YBitmap& shot = *shotOwned;
    ASSERT_EQ(shot.GetWidth(), 300);
    ASSERT_EQ(shot.GetHeight(), 200);
    // Top row first, every alpha 255.
    EXPECT_EQ(shot.PixelAt(0, 0), kRed);
    EXPECT_EQ(shot.PixelAt(9, 9), kRed);
    EXPECT_EQ(shot.PixelAt(10, 10), (YColor{0, 0, 0, 255}));
    EXPECT_EQ(shot.PixelAt(299, 199), (YColor{0, 0, 0, 255}));
}

TEST_F(DrawerOpenGLTest, TheFrameTintLiesOverTheWindowWhenItHasAlpha) {
    const YColor kBlack{0, 0, 0, 255};
    const auto paint = [kBlack](YDrawer& d) {
        YRect all{0, 0, 119, 79};
        d.FillRectangle(all, kBlack, 12);
    };
    // With the off-screen buffer the picture taken is the frame itself, the tint lies on the window.
    YControl* retained = MakeWindow({20, 20}, {120, 80});
    ASSERT_NE(GLDrawerOf(retained), nullptr);
    ASSERT_NE(GLDrawerOf(retained)->GetFramebuffer(), 0u);
    retained->frameTint = YColor{0, 0, 200, 128};
    EXPECT_EQ(PaintAndShoot(retained, paint)->PixelAt(60, 40), kBlack);

    // Without it the frame is the window's own buffer, which shows the tint.
    windows->GetSettings().enable = 2;
    YControl* direct = MakeWindow({20, 20}, {120, 80});
    ASSERT_TRUE(GLDrawerOf(direct) && GLDrawerOf(direct)->HasContext());
    ASSERT_EQ(GLDrawerOf(direct)->GetFramebuffer(), 0u);
    direct->frameTint = YColor{0, 0, 200, 0};
    EXPECT_EQ(PaintAndShoot(direct, paint)->PixelAt(60, 40), kBlack) << "alpha 0: no tint";
    direct->frameTint = YColor{0, 0, 200, 128};
    const std::unique_ptr<YBitmap> shot = PaintAndShoot(direct, paint);
    for (const YPoint at : {YPoint{0, 0}, YPoint{60, 40}, YPoint{119, 79}}) {
        const YColor pixel = shot->PixelAt(at.x, at.y);
        EXPECT_NEAR(pixel.red, 100, 2) << at.x << "," << at.y;
        EXPECT_EQ(pixel.green, 0);
        EXPECT_EQ(pixel.blue, 0);
    }
}

TEST_F(DrawerOpenGLTest, EveryOperationMatchesTheSoftwareDrawer) {
    const YWindowPoint size{240, 160};
    YControl* window = MakeWindow({20, 20}, size);
    ASSERT_TRUE(GLDrawerOf(window) && GLDrawerOf(window)->HasContext());
    const std::unique_ptr<YBitmap> pictureOwned = MakePicture(40, 30);
    const std::unique_ptr<YBitmap> patternOwned = MakePicture(7, 5);
    YBitmap& picture = *pictureOwned;
    YBitmap& pattern = *patternOwned;
    YFont font;
    YFileStream fontFile(YString("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), YFileStream::kRead);
    font.LoadFromStream(fontFile, false, false, 16, 0);
    ASSERT_NE(font.GetFace(), nullptr);
    const std::vector<OperationCase> cases = {
        // Exact: an axis-aligned fill covers exactly the inclusive rectangle.
        {"FillRectangleCopy", [](YDrawer& d) { YRect r{10, 12, 99, 70}; d.FillRectangle(r, kRed, 12); }, 0, 0, 0},
        {"FillRectangleBlend", [](YDrawer& d) { YRect r{5, 5, 150, 90}; d.FillRectangle(r, kGreenHalf, 1); }, 0, 2, 0.1},
        // One-to-one blits: texels land on pixel centres; only the blend's rounding differs.
        {"BitBltCopy", [&](YDrawer& d) { d.BitBltCopy({20, 20, 200, 200}, picture, {0, 0}, 255, 12); }, 0, 0, 0},
        {"BitBltBlend", [&](YDrawer& d) { d.BitBltCopy({30, 10, 200, 200}, picture, {5, 3}, 200, 1); }, 0, 3, 0.3},
        {"PatBlt", [&](YDrawer& d) {
             YRect r{3, 4, 120, 90};
             YRect s{0, 0, 6, 4};
             d.PatBlt(r, pattern, s, 255, 12);
         }, 0, 0, 0},
        // Scaled and turned blits: both sample bilinearly but GL's texel centres sit half a texel from the
        // software drawer's corner-to-corner mapping, so edges and ramps differ by a little.
        {"StretchBlt", [&](YDrawer& d) {
             YRect r{10, 10, 129, 99};
             d.StretchBlt(r, picture, {0, 0, 39, 29}, 255, 12);
         }, 4000, 140, 12},
        // The software drawer fills only the pixels of the destination rectangle that the turned
        // picture covers; GL draws the whole turned quad, whose corners reach past that rectangle.
        {"RotatedBlt", [&](YDrawer& d) {
             YRect r{60, 30, 139, 109};
             d.RotatedBlt(r, picture, {0, 0, 39, 29}, 0.5f, 255, 1);
         }, 5000, 255, 16},
        // The sector's fan is drawn the same way by both; the picture under it differs as above.
        {"StretchBltArc", [&](YDrawer& d) {
             YRect r{60, 30, 159, 129};
             d.StretchBltArc(r, picture, {0, 0, 39, 29}, 0.0, 3.14159265358979, 255, 1);
         }, 4000, 255, 16},
        // Masks and text: the coverage texture is sampled at texel centres, exactly.
        {"Text", [&](YDrawer& d) {
             YRect r{5, 5, 230, 150};
             d.AlignedTextOut(font, r, YString("Kestrawin 0123 gl"), 0, kWhite, 1);
         }, 0, 2, 0.05},
        // Lines: GL's smoothed lines spread coverage over a wider footprint than the software
        // drawer's anti-aliasing; only the neighbourhood of the line differs.
        {"Lines", [](YDrawer& d) {
             d.Line({10, 10}, {200, 120}, YLineStyle{kWhite, 1, 1});
             d.LineTo({20, 140}, YLineStyle{kRed, 1, 1});
             d.LineTo({220, 140}, YLineStyle{kRed, 1, 1});
             d.LineTo({220, 20}, YLineStyle{kRed, 1, 1});
             d.EndLineToF();
         }, 900, 255, 6},
        {"Rectangle", [](YDrawer& d) { YRect r{20, 20, 180, 120}; d.Rectangle(r, kWhite, 1); }, 700, 255, 5},
        {"GradientVertical", [](YDrawer& d) {
             YRect r{10, 10, 200, 140};
             d.FillRectangleGradient(r, kRed, kWhite, 0, 12);
         }, 0, 8, 2.5},
        {"Triangle", [](YDrawer& d) { d.FillTriangle({20, 20}, {200, 40}, {90, 140}, &kRed, 1); }, 700, 255, 3},
        {"Polygon", [](YDrawer& d) {
             YPointArray p;
             for (YPoint q : {YPoint{30, 20}, YPoint{200, 30}, YPoint{190, 140}, YPoint{40, 120}}) p.Add(q);
             d.FillPolygon(p, kGreenHalf, 1, {0, 0});
         }, 800, 255, 3},
        {"ThickPolyLine", [](YDrawer& d) {
             d.PolyLineF(Curve(40, 5, 30, 80), YLineStyle{kWhite, 4, 1}, {0, 0});
         }, 1500, 255, 8},
        {"RoundRectangleFilledSmall", [](YDrawer& d) {
             YRect r{20, 20, 180, 130};
             d.FillRoundRectangle(r, 12, kRed, 1);
         }, 120, 255, 0.6},
        {"RoundRectangleOutline", [](YDrawer& d) {
             YRect r{20, 20, 180, 130};
             d.RoundRectangle(r, 15, kWhite, 1);
         }, 1200, 255, 8},
        {"FillCircleSmall", [](YDrawer& d) { d.FillCircle({120, 80}, 40, kRed, 1); }, 200, 255, 1.5},
        {"FillCircleLarge", [](YDrawer& d) { d.FillCircle({120, 80}, 70, kGreenHalf, 1); }, 900, 255, 2},
        {"Circle", [](YDrawer& d) { d.Circle({120, 80}, 50, kWhite, 1); }, 900, 255, 6},
        {"HorizontalGraph", [](YDrawer& d) {
             YPointArrayF points = Curve(45, 4, 25, 70);
             YColorPair colors(kRed, kRed);
             d.PaintHorizontalGraph(points, 140, colors, 1, {0, 0});
         }, 900, 255, 5},
        {"IntervalGraph", [](YDrawer& d) {
             YPointArrayF upper = Curve(45, 4, 25, 50);
             const YPointArrayF lower = Curve(45, 4, -20, 110);
             d.PaintHorizontalIntervalGraph(upper, lower, kGreenHalf, 1, {0, 0});
         }, 900, 255, 4},
        {"HorizontalPolyLine", [](YDrawer& d) {
             YPointArrayF points;
             for (int32_t x = 10; x < 230; ++x) points.Add(YPointF{static_cast<double>(x), 80 + 40 * std::sin(x * 0.05)});
             d.PaintHorizontalPolyLine(points, YLineStyle{kWhite, 3, 1}, {0, 0});
         }, 1800, 255, 10},
    };
    for (const OperationCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto scene = [&](YDrawer& d) {
            YRect all{0, 0, size.x - 1, size.y - 1};
            d.FillRectangle(all, YColor{0, 0, 0, 255}, 12);
            picture.MarkModified();
            pattern.MarkModified();
            c.paint(d);
        };
        const std::unique_ptr<YBitmap> glShot = PaintAndShoot(window, scene);
        const std::unique_ptr<YBitmap> softShot = PaintInSoftware(size, scene);
        const YBitmap& gl = *glShot;
        const YBitmap& soft = *softShot;
        ASSERT_EQ(gl.GetWidth(), soft.GetWidth());
        const PictureDifference d = Compare(gl, soft, 24);
        EXPECT_LE(d.pixelsOver, c.pixelsOver) << "max " << d.maxChannel << " mean " << d.meanChannel;
        EXPECT_LE(d.maxChannel, c.maxChannel) << "over " << d.pixelsOver << " mean " << d.meanChannel;
        EXPECT_LE(d.meanChannel, c.meanLimit) << "over " << d.pixelsOver << " max " << d.maxChannel;
    }
}

} // namespace
