// A window's worth of control pictures blended into it, as a full repaint of a window of many
// controls puts down its laid-out element pictures: translucent pictures (every 16-pixel vector
// part-transparent) of a few control sizes, each blitted over a 2,608 x 1,080 window once per
// place, in Mpixels per second. "Hot" blends the same picture into one place again and again, so the
// window's pixels stay in the nearest cache: the gap between the two is what the window's memory
// costs the blend. "After put" paints the window's opaque background pattern over the whole window
// (and then the panels' pictures) right after another thread has read the window, as the display
// server's put of the frame before does.

#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int32_t kWindowWidth = 2608;
constexpr int32_t kWindowHeight = 1080;

struct Picture {
    int32_t width, height;
};
// A button's, a check box's and a panel's picture sizes.
constexpr Picture kPictures[] = {{48, 24}, {52, 15}, {104, 262}};

struct BlendScene {
    BlendScene()
        : window(kWindowWidth, kWindowHeight), tile(64, 64), screen(size_t{kWindowWidth} * kWindowHeight) {
        std::mt19937 random(11);
        const int64_t count = int64_t{kWindowWidth} * kWindowHeight;
        for (int64_t i = 0; i < count; ++i) window.GetPixels()[i] = YColor::FromArgb(random() | 0xFF000000u);
        for (const Picture& p : kPictures) {
            auto picture = std::make_unique<YBitmap>(p.width, p.height);
            // Alpha 1 to 254 with a few opaque pixels, as the style's pictures are.
            for (int64_t i = 0; i < int64_t{p.width} * p.height; ++i) {
                const uint32_t alpha = i % 23 == 0 ? 255u : 1u + random() % 254u;
                picture->GetPixels()[i] = YColor::FromArgb((random() & 0xFFFFFFu) | (alpha << 24));
            }
            pictures.push_back(std::move(picture));
        }
        for (int32_t i = 0; i < 64 * 64; ++i) tile.GetPixels()[i] = YColor::FromArgb(random() | 0xFF000000u);
    }
    // The window as the display server takes it, on a thread of its own: afterwards the window's
    // pixels are in the other processor's cache and the shared one, as after a frame's put.
    void Put() {
        std::thread server(
            [this] { std::memcpy(screen.data(), window.GetPixels(), screen.size() * sizeof(YColor)); });
        server.join();
    }
    YBitmap window;
    YBitmap tile;
    std::vector<YColor> screen;
    std::vector<std::unique_ptr<YBitmap>> pictures;
};

BlendScene& Scene() {
    static BlendScene scene;
    return scene;
}

void ReportPixelRate(benchmark::State& state, double pixels) {
    state.counters["Mpix/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsRate);
}

// Puts the window, untimed, then paints the opaque background pattern over all of it.
void PutThenPaintBackground(benchmark::State& state, BlendScene& s, YDrawerToYBitmap& drawer) {
    state.PauseTiming();
    s.Put();
    state.ResumeTiming();
    YRect whole{0, 0, kWindowWidth - 1, kWindowHeight - 1};
    YRect tile{0, 0, 63, 63};
    drawer.PatBlt(whole, s.tile, tile, 255, kModeAlphaBlend);
}

// Every place of the window, a picture's size plus a 4-pixel gap apart.
void BM_WindowOfPictures(benchmark::State& state) {
    BlendScene& s = Scene();
    const YBitmap& picture = *s.pictures[static_cast<size_t>(state.range(0))];
    YDrawerToYBitmap drawer(&s.window);
    const int32_t w = picture.GetWidth(), h = picture.GetHeight();
    int64_t pixels = 0;
    for (auto _ : state)
        for (int32_t y = 0; y + h <= kWindowHeight; y += h + 4)
            for (int32_t x = 0; x + w <= kWindowWidth; x += w + 4) {
                drawer.BitBlt(YRect{x, y, x + w - 1, y + h - 1}, picture, YPoint{0, 0}, 255, kModeAlphaBlend);
                pixels += int64_t{w} * h;
            }
    ReportPixelRate(state, static_cast<double>(pixels));
    state.SetLabel(std::to_string(w) + "x" + std::to_string(h));
}
BENCHMARK(BM_WindowOfPictures)->DenseRange(0, 2)->MinTime(0.2);

void BM_OnePlaceHot(benchmark::State& state) {
    BlendScene& s = Scene();
    const YBitmap& picture = *s.pictures[static_cast<size_t>(state.range(0))];
    YDrawerToYBitmap drawer(&s.window);
    const int32_t w = picture.GetWidth(), h = picture.GetHeight();
    for (auto _ : state)
        drawer.BitBlt(YRect{100, 100, 100 + w - 1, 100 + h - 1}, picture, YPoint{0, 0}, 255, kModeAlphaBlend);
    ReportPixelRate(state, static_cast<double>(w) * h * static_cast<double>(state.iterations()));
    state.SetLabel(std::to_string(w) + "x" + std::to_string(h));
}
BENCHMARK(BM_OnePlaceHot)->DenseRange(0, 2)->MinTime(0.2);

// The window's opaque background pattern over the whole window, after the window was put.
void BM_BackgroundAfterPut(benchmark::State& state) {
    BlendScene& s = Scene();
    YDrawerToYBitmap drawer(&s.window);
    for (auto _ : state) PutThenPaintBackground(state, s, drawer);
    ReportPixelRate(state, double{kWindowWidth} * kWindowHeight * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BackgroundAfterPut)->MinTime(0.3)->Unit(benchmark::kMicrosecond);

// The panels' pictures over the whole window after the background, after the window was put.
void BM_BackgroundAndPanelsAfterPut(benchmark::State& state) {
    BlendScene& s = Scene();
    YDrawerToYBitmap drawer(&s.window);
    const YBitmap& panel = *s.pictures[2];
    const int32_t w = panel.GetWidth(), h = panel.GetHeight();
    for (auto _ : state) {
        PutThenPaintBackground(state, s, drawer);
        for (int32_t y = 0; y + h <= kWindowHeight; y += h + 4)
            for (int32_t x = 0; x + w <= kWindowWidth; x += w + 4)
                drawer.BitBlt(YRect{x, y, x + w - 1, y + h - 1}, panel, YPoint{0, 0}, 255, kModeAlphaBlend);
    }
}
BENCHMARK(BM_BackgroundAndPanelsAfterPut)->MinTime(0.3)->Unit(benchmark::kMicrosecond);

} // namespace
