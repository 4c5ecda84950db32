// The software drawer's lines and shapes beside cairo image surfaces doing the same shapes in the
// same run, at 64 x 64 and 1920 x 1080: integer and floating-point lines (antialiased in both),
// rectangle outlines, filled rectangles (blended and opaque), polygons and triangles (not
// antialiased in either, non-zero winding). Each call draws one batch of shapes spread over the
// bitmap; the table gives shapes per second, the pixels each batch covers, and the ratio cairo
// time / our time (above 1 we are faster), the median of alternating rounds so that both meet
// the same load on a shared machine. Cairo works on premultiplied pixels and our modes on straight
// ones, so the pairs do the same work, not the same arithmetic.

#include "../../support/BenchSupport.h"
#include "PairedTiming.h"
#include "gui/drawing/drawer/YPointArray.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

// Shapes in one call of an operation. Rates multiply by it, so every list in Shapes must describe
// this many shapes.
constexpr int32_t kBatch = 64;

// The input both libraries draw. Points lie flat in their lists, so loops step by 2 or 3 and rely
// on complete groups: 128 line ends and 192 triangle corners for a batch of 64.
struct Shapes {
    std::vector<YPoint> lineEnds;     // 2 per line
    std::vector<YPointF> lineEndsF;   // 2 per line
    std::vector<YRect> rects;
    std::vector<YPointArray> polygons; // stars of 5 to 11 points
    std::vector<YPoint> triangles;    // 3 per triangle
};

// A bitmap with a cairo surface laid over the same pixels, plus the shapes to draw on it. Both
// libraries write to one memory block, so neither gains from a better placed buffer.
struct Canvas {
    Canvas(int32_t width, int32_t height) : width(width), height(height), bitmap(width, height) {
        bitmap.Fill(YColor{40, 60, 80, 255});
        // The surface borrows the bitmap's pixels without copying, so the bitmap's memory must
        // stay in place while the surface exists. The row length is in bytes: 256 for 64 pixels,
        // 7680 for 1920.
        surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(bitmap.GetPixels()),
                                                      CAIRO_FORMAT_ARGB32, width, height, width * 4);
        cr = cairo_create(surface);
        // The fixed seed gives the same shapes in every run, which keeps results comparable. The
        // order of the random calls is part of this: braces evaluate x() before y(), and an extra
        // call would change all later shapes.
        std::mt19937 random(11);
        const auto x = [&] { return static_cast<int32_t>(random() % static_cast<uint32_t>(width)); };
        const auto y = [&] { return static_cast<int32_t>(random() % static_cast<uint32_t>(height)); };
        for (int32_t i = 0; i < kBatch; ++i) {
            const YPoint a{x(), y()}, b{x(), y()};
            shapes.lineEnds.insert(shapes.lineEnds.end(), {a, b});
            // The fractions put the ends off the pixel grid, so LineF gets positions that the
            // integer Line can't express.
            shapes.lineEndsF.insert(shapes.lineEndsF.end(), {YPointF{a.x + 0.3, a.y + 0.6}, YPointF{b.x + 0.7, b.y + 0.2}});
            // Sorting the corners keeps left <= right and top <= bottom. Edges are inclusive, so
            // two equal points still give a rectangle of one pixel.
            shapes.rects.push_back(YRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
            YPointArray star;
            const int32_t points = 5 + static_cast<int32_t>(random() % 7);
            // The radius is 0.10 to 0.39 of the shorter side: 6.4 to about 25 pixels on the small
            // bitmap, 108 to about 421 on the large one. The centre can be anywhere, so stars may
            // reach past the edge and exercise clipping.
            const double cx = x(), cy = y(), r = std::min(width, height) * (0.1 + (random() % 30) / 100.0);
            for (int32_t k = 0; k < points; ++k) {
                // Odd corners are pulled in to 0.45 of the radius. With an odd count the last and
                // first corners are both outer ones: of 5 corners, 0, 2 and 4 are outer and 1 and
                // 3 inner.
                const double angle = 2.0 * M_PI * k / points, radius = k % 2 ? r * 0.45 : r;
                star.Add(YPoint{static_cast<int32_t>(cx + radius * std::cos(angle)), static_cast<int32_t>(cy + radius * std::sin(angle))});
            }
            shapes.polygons.push_back(star);
            shapes.triangles.insert(shapes.triangles.end(), {YPoint{x(), y()}, YPoint{x(), y()}, YPoint{x(), y()}});
        }
    }
    // Runs before the bitmap member is destroyed, so cairo lets go of the pixels while they still
    // exist.
    ~Canvas() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // A copy would hold the same cairo pointers and release them a second time.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int32_t width, height;
    YBitmap bitmap;
    cairo_surface_t* surface;
    cairo_t* cr;
    Shapes shapes;
};

// Index 0 is 64 x 64 and 1 is 1920 x 1080; other values would run past the arrays. A canvas is
// made on first use and kept, and later drawing goes over what is already there.
Canvas& CanvasOf(int32_t index) {
    static std::unique_ptr<Canvas> canvases[2];
    static const int32_t sizes[2][2] = {{64, 64}, {1920, 1080}};
    if (!canvases[index]) canvases[index] = std::make_unique<Canvas>(sizes[index][0], sizes[index][1]);
    return *canvases[index];
}

// The two colours differ in alpha alone, so blended and opaque runs of one shape can be compared
// directly.
const YColor kBlend{0x20, 0x80, 0xE0, 128};
const YColor kOpaque{0x20, 0x80, 0xE0, 255};

// Cairo wants components from 0 to 1 and not premultiplied, so an alpha of 128 becomes about
// 0.502.
void CairoColor(cairo_t* cr, const YColor& c) {
    cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

// Antialiased one-pixel lines between the pairs of ends, through the pixel centres.
template <typename Point>
void CairoLines(Canvas& c, const std::vector<Point>& ends, const YColor& color) {
    // Set on every call because the operations share one context and others leave antialiasing
    // switched off.
    cairo_set_antialias(c.cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_line_width(c.cr, 1.0);
    CairoColor(c.cr, color);
    for (size_t i = 0; i < ends.size(); i += 2) {
        // Cairo's whole coordinates lie on pixel borders, ours name pixels; the half moves pixel
        // (10, 20) to its centre at (10.5, 20.5).
        cairo_move_to(c.cr, ends[i].x + 0.5, ends[i].y + 0.5);
        cairo_line_to(c.cr, ends[i + 1].x + 0.5, ends[i + 1].y + 0.5);
        // Each line is stroked by itself, so crossings blend twice, as they do with separate Line
        // calls. One stroke for the whole path would blend them once and do less work.
        cairo_stroke(c.cr);
    }
}

// The rectangles filled whole, not antialiased.
void CairoFillRects(Canvas& c, const YColor& color) {
    cairo_set_antialias(c.cr, CAIRO_ANTIALIAS_NONE);
    CairoColor(c.cr, color);
    for (const YRect& r : c.shapes.rects) {
        // The + 1 counts the inclusive last pixel: left 4 and right 9 cover 6 columns. No half is
        // added, as a fill is bounded by pixel borders.
        cairo_rectangle(c.cr, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
        cairo_fill(c.cr);
    }
}

// One row of the comparison. Each of the two functions draws a full batch, so their times can be
// divided directly.
struct Operation {
    const char* name;
    std::function<void(Canvas&, YDrawerToYBitmap&)> ours;
    std::function<void(Canvas&)> cairo;
};

const std::vector<Operation>& Operations() {
    static const std::vector<Operation> operations = {
        {"Line (AA, opaque)",
         [](Canvas& c, YDrawerToYBitmap& d) {
             const YPen pen{kOpaque, 1, kModeAlphaBlend};
             for (size_t i = 0; i < c.shapes.lineEnds.size(); i += 2) d.Line(c.shapes.lineEnds[i], c.shapes.lineEnds[i + 1], pen);
         },
         [](Canvas& c) { CairoLines(c, c.shapes.lineEnds, kOpaque); }},
        {"LineF (AA, blended)",
         [](Canvas& c, YDrawerToYBitmap& d) {
             const YPen pen{kBlend, 1, kModeAlphaBlend};
             for (size_t i = 0; i < c.shapes.lineEndsF.size(); i += 2) d.LineF(c.shapes.lineEndsF[i], c.shapes.lineEndsF[i + 1], pen);
         },
         [](Canvas& c) { CairoLines(c, c.shapes.lineEndsF, kBlend); }},
        {"Rectangle outline",
         [](Canvas& c, YDrawerToYBitmap& d) {
             // Loops over copies, so the stored rectangles stay the same for cairo and for the
             // next call.
             for (YRect r : c.shapes.rects) d.Rectangle(r, kBlend, kModeAlphaBlend);
         },
         [](Canvas& c) {
             cairo_set_antialias(c.cr, CAIRO_ANTIALIAS_NONE);
             cairo_set_line_width(c.cr, 1.0);
             CairoColor(c.cr, kBlend);
             for (const YRect& r : c.shapes.rects) {
                 // The outline runs through the centres of the border pixels, so no 1 is added to
                 // the size: left 4 and right 9 give a path from 4.5 to 9.5, whose one-pixel line
                 // covers columns 4 to 9.
                 cairo_rectangle(c.cr, r.left + 0.5, r.top + 0.5, r.right - r.left, r.bottom - r.top);
                 cairo_stroke(c.cr);
             }
         }},
        {"FillRectangle (blended)",
         [](Canvas& c, YDrawerToYBitmap& d) {
             for (YRect r : c.shapes.rects) d.FillRectangle(r, kBlend, kModeAlphaBlend);
         },
         [](Canvas& c) { CairoFillRects(c, kBlend); }},
        {"FillRectangle (opaque)",
         [](Canvas& c, YDrawerToYBitmap& d) {
             // Same mode as the blended case; only the alpha of 255 differs, so this shows what
             // the drawer makes of an opaque colour.
             for (YRect r : c.shapes.rects) d.FillRectangle(r, kOpaque, kModeAlphaBlend);
         },
         [](Canvas& c) { CairoFillRects(c, kOpaque); }},
        {"FillPolygon (blended)",
         [](Canvas& c, YDrawerToYBitmap& d) {
             for (const YPointArray& p : c.shapes.polygons) d.FillPolygon(p, kBlend, kModeAlphaBlend, YPoint{});
         },
         [](Canvas& c) {
             cairo_set_antialias(c.cr, CAIRO_ANTIALIAS_NONE);
             // The rule stays set in the shared context. The triangle case needs no rule of its
             // own, because three corners can't overlap themselves.
             cairo_set_fill_rule(c.cr, CAIRO_FILL_RULE_WINDING);
             CairoColor(c.cr, kBlend);
             for (const YPointArray& p : c.shapes.polygons) {
                 // Reads the first point without a check; the stars have at least 5.
                 cairo_move_to(c.cr, p[0].x + 0.5, p[0].y + 0.5);
                 for (int32_t i = 1; i < p.GetCount(); ++i) cairo_line_to(c.cr, p[i].x + 0.5, p[i].y + 0.5);
                 cairo_close_path(c.cr);
                 cairo_fill(c.cr);
             }
         }},
        {"FillTriangle (blended)",
         [](Canvas& c, YDrawerToYBitmap& d) {
             const std::vector<YPoint>& t = c.shapes.triangles;
             for (size_t i = 0; i < t.size(); i += 3) d.FillTriangle(t[i], t[i + 1], t[i + 2], &kBlend, kModeAlphaBlend);
         },
         [](Canvas& c) {
             cairo_set_antialias(c.cr, CAIRO_ANTIALIAS_NONE);
             CairoColor(c.cr, kBlend);
             const std::vector<YPoint>& t = c.shapes.triangles;
             for (size_t i = 0; i < t.size(); i += 3) {
                 cairo_move_to(c.cr, t[i].x + 0.5, t[i].y + 0.5);
                 cairo_line_to(c.cr, t[i + 1].x + 0.5, t[i + 1].y + 0.5);
                 cairo_line_to(c.cr, t[i + 2].x + 0.5, t[i + 2].y + 0.5);
                 cairo_close_path(c.cr);
                 cairo_fill(c.cr);
             }
         }},
    };
    return operations;
}

// Ours alone in the usual table, per operation and size.
void BM_Shapes(benchmark::State& state) {
    // The arguments come as AllShapes gives them: operation first, size second.
    Canvas& c = CanvasOf(static_cast<int32_t>(state.range(1)));
    const Operation& op = Operations()[static_cast<size_t>(state.range(0))];
    YDrawerToYBitmap drawer(&c.bitmap);
    for (auto _ : state) op.ours(c, drawer);
    // An iteration draws a whole batch, so 1000 iterations in half a second are 64,000 shapes, or
    // 128,000 per second.
    state.counters["shapes/s"] = benchmark::Counter(static_cast<double>(kBatch) * state.iterations(), benchmark::Counter::kIsRate);
    state.SetLabel(op.name);
}
void AllShapes(benchmark::internal::Benchmark* b) {
    // Runs during static initialisation. Operations() builds its list on first call, so it is
    // ready here whatever the order of the other statics. Seven operations at two sizes make 14
    // runs.
    for (int64_t size : {0, 1})
        for (int64_t op = 0; op < static_cast<int64_t>(Operations().size()); ++op) b->Args({op, size});
}
BENCHMARK(BM_Shapes)->Apply(AllShapes)->MinTime(0.05);


const bool kSummary = bench::AddSummary([](const bench::Runs&) {
    std::printf("\nLines and shapes beside cairo image surfaces (%d shapes per batch; ratio = cairo time / our time,"
                " above 1 we are faster)\n", kBatch);
    std::printf("%-26s %-10s %14s %14s %7s\n", "operation", "size", "ours shapes/s", "cairo shapes/s", "ratio");
    for (int32_t index = 0; index < 2; ++index) {
        Canvas& c = CanvasOf(index);
        YDrawerToYBitmap drawer(&c.bitmap);
        char size[32];
        std::snprintf(size, sizeof size, "%dx%d", c.width, c.height);
        for (const Operation& op : Operations()) {
            const softbench::PairedTimes t = softbench::TimePair([&] { op.ours(c, drawer); }, [&] {
                op.cairo(c);
                // Makes cairo finish any drawing it still holds back, so that the work is counted
                // in the call that asked for it.
                cairo_surface_flush(c.surface);
            });
            // Times are per batch: 0.1 ms for 64 shapes prints as 640,000 per second. The ratio is
            // the median of the rounds, while the rates come from mean times, so dividing the two
            // columns may give a slightly different figure.
            std::printf("%-26s %-10s %14.0f %14.0f %7.2f\n", op.name, size, kBatch / t.ours, kBatch / t.theirs,
                        t.ratio);
        }
    }
});

} // namespace
