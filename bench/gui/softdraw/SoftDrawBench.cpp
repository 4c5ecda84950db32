// The software drawer's blits in million pixels per second, per operation and drawing mode at 64 x 64
// (a tile painted into a 1920 x 1080 window, as a control paints, so that rows lie a window's width
// apart and no two rows join into one run) and 1920 x 1080 (the whole window), and beside pixman doing the same operation in the same run: OVER for AlphaBlend,
// ADD for Add, SRC for Copy, a solid fill for a one-pixel pattern (OVER of the pattern's own
// translucent colour where it blends), OVER of a solid colour through an a8 mask for the alpha-mask
// blit, nearest and bilinear scaling, and a bilinear turn. pixman works on premultiplied pixels and
// AlphaBlend on straight ones, so the pairs do the same work, not the same arithmetic; pixman's
// premultiplied sources start as far from a cache line as ours. The ratios are
// pixman's time over ours (above 1, ours is faster), the median of alternating batches so that both
// meet the same load on a shared machine.

#include "../../support/BenchSupport.h"
#include "PairedTiming.h"
#include "gui/drawing/raster/YAlphaMask.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/blits/BlitKernels.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct Size {
    int32_t width, height;
};
constexpr Size kSizes[] = {{64, 64}, {1920, 1080}};
constexpr Size kWindow{1920, 1080};

// Pixels that start as far past a 64-byte boundary as another picture's do, so that pixman's copy of
// a source is read with the alignment ours has: a vector that straddles two cache lines costs more.
struct AlignedLike {
    void Resize(size_t count, const void* like) {
        storage = std::make_unique<uint8_t[]>(count * 4 + 64);
        const auto base = reinterpret_cast<uintptr_t>(storage.get());
        const uintptr_t offset = reinterpret_cast<uintptr_t>(like) % 64;
        pixels = reinterpret_cast<YColor*>(base + (offset + 64 - base % 64) % 64);
    }
    YColor& operator[](size_t i) { return pixels[i]; }
    YColor* data() { return pixels; }

    std::unique_ptr<uint8_t[]> storage;
    YColor* pixels = nullptr;
};

// Pictures of one size: a window-sized target with the blits' area in its middle (the whole of it
// at window size), a half-size and a full-size source with varied alpha, a mask.
struct Scene {
    explicit Scene(Size size)
        : size(size), at{(kWindow.width - size.width) / 2, (kWindow.height - size.height) / 2},
          target(kWindow.width, kWindow.height), source(size.width, size.height),
          half(size.width / 2, size.height / 2) {
        std::mt19937 random(7);
        for (YBitmap* bitmap : {&target, &source, &half}) {
            const int64_t count = int64_t{bitmap->GetWidth()} * bitmap->GetHeight();
            for (int64_t i = 0; i < count; ++i) bitmap->GetPixels()[i] = YColor::FromArgb(random() | 0x40000000u);
        }
        mask.SetSize(YSize{size.width, size.height});
        for (int64_t i = 0; i < int64_t{size.width} * size.height; ++i) mask.GetBytes()[i] = static_cast<uint8_t>(random());
        // The premultiplied copies pixman reads are made once, outside the timing, aligned as ours.
        for (YBitmap* bitmap : {&source, &half}) {
            const int64_t count = int64_t{bitmap->GetWidth()} * bitmap->GetHeight();
            auto& out = bitmap == &source ? premultiplied : premultipliedHalf;
            out.Resize(static_cast<size_t>(count), bitmap->GetPixels());
            for (int64_t i = 0; i < count; ++i) {
                const YColor& c = bitmap->GetPixels()[i];
                out[static_cast<size_t>(i)] = YColor{static_cast<uint8_t>(c.blue * c.alpha / 255),
                                                     static_cast<uint8_t>(c.green * c.alpha / 255),
                                                     static_cast<uint8_t>(c.red * c.alpha / 255), c.alpha};
            }
        }
        pixTarget = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWindow.width, kWindow.height,
                                             reinterpret_cast<uint32_t*>(target.GetPixels()), kWindow.width * 4);
        pixSource = pixman_image_create_bits(PIXMAN_a8r8g8b8, size.width, size.height,
                                             reinterpret_cast<uint32_t*>(premultiplied.data()), size.width * 4);
        pixHalf = pixman_image_create_bits(PIXMAN_a8r8g8b8, half.GetWidth(), half.GetHeight(),
                                           reinterpret_cast<uint32_t*>(premultipliedHalf.data()), half.GetWidth() * 4);
        pixMask = pixman_image_create_bits(PIXMAN_a8, size.width, size.height,
                                           reinterpret_cast<uint32_t*>(mask.GetBytes()), size.width);
        const pixman_color_t solid{0x2000, 0x8000, 0xE000, 0xFFFF};
        pixSolid = pixman_image_create_solid_fill(&solid);
        // The one-pixel pattern's own colour, translucent as it is, for the blended fill: an opaque
        // colour would let pixman store instead of blend.
        const YColor& c = premultiplied[0];
        const pixman_color_t pattern{static_cast<uint16_t>(c.red * 257), static_cast<uint16_t>(c.green * 257),
                                     static_cast<uint16_t>(c.blue * 257), static_cast<uint16_t>(c.alpha * 257)};
        pixPatternSolid = pixman_image_create_solid_fill(&pattern);
    }
    ~Scene() {
        for (pixman_image_t* image : {pixTarget, pixSource, pixHalf, pixMask, pixSolid, pixPatternSolid})
            pixman_image_unref(image);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    YRect Whole() const { return YRect{at.x, at.y, at.x + size.width - 1, at.y + size.height - 1}; }
    YRect HalfRect() const { return YRect{0, 0, half.GetWidth() - 1, half.GetHeight() - 1}; }
    int64_t Pixels() const { return int64_t{size.width} * size.height; }

    Size size;
    YPoint at; // the blits' top left corner in the target
    YBitmap target, source, half;
    YAlphaMask mask;
    AlignedLike premultiplied, premultipliedHalf;
    pixman_image_t *pixTarget, *pixSource, *pixHalf, *pixMask, *pixSolid, *pixPatternSolid;
};

Scene& SceneOf(int32_t index) {
    static std::unique_ptr<Scene> scenes[2];
    if (!scenes[index]) scenes[index] = std::make_unique<Scene>(kSizes[index]);
    return *scenes[index];
}

// pixman scaling of the half-size source over the whole target, with a filter and a turn.
void PixmanTransformed(Scene& s, pixman_op_t op, pixman_filter_t filter, double angle) {
    pixman_transform_t transform;
    pixman_transform_init_identity(&transform);
    const double cx = s.size.width / 2.0, cy = s.size.height / 2.0;
    pixman_transform_translate(&transform, nullptr, pixman_double_to_fixed(-cx), pixman_double_to_fixed(-cy));
    if (angle != 0.0)
        pixman_transform_rotate(&transform, nullptr, pixman_double_to_fixed(std::cos(angle)),
                                pixman_double_to_fixed(std::sin(angle)));
    pixman_transform_scale(&transform, nullptr, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_transform_translate(&transform, nullptr, pixman_double_to_fixed(cx / 2), pixman_double_to_fixed(cy / 2));
    pixman_image_set_transform(s.pixHalf, &transform);
    pixman_image_set_filter(s.pixHalf, filter, nullptr, 0);
    pixman_image_composite32(op, s.pixHalf, nullptr, s.pixTarget, 0, 0, 0, 0, s.at.x, s.at.y, s.size.width, s.size.height);
    pixman_image_set_transform(s.pixHalf, nullptr);
}

// One operation of ours and, where pixman has it, pixman's.
struct Operation {
    const char* name;
    int32_t mode;
    std::function<void(Scene&, YDrawerToYBitmap&)> ours;
    std::function<void(Scene&)> pixman;
};

const std::vector<Operation>& Operations() {
    static const std::vector<Operation> operations = {
        {"BitBlt", kModeAlphaBlend,
         [](Scene& s, YDrawerToYBitmap& d) { d.BitBlt(s.Whole(), s.source, YPoint{0, 0}, 255, kModeAlphaBlend); },
         [](Scene& s) { pixman_image_composite32(PIXMAN_OP_OVER, s.pixSource, nullptr, s.pixTarget, 0, 0, 0, 0, s.at.x, s.at.y, s.size.width, s.size.height); }},
        {"BitBlt", kModeAdd,
         [](Scene& s, YDrawerToYBitmap& d) { d.BitBlt(s.Whole(), s.source, YPoint{0, 0}, 255, kModeAdd); },
         [](Scene& s) { pixman_image_composite32(PIXMAN_OP_ADD, s.pixSource, nullptr, s.pixTarget, 0, 0, 0, 0, s.at.x, s.at.y, s.size.width, s.size.height); }},
        {"BitBlt", kModeCopy,
         [](Scene& s, YDrawerToYBitmap& d) { d.BitBlt(s.Whole(), s.source, YPoint{0, 0}, 255, kModeCopy); },
         [](Scene& s) { pixman_image_composite32(PIXMAN_OP_SRC, s.pixSource, nullptr, s.pixTarget, 0, 0, 0, 0, s.at.x, s.at.y, s.size.width, s.size.height); }},
        {"PatBlt 1x1 (solid fill)", kModeCopy,
         [](Scene& s, YDrawerToYBitmap& d) { YRect r = s.Whole(), t{0, 0, 0, 0}; d.PatBlt(r, s.source, t, 255, kModeCopy); },
         [](Scene& s) { pixman_image_composite32(PIXMAN_OP_SRC, s.pixSolid, nullptr, s.pixTarget, 0, 0, 0, 0, s.at.x, s.at.y, s.size.width, s.size.height); }},
        {"PatBlt 1x1 (solid fill)", kModeAlphaBlend,
         [](Scene& s, YDrawerToYBitmap& d) { YRect r = s.Whole(), t{0, 0, 0, 0}; d.PatBlt(r, s.source, t, 255, kModeAlphaBlend); },
         [](Scene& s) { pixman_image_composite32(PIXMAN_OP_OVER, s.pixPatternSolid, nullptr, s.pixTarget, 0, 0, 0, 0, s.at.x, s.at.y, s.size.width, s.size.height); }},
        {"AlphaMask (a8 mask)", kModeAlphaBlend,
         [](Scene& s, YDrawerToYBitmap& d) { d.AlphaMask(s.Whole(), s.mask, YPoint{0, 0}, YColor{0x20, 0x80, 0xE0, 255}, kModeAlphaBlend); },
         [](Scene& s) { pixman_image_composite32(PIXMAN_OP_OVER, s.pixSolid, s.pixMask, s.pixTarget, 0, 0, 0, 0, s.at.x, s.at.y, s.size.width, s.size.height); }},
        {"AlphaMask (a8 mask)", kModeAdd,
         [](Scene& s, YDrawerToYBitmap& d) { d.AlphaMask(s.Whole(), s.mask, YPoint{0, 0}, YColor{0x20, 0x80, 0xE0, 255}, kModeAdd); },
         [](Scene& s) { pixman_image_composite32(PIXMAN_OP_ADD, s.pixSolid, s.pixMask, s.pixTarget, 0, 0, 0, 0, s.at.x, s.at.y, s.size.width, s.size.height); }},
        {"Stretch x2 nearest", kModeCopy,
         [](Scene& s, YDrawerToYBitmap&) {
             YRect r = s.Whole();
             softdraw::StretchKernel<softdraw::OpCopy>(s.target, r, s.half, 0.0f, 0.0f, s.half.GetWidth() - 1.0f, s.half.GetHeight() - 1.0f, 255, YBitmap::kNearest);
         },
         [](Scene& s) { PixmanTransformed(s, PIXMAN_OP_SRC, PIXMAN_FILTER_NEAREST, 0.0); }},
        {"StretchBlt x2 bilinear", kModeCopy,
         [](Scene& s, YDrawerToYBitmap& d) { YRect r = s.Whole(); d.StretchBlt(r, s.half, s.HalfRect(), 255, kModeCopy); },
         [](Scene& s) { PixmanTransformed(s, PIXMAN_OP_SRC, PIXMAN_FILTER_BILINEAR, 0.0); }},
        {"StretchBlt x2 bilinear", kModeAlphaBlend,
         [](Scene& s, YDrawerToYBitmap& d) { YRect r = s.Whole(); d.StretchBlt(r, s.half, s.HalfRect(), 255, kModeAlphaBlend); },
         [](Scene& s) { PixmanTransformed(s, PIXMAN_OP_OVER, PIXMAN_FILTER_BILINEAR, 0.0); }},
        {"RotatedBlt x2 bilinear", kModeAlphaBlend,
         [](Scene& s, YDrawerToYBitmap& d) { YRect r = s.Whole(); d.RotatedBlt(r, s.half, s.HalfRect(), 0.5f, 255, kModeAlphaBlend); },
         [](Scene& s) { PixmanTransformed(s, PIXMAN_OP_OVER, PIXMAN_FILTER_BILINEAR, 0.5); }},
        {"StretchBltH x2", kModeAlphaBlend,
         [](Scene& s, YDrawerToYBitmap& d) { YRect r = s.Whole(); d.StretchBltH(r, s.half, s.HalfRect(), 255, kModeAlphaBlend); }, nullptr},
        {"StretchBltV x2", kModeAlphaBlend,
         [](Scene& s, YDrawerToYBitmap& d) { YRect r = s.Whole(); d.StretchBltV(r, s.half, s.HalfRect(), 255, kModeAlphaBlend); }, nullptr},
        {"StretchBltArc x2", kModeAlphaBlend,
         [](Scene& s, YDrawerToYBitmap& d) { YRect r = s.Whole(); d.StretchBltArc(r, s.half, s.HalfRect(), 1.0, 5.0, 255, kModeAlphaBlend); }, nullptr},
    };
    return operations;
}

// Ours per mode: BitBlt and the mask blit in each of the 26 modes.
void BM_BitBltMode(benchmark::State& state) {
    Scene& s = SceneOf(static_cast<int32_t>(state.range(1)));
    YDrawerToYBitmap drawer(&s.target);
    const int32_t mode = static_cast<int32_t>(state.range(0));
    for (auto _ : state) drawer.BitBlt(s.Whole(), s.source, YPoint{0, 0}, 200, mode);
    state.counters["Mpix/s"] = benchmark::Counter(static_cast<double>(s.Pixels()) * state.iterations() / 1e6,
                                                  benchmark::Counter::kIsRate);
    state.SetLabel(GetDrawingModeName(mode));
}
void BM_AlphaMaskMode(benchmark::State& state) {
    Scene& s = SceneOf(static_cast<int32_t>(state.range(1)));
    YDrawerToYBitmap drawer(&s.target);
    const int32_t mode = static_cast<int32_t>(state.range(0));
    for (auto _ : state) drawer.AlphaMask(s.Whole(), s.mask, YPoint{0, 0}, YColor{0x20, 0x80, 0xE0, 230}, mode);
    state.counters["Mpix/s"] = benchmark::Counter(static_cast<double>(s.Pixels()) * state.iterations() / 1e6,
                                                  benchmark::Counter::kIsRate);
    state.SetLabel(GetDrawingModeName(mode));
}
void Modes(benchmark::internal::Benchmark* b) {
    for (int64_t size : {0, 1})
        for (int64_t mode = 1; mode <= 26; ++mode) b->Args({mode, size});
}
// Ours alone per operation of the table below, for profiling one of them.
void BM_Operation(benchmark::State& state) {
    const Operation& op = Operations()[static_cast<size_t>(state.range(0))];
    Scene& s = SceneOf(static_cast<int32_t>(state.range(1)));
    YDrawerToYBitmap drawer(&s.target);
    for (auto _ : state) op.ours(s, drawer);
    state.counters["Mpix/s"] = benchmark::Counter(static_cast<double>(s.Pixels()) * state.iterations() / 1e6,
                                                  benchmark::Counter::kIsRate);
    state.SetLabel(std::string(op.name) + " " + GetDrawingModeName(op.mode));
}
void EachOperation(benchmark::internal::Benchmark* b) {
    for (int64_t size : {0, 1})
        for (int64_t index = 0; index < static_cast<int64_t>(Operations().size()); ++index) b->Args({index, size});
}
BENCHMARK(BM_Operation)->Apply(EachOperation)->MinTime(0.05);
BENCHMARK(BM_BitBltMode)->Apply(Modes)->MinTime(0.05);
BENCHMARK(BM_AlphaMaskMode)->Apply(Modes)->MinTime(0.05);


// The pairs, timed in alternating rounds.
const bool kSummary = bench::AddSummary([](const bench::Runs&) {
    std::printf("\nSoftware drawer beside pixman (Mpixels/s; ratio = pixman time / our time, above 1 we are faster)\n");
    std::printf("%-26s %-10s %-10s %10s %10s %7s %13s\n", "operation", "mode", "size", "ours", "pixman", "ratio",
                "spread");
    for (int32_t index = 0; index < 2; ++index) {
        Scene& s = SceneOf(index);
        YDrawerToYBitmap drawer(&s.target);
        for (const Operation& op : Operations()) {
            std::function<void()> pixman;
            if (op.pixman) pixman = [&] { op.pixman(s); };
            const softbench::PairedTimes t = softbench::TimePair([&] { op.ours(s, drawer); }, pixman);
            const double mp = static_cast<double>(s.Pixels()) / 1e6;
            char size[32];
            std::snprintf(size, sizeof size, "%dx%d", s.size.width, s.size.height);
            if (op.pixman) {
                std::printf("%-26s %-10s %-10s %10.1f %10.1f %7.2f %6.2f-%-6.2f\n", op.name, GetDrawingModeName(op.mode),
                            size, mp / t.ours, mp / t.theirs, t.ratio, t.lowest, t.highest);
            } else {
                std::printf("%-26s %-10s %-10s %10.1f %10s %7s\n", op.name, GetDrawingModeName(op.mode), size,
                            mp / t.ours, "-", "-");
            }
        }
    }
});

} // namespace
