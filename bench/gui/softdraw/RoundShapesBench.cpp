// The software drawer's rounded shapes in shapes per second beside cairo drawing the same shapes
// into an image surface in the same run: rounded-rectangle outlines and fills, circle outlines and
// discs, antialiased on both sides (cairo's default antialiasing, lines one pixel wide through the
// pixel centres), at a small size (on a 64 x 64 target) and a full-HD size (on 1920 x 1080).
// AlphaBlend is paired with cairo's OVER, Copy with SOURCE. cairo works on premultiplied pixels and
// builds a path for every shape; ours walks the shape directly. The ratio is cairo's time over ours
// (above 1, ours is faster), the median of alternating rounds so that both meet the same load on a
// shared machine.

#include "../../support/BenchSupport.h"
#include "PairedTiming.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct RoundScene {
    const char* name;
    int32_t width, height;
    YRect rect;
    int32_t cornerRadius;
    YPoint centre;
    int32_t circleRadius;
};
constexpr RoundScene kRoundScenes[] = {
    {"small", 64, 64, {4, 4, 59, 59}, 8, {32, 32}, 28},
    {"full HD", 1920, 1080, {20, 20, 1899, 1059}, 60, {960, 540}, 520},
};

struct Canvas {
    explicit Canvas(const RoundScene& scene)
        : scene(scene), target(scene.width, scene.height), drawer(&target, false) {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, scene.width, scene.height);
        cairo = cairo_create(surface);
        cairo_set_source_rgba(cairo, 0.5, 0.5, 0.5, 1.0);
        cairo_paint(cairo);
        cairo_set_line_width(cairo, 1.0);
        target.Fill(YColor{128, 128, 128, 255});
    }
    ~Canvas() {
        cairo_destroy(cairo);
        cairo_surface_destroy(surface);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The path of our rounded rectangle: the outline runs through the centres of the border pixels.
    void RoundRectPath() {
        const YRect& r = scene.rect;
        const double radius = scene.cornerRadius;
        const double l = r.left + 0.5, t = r.top + 0.5, rt = r.right + 0.5, b = r.bottom + 0.5;
        cairo_new_path(cairo);
        cairo_arc(cairo, rt - radius, t + radius, radius, -M_PI / 2, 0);
        cairo_arc(cairo, rt - radius, b - radius, radius, 0, M_PI / 2);
        cairo_arc(cairo, l + radius, b - radius, radius, M_PI / 2, M_PI);
        cairo_arc(cairo, l + radius, t + radius, radius, M_PI, 3 * M_PI / 2);
        cairo_close_path(cairo);
    }
    void CirclePath(double grow) {
        cairo_new_path(cairo);
        cairo_arc(cairo, scene.centre.x + 0.5, scene.centre.y + 0.5, scene.circleRadius + grow, 0, 2 * M_PI);
    }

    const RoundScene& scene;
    YBitmap target;
    YDrawerToYBitmap drawer;
    cairo_surface_t* surface;
    cairo_t* cairo;
};

struct Pair {
    const char* shape;
    int32_t mode;
    uint8_t alpha;
    std::function<void(Canvas&, const YColor&, int32_t)> ours;
    std::function<void(Canvas&)> cairoShape;
};

const std::vector<Pair>& Pairs() {
    static const auto roundRect = [](Canvas& c, const YColor& color, int32_t mode) {
        YRect r = c.scene.rect;
        c.drawer.RoundRectangle(r, c.scene.cornerRadius, color, mode);
    };
    static const auto fillRoundRect = [](Canvas& c, const YColor& color, int32_t mode) {
        YRect r = c.scene.rect;
        c.drawer.FillRoundRectangle(r, c.scene.cornerRadius, color, mode);
    };
    static const auto circle = [](Canvas& c, const YColor& color, int32_t mode) {
        c.drawer.Circle(c.scene.centre, c.scene.circleRadius, color, mode);
    };
    static const auto disc = [](Canvas& c, const YColor& color, int32_t mode) {
        c.drawer.FillCircle(c.scene.centre, c.scene.circleRadius, color, mode);
    };
    // Our filled shapes cover the pixels whose centres lie within the outline plus half a pixel.
    static const auto strokeRect = [](Canvas& c) { c.RoundRectPath(); cairo_stroke(c.cairo); };
    static const auto fillRect = [](Canvas& c) { c.RoundRectPath(); cairo_fill(c.cairo); };
    static const auto strokeCircle = [](Canvas& c) { c.CirclePath(0.0); cairo_stroke(c.cairo); };
    static const auto fillCircle = [](Canvas& c) { c.CirclePath(0.5); cairo_fill(c.cairo); };
    static const std::vector<Pair> pairs = {
        {"RoundRectangle", kModeAlphaBlend, 255, roundRect, strokeRect},
        {"RoundRectangle", kModeAlphaBlend, 128, roundRect, strokeRect},
        {"RoundRectangle", kModeCopy, 255, roundRect, strokeRect},
        {"FillRoundRectangle", kModeAlphaBlend, 255, fillRoundRect, fillRect},
        {"FillRoundRectangle", kModeAlphaBlend, 128, fillRoundRect, fillRect},
        {"FillRoundRectangle", kModeCopy, 255, fillRoundRect, fillRect},
        {"Circle", kModeAlphaBlend, 255, circle, strokeCircle},
        {"Circle", kModeAlphaBlend, 128, circle, strokeCircle},
        {"Circle", kModeCopy, 255, circle, strokeCircle},
        {"FillCircle", kModeAlphaBlend, 255, disc, fillCircle},
        {"FillCircle", kModeAlphaBlend, 128, disc, fillCircle},
        {"FillCircle", kModeCopy, 255, disc, fillCircle},
    };
    return pairs;
}

Canvas& CanvasOf(int32_t index) {
    static std::unique_ptr<Canvas> canvases[2];
    if (!canvases[index]) canvases[index] = std::make_unique<Canvas>(kRoundScenes[index]);
    return *canvases[index];
}

// Ours in every mode, shapes per second.
void BM_RoundShapeMode(benchmark::State& state) {
    Canvas& c = CanvasOf(static_cast<int32_t>(state.range(2)));
    const Pair& pair = Pairs()[static_cast<size_t>(state.range(0))];
    const int32_t mode = static_cast<int32_t>(state.range(1));
    const YColor color{0x20, 0x80, 0xE0, 200};
    for (auto _ : state) pair.ours(c, color, mode);
    state.counters["shapes/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(std::string(pair.shape) + " " + GetDrawingModeName(mode) + " " + c.scene.name);
}
void ShapesAndModes(benchmark::internal::Benchmark* b) {
    for (int64_t size : {0, 1})
        for (int64_t shape : {0, 3, 6, 9})
            for (int64_t mode = 1; mode <= 26; ++mode) b->Args({shape, mode, size});
}
BENCHMARK(BM_RoundShapeMode)->Apply(ShapesAndModes)->MinTime(0.02);


const bool kRoundSummary = bench::AddSummary([](const bench::Runs&) {
    std::printf("\nRounded shapes beside cairo (shapes/s; ratio = cairo time / our time, above 1 we are faster)\n");
    std::printf("%-20s %-11s %5s %-8s %12s %12s %7s\n", "shape", "mode", "alpha", "size", "ours", "cairo", "ratio");
    for (int32_t index = 0; index < 2; ++index) {
        Canvas& c = CanvasOf(index);
        for (const Pair& pair : Pairs()) {
            const YColor color{0x20, 0x80, 0xE0, pair.alpha};
            cairo_set_operator(c.cairo, pair.mode == kModeCopy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
            cairo_set_source_rgba(c.cairo, 0xE0 / 255.0, 0x80 / 255.0, 0x20 / 255.0, pair.alpha / 255.0);
            const softbench::PairedTimes t = softbench::TimePair([&] { pair.ours(c, color, pair.mode); },
                                                                 [&] { pair.cairoShape(c); }, 1 << 22);
            std::printf("%-20s %-11s %5d %-8s %12.0f %12.0f %7.2f\n", pair.shape, GetDrawingModeName(pair.mode),
                        pair.alpha, c.scene.name, 1.0 / t.ours, 1.0 / t.theirs, t.ratio);
        }
    }
});

} // namespace
