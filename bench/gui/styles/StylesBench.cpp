// Styles: loading a style file beside the Python imaging library decoding the same images (each
// timed inside its own process), building a DPI copy at 150 %, and repainting a 1080p gallery of
// element images beside cairo painting the same nine-slice pictures with surface patterns. The
// pairs alternate, five rounds, and the summary prints the median ratio and its spread.

#include "gui/softdraw/PairedTiming.h"
#include "support/BenchSupport.h"

#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/style/YTexturedStyle.h"
#include "resources/YResourceLibrary.h"
#include "xml/YXMLItem.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Measures the textured style in three ways: loading it, copying it for 150 % and painting it.
// LoadStyle serves all three, and the gallery's cells are painted by PaintOurs and, from converted
// pictures, by PaintCairo. Cells and pictures are parallel lists, so index i must mean the same
// cell in both. The cells hold pointers obtained from the style, which therefore has to outlive
// them. The registered benchmarks report through the benchmark library, while the summary at the
// end takes its own timings and ignores the runs handed to it.
const std::string kFolder = std::string(KW_SOURCE_DIR) + "/data/styles";

// Every data folder of the program in a private place, so the font cache never lands in a home.
const bool kFolders = [] {
    // Runs during static initialisation, so the variables are set before main starts a benchmark.
    // The last argument of setenv is 1, which replaces values inherited from the shell.
    const auto root = std::filesystem::temp_directory_path() / "kw-styles-bench";
    for (const char* sub : {"user", "common", "home"}) std::filesystem::create_directories(root / sub);
    ::setenv("KW_USER_DATA_DIR", (root / "user").c_str(), 1);
    ::setenv("KW_COMMON_DATA_DIR", (root / "common").c_str(), 1);
    ::setenv("KW_HOME_DIR", (root / "home").c_str(), 1);
    return true;
}();

// The folder, the name and the resize factor are set before ReadDefinition runs. Each call builds
// a new object that the caller owns, so calling it in a loop repeats the load.
std::unique_ptr<YTexturedStyle> LoadStyle(const char* name, double resize = 1.0) {
    auto style = std::make_unique<YTexturedStyle>();
    style->styleFolder = YString::FromCString(kFolder.c_str());
    YXMLItem settings;
    YVariant v;
    v.SetText(YString::FromCString(name));
    settings.SetAttribute(YHashedString("Style"), v);
    v.SetDouble(resize);
    settings.SetAttribute(YHashedString("Resize"), v);
    style->ApplySettings(settings);
    style->ReadDefinition(nullptr);
    return style;
}

// The Python imaging library's seconds per pass over the style's images, in its own process.
double AnchorDecodeSeconds(const char* name) {
    const std::string command = std::string(KW_PYTHON) + " " + KW_SOURCE_DIR + "/tools/bench_styles.py decode " +
                                kFolder + "/" + name + ".ystyle 5";
    FILE* pipe = popen(command.c_str(), "r");
    // No pipe, or output that does not begin with a number, gives 0. In the summary that makes the
    // round's ratio 0, which pulls the median down instead of stopping the run.
    if (!pipe) return 0;
    double seconds = 0;
    if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = 0;
    // pclose also waits for the child to end, so the next timing of our side does not share the
    // machine with a Python process still shutting down.
    pclose(pipe);
    return seconds;
}

// --- The gallery: 1920 x 1080 of element cells, every element row and state ---

struct Cell {
    // Not owned: it comes from the style that GalleryCells was given.
    const YStyleElementStates* states;
    YRect rect;
    uint8_t state;
};

// Lays out cells of 120 x 40 with 4 pixels between them. x runs from 4 to 1740 in steps of 124,
// which is 15 columns, and y from 4 to 1016 in steps of 44, which is 24 rows: 360 cells.
std::vector<Cell> GalleryCells(YTexturedStyle& style) {
    std::vector<Cell> cells;
    const uint8_t states[] = {1, 3, 5, 13, 0};
    int32_t index = 0;
    for (int32_t y = 4; y + 40 <= 1080; y += 44)
        for (int32_t x = 4; x + 120 <= 1920; x += 124, ++index) {
            // Codes run from 2 to 24 and 7 is replaced by 8, so 8 comes up twice in a cycle.
            // Because 23 and 5 share no factor, 115 consecutive cells pair every remaining code
            // with every state; 360 cells go through that cycle three times and a little more.
            int32_t code = 2 + index % 23;
            if (code == 7) code = 8;
            // Rectangle edges are inclusive: x + 119 is the last column of a cell 120 wide.
            cells.push_back({style.GetElementEntry(code).states, {x, y, x + 119, y + 39}, states[index % 5]});
        }
    return cells;
}

void PaintOurs(std::vector<Cell>& cells, YBitmap& target) {
    // The drawer is made anew for each pass, so its set-up belongs to the timed work. The bitmap
    // is not cleared between passes, and PaintCairo does not clear its surface either.
    YDrawerToYBitmap drawer(&target, false);
    for (const Cell& cell : cells) cell.states->Paint(nullptr, drawer, cell.rect, cell.state, true);
}

// The same pictures for cairo: premultiplied ARGB surfaces of the variants' bitmaps.
struct CairoPicture {
    cairo_surface_t* surface = nullptr;
    int32_t width = 0, height = 0, hCorner = 0, vCorner = 0;
    bool tiled = false;
    uint8_t alpha = 255;
};

cairo_surface_t* ToCairo(const YBitmap& bitmap) {
    // The caller owns the returned surface and must destroy it.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.GetWidth(), bitmap.GetHeight());
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y) {
        // Rows are found through the stride, which cairo chooses and which may be larger than four
        // bytes times the width.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x) {
            const YColor c = bitmap.PixelAt(x, y);
            const uint32_t a = c.alpha;
            // Cairo's ARGB32 holds colours already multiplied by alpha, in one native 32-bit word.
            // Red 200 at alpha 128 is stored as 200 * 128 / 255 = 100; at alpha 255 the colour
            // stays as it was.
            row[x] = a << 24 | (c.red * a / 255) << 16 | (c.green * a / 255) << 8 | (c.blue * a / 255);
        }
    }
    // Cairo must be told that the pixels were written behind its back, or it may go on using what
    // it had cached.
    cairo_surface_mark_dirty(surface);
    return surface;
}

std::vector<CairoPicture> CairoPictures(const std::vector<Cell>& cells) {
    std::vector<CairoPicture> pictures;
    for (const Cell& cell : cells) {
        CairoPicture picture;
        const YStyleImage& image = cell.states->ChooseImage(cell.state);
        picture.alpha = cell.states->ChooseAlpha(cell.state);
        // Without a variant the surface stays null, but the entry is still added below, so the
        // list keeps step with the cells.
        if (!image.variants.empty()) {
            const YStyleImageVariant& variant = *image.variants.front();
            picture.surface = ToCairo(variant.bitmap);
            picture.width = variant.bitmap.GetWidth();
            picture.height = variant.bitmap.GetHeight();
            // The clamp leaves at least one pixel between the two corners: a picture 10 wide
            // allows corners of at most 4 and a middle of 2, one 9 wide allows 4 and a middle of
            // 1.
            picture.hCorner = std::clamp(variant.placement.hCorner, 0, (picture.width - 1) / 2);
            picture.vCorner = std::clamp(variant.placement.vCorner, 0, (picture.height - 1) / 2);
            picture.tiled = variant.placement.fill == 3;
        }
        pictures.push_back(picture);
    }
    return pictures;
}

// One part of a nine-slice: the source part scaled into the target part, through a surface pattern.
void CairoPart(cairo_t* cr, cairo_surface_t* surface, double sx, double sy, double sw, double sh, double tx, double ty,
               double tw, double th, double alpha, bool tiled) {
    // Empty parts are normal here: a corner size of 0 gives them, and a target narrower than its
    // two corners gives a negative middle. They must stop before the division by tw and th, and
    // before cairo gets a matrix it cannot invert, which would put the pattern into an error
    // state.
    if (tw <= 0 || th <= 0 || sw <= 0 || sh <= 0) return;
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_matrix_t matrix;
    if (tiled) {
        // A pattern matrix maps target positions to picture positions, so moving by -tx, -ty puts
        // the picture's first pixel at the part's corner. From there the picture repeats at its
        // own size; the source rectangle plays no further role.
        cairo_matrix_init_translate(&matrix, -tx, -ty);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    } else {
        // Cairo applies the last call first: move the target corner to 0, scale to source size,
        // then move to the source corner. With tx 10, tw 100, sx 4 and sw 2, target position 60
        // becomes 50 * 0.02 + 4 = 5, the middle of the source part.
        cairo_matrix_init_translate(&matrix, sx, sy);
        cairo_matrix_scale(&matrix, sw / tw, sh / th);
        cairo_matrix_translate(&matrix, -tx, -ty);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    }
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    // A clip can only shrink until the state is restored, so without this pair the next part would
    // be cut to the overlap with this one.
    cairo_save(cr);
    cairo_rectangle(cr, tx, ty, tw, th);
    cairo_clip(cr);
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    // The context took its own reference in cairo_set_source; this gives up the one from creation.
    cairo_pattern_destroy(pattern);
}

void PaintCairo(const std::vector<Cell>& cells, const std::vector<CairoPicture>& pictures, cairo_t* cr) {
    for (size_t i = 0; i < cells.size(); ++i) {
        const CairoPicture& p = pictures[i];
        if (!p.surface) continue;
        const YRect& r = cells[i].rect;
        const double alpha = p.alpha / 255.0;
        // The + 1 turns inclusive edges into sizes: left 4 and right 123 give a width of 120.
        const double x = r.left, y = r.top, w = r.right - r.left + 1, h = r.bottom - r.top + 1;
        if (p.tiled) {
            CairoPart(cr, p.surface, 0, 0, p.width, p.height, x, y, w, h, alpha, true);
            continue;
        }
        const double hc = p.hCorner, vc = p.vCorner;
        // Index 0 is the left or top corner, 1 the stretched middle, 2 the far corner. For a
        // picture 20 wide with corners of 6 in a cell at x 4, 120 wide, the source starts are 0,
        // 6, 14 with widths 6, 8, 6, and the target starts are 4, 10, 118 with widths 6, 108, 6.
        const double sx[3] = {0, hc, p.width - hc}, sw[3] = {hc, p.width - 2 * hc, hc};
        const double sy[3] = {0, vc, p.height - vc}, sh[3] = {vc, p.height - 2 * vc, vc};
        const double tx[3] = {x, x + hc, x + w - hc}, tw[3] = {hc, w - 2 * hc, hc};
        const double ty[3] = {y, y + vc, y + h - vc}, th[3] = {vc, h - 2 * vc, vc};
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                CairoPart(cr, p.surface, sx[column], sy[row], sw[column], sh[row], tx[column], ty[row], tw[column],
                          th[row], alpha, false);
    }
}

void BM_LoadStyle(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(LoadStyle("Charcoal").get());
}
BENCHMARK(BM_LoadStyle)->Unit(benchmark::kMillisecond);

void BM_DpiCopy150(benchmark::State& state) {
    for (auto _ : state) {
        // Each iteration copies a freshly loaded master, so nothing a style might keep from an
        // earlier copy can shorten the time. Loading and destroying the master are left out of it.
        state.PauseTiming();
        auto master = LoadStyle("Charcoal");
        state.ResumeTiming();
        benchmark::DoNotOptimize(master->GetScaledStyleFor(1.5));
        state.PauseTiming();
        master.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DpiCopy150)->Unit(benchmark::kMillisecond);

void BM_GalleryRepaint1080p(benchmark::State& state) {
    auto style = LoadStyle("Charcoal");
    std::vector<Cell> cells = GalleryCells(*style);
    YBitmap target(1920, 1080);
    for (auto _ : state) {
        PaintOurs(cells, target);
        benchmark::DoNotOptimize(target.GetPixels());
    }
}
BENCHMARK(BM_GalleryRepaint1080p)->Unit(benchmark::kMillisecond);

double Median(std::vector<double> values) {
    // The list is passed by value because nth_element reorders it. It must not be empty; five
    // values give the third smallest, and an even count gives the upper of the two middle ones.
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void PrintRatio(const char* what, const std::vector<double>& ratios, double ours, double theirs, const char* goal,
                bool met) {
    // Takes times in seconds and prints milliseconds. The ratio is the median of the rounds'
    // ratios, which need not equal the quotient of the two median times printed beside it.
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("  %-34s ours %9.3f ms  anchor %9.3f ms  ratio %5.2f (spread %.2f to %.2f)  goal %s%s\n", what,
                ours * 1e3, theirs * 1e3, Median(ratios), *low, *high, goal, met ? "" : "  (missed)");
}

const bool kSummary = bench::AddSummary([](const bench::Runs&) {
    std::printf("\nStyles beside their anchors (five alternating rounds; ratio = anchor time / ours)\n");
    {
        std::vector<double> ratios, ours, theirs;
        for (int round = 0; round < 5; ++round) {
            // Our side and the anchor take turns within a round, so a slow change in the machine's
            // speed touches both halves of a ratio.
            const double a = softbench::SecondsPerCall([] { LoadStyle("Charcoal"); }, 3, 64);
            const double b = AnchorDecodeSeconds("Charcoal");
            ours.push_back(a);
            theirs.push_back(b);
            ratios.push_back(b / a);
        }
        PrintRatio("load Charcoal / PIL decode", ratios, Median(ours), Median(theirs), "faster (> 1)",
                   Median(ratios) > 1);
    }
    {
        std::vector<double> copies;
        for (int round = 0; round < 5; ++round) {
            // Loading happens before the clock starts, and each round gets its own master.
            auto master = LoadStyle("Charcoal");
            const auto start = std::chrono::steady_clock::now();
            master->GetScaledStyleFor(1.5);
            copies.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        const auto [low, high] = std::minmax_element(copies.begin(), copies.end());
        std::printf("  %-34s %9.3f ms (spread %.3f to %.3f ms)\n", "DPI copy at 150 %", Median(copies) * 1e3,
                    *low * 1e3, *high * 1e3);
    }
    {
        auto style = LoadStyle("Charcoal");
        std::vector<Cell> cells = GalleryCells(*style);
        // Converting the pictures stays outside the timings, so cairo is measured on painting
        // alone.
        std::vector<CairoPicture> pictures = CairoPictures(cells);
        YBitmap target(1920, 1080);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1920, 1080);
        cairo_t* cr = cairo_create(surface);
        // These two times are what the line prints; the ratio comes from the separate rounds
        // below.
        const softbench::PairedTimes times =
            softbench::TimePair([&] { PaintOurs(cells, target); }, [&] { PaintCairo(cells, pictures, cr); }, 256);
        std::vector<double> ratios;
        for (int round = 0; round < 5; ++round) {
            const double a = softbench::SecondsPerCall([&] { PaintOurs(cells, target); }, 3, 256);
            const double b = softbench::SecondsPerCall([&] { PaintCairo(cells, pictures, cr); }, 3, 256);
            ratios.push_back(b / a);
        }
        PrintRatio("1080p gallery repaint / cairo", ratios, times.ours, times.theirs, "at least as fast (>= 1)",
                   Median(ratios) >= 1);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        // The pictures own their surfaces but have no destructor, so they are released by hand;
        // entries without a variant hold null.
        for (CairoPicture& p : pictures)
            if (p.surface) cairo_surface_destroy(p.surface);
    }
});

} // namespace
