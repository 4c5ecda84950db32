#pragma once

// The blit routines, each a template over the operator of a drawing mode (PixelOperators.h): they
// clip once on the rectangle and then walk rows with no per-pixel bounds test and no mode test.

#include "core/values/YRect.h"
#include "gui/drawing/raster/StretchMapping.h"
#include "gui/drawing/raster/YAlphaMask.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/blits/BlitRows.h"
#include "gui/softdraw/blits/PixelOperators.h"
#include "gui/softdraw/drawer/PaintHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace softdraw {

// Whether the run's source starts before its target and reaches into it: a pixel of the run then
// reads a source pixel that an earlier pixel of the same run has drawn.
inline bool ReadsWhatTheRunDraws(const YColor* out, const YColor* in, int32_t count) {
    const auto target = reinterpret_cast<uintptr_t>(out);
    const auto source = reinterpret_cast<uintptr_t>(in);
    return source < target && target < source + static_cast<uintptr_t>(count) * sizeof(YColor);
}

// A run of source pixels through the operator, each with a' = ((its alpha + 1) x alpha) >> 8;
// AlphaBlend and Add take whole vectors of pixels at a time, except over a source that the run
// itself draws into, which goes pixel by pixel.
template <class Op> inline void ApplyRow(YColor* out, const YColor* in, int32_t count, uint32_t alpha) {
    int32_t done = 0;
    if constexpr (std::is_same_v<Op, OpAlphaBlend> || std::is_same_v<Op, OpAdd>) {
        if (!ReadsWhatTheRunDraws(out, in, count))
            done = std::is_same_v<Op, OpAdd> ? BlitRows().addSource(out, in, count, alpha)
                                             : BlitRows().blendSource(out, in, count, alpha);
    }
    for (int32_t i = done; i < count; ++i) Op::Apply(out[i], in[i], EffectiveAlpha(in[i].alpha, alpha));
}

// Every pixel of the clipped rectangle through the operator with one colour and one a', as a
// one-pixel pattern tile draws: Copy stores one value, AlphaBlend blends whole vectors at a time.
template <class Op> void FillKernel(YBitmap& target, const YRect& dest, const YColor color, uint32_t alpha) {
    const uint32_t a = EffectiveAlpha(color.alpha, alpha);
    int32_t count = dest.right - dest.left + 1;
    int32_t bottom = dest.bottom;
    // Whole rows lie one after another: one run for all of them.
    const int64_t whole = (int64_t{dest.bottom} - dest.top + 1) * count;
    if (count == target.GetWidth() && whole <= INT32_MAX) {
        count = static_cast<int32_t>(whole);
        bottom = dest.top;
    }
    if constexpr (std::is_same_v<Op, OpCopy>) {
        YColor stored = color;
        Op::Apply(stored, color, a);
        BlitRows().fillColorRect(&target.PixelAt(dest.left, dest.top), target.GetWidth(), count,
                                 bottom - dest.top + 1, stored);
        return;
    }
    const auto& rows = BlitRows();
    for (int32_t y = dest.top; y <= bottom; ++y) {
        YColor* out = &target.PixelAt(dest.left, y);
        int32_t done = 0;
        if constexpr (std::is_same_v<Op, OpAlphaBlend>) done = rows.blendColor(out, count, color, a);
        for (int32_t x = done; x < count; ++x) Op::Apply(out[x], color, a);
    }
}

// A tile's rows laid out side by side, kept from one call to the next on a thread: a window's
// background is painted beneath each of its large children in turn, from the same tile each time.
// The tile's pixels are compared with a copy of them, which costs a fraction of laying the rows
// out again, so that a pattern changed in place is laid out anew.
struct LaidTileRows {
    std::vector<YColor> tile;
    std::vector<YColor> rows;
    std::vector<uint8_t> ready;
    // Whether every pixel of the tile row is opaque.
    std::vector<uint8_t> opaque;
    int64_t width = 0;
    int64_t height = 0;
    int64_t stride = 0;

    // Whether rows laid for a tile of this size serve rows of `span` pixels as they stand: at
    // least as wide, and not much wider (read a long stride apart, they cost more than they save).
    bool Suits(int64_t w, int64_t h, int64_t span) const {
        return w == width && h == height && span <= stride && stride <= 2 * span;
    }
    // The pixels the laid rows take.
    int64_t HeldPixels() const { return static_cast<int64_t>(rows.capacity()); }
    // Gives the rows' memory back.
    void Release() { *this = LaidTileRows{}; }

    // Ready for rows of at least `span` pixels of the pattern's tile. Rows kept much wider than
    // asked for are laid out again.
    void Prepare(const YBitmap& pattern, const YRect& from, int64_t w, int64_t h, int64_t span) {
        bool sameTile = w == width && h == height;
        const size_t rowBytes = static_cast<size_t>(w) * sizeof(YColor);
        for (int64_t r = 0; sameTile && r < h; ++r)
            sameTile = std::memcmp(&pattern.PixelAt(from.left, from.top + static_cast<int32_t>(r)), tile.data() + r * w,
                                   rowBytes) == 0;
        if (sameTile && span <= stride && stride <= 2 * span) return;
        if (!sameTile) {
            width = w;
            height = h;
            tile.resize(static_cast<size_t>(w * h));
            opaque.resize(static_cast<size_t>(h));
            for (int64_t r = 0; r < h; ++r) {
                const YColor* row = &pattern.PixelAt(from.left, from.top + static_cast<int32_t>(r));
                std::copy_n(row, w, tile.data() + r * w);
                uint8_t all = 255;
                for (int64_t x = 0; x < w; ++x) all &= row[x].alpha;
                opaque[static_cast<size_t>(r)] = all == 255 ? 1 : 0;
            }
        }
        stride = span;
        if (rows.size() < static_cast<size_t>(h * span)) rows.resize(static_cast<size_t>(h * span));
        ready.assign(static_cast<size_t>(h), 0);
    }
};

// A thread's laid rows for a few widths at once, each kept while it is used: a window's background
// goes beneath children of very different widths in turn (the whole window, a side column, a
// narrow strip), and one set of rows would be laid out again at each change of width.
class LaidTileRowSets {
public:
    // The rows for the pattern's tile over rows of `span` pixels, prepared: the set laid at a
    // width that suits them, else the one used least recently, laid anew. The sets together hold
    // at most about `budget` pixels: the others go when a new set would take them past it.
    LaidTileRows& Prepare(const YBitmap& pattern, const YRect& from, int64_t w, int64_t h, int64_t span,
                          int64_t budget) {
        size_t chosen = 0;
        bool suited = false;
        for (size_t i = 0; i < kSets && !suited; ++i)
            if (m_sets[i].Suits(w, h, span)) {
                chosen = i;
                suited = true;
            }
        if (!suited) {
            for (size_t i = 1; i < kSets; ++i)
                if (m_used[i] < m_used[chosen]) chosen = i;
            int64_t held = h * span;
            for (size_t i = 0; i < kSets; ++i)
                if (i != chosen) held += m_sets[i].HeldPixels();
            if (held > budget)
                for (size_t i = 0; i < kSets; ++i)
                    if (i != chosen) m_sets[i].Release();
        }
        m_used[chosen] = ++m_clock;
        m_sets[chosen].Prepare(pattern, from, w, h, span);
        return m_sets[chosen];
    }

private:
    static constexpr size_t kSets = 3;
    LaidTileRows m_sets[kSets];
    uint64_t m_used[kSets] = {};
    uint64_t m_clock = 0;
};

// Lays the tile row `from` (w pixels) out over the first `stride` pixels of `row`: the tile once,
// then what is laid so far copied after itself, doubling each time.
inline void LayTileRow(YColor* row, const YColor* from, int64_t w, int64_t stride) {
    int64_t laid = std::min(w, stride);
    std::copy_n(from, laid, row);
    while (laid < stride) {
        const int64_t more = std::min(laid, stride - laid);
        std::copy_n(row, more, row + laid);
        laid += more;
    }
}

// The widest run of a laid tile row put down in one call: a tile of 64 x 64 pixels laid this wide
// (and a tile more, for the start column) takes 80 KiB.
constexpr int64_t kLaidRunPixels = 256;

// The vector rules over a destination wider than the tile: each tile row is laid out once as wide as
// the destination row (plus a tile, for the start column), so that a destination row is one vector
// run instead of a run per tile width. A row much wider than the tile is laid out only as wide as a
// run of whole tiles (kLaidRunPixels at most) and put down in runs of it: the tile's laid rows then
// stay in the second-level cache beside the target rows streaming through it, where laid rows as
// wide as the window came to about as many bytes as the rows they paint and were read back from
// memory. The laid rows are kept from call to call, so that a band of the window's background fewer
// rows high than the tile reuses the rows an earlier band laid out. Answers false, drawing nothing,
// where that does not pay or the pattern is the target (whose rows change as they are drawn).
template <class Op>
bool TiledRows(YBitmap& target, const YRect& dest, const YBitmap& pattern, const YRect& tile, uint32_t alpha,
               int32_t u0, int32_t v) {
    constexpr int64_t kBudget = int64_t{1} << 20; // pixels of laid-out rows
    const int64_t w = int64_t{tile.right} - tile.left + 1;
    const int64_t h = int64_t{tile.bottom} - tile.top + 1;
    const int64_t count = int64_t{dest.right} - dest.left + 1;
    // Runs of whole tiles, so that every run starts at the same column of the tile.
    const int64_t run = count <= kLaidRunPixels + w ? count : std::max(w, kLaidRunPixels / w * w);
    const int64_t span = run + w;
    if (&pattern == &target || w < 8 || count <= w || h * span > kBudget) return false;
    thread_local LaidTileRowSets sets;
    LaidTileRows& laid = sets.Prepare(pattern, tile, w, h, span, kBudget);
    // Opaque tile rows at full alpha under AlphaBlend take the source's colours as they stand.
    const bool full = std::is_same_v<Op, OpAlphaBlend> && (alpha & 255u) == 255u;
    const auto copyColour = BlitRows().copyColourBytes;
    // Narrow rows ask for their target ahead, as the row blends do: a window's tiled background
    // beneath a child is most often the first to touch those pixels in a frame, and rows a page
    // apart give the hardware nothing to follow.
    const bool ahead = count <= kRowsAheadMaxPixels;
    if (ahead)
        for (int32_t y = dest.top; y <= dest.bottom && y < dest.top + kRowsAhead; ++y)
            PrefetchRow(&target.PixelAt(dest.left, y), static_cast<int32_t>(count));
    for (int32_t y = dest.top; y <= dest.bottom; ++y) {
        if (ahead && y + kRowsAhead <= dest.bottom)
            PrefetchRow(&target.PixelAt(dest.left, y + kRowsAhead), static_cast<int32_t>(count));
        const int64_t r = v - tile.top;
        YColor* row = laid.rows.data() + r * laid.stride;
        if (!laid.ready[static_cast<size_t>(r)]) {
            LayTileRow(row, &pattern.PixelAt(tile.left, v), w, laid.stride);
            laid.ready[static_cast<size_t>(r)] = 1;
        }
        YColor* out = &target.PixelAt(dest.left, y);
        const YColor* in = row + (u0 - tile.left);
        const bool opaque = full && laid.opaque[static_cast<size_t>(r)];
        for (int64_t at = 0; at < count; at += run) {
            const auto pixels = static_cast<int32_t>(std::min(run, count - at));
            if (opaque) {
                // The rule at a' = 255: the source's colour bytes, the target's alpha byte kept.
                const int32_t done = copyColour(out + at, in, pixels);
                for (int32_t x = done; x < pixels; ++x) Op::Apply(out[at + x], in[x], 255);
            } else {
                ApplyRow<Op>(out + at, in, pixels, alpha);
            }
        }
        v = v == tile.bottom ? tile.top : v + 1;
    }
    return true;
}

// Fills the destination with the tile of the pattern repeated in both directions, anchored at the
// tiling origin (the unclipped destination corner), so clipping never shifts the pattern. A tile
// that is empty or does not lie inside the pattern draws nothing.
template <class Op>
void PatBltClipped(YBitmap& target, const YRect& dest, const YBitmap& pattern, const YRect& tile, uint32_t alpha,
                   int32_t originX, int32_t originY);

template <class Op>
void PatBltKernel(YBitmap& target, YRect dest, const YBitmap& pattern, const YRect& tile, uint32_t alpha,
                  int32_t originX, int32_t originY) {
    if (tile.IsEmpty() || tile.left < 0 || tile.top < 0 || tile.right >= pattern.GetWidth() ||
        tile.bottom >= pattern.GetHeight())
        return;
    if (target.ClipRectangle(dest)) return;
    constexpr bool kShared = std::is_same_v<Op, OpAlphaBlend> || std::is_same_v<Op, OpAdd>;
    if (kShared && &pattern != &target) {
        ShareRows(dest, [&](const YRect& part) { PatBltClipped<Op>(target, part, pattern, tile, alpha, originX, originY); });
        return;
    }
    PatBltClipped<Op>(target, dest, pattern, tile, alpha, originX, originY);
}

// PatBltKernel inside the target's clip.
template <class Op>
void PatBltClipped(YBitmap& target, const YRect& dest, const YBitmap& pattern, const YRect& tile, uint32_t alpha,
                   int32_t originX, int32_t originY) {
    // A pattern drawn onto itself keeps the pixel-by-pixel walk, which rereads the changed pixel.
    if (tile.left == tile.right && tile.top == tile.bottom && &pattern != &target) {
        FillKernel<Op>(target, dest, pattern.PixelAt(tile.left, tile.top), alpha);
        return;
    }
    // Below this tile width the runs are too short to pay for a row call.
    constexpr int64_t kMinimumRun = 8;
    const int64_t w = int64_t{tile.right} - tile.left + 1;
    const int64_t h = int64_t{tile.bottom} - tile.top + 1;
    // The start column and row are taken once; both differences are non-negative after clipping
    // but are kept in 64 bits and reduced modulo the tile either way.
    const auto wrap = [](int64_t value, int64_t size) { return ((value % size) + size) % size; };
    const int32_t u0 = tile.left + static_cast<int32_t>(wrap(int64_t{dest.left} - originX, w));
    int32_t v = tile.top + static_cast<int32_t>(wrap(int64_t{dest.top} - originY, h));
    if constexpr (std::is_same_v<Op, OpAlphaBlend> || std::is_same_v<Op, OpAdd>)
        if (TiledRows<Op>(target, dest, pattern, tile, alpha, u0, v)) return;
    // Narrow rows ask for their target ahead, as the row blends do: a pattern beneath a child's
    // area is often the first to touch those pixels in a frame.
    const int64_t width = int64_t{dest.right} - dest.left + 1;
    const bool ahead = width <= kRowsAheadMaxPixels;
    if (ahead)
        for (int32_t y = dest.top; y <= dest.bottom && y < dest.top + kRowsAhead; ++y)
            PrefetchRow(&target.PixelAt(dest.left, y), static_cast<int32_t>(width));
    for (int32_t y = dest.top; y <= dest.bottom; ++y) {
        const YColor* row = &pattern.PixelAt(0, v);
        YColor* out = &target.PixelAt(dest.left, y);
        if (ahead && y + kRowsAhead <= dest.bottom)
            PrefetchRow(&target.PixelAt(dest.left, y + kRowsAhead), static_cast<int32_t>(width));
        if (w < kMinimumRun) {
            // Narrow tiles: pixel by pixel, the column wrapping at the tile's right edge.
            int32_t u = u0;
            for (int32_t x = dest.left; x <= dest.right; ++x) {
                const YColor& color = row[u];
                Op::Apply(*out++, color, EffectiveAlpha(color.alpha, alpha));
                u = u == tile.right ? tile.left : u + 1;
            }
            v = v == tile.bottom ? tile.top : v + 1;
            continue;
        }
        // Runs of the tile row, each as long as the tile or the rest of the destination row allows.
        int64_t remaining = int64_t{dest.right} - dest.left + 1;
        int32_t u = u0;
        while (remaining > 0) {
            const int32_t run = static_cast<int32_t>(std::min<int64_t>(remaining, int64_t{tile.right} - u + 1));
            ApplyRow<Op>(out, row + u, run, alpha);
            out += run;
            remaining -= run;
            u = tile.left;
        }
        v = v == tile.bottom ? tile.top : v + 1;
    }
}

// Draws the source one to one; source pixel (u, v) lands on (left - x + u, top - y + v).
template <class Op>
void BitBltClipped(YBitmap& target, const YRect& dest, const YBitmap& source, YPoint sourcePoint, uint32_t alpha);

template <class Op>
void BitBltKernel(YBitmap& target, YRect dest, const YBitmap& source, YPoint sourcePoint, uint32_t alpha) {
    if (target.ClipBlit(dest, source, sourcePoint)) return;
    constexpr bool kShared = std::is_same_v<Op, OpAlphaBlend> || std::is_same_v<Op, OpAdd>;
    if (kShared && &source != &target) {
        ShareRows(dest, [&](const YRect& part) {
            BitBltClipped<Op>(target, part, source, {sourcePoint.x, sourcePoint.y + (part.top - dest.top)}, alpha);
        });
        return;
    }
    BitBltClipped<Op>(target, dest, source, sourcePoint, alpha);
}

// Rows of another bitmap in one call of the row set, then each row's last pixels (fewer than a
// vector holds) through the operator.
template <class Op>
void SourceRectRows(YColor* out, int64_t outStride, const YColor* in, int64_t inStride, int32_t count, int32_t rows,
                    uint32_t alpha) {
    const auto& set = BlitRows();
    const int32_t done = std::is_same_v<Op, OpAdd> ? set.addSourceRect(out, outStride, in, inStride, count, rows, alpha)
                                                   : set.blendSourceRect(out, outStride, in, inStride, count, rows, alpha);
    for (int32_t row = 0; row < rows && done < count; ++row)
        for (int32_t x = done; x < count; ++x) {
            const YColor& s = in[row * inStride + x];
            Op::Apply(out[row * outStride + x], s, EffectiveAlpha(s.alpha, alpha));
        }
}

// BitBltKernel<OpAdd>, for the drawer's entry. A rectangle of another bitmap too small to be shared
// out and narrower than the target (a control's picture in a window) goes to the row set at once,
// without the layers that share and join rows, which cost a 64 x 64 blit about 4 % of its time.
inline void AddBitBltKernel(YBitmap& target, YRect dest, const YBitmap& source, YPoint sourcePoint, uint32_t alpha) {
    if (&source != &target) {
        if (target.ClipBlit(dest, source, sourcePoint)) return;
        const int32_t count = dest.right - dest.left + 1;
        const int32_t rows = dest.bottom - dest.top + 1;
        if (int64_t{count} * rows < kSharedRowsPixels && count != target.GetWidth()) {
            SourceRectRows<OpAdd>(&target.PixelAt(dest.left, dest.top), target.GetWidth(),
                                  &source.PixelAt(sourcePoint.x, sourcePoint.y), source.GetWidth(), count, rows, alpha);
            return;
        }
    }
    // Clipping the clipped rectangle again leaves it as it is.
    BitBltKernel<OpAdd>(target, dest, source, sourcePoint, alpha);
}

// BitBltKernel inside the target's clip.
template <class Op>
void BitBltClipped(YBitmap& target, const YRect& dest, const YBitmap& source, YPoint sourcePoint, uint32_t alpha) {
    int32_t count = dest.right - dest.left + 1;
    int32_t bottom = dest.bottom;
    // Whole rows of another bitmap as wide as the target lie one after another in both: one run
    // for all of them. (A blit within one bitmap keeps its rows apart, since a vector step of a
    // joined run could read pixels that the row before has not yet written.)
    const int64_t whole = (int64_t{dest.bottom} - dest.top + 1) * count;
    if (&source != &target && count == target.GetWidth() && count == source.GetWidth() && whole <= INT32_MAX) {
        count = static_cast<int32_t>(whole);
        bottom = dest.top;
    }
    // Rows of another bitmap in one call; a blit within one bitmap keeps each row's tail before the
    // next row, which may read it.
    constexpr bool kRect = std::is_same_v<Op, OpAdd> || std::is_same_v<Op, OpAlphaBlend>;
    if (kRect && &source != &target) {
        SourceRectRows<Op>(&target.PixelAt(dest.left, dest.top), target.GetWidth(),
                           &source.PixelAt(sourcePoint.x, sourcePoint.y), source.GetWidth(), count,
                           bottom - dest.top + 1, alpha);
        return;
    }
    for (int32_t y = dest.top; y <= bottom; ++y) {
        const YColor* in = &source.PixelAt(sourcePoint.x, sourcePoint.y + (y - dest.top));
        ApplyRow<Op>(&target.PixelAt(dest.left, y), in, count, alpha);
    }
}

// Copies the source's pixels as they stand, alpha included, as YBitmap::CopyRectangle does, from a
// bitmap whose pixels do not overlap the target's; marks the target modified where it copies.
inline void CopyKernel(YBitmap& target, YRect dest, const YBitmap& source, YPoint sourcePoint) {
    if (target.ClipBlit(dest, source, sourcePoint)) return;
    BlitRows().copyRect(&target.PixelAt(dest.left, dest.top), target.GetWidth(),
                        &source.PixelAt(sourcePoint.x, sourcePoint.y), source.GetWidth(),
                        dest.right - dest.left + 1, dest.bottom - dest.top + 1);
    target.MarkModified();
}

// Paints the colour through the mask: every coverage byte takes the place of the operator's alpha.
template <class Op>
void AlphaMaskKernel(YBitmap& target, YRect dest, const YAlphaMask& mask, YPoint maskPoint, const YColor& color) {
    if (target.ClipBlit(dest, mask, maskPoint)) return;
    const uint32_t colorAlpha = color.alpha;
    for (int32_t y = dest.top; y <= dest.bottom; ++y) {
        const uint8_t* in = mask.GetBytes() + (int64_t{maskPoint.y} + (y - dest.top)) * mask.GetWidth() + maskPoint.x;
        YColor* out = &target.PixelAt(dest.left, y);
        int32_t x = dest.left;
        int32_t done = 0;
        if constexpr (std::is_same_v<Op, OpAlphaBlend>)
            done = BlitRows().blendCoverage(out, in, dest.right - dest.left + 1, color);
        if constexpr (std::is_same_v<Op, OpAdd>)
            done = BlitRows().addCoverage(out, in, dest.right - dest.left + 1, color);
        x += done, in += done, out += done;
        for (; x <= dest.right; ++x) Op::Apply(*out++, color, EffectiveAlpha(colorAlpha, *in++));
    }
}

// Stretches the source coordinates (x0, y0)..(x1, y1) over the destination, corner pixel onto
// corner pixel, and puts each sample through the operator with a' = ((sample alpha + 1) x alpha)
// >> 8. With the Copy operator this is exactly YBitmap::StretchFrom.
template <class Op>
void StretchKernel(YBitmap& target, YRect& dest, const YBitmap& source, float x0, float y0, float x1, float y1,
                   uint32_t alpha, int32_t sampling) {
    raster::YStretchMapping mapping;
    if (!target.GetPixels() ||
        !raster::ClipStretch(dest, target.GetClip(), source.GetWidth(), source.GetHeight(), x0, y0, x1, y1, mapping))
        return;
    raster::StretchSampledRows(target, dest, source, sampling, mapping,
                               [alpha](YColor* out, const YColor* samples, int32_t count) {
                                   int32_t done = 0;
                                   // Copy at full alpha stores each sample as it is (a' is its alpha).
                                   if constexpr (std::is_same_v<Op, OpCopy>)
                                       if ((alpha & 255u) == 255u)
                                           done = (std::copy_n(samples, count, out), count);
                                   if constexpr (std::is_same_v<Op, OpAlphaBlend>)
                                       done = BlitRows().blendSource(out, samples, count, alpha);
                                   if constexpr (std::is_same_v<Op, OpAdd>)
                                       done = BlitRows().addSource(out, samples, count, alpha);
                                   for (int32_t i = done; i < count; ++i) {
                                       YColor sample = samples[i];
                                       const uint32_t a = EffectiveAlpha(sample.alpha, alpha);
                                       sample.alpha = static_cast<uint8_t>(a);
                                       Op::Apply(out[i], sample, a);
                                   }
                               });
}

// The one-axis stretches: one axis stretched corner pixel onto corner pixel as in StretchKernel,
// the other repeating the source rectangle's rows (kStretchX) or columns anchored at the unclipped
// destination edge. Sampling is bilinear along the stretched axis only, nearest for a source
// narrower or lower than two pixels.
template <class Op, bool kStretchX>
void StretchOneAxisKernel(YBitmap& target, YRect& dest, const YBitmap& source, const YRect& sourceRect,
                          uint32_t alpha) {
    const int32_t width = source.GetWidth();
    const int32_t height = source.GetHeight();
    if (!target.GetPixels() || width <= 0 || height <= 0) return;
    // The repeated axis is cut to the source: F or R is its first line, n the number of lines.
    const int64_t first = kStretchX ? std::max(sourceRect.top, 0) : std::max(sourceRect.left, 0);
    const int64_t last = kStretchX ? std::min(sourceRect.bottom, height - 1) : std::min(sourceRect.right, width - 1);
    const int64_t n = last - first + 1;
    if (n < 1) return;
    const int32_t anchor = kStretchX ? dest.top : dest.left;
    // The stretched axis goes through the common mapping; the repeated axis gets a zero step and a
    // source extent that never cuts it.
    raster::YStretchMapping m;
    const float a0 = static_cast<float>(kStretchX ? sourceRect.left : sourceRect.top);
    const float a1 = static_cast<float>(kStretchX ? sourceRect.right : sourceRect.bottom);
    const bool inside = kStretchX
        ? raster::ClipStretch(dest, target.GetClip(), width, INT32_MAX, a0, 0.0f, a1, 0.0f, m)
        : raster::ClipStretch(dest, target.GetClip(), INT32_MAX, height, 0.0f, a0, 0.0f, a1, m);
    if (!inside) return;
    const bool nearest = width < 2 || height < 2;
    const auto put = [alpha](YColor& out, YColor sample) {
        const uint32_t a = EffectiveAlpha(sample.alpha, alpha);
        sample.alpha = static_cast<uint8_t>(a);
        Op::Apply(out, sample, a);
    };
    const auto line = [&](int32_t at) { return static_cast<int32_t>(first + (int64_t{at} - anchor) % n); };
    for (int32_t y = dest.top; y <= dest.bottom; ++y) {
        YColor* out = &target.PixelAt(dest.left, y);
        if constexpr (kStretchX) {
            const int32_t row = line(y);
            for (int32_t c = dest.left; c <= dest.right; ++c) {
                const float u = static_cast<float>(c - dest.left) * m.sx + m.x0;
                put(*out++, nearest ? source.PixelAt(std::clamp(raster::RoundEvenSaturated(u), 0, width - 1), row)
                                    : source.GetPixelBilinear(u, static_cast<float>(row)));
            }
        } else {
            const float v = static_cast<float>(y - dest.top) * m.sy + m.y0;
            const int32_t row = std::clamp(raster::RoundEvenSaturated(v), 0, height - 1);
            for (int32_t c = dest.left; c <= dest.right; ++c) {
                const int32_t column = line(c);
                put(*out++, nearest ? source.PixelAt(column, row) : source.GetPixelBilinear(static_cast<float>(column), v));
            }
        }
    }
}

// The turned blit (RotateRows) with the mode's operator; with the Copy operator it is exactly
// YBitmap::CopyRotated.
template <class Op>
void RotatedKernel(YBitmap& target, YRect& dest, const YBitmap& source, float sourceLeft, float sourceTop,
                   float sourceRight, float sourceBottom, float angle, uint32_t alpha) {
    raster::RotateRows(target, dest, source, sourceLeft, sourceTop, sourceRight, sourceBottom, angle,
                       [alpha](YColor& out, YColor sample) {
                           const uint32_t a = EffectiveAlpha(sample.alpha, alpha);
                           sample.alpha = static_cast<uint8_t>(a);
                           Op::Apply(out, sample, a);
                       });
}

// The stretched picture drawn only inside the sector of directions lo..hi seen from the centre of
// the unclipped destination: directions run clockwise on the screen from just past straight down
// (0) over left (pi / 2), up (pi) and right (3 pi / 2) to straight down (2 pi); the sector never
// wraps through straight down. The source pixel is the mapped coordinate truncated, held inside the source.
template <class Op>
void StretchArcKernel(YBitmap& target, YRect& dest, const YBitmap& source, float sourceLeft, float sourceTop,
                      float sourceRight, float sourceBottom, double firstAngle, double secondAngle, uint32_t alpha) {
    // An infinite limit acts as the end of the range it lies beyond; a limit that is not a number
    // bounds no sector.
    if (std::isnan(firstAngle) || std::isnan(secondAngle)) return;
    const double lo = std::min(firstAngle, secondAngle);
    const double hi = std::max(firstAngle, secondAngle);
    const double cx = (static_cast<double>(dest.left) + dest.right) * 0.5;
    const double cy = (static_cast<double>(dest.top) + dest.bottom) * 0.5;
    raster::YStretchMapping m;
    if (!target.GetPixels() || !raster::ClipStretch(dest, target.GetClip(), source.GetWidth(), source.GetHeight(),
                                                    sourceLeft, sourceTop, sourceRight, sourceBottom, m))
        return;
    constexpr double kThreeHalvesPi = 3.0 * 3.14159265358979323846 / 2.0;
    constexpr double kTwoPi = 2.0 * 3.14159265358979323846;
    const int32_t width = source.GetWidth();
    const int32_t height = source.GetHeight();
    for (int32_t y = dest.top; y <= dest.bottom; ++y) {
        const double dy = y - cy;
        const int32_t row = std::clamp(raster::TruncSaturated(static_cast<float>(y - dest.top) * m.sy + m.y0), 0,
                                       height - 1);
        YColor* out = &target.PixelAt(dest.left, y);
        for (int32_t x = dest.left; x <= dest.right; ++x, ++out) {
            const double dx = x - cx;
            double t = std::fabs(dx) < 1e-10 && std::fabs(dy) < 1e-10 ? 0.0 : std::atan2(dy, dx);
            t += kThreeHalvesPi;
            if (t > kTwoPi) t -= kTwoPi;
            if (!(t >= lo && t <= hi)) continue;
            const int32_t column = std::clamp(
                raster::TruncSaturated(static_cast<float>(x - dest.left) * m.sx + m.x0), 0, width - 1);
            YColor sample = source.PixelAt(column, row);
            const uint32_t a = EffectiveAlpha(sample.alpha, alpha);
            sample.alpha = static_cast<uint8_t>(a);
            Op::Apply(*out, sample, a);
        }
    }
}

} // namespace softdraw
