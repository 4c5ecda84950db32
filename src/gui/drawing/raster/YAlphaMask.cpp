/*
 * Stores an 8-bit, one-byte-per-pixel mask and fills it from streams, from other masks or by
 * rescaling itself. SetSize is the common entry for new pixels: it discards the old state,
 * allocates a row-by-row buffer and sets the geometry, after which the caller writes the bytes.
 * Loading gathers and checks its input before reaching that step, while Resize first copies the
 * pixels aside, then halves and stretches the copy back in. AddMask and StretchFrom draw into the
 * existing buffer, shrinking the caller's rectangle to what fits.
 */
#include "gui/drawing/raster/YAlphaMask.h"

#include "core/YException.h"
#include "gui/drawing/raster/RasterMath.h"
#include "gui/drawing/raster/YBitmap.h"
#include "core/streams/YMemoryStream.h"
#include "core/streams/YStream.h"
#include "core/streams/YZLIBStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using raster::RoundEvenSaturated;
using raster::TruncSaturated;

namespace {

// Combining the bytes as unsigned keeps the top byte's shift out of signed arithmetic and gives
// the same result on any host byte order. Bytes 10 01 00 00 (hex) give 272.
int32_t ReadInt32LE(const uint8_t* bytes) {
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

} // namespace

YAlphaMask::YAlphaMask() { SetFlags(kDrawScaled); }

YAlphaMask::~YAlphaMask() { Clear(); }

// The key only has meaning alongside a bitmap, so passing null also resets it to -1.
void YAlphaMask::SetColorBitmap(std::unique_ptr<YBitmap> bitmap, int64_t colorKey) {
    m_colorBitmap = std::move(bitmap);
    m_colorKey = m_colorBitmap ? colorKey : -1;
}

// Drops what hangs off the mask but leaves its pixels, spans and geometry alone, which lets Fill
// call it on a mask that stays in use.
void YAlphaMask::DropDerivedData() {
    m_colorBitmap.reset();
    m_colorKey = -1;
    DropAttachedObject();
    GetCache().Clear();
}

void YAlphaMask::Clear() {
    DropDerivedData();
    m_bytes.reset();
    m_spans.clear();
    ResetGeometry();
}

// The new buffer is uninitialised, so callers must write every byte. A zero or negative side
// leaves the mask empty with no buffer. The product is widened to 64 bits because two int32 sides
// can overflow 32.
void YAlphaMask::SetSize(const YSize& size) {
    Clear();
    if (size.width <= 0 || size.height <= 0) return;
    m_bytes.reset(new uint8_t[static_cast<std::size_t>(int64_t{size.width} * size.height)]);
    SetGeometry(size.width, size.height);
}

void YAlphaMask::Fill(uint8_t value) {
    if (m_bytes) std::memset(m_bytes.get(), value, static_cast<std::size_t>(int64_t{GetWidth()} * GetHeight()));
    DropDerivedData();
    MarkModified();
}

// The header is 20 bytes: the "MASK" tag, width at offset 4 and height at 8; the last eight bytes
// are consumed but not used. A zero side is accepted and yields an empty mask.
void YAlphaMask::LoadFromStream(YStream& stream) {
    uint8_t header[20];
    if (ReadFully(stream, header, sizeof(header)) != static_cast<int64_t>(sizeof(header))) ThrowStreamReadError();
    const int32_t width = ReadInt32LE(header + 4);
    const int32_t height = ReadInt32LE(header + 8);
    if (std::memcmp(header, "MASK", 4) != 0 || width < 0 || height < 0 ||
        (width > 0 && height > 0 && !YBitmap::IsAcceptableSize(width, height)))
        throw YException("Invalid alpha mask stream.", YErrorCode::ReadWrite);
    const int64_t count = int64_t{width} * height;
    // The bytes are gathered as they arrive, so a header that claims more than the stream holds
    // costs no more memory than the stream's own bytes.
    std::vector<uint8_t> bytes;
    while (static_cast<int64_t>(bytes.size()) < count) {
        const int64_t have = static_cast<int64_t>(bytes.size());
        // The first piece is at most 65536 bytes, and later ones at most double what has arrived.
        // For 300000 bytes the pieces are 65536, 65536, 131072 and 37856.
        const int64_t piece = std::min<int64_t>(count - have, std::max<int64_t>(65536, have));
        bytes.resize(static_cast<std::size_t>(have + piece));
        if (ReadFully(stream, bytes.data() + have, piece) != piece) ThrowStreamReadError();
    }
    // The mask is touched only once all the bytes are in, so a bad header or short stream leaves
    // its previous contents in place.
    SetSize(YSize{width, height});
    if (count > 0) std::memcpy(m_bytes.get(), bytes.data(), static_cast<std::size_t>(count));
    MarkModified();
}

void YAlphaMask::LoadFromMemory(const void* data, int64_t length, bool compressed) {
    if (compressed) {
        try {
            YMemoryStream packed;
            packed.AttachBuffer(data, length);
            YZLIBStream inflater;
            inflater.Init(&packed, false, 0);
            LoadFromStream(inflater);
            return;
        } catch (const YException&) {
            // Not compressed after all: read the plain bytes below.
        }
    }
    // The retry needs its own stream over the same data, because the failed attempt may have
    // consumed part of the first. If this read fails too, its exception reaches the caller.
    YMemoryStream plain;
    plain.AttachBuffer(data, length);
    LoadFromStream(plain);
}

// Averages each 2x2 block, adding 2 before the shift to round to nearest: 0, 0, 1, 1 gives (2 + 2)
// >> 2 = 1. An odd last row or column is dropped. The source must be a different mask, since
// SetSize clears this one first.
void YAlphaMask::HalveFrom(const YAlphaMask& source) {
    const int32_t width = source.GetWidth() / 2;
    const int32_t height = source.GetHeight() / 2;
    SetSize(YSize{width, height});
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            ByteAt(x, y) = static_cast<uint8_t>((source.ByteAt(2 * x, 2 * y) + source.ByteAt(2 * x + 1, 2 * y) +
                                                 source.ByteAt(2 * x, 2 * y + 1) + source.ByteAt(2 * x + 1, 2 * y + 1) + 2) >>
                                                2);
}

void YAlphaMask::Resize(const YSize& size, int32_t filter) {
    if (size.width == GetWidth() && size.height == GetHeight()) return;
    YAlphaMask source;
    source.SetSize(GetSize());
    if (m_bytes) std::memcpy(source.m_bytes.get(), m_bytes.get(), static_cast<std::size_t>(int64_t{GetWidth()} * GetHeight()));
    const uint8_t flags = GetFlags();
    const uint8_t oversampling = GetOversampling();
    // Halving while the target still fits twice lets every source pixel of a large reduction
    // contribute, which a single stretch would not. Going from 100x100 to 20x20 passes through 50
    // and 25, then stops because 40 exceeds 25.
    while (size.width > 0 && size.height > 0 && size.width * 2 <= source.GetWidth() &&
           size.height * 2 <= source.GetHeight()) {
        YAlphaMask half;
        half.HalveFrom(source);
        std::swap(source.m_bytes, half.m_bytes);
        source.SetGeometry(half.GetWidth(), half.GetHeight());
    }
    SetSize(size);
    SetFlags(flags);
    SetOversampling(oversampling);
    if (!m_bytes) return;
    if (source.GetWidth() == size.width && source.GetHeight() == size.height) {
        std::memcpy(m_bytes.get(), source.m_bytes.get(), static_cast<std::size_t>(int64_t{size.width} * size.height));
    } else if (source.GetWidth() <= 0 || source.GetHeight() <= 0) {
        // Without source pixels StretchFrom would return at once and leave the fresh buffer
        // uninitialised.
        Fill(0);
    } else {
        YRect dest{0, 0, size.width - 1, size.height - 1};
        StretchFrom(dest, source, 0.0f, 0.0f, static_cast<float>(source.GetWidth() - 1),
                    static_cast<float>(source.GetHeight() - 1), 255, filter);
    }
    MarkModified();
}

void YAlphaMask::AddMask(YRect& dest, const YAlphaMask& source, YPoint sourcePoint, uint8_t level, bool invert) {
    if (dest.IsEmpty() || !m_bytes || !source.m_bytes) return;
    if (ClipBlit(dest, source, sourcePoint)) return;
    // A weight of 1 to 256 makes the shift exact at full level: 255 adds s unchanged, 127 adds 100
    // for s = 200, and 0 adds nothing. Sums stop at 255.
    const uint32_t weight = uint32_t{level} + 1;
    const auto add = [&](int32_t x, int32_t y, uint32_t s) {
        uint8_t& d = ByteAt(x, y);
        d = static_cast<uint8_t>(std::min<uint32_t>(255, d + ((weight * s) >> 8)));
    };
    // Taken after ClipBlit, so the offsets match the rectangle and source point as it leaves them.
    const int32_t dx = dest.left - sourcePoint.x;
    const int32_t dy = dest.top - sourcePoint.y;
    // Pixels outside the spans are skipped as contributing nothing. Inversion turns zeros into
    // 255, so that case has to visit every pixel. The binary search needs spans in ascending row
    // order, and overlapping spans would add a pixel twice.
    if (!source.m_spans.empty() && !invert) {
        const int32_t lastRow = sourcePoint.y + dest.bottom - dest.top;
        const int32_t firstColumn = sourcePoint.x;
        const int32_t lastColumn = sourcePoint.x + dest.right - dest.left;
        auto span = std::lower_bound(source.m_spans.begin(), source.m_spans.end(), sourcePoint.y,
                                     [](const YMaskSpan& s, int32_t row) { return s.row < row; });
        for (; span != source.m_spans.end() && span->row <= lastRow; ++span) {
            const int32_t first = std::max(span->first, firstColumn);
            const int32_t last = std::min(span->last, lastColumn);
            for (int32_t u = first; u <= last; ++u) add(u + dx, span->row + dy, source.ByteAt(u, span->row));
        }
    } else {
        for (int32_t y = dest.top; y <= dest.bottom; ++y)
            for (int32_t x = dest.left; x <= dest.right; ++x) {
                const uint32_t s = source.ByteAt(x - dx, y - dy);
                add(x, y, invert ? 255 - s : s);
            }
    }
    MarkModified();
}

// Maps the inclusive source range sl..sr, st..sb onto the inclusive dest rectangle and overwrites
// the pixels there. Level 255 reproduces samples exactly, as 255 * (s + 1) >> 8 equals s; level
// 128 turns 255 into 128. The negated comparisons also reject NaN bounds.
void YAlphaMask::StretchFrom(YRect& dest, const YAlphaMask& source, float sl, float st, float sr, float sb,
                             uint8_t level, int32_t sampling) {
    if (dest.IsEmpty() || !(sl <= sr) || !(st <= sb) || !m_bytes) return;
    const int32_t width = source.GetWidth();
    const int32_t height = source.GetHeight();
    if (width <= 0 || height <= 0) return;
    // Source distance per dest pixel, fixed before clipping so that trimming never changes the
    // scale. Stretching columns 0..24 onto 0..19 gives 24 / 19. A single column has no step, hence
    // 0.
    const float mx = dest.right == dest.left ? 0.0f : (sr - sl) / static_cast<float>(int64_t{dest.right} - dest.left);
    const float my = dest.bottom == dest.top ? 0.0f : (sb - st) / static_cast<float>(int64_t{dest.bottom} - dest.top);
    const YRect& clip = GetClip();
    // Each trimmed edge moves its source edge in proportion: cutting 10 columns at a step of 0.5
    // advances sl by 5.
    if (dest.left < clip.left) {
        sl += static_cast<float>(int64_t{clip.left} - dest.left) * mx;
        dest.left = clip.left;
    }
    if (dest.top < clip.top) {
        st += static_cast<float>(int64_t{clip.top} - dest.top) * my;
        dest.top = clip.top;
    }
    if (dest.right > clip.right) {
        sr -= static_cast<float>(int64_t{dest.right} - clip.right) * mx;
        dest.right = clip.right;
    }
    if (dest.bottom > clip.bottom) {
        sb -= static_cast<float>(int64_t{dest.bottom} - clip.bottom) * my;
        dest.bottom = clip.bottom;
    }
    // Now the source limits trim dest instead: sl = -3 at a step of 0.5 moves the left edge 6
    // columns in.
    if (sl < 0.0f) {
        if (mx > 0.0f) dest.left = static_cast<int32_t>(raster::ClampedAdd(dest.left, TruncSaturated(-sl / mx)));
        sl = 0.0f;
    }
    if (st < 0.0f) {
        if (my > 0.0f) dest.top = static_cast<int32_t>(raster::ClampedAdd(dest.top, TruncSaturated(-st / my)));
        st = 0.0f;
    }
    // Counts from the already adjusted left edge and sl, so it must follow the left-hand trimming.
    // With width 10, sl = 0 and a step of 0.5, the right edge is at most left + 18.
    if (sr > static_cast<float>(width - 1)) {
        if (mx > 0.0f)
            dest.right = std::min<int32_t>(dest.right, static_cast<int32_t>(raster::ClampedAdd(
                                                           dest.left, TruncSaturated((width - 1 - sl) / mx))));
        else if (sl > static_cast<float>(width - 1))
            return;
    }
    if (sb > static_cast<float>(height - 1)) {
        if (my > 0.0f)
            dest.bottom = std::min<int32_t>(dest.bottom, static_cast<int32_t>(raster::ClampedAdd(
                                                             dest.top, TruncSaturated((height - 1 - st) / my))));
        else if (st > static_cast<float>(height - 1))
            return;
    }
    if (dest.IsEmpty()) return;

    // Blending reads a 2x2 neighbourhood, so thinner sources use the nearest pixel. Both filters
    // named here take the same bilinear path.
    const bool interpolate = (sampling == kBilinear || sampling == kBicubic) && width >= 2 && height >= 2;
    for (int32_t y = dest.top; y <= dest.bottom; ++y) {
        // Positions are computed afresh from the offset instead of accumulated, so rounding errors
        // don't build up across the mask.
        const float py = static_cast<float>(y - dest.top) * my + st;
        uint8_t* out = &ByteAt(dest.left, y);
        for (int32_t x = dest.left; x <= dest.right; ++x) {
            const float px = static_cast<float>(x - dest.left) * mx + sl;
            uint32_t sample;
            if (interpolate) {
                // Stopping at width - 2 keeps ix + 1 inside the row. At the last column of a width
                // of 10, px = 9 gives ix = 8 and fx = 1, which selects column 9 entirely.
                const int32_t ix = std::clamp(TruncSaturated(px), 0, width - 2);
                const int32_t iy = std::clamp(TruncSaturated(py), 0, height - 2);
                const float fx = px - static_cast<float>(ix);
                const float fy = py - static_cast<float>(iy);
                const auto row = [&](int32_t r) {
                    const float value = source.ByteAt(ix, r) * (1.0f - fx) + source.ByteAt(ix + 1, r) * fx;
                    // Each row's blend is cut to a whole byte before the vertical blend, so 10 and
                    // 13 at the midpoint give 11, not 11.5.
                    return static_cast<float>(static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f)));
                };
                const float upper = row(iy);
                const float lower = row(iy + 1);
                sample = static_cast<uint8_t>(std::clamp(lower * fy + upper * (1.0f - fy), 0.0f, 255.0f));
            } else {
                const int32_t sx = std::clamp(RoundEvenSaturated(px), 0, width - 1);
                const int32_t sy = std::clamp(RoundEvenSaturated(py), 0, height - 1);
                sample = source.ByteAt(sx, sy);
            }
            *out++ = static_cast<uint8_t>((uint32_t{level} * (sample + 1)) >> 8);
        }
    }
    MarkModified();
}
