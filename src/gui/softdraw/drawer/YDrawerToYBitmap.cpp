#include "gui/softdraw/drawer/YDrawerToYBitmap.h"

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "gui/drawing/raster/YAlphaMask.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/drawing/raster/YBlendForm.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/drawing/images/YReducedCopy.h"
#include "gui/drawing/text/YLaidText.h"
#include "gui/drawing/text/YTextLineIterator.h"
#include "core/text/YString.h"
#include "gui/softdraw/blits/BlitKernels.h"
#include "gui/softdraw/shapes/ShapeDispatch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

using namespace softdraw;

namespace {

// The blits take their global alpha as the modulation colour: white with that alpha.
inline YColor Modulation(uint8_t alpha) { return YColor{255, 255, 255, alpha}; }

// A laid-out glyph of a text: its mask and where it goes.
struct LaidGlyph {
    const YAlphaMask* mask;
    YRect rect;
};

// Glyphs gathered before they are blended; a longer text goes in runs of this many.
constexpr int32_t kGlyphRun = 32;
// The largest box whose glyphs are blended as one mask.
constexpr int64_t kGlyphRunArea = 16384;

// Copies count bytes, from sizeof(Word) up to twice that, as two words that may overlap.
template <class Word> void CopyHeadAndTail(uint8_t* out, const uint8_t* in, int32_t count) {
    Word head = 0;
    Word tail = 0;
    std::memcpy(&head, in, sizeof(Word));
    std::memcpy(&tail, in + count - sizeof(Word), sizeof(Word));
    std::memcpy(out, &head, sizeof(Word));
    std::memcpy(out + count - sizeof(Word), &tail, sizeof(Word));
}

// Copies a glyph's row of coverage. A small font's rows are a few bytes, which two overlapping
// loads and stores copy without a library call.
inline void CopyGlyphRow(uint8_t* out, const uint8_t* in, int32_t count) {
    if (count > 16) {
        std::memcpy(out, in, static_cast<std::size_t>(count));
    } else if (count >= 8) {
        CopyHeadAndTail<uint64_t>(out, in, count);
    } else if (count >= 4) {
        CopyHeadAndTail<uint32_t>(out, in, count);
    } else {
        for (int32_t x = 0; x < count; ++x) out[x] = in[x];
    }
}

// Puts the glyphs' coverage side by side into one mask over their bounding box; false where two
// of them cover the same pixel (or the box is too large), which only blending one after the other
// gives right. The box may be widened to a multiple of `multiple` columns of empty coverage, which
// the blend leaves as it is, so that its rows end on whole vectors.
bool UniteGlyphs(const LaidGlyph* glyphs, int32_t count, YRect& box, YAlphaMask& united, int32_t multiple = 1) {
    box = glyphs[0].rect;
    for (int32_t i = 1; i < count; ++i) {
        box.left = std::min(box.left, glyphs[i].rect.left);
        box.top = std::min(box.top, glyphs[i].rect.top);
        box.right = std::max(box.right, glyphs[i].rect.right);
        box.bottom = std::max(box.bottom, glyphs[i].rect.bottom);
    }
    const int64_t tight = int64_t{box.right} - box.left + 1;
    const int64_t width = (tight + multiple - 1) / multiple * multiple;
    box.right = static_cast<int32_t>(box.left + width - 1);
    const int64_t height = int64_t{box.bottom} - box.top + 1;
    if (width * height > kGlyphRunArea) return false;
    // The mask is kept from run to run: captions of one size follow each other.
    if (united.GetWidth() != width || united.GetHeight() != height)
        united.SetSize(YSize{static_cast<int32_t>(width), static_cast<int32_t>(height)});
    united.Fill(0);
    for (int32_t i = 0; i < count; ++i) {
        const YAlphaMask& mask = *glyphs[i].mask;
        const YRect& rect = glyphs[i].rect;
        // Only a glyph whose box meets an earlier one's is looked at pixel by pixel.
        bool meets = false;
        for (int32_t j = 0; j < i && !meets; ++j) {
            const YRect& other = glyphs[j].rect;
            meets = rect.left <= other.right && other.left <= rect.right && rect.top <= other.bottom &&
                    other.top <= rect.bottom;
        }
        const int32_t columns = mask.GetWidth();
        const uint8_t* in = mask.GetBytes();
        uint8_t* out = &united.ByteAt(rect.left - box.left, rect.top - box.top);
        for (int32_t y = 0; y < mask.GetHeight(); ++y, in += columns, out += width) {
            if (!meets) {
                CopyGlyphRow(out, in, columns);
                continue;
            }
            for (int32_t x = 0; x < columns; ++x) {
                if (in[x] == 0) continue;
                if (out[x] != 0) return false;
                out[x] = in[x];
            }
        }
    }
    return true;
}

// Blends a run of glyphs. The blend leaves a pixel of zero coverage as it is, so where no two
// glyphs share a pixel, one pass over their united mask gives the pixels of one pass per glyph,
// without the set-up per glyph and per row that costs small text more than its pixels.
template <class Op> void BlendGlyphRun(YBitmap& target, const LaidGlyph* glyphs, int32_t count, const YColor& color) {
    if constexpr (std::is_same_v<Op, OpAlphaBlend>) {
        YRect box;
        thread_local YAlphaMask united;
        if (count >= 2 && UniteGlyphs(glyphs, count, box, united)) {
            AlphaMaskKernel<Op>(target, box, united, YPoint{0, 0}, color);
            return;
        }
    }
    for (int32_t i = 0; i < count; ++i) AlphaMaskKernel<Op>(target, glyphs[i].rect, *glyphs[i].mask, YPoint{0, 0}, color);
}

// Whether a stretch cut at `cut` pixels from its start samples each of its `count` pixels in the
// source cell and with the weight the whole stretch gives that pixel. The cut stretch starts at
// the whole one's position moved by the cut in floating point, so that its positions may round
// to other cells or weights than the whole stretch's.
bool SamplesAsWhole(float start, float cutStart, float step, int32_t cut, int32_t count, int32_t size) {
    if (cut == 0 && cutStart == start) return true;
    for (int32_t i = 0; i < count; ++i) {
        const float whole = static_cast<float>(i + cut) * step + start;
        const float part = static_cast<float>(i) * step + cutStart;
        const int32_t wholeCell = raster::BilinearCell(whole, size);
        const int32_t partCell = raster::BilinearCell(part, size);
        if (wholeCell != partCell || raster::BilinearWeight(whole - static_cast<float>(wholeCell)) !=
                                         raster::BilinearWeight(part - static_cast<float>(partCell)))
            return false;
    }
    return true;
}

// A reduced copy to blend in place of a stretch: the part of the copy that the clip keeps, and
// where it goes.
struct ReducedPart {
    const YBitmap* copy = nullptr;
    YRect rect;
    YPoint from;
};

// The reduced copy that an AlphaBlend stretch of the whole source onto the rectangle may blend in
// its place: one of the rectangle's size, where the clip leaves the rectangle whole or cuts it
// without moving any kept pixel's sample (a band of a window's paint cuts a picture's rows), else
// none.
ReducedPart ReducedCopyFor(const YBitmap& source, const YRect& sourceRect, const YRect& dest, const YRect& clip) {
    if (sourceRect != YRect{0, 0, source.GetWidth() - 1, source.GetHeight() - 1} || dest.IsEmpty()) return {};
    const YBitmap* copy = YReducedCopy::Find(source, YSize{dest.GetWidth(), dest.GetHeight()});
    if (!copy) return {};
    if (dest.left >= clip.left && dest.top >= clip.top && dest.right <= clip.right && dest.bottom <= clip.bottom)
        return {copy, dest, YPoint{0, 0}};
    const float x1 = static_cast<float>(sourceRect.right), y1 = static_cast<float>(sourceRect.bottom);
    YRect whole = dest;
    raster::YStretchMapping all;
    YRect part = dest;
    raster::YStretchMapping cut;
    if (!raster::ClipStretch(whole, dest, source.GetWidth(), source.GetHeight(), 0.0f, 0.0f, x1, y1, all) ||
        whole != dest ||
        !raster::ClipStretch(part, clip, source.GetWidth(), source.GetHeight(), 0.0f, 0.0f, x1, y1, cut) ||
        part != YRect{std::max(dest.left, clip.left), std::max(dest.top, clip.top), std::min(dest.right, clip.right),
                      std::min(dest.bottom, clip.bottom)})
        return {};
    const YPoint from{part.left - dest.left, part.top - dest.top};
    if (!SamplesAsWhole(all.x0, cut.x0, all.sx, from.x, part.GetWidth(), source.GetWidth()) ||
        !SamplesAsWhole(all.y0, cut.y0, all.sy, from.y, part.GetHeight(), source.GetHeight()))
        return {};
    return {copy, part, from};
}

// Lays the text out in the rectangle and hands its glyphs that have pixels to `run`, in drawing
// order and in runs of at most kGlyphRun.
template <class Run>
void ForEachGlyphRun(const YFont& font, const YRect& layout, const YString& text, uint8_t flags, Run&& run) {
    // The character source only reads the font; it takes it by reference for the glyph records it
    // hands out.
    YCharacterSource source(text, const_cast<YFont&>(font));
    YTextLineIterator iterator(layout, source, flags);
    YGlyphRecord record;
    LaidGlyph glyphs[kGlyphRun];
    int32_t count = 0;
    while (iterator.NextGlyph(record)) {
        if (!record.mask) continue;
        const YRect glyph{record.x, record.y,
                          static_cast<int32_t>(int64_t{record.x} + record.mask->GetWidth() - 1),
                          static_cast<int32_t>(int64_t{record.y} + record.mask->GetHeight() - 1)};
        glyphs[count++] = {record.mask, glyph};
        if (count == kGlyphRun) {
            run(glyphs, count);
            count = 0;
        }
    }
    if (count > 0) run(glyphs, count);
}

// A kept layout of more coverage than this is not kept: a long text pays its layout each time
// rather than holding its picture.
constexpr int64_t kLaidTextBytes = 4 * kGlyphRunArea;
// Kept pieces are placed by offsets from the layout rectangle; far from the origin, where glyph
// boxes would leave the coordinate range, the text is laid out afresh.
constexpr int32_t kLaidTextReach = 1 << 28;
constexpr int32_t kLaidColumns = 4;

// Lays the text out into the pieces and coverage bytes that BlendGlyphRun blends, in its order: a
// run's united mask where it has one (a single glyph's too), widened to whole four-pixel vectors so
// that a blended row has no pixel-by-pixel end, else its glyphs' own masks.
void LayText(const YFont& font, const YRect& layout, const YString& text, uint8_t flags,
             std::vector<YLaidText::Piece>& pieces, std::vector<uint8_t>& coverage) {
    pieces.clear();
    coverage.clear();
    thread_local YAlphaMask united;
    const auto from = [&layout](const YRect& rect) { return YPoint{rect.left - layout.left, rect.top - layout.top}; };
    ForEachGlyphRun(font, layout, text, flags, [&](const LaidGlyph* glyphs, int32_t count) {
        YRect box;
        if (UniteGlyphs(glyphs, count, box, united, kLaidColumns)) {
            pieces.push_back({from(box), united.GetSize(), nullptr, coverage.size()});
            const uint8_t* bytes = united.GetBytes();
            coverage.insert(coverage.end(), bytes, bytes + int64_t{united.GetWidth()} * united.GetHeight());
            return;
        }
        for (int32_t i = 0; i < count; ++i) {
            const YAlphaMask& mask = *glyphs[i].mask;
            pieces.push_back({from(glyphs[i].rect), mask.GetSize(), &mask, 0});
        }
    });
}

// AlphaMaskKernel's blend of a coverage raster of the piece's size at the box.
void BlendCoverage(YBitmap& target, const YRect& box, const uint8_t* coverage, int32_t width, const YColor& color) {
    const YRect& clip = target.GetClip();
    const YRect dest{std::max(box.left, clip.left), std::max(box.top, clip.top), std::min(box.right, clip.right),
                     std::min(box.bottom, clip.bottom)};
    if (dest.IsEmpty()) return;
    const int32_t count = dest.right - dest.left + 1;
    const uint8_t* in = coverage + int64_t{dest.top - box.top} * width + (dest.left - box.left);
    const auto blendRow = BlitRows().blendCoverage;
    for (int32_t y = dest.top; y <= dest.bottom; ++y, in += width) {
        YColor* out = &target.PixelAt(dest.left, y);
        const int32_t done = blendRow(out, in, count, color);
        for (int32_t x = done; x < count; ++x) OpAlphaBlend::Apply(out[x], color, EffectiveAlpha(color.alpha, in[x]));
    }
}

// The rows of `dest` (inside the target's clip) blended from the form, `from` being the form's pixel
// at the rectangle's corner.
void BlendFormRows(YBitmap& target, const YRect& dest, YPoint from, const YBlendForm& form) {
    const int32_t count = dest.right - dest.left + 1;
    const int32_t rows = dest.bottom - dest.top + 1;
    const int64_t outStride = target.GetWidth();
    const auto blendRect = BlitRows().blendFormRect;
    // One call for each run of rows that the form holds at one stride: a repeated row is read
    // from the same words each time.
    for (int32_t row = 0; row < rows;) {
        int64_t inStride = 0;
        const int32_t run = form.RowsAtOneStride(from.y + row, rows - row, inStride);
        YColor* out = &target.PixelAt(dest.left, dest.top + row);
        const uint32_t* products = form.ProductsAt(from.x, from.y + row);
        const uint32_t* rest = form.RestAt(from.x, from.y + row);
        const int32_t done = blendRect(out, outStride, products, rest, inStride, count, run);
        for (int32_t r = 0; r < run && done < count; ++r)
            for (int32_t x = done; x < count; ++x)
                YBlendForm::Apply(out[r * outStride + x], products[r * inStride + x], rest[r * inStride + x]);
        row += run;
    }
}

// Blends the form's picture with its corner at the rectangle's, clipped to the target; the pixels
// are BitBltKernel<OpAlphaBlend>'s at full alpha. Each pixel depends on itself alone, so a large
// rectangle's rows are shared out between the drawer's helpers.
void BlendFormKernel(YBitmap& target, YRect dest, const YBitmap& picture, const YBlendForm& form) {
    YPoint from{0, 0};
    if (target.ClipBlit(dest, picture, from)) return;
    ShareRows(dest, [&](const YRect& part) {
        BlendFormRows(target, part, {from.x, from.y + (part.top - dest.top)}, form);
    });
}

// Whether the two bitmaps' pixel blocks share any address.
bool PixelsOverlap(const YBitmap& a, const YBitmap& b) {
    const auto start = [](const YBitmap& bitmap) { return reinterpret_cast<uintptr_t>(bitmap.GetPixels()); };
    const auto end = [&start](const YBitmap& bitmap) {
        return start(bitmap) +
               static_cast<uintptr_t>(int64_t{bitmap.GetWidth()} * bitmap.GetHeight()) * sizeof(YColor);
    };
    return start(a) < end(b) && start(b) < end(a);
}

bool NearTheOrigin(const YRect& rect) {
    return rect.left > -kLaidTextReach && rect.left < kLaidTextReach && rect.top > -kLaidTextReach &&
           rect.top < kLaidTextReach && rect.right < kLaidTextReach && rect.bottom < kLaidTextReach;
}

} // namespace

YDrawerToYBitmap::YDrawerToYBitmap(YBitmap* target, bool mayUseGDI)
    : m_target(target), m_mayUseGDI(mayUseGDI ? 1 : 0) {}

bool YDrawerToYBitmap::PrepareBitmap(const YBitmap& source) {
    if (source.GetWidth() <= 0 || source.GetHeight() <= 0) return false;
    // The premultiplied copy is derived data of the source, kept current here on behalf of every
    // drawer that reads it; the pixels themselves are not touched.
    YBitmap& bitmap = const_cast<YBitmap&>(source);
    if (!bitmap.IsModified() && bitmap.GetAlphaSystemBitmap()) return true;
    bool prepared = false;
    RunGuarded("YDrawerToYBitmap::PrepareBitmap", [&] {
        bitmap.ClearModified();
        // A reduced copy made before the change no longer shows the pixels.
        YReducedCopy::Drop(bitmap);
        bitmap.CreateAlphaSystemBitmap();
        prepared = true;
    });
    return prepared;
}

int32_t YDrawerToYBitmap::GetWidth() { return m_target ? m_target->GetWidth() : 0; }
int32_t YDrawerToYBitmap::GetHeight() { return m_target ? m_target->GetHeight() : 0; }

void YDrawerToYBitmap::GetClipRectangle(YRect& rect) { rect = m_target ? m_target->GetWholeClip() : YRect{}; }

void YDrawerToYBitmap::SetClipRectangle(const YRect& rect) {
    if (m_target) m_target->SetClipRectangle(rect);
}

void YDrawerToYBitmap::PatBlt(YRect& dest, const YBitmap& pattern, YRect& source, uint8_t alpha, int32_t mode) {
    RunGuarded("YDrawerToYBitmap::PatBlt", [&] {
        if (!PrepareBitmap(pattern) || !HasPixels(m_target)) return;
        YBitmap& target = *m_target;
        const YRect rect = dest;
        const YRect tile = source;
        WithModeOperator(mode, [&]<class Op>() {
            PatBltKernel<Op>(target, rect, pattern, tile, alpha, rect.left, rect.top);
        });
    });
}

void YDrawerToYBitmap::BitBlt(const YRect& dest, const YBitmap& source, const YPoint& sourcePoint, uint8_t alpha,
                              int32_t mode) {
    RunGuarded("YDrawerToYBitmap::BitBlt", [&] {
        if (!HasPixels(m_target)) return;
        YBitmap& target = *m_target;
        if (mode == kModeCopy) {
            // Whole source pixels, alpha included, and the target marked modified. Pixels that may
            // overlap (a blit within one bitmap) go through the bitmap's own copy, row by row.
            if (PixelsOverlap(target, source))
                target.CopyRectangle(dest, source, sourcePoint);
            else
                CopyKernel(target, dest, source, sourcePoint);
            return;
        }
        if (!PrepareBitmap(source)) return;
        // Add goes around the table of modes: the one routine behind all of them costs a small blit
        // more set-up than the mode's own.
        if (mode == kModeAdd) {
            AddBitBltKernel(target, dest, source, sourcePoint, alpha);
            return;
        }
        WithModeOperator(mode, [&]<class Op>() { BitBltKernel<Op>(target, dest, source, sourcePoint, alpha); });
    });
}

void YDrawerToYBitmap::BlendKeptPicture(const YRect& dest, const YBitmap& picture, YBlendForm& form, uint8_t alpha) {
    const int64_t pixels = int64_t{picture.GetWidth()} * picture.GetHeight();
    if (alpha != 255 || pixels <= 0 || !HasPixels(m_target) || &picture == m_target) {
        BitBlt(dest, picture, YPoint{0, 0}, alpha, kModeAlphaBlend);
        return;
    }
    bool declined = false;
    RunGuarded("YDrawerToYBitmap::BlendKeptPicture", [&] {
        if (!form.HasSize(picture.GetWidth(), picture.GetHeight())) form.Build(picture, kBlendFormPixels);
        declined = form.IsDeclined();
        if (!declined) BlendFormKernel(*m_target, dest, picture, form);
    });
    if (declined) BitBlt(dest, picture, YPoint{0, 0}, alpha, kModeAlphaBlend);
}

void YDrawerToYBitmap::AlphaMask(const YRect& dest, const YAlphaMask& mask, const YPoint& maskPoint,
                                 const YColor& color, int32_t mode) {
    RunGuarded("YDrawerToYBitmap::AlphaMask", [&] {
        if (!HasPixels(m_target) || !mask.GetBytes()) return;
        YBitmap& target = *m_target;
        const YColor colour = color;
        WithModeOperator(mode, [&]<class Op>() { AlphaMaskKernel<Op>(target, dest, mask, maskPoint, colour); });
    });
}

void YDrawerToYBitmap::StretchBlt(YRect& dest, const YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                                  int32_t mode) {
    RunGuarded("YDrawerToYBitmap::StretchBlt", [&] {
        if (!PrepareBitmap(source) || !HasPixels(m_target)) return;
        YBitmap& target = *m_target;
        YRect rect = dest;
        const float x0 = static_cast<float>(sourceRect.left), y0 = static_cast<float>(sourceRect.top);
        const float x1 = static_cast<float>(sourceRect.right), y1 = static_cast<float>(sourceRect.bottom);
        if (mode == kModeCopy) {
            target.StretchFrom(rect, source, x0, y0, x1, y1, Modulation(alpha), YBitmap::kBilinear);
            return;
        }
        if (mode == kModeAlphaBlend)
            if (const ReducedPart reduced = ReducedCopyFor(source, sourceRect, rect, target.GetClip()); reduced.copy) {
                BitBltKernel<OpAlphaBlend>(target, reduced.rect, *reduced.copy, reduced.from, alpha);
                return;
            }
        WithModeOperator(mode, [&]<class Op>() {
            StretchKernel<Op>(target, rect, source, x0, y0, x1, y1, alpha, YBitmap::kBilinear);
        });
    });
}

void YDrawerToYBitmap::StretchBltH(YRect& dest, const YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                                   int32_t mode) {
    RunGuarded("YDrawerToYBitmap::StretchBltH", [&] {
        if (!PrepareBitmap(source) || !HasPixels(m_target)) return;
        YRect rect = dest;
        WithModeOperator(mode, [&]<class Op>() {
            StretchOneAxisKernel<Op, true>(*m_target, rect, source, sourceRect, alpha);
        });
    });
}

void YDrawerToYBitmap::StretchBltV(YRect& dest, const YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                                   int32_t mode) {
    RunGuarded("YDrawerToYBitmap::StretchBltV", [&] {
        if (!PrepareBitmap(source) || !HasPixels(m_target)) return;
        YRect rect = dest;
        WithModeOperator(mode, [&]<class Op>() {
            StretchOneAxisKernel<Op, false>(*m_target, rect, source, sourceRect, alpha);
        });
    });
}
void YDrawerToYBitmap::RotatedBlt(YRect& dest, const YBitmap& source, const YRect& sourceRect, float angle,
                                  uint8_t alpha, int32_t mode) {
    RunGuarded("YDrawerToYBitmap::RotatedBlt", [&] {
        if (!PrepareBitmap(source) || !HasPixels(m_target)) return;
        YBitmap& target = *m_target;
        YRect rect = dest;
        const float sl = static_cast<float>(sourceRect.left), st = static_cast<float>(sourceRect.top);
        const float sr = static_cast<float>(sourceRect.right), sb = static_cast<float>(sourceRect.bottom);
        if (mode == kModeCopy) {
            target.CopyRotated(rect, source, sl, st, sr, sb, angle, Modulation(alpha));
            return;
        }
        WithModeOperator(mode, [&]<class Op>() { RotatedKernel<Op>(target, rect, source, sl, st, sr, sb, angle, alpha); });
    });
}

void YDrawerToYBitmap::StretchBltArc(YRect& dest, const YBitmap& source, const YRect& sourceRect, double startAngle,
                                     double endAngle, uint8_t alpha, int32_t mode) {
    RunGuarded("YDrawerToYBitmap::StretchBltArc", [&] {
        if (!PrepareBitmap(source) || !HasPixels(m_target)) return;
        YRect rect = dest;
        const float sl = static_cast<float>(sourceRect.left), st = static_cast<float>(sourceRect.top);
        const float sr = static_cast<float>(sourceRect.right), sb = static_cast<float>(sourceRect.bottom);
        WithModeOperator(mode, [&]<class Op>() {
            StretchArcKernel<Op>(*m_target, rect, source, sl, st, sr, sb, startAngle, endAngle, alpha);
        });
    });
}
void YDrawerToYBitmap::PaintAlignedText(const YFont& font, YRect& rect, const YString& text, uint8_t flags,
                                        const YColor& color, int32_t mode) {
    RunGuarded("YDrawerToYBitmap::AlignedTextOut", [&] {
        if (!font.GetFace() || !HasPixels(m_target) || text.GetLength() == 0) return;
        YBitmap& target = *m_target;
        const YRect layout = rect;
        const YColor colour = color;
        WithModeOperator(mode, [&]<class Op>() {
            ForEachGlyphRun(font, layout, text, flags, [&](const LaidGlyph* glyphs, int32_t count) {
                BlendGlyphRun<Op>(target, glyphs, count, colour);
            });
        });
    });
}

void YDrawerToYBitmap::PaintLaidText(const YFont& font, YRect& rect, const YString& text, uint8_t flags,
                                     const YColor& color, int32_t mode, YLaidText& laid) {
    if (mode != kModeAlphaBlend || !NearTheOrigin(rect)) {
        PaintAlignedText(font, rect, text, flags, color, mode);
        return;
    }
    RunGuarded("YDrawerToYBitmap::AlignedTextOut", [&] {
        if (!font.GetFace() || !HasPixels(m_target) || text.GetLength() == 0) return;
        const YRect layout = rect;
        const YSize size{layout.GetWidth(), layout.GetHeight()};
        YBitmap& target = *m_target;
        const YColor colour = color;
        const auto blendPiece = [&](const YLaidText::Piece& piece, const uint8_t* bytes) {
            const int32_t x = layout.left + piece.at.x;
            const int32_t y = layout.top + piece.at.y;
            const YRect box{x, y, x + piece.size.width - 1, y + piece.size.height - 1};
            if (piece.glyph)
                AlphaMaskKernel<OpAlphaBlend>(target, box, *piece.glyph, YPoint{0, 0}, colour);
            else
                BlendCoverage(target, box, bytes, piece.size.width, colour);
        };
        if (!laid.Holds(font, text, flags, size)) {
            thread_local std::vector<YLaidText::Piece> pieces;
            thread_local std::vector<uint8_t> coverage;
            LayText(font, layout, text, flags, pieces, coverage);
            if (static_cast<int64_t>(coverage.size()) > kLaidTextBytes) {
                // Too much to keep: painted as laid out now.
                laid.Forget();
                for (const YLaidText::Piece& piece : pieces) blendPiece(piece, coverage.data() + piece.offset);
                return;
            }
            laid.Keep(font, text, flags, size, pieces, coverage);
        }
        const YLaidText::Piece* pieces = laid.GetPieces();
        for (int32_t i = 0; i < laid.GetPieceCount(); ++i) blendPiece(pieces[i], laid.GetCoverage(pieces[i]));
    });
}

// The lines and shapes are in shapes/YDrawerShapes.cpp, the rounded shapes in round/.

YControlDrawerToYBitmap::YControlDrawerToYBitmap(YBitmap* target, YControl* control, uint8_t paintState,
                                                 YDrawerStyle* style, bool mayUseGDI, uint8_t textShadowAlpha)
    : YDrawerToYBitmap(target, mayUseGDI), m_control(control), m_paintState(paintState), m_style(style) {
    m_textShadowAlpha = textShadowAlpha;
}

YAlphaMask* YControlDrawerToYBitmap::GetIcon(int32_t index) {
    return m_style ? m_style->GetIcon(m_control, m_paintState, index) : nullptr;
}
YBitmap* YControlDrawerToYBitmap::GetStdBitmap(int32_t index) {
    return m_style ? m_style->GetStdBitmap(m_control, m_paintState, index) : nullptr;
}
// Index -1 (the control's own font) is resolved by the style, which knows the control.
YFont* YControlDrawerToYBitmap::GetFont(int32_t index) {
    return m_style ? m_style->GetFont(m_control, m_paintState, index) : nullptr;
}
void YControlDrawerToYBitmap::GetColor(YColor& color, int32_t index) {
    if (m_style) m_style->GetColor(m_control, m_paintState, color, index);
}
void YControlDrawerToYBitmap::AdjustColor(YColor& color, YColor source) {
    if (m_style) m_style->AdjustColor(m_control, m_paintState, color, source);
}
int32_t YControlDrawerToYBitmap::GetMetric(int32_t index) {
    return m_style ? m_style->GetMetric(m_control, m_paintState, index) : 0;
}
int32_t YControlDrawerToYBitmap::ScaleX(int32_t value) { return m_style ? m_style->ScaleX(value) : value; }
int32_t YControlDrawerToYBitmap::ScaleY(int32_t value) { return m_style ? m_style->ScaleY(value) : value; }
