/*
 * Holds a block of 32-bit pixels, its own or borrowed, and carries out storage, clipping,
 * whole-image and line operations on it. Methods that replace the pixels go through Clear, which
 * lets go of the system bitmaps before the pixels they view, then install a block and set the
 * geometry. A system bitmap is attached last because it is built from both. Drawing is cut to the
 * clip rectangle, which is narrowed to a band of rows while one is set. CreateAlphaSystemBitmap
 * derives its surface from the pixels as they are at the call, so it has to run again after they
 * change.
 */
#include "gui/drawing/raster/YBitmap.h"

#include "core/YException.h"
#include "core/streams/YStream.h"
#include "platform/LargeBlocks.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Pixels start on a cache line, so that a row's vectors fall on lines as the row's own pixels do
// and a wide load straddles two lines only where the row itself does.
constexpr std::size_t kPixelAlignment = 64;

// The caller owns the block and must release it with std::free, as FreeDeleter does. A count of
// zero still yields a real block, so null can only mean failure, which is thrown.
YColor* AllocatePixels(int64_t count) {
    // The aligned allocation asks for a whole number of alignment units.
    const std::size_t bytes = static_cast<std::size_t>(std::max<int64_t>(count, 1)) * 4;
    // 17 pixels are 68 bytes, and (68 + 63) / 64 = 2 units gives 128 bytes.
    const std::size_t rounded = (bytes + kPixelAlignment - 1) / kPixelAlignment * kPixelAlignment;
    auto* pixels = static_cast<YColor*>(std::aligned_alloc(kPixelAlignment, rounded));
    if (!pixels) throw std::bad_alloc();
    return pixels;
}

// A window's buffer is megabytes, all of it touched by the first paint, and fresh memory costs a
// fault per 4 KiB page touched (far more in a virtual machine than the paint itself). From 2 MiB on
// the buffer is a block mapped for it alone, 2 MiB aligned and advised for huge pages, so that the
// system can back it with a page per 2 MiB; the system fills it with zeros, so it is not cleared
// again.
constexpr std::size_t kMappedBufferBytes = std::size_t{2} << 20;

// The "Overlay" rule of a line pixel: a transparent pixel takes the colour, any other keeps its
// colour blended towards the colour's and gains the colour's alpha.
inline void OverlayPixel(YColor& d, const YColor& s, uint32_t a) {
    // This case comes before the test for a == 0, so an empty pixel takes the colour even when its
    // alpha stays 0.
    if (d.alpha == 0) {
        d.blue = s.blue;
        d.green = s.green;
        d.red = s.red;
        d.alpha = static_cast<uint8_t>(a);
        return;
    }
    // The alphas add up and stop at 255: 128 over 200 gives 255, not the wrapped 72.
    d.alpha = static_cast<uint8_t>(std::min<uint32_t>(255, a + d.alpha));
    if (a == 0) return;
    // Full alpha copies the colour exactly, since the blend below would lose a level: 255 * 255 >>
    // 8 is 254.
    if (a == 255) {
        d.blue = s.blue;
        d.green = s.green;
        d.red = s.red;
        return;
    }
    // The two weights add up to 255 but the sum is divided by 256, so a blend rounds slightly
    // down: white over white at a = 128 gives 65025 >> 8 = 254.
    const uint32_t keep = a ^ 255;
    d.blue = static_cast<uint8_t>((d.blue * keep + s.blue * a) >> 8);
    d.green = static_cast<uint8_t>((d.green * keep + s.green * a) >> 8);
    d.red = static_cast<uint8_t>((d.red * keep + s.red * a) >> 8);
}

// For an alpha of 0 to 255 this yields the same number: 128 gives 32895 >> 8 = 128, and 255 gives
// 65280 >> 8 = 255.
inline uint32_t OverlayAlpha(const YColor& color) { return (uint32_t{color.alpha} * 255 + 255) >> 8; }

} // namespace

YBitmap::YBitmap() = default;

// A side of zero or less leaves the bitmap empty instead of failing.
YBitmap::YBitmap(int32_t width, int32_t height) { SetSize(YSize{width, height}); }

YBitmap::~YBitmap() {
    // The system bitmap views the pixels, so it goes first.
    DropSystemBitmaps();
    m_pixels.reset();
}

// The sides are tested before the product, so it stays at most 32768 * 32768 * 4 and cannot
// overflow 64 bits. 16384 x 16384 is exactly 1 GiB and still accepted.
bool YBitmap::IsAcceptableSize(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
           width * height * 4 <= kMaxPixelBytes;
}

void YBitmap::DropSystemBitmaps() {
    m_systemBitmap.reset();
    m_alphaSystemBitmap.reset();
}

void YBitmap::SetSize(const YSize& size) {
    // A bitmap that already has this size and its pixels is left untouched: it is not painted
    // white again, and its system bitmaps stay. Callers that need fresh contents must fill it or
    // use SetSizeZeroed.
    if (size.width == GetWidth() && size.height == GetHeight() && (m_pixels || size.width <= 0)) return;
    Clear();
    if (size.width <= 0 || size.height <= 0) return;
    // Widened before the multiplication, because the product of two 32-bit sides can exceed 32
    // bits.
    const int64_t count = int64_t{size.width} * size.height;
    YColor* pixels = AllocatePixels(count);
    // 0xFF in every byte sets all four channels to 255, which is opaque white.
    std::memset(static_cast<void*>(pixels), 0xFF, static_cast<std::size_t>(count) * 4);
    // Clear has replaced the deleter with one without a holder, so this block will be freed. With
    // a holder left over from borrowed pixels it would leak.
    m_pixels.reset(pixels);
    SetGeometry(size.width, size.height);
}

// Unlike SetSize, this makes a new block even when the size is unchanged, so old contents never
// survive. calloc supplies the zeros, and its block suits the std::free in the deleter.
void YBitmap::SetSizeZeroed(const YSize& size) {
    Clear();
    if (size.width <= 0 || size.height <= 0) return;
    auto* pixels = static_cast<YColor*>(std::calloc(static_cast<std::size_t>(int64_t{size.width} * size.height), 4));
    if (!pixels) throw std::bad_alloc();
    m_pixels.reset(pixels);
    SetGeometry(size.width, size.height);
    MarkModified();
}

void YBitmap::SetSizeUnwritten(const YSize& size) {
    Clear();
    if (size.width <= 0 || size.height <= 0) return;
    m_pixels.reset(AllocatePixels(int64_t{size.width} * size.height));
    SetGeometry(size.width, size.height);
    MarkModified();
}

void YBitmap::SetSizeWithSystemBitmap(const YSize& size) {
    // A bitmap of this size that already has a system bitmap keeps its pixels, which are not
    // zeroed again. One of the same size without a system bitmap is rebuilt.
    if (size.width == GetWidth() && size.height == GetHeight() && m_systemBitmap) return;
    Clear();
    if (size.width < 1 || size.height < 1) return;
    const auto count = static_cast<std::size_t>(int64_t{size.width} * size.height);
    // 1024 x 512 pixels are exactly 2 MiB and already take the mapped path; smaller buffers come
    // from calloc. Both start as zeros.
    if (count * 4 >= kMappedBufferBytes) {
        std::shared_ptr<void> block = platform::MapZeroedLargeBlock(count * 4);
        if (!block) throw YException("Could not create system bitmap with direct access.", YErrorCode::Drawing);
        // Read out before the call: the block is moved into the holder argument, and the order in
        // which arguments are evaluated is not fixed.
        auto* pixels = static_cast<YColor*>(block.get());
        SetSizeWithSystemBitmap(size, pixels, std::move(block));
        return;
    }
    auto* pixels = static_cast<YColor*>(std::calloc(count, 4));
    if (!pixels) throw YException("Could not create system bitmap with direct access.", YErrorCode::Drawing);
    m_pixels.reset(pixels);
    SetGeometry(size.width, size.height);
    AttachSystemBitmap();
}

void YBitmap::SetSizeWithSystemBitmap(const YSize& size, YColor* pixels, std::shared_ptr<void> holder) {
    Clear();
    if (size.width < 1 || size.height < 1 || !pixels) return;
    // A holder makes the deleter leave the pixels alone and keeps their owner alive as long as
    // they are used. With an empty holder they are released with std::free, so they must then come
    // from malloc.
    m_pixels = std::unique_ptr<YColor[], FreeDeleter>(pixels, FreeDeleter{std::move(holder)});
    SetGeometry(size.width, size.height);
    AttachSystemBitmap();
}

// Needs the pixels and the geometry in place, since it passes both on.
void YBitmap::AttachSystemBitmap() {
    YColor* pixels = m_pixels.get();
    const YSize size{GetWidth(), GetHeight()};
    m_systemBitmap = std::make_unique<YSystemBitmap>(pixels, size.width, size.height);
    if (!m_systemBitmap->GetHandle()) {
        // Emptied before the throw, so that a caller catching the exception finds an empty bitmap
        // rather than one without its system bitmap.
        Clear();
        throw YException("Could not create system bitmap with direct access.", YErrorCode::Drawing);
    }
}

// The system bitmaps go first because they view the pixels released next. m_mode and the band rows
// are not reset here.
void YBitmap::Clear() {
    DropSystemBitmaps();
    // A fresh pointer and deleter (a plain reset keeps the deleter), so that the holder of pixels
    // not the bitmap's own goes with them.
    m_pixels = std::unique_ptr<YColor[], FreeDeleter>();
    DropAttachedObject();
    GetCache().Clear();
    ResetGeometry();
}

void YBitmap::Assign(const YBitmap& other) {
    // Without this test, Clear would destroy the pixels about to be copied.
    if (&other == this) return;
    Clear();
    // Copied before the test for pixels, so an empty source still passes on its mode. System
    // bitmaps are not copied; the new block has none until one is made.
    m_mode = other.m_mode;
    if (!other.m_pixels) return;
    const int64_t count = int64_t{other.GetWidth()} * other.GetHeight();
    YColor* pixels = AllocatePixels(count);
    std::memcpy(static_cast<void*>(pixels), other.m_pixels.get(), static_cast<std::size_t>(count) * 4);
    m_pixels.reset(pixels);
    SetGeometry(other.GetWidth(), other.GetHeight());
    MarkModified();
}

void YBitmap::ViewPixelsOf(YBitmap& other) {
    Clear();
    m_mode = other.m_mode;
    m_drawingMark = other.m_drawingMark;
    YColor* pixels = other.m_pixels.get();
    if (!pixels) return;
    // The holder keeps the pixels from being freed with this bitmap: they stay the other's.
    m_pixels = std::unique_ptr<YColor[], FreeDeleter>(pixels, FreeDeleter{std::shared_ptr<void>(pixels, [](void*) {})});
    SetGeometry(other.GetWidth(), other.GetHeight());
    // The view gets a system bitmap of its own because SetClipRectangle pushes the clip into it,
    // and the two bitmaps may have different clips and bands.
    if (other.m_systemBitmap) AttachSystemBitmap();
    // The clip before the band cut is taken, so that ClearBandRows on this view can return to the
    // full clip.
    SetClipRectangle(other.GetWholeClip());
    if (other.m_banded) SetBandRows(other.m_bandTop, other.m_bandBottom);
}

// The block must come from malloc and hold width x height pixels, which is not checked. A null
// pointer leaves the bitmap empty.
void YBitmap::AdoptPixels(YColor* pixels, int32_t width, int32_t height) {
    Clear();
    m_pixels.reset(pixels);
    if (pixels) SetGeometry(width, height);
    MarkModified();
}

void YBitmap::TakeOver(YBitmap& other) {
    if (&other == this) return;
    Clear();
    m_mode = other.m_mode;
    // The deleter moves along with the pointer, so borrowed pixels keep their holder. The block
    // stays at its address, and the system bitmaps moved below still view it.
    m_pixels = std::move(other.m_pixels);
    m_systemBitmap = std::move(other.m_systemBitmap);
    m_alphaSystemBitmap = std::move(other.m_alphaSystemBitmap);
    if (m_pixels) SetGeometry(other.GetWidth(), other.GetHeight());
    MarkModified();
    // Comes last, because the geometry of the other bitmap is read above.
    other.Clear();
}

// The rectangle is cut to the bitmap, then to the band. In a 100 x 50 bitmap with band 20 to 29,
// (-5, 10, 200, 60) becomes the whole clip (0, 10, 99, 49) and the drawing clip (0, 20, 99, 29).
// Where clip and band do not meet, top exceeds bottom and row loops do not run.
void YBitmap::SetClipRectangle(const YRect& rect) {
    const YRect clip{std::max(0, rect.left), std::max(0, rect.top), std::min(GetWidth() - 1, rect.right),
                     std::min(GetHeight() - 1, rect.bottom)};
    if (m_banded) {
        m_wholeClip = clip;
        const YRect band{clip.left, std::max(clip.top, m_bandTop), clip.right, std::min(clip.bottom, m_bandBottom)};
        SetClip(band);
        if (m_systemBitmap) m_systemBitmap->SetClip(band);
        return;
    }
    SetClip(clip);
    if (m_systemBitmap) m_systemBitmap->SetClip(rect);
}

void YBitmap::ResetClipRectangle() {
    const YRect whole{0, 0, GetWidth() - 1, GetHeight() - 1};
    // Goes through SetClipRectangle so that the band stays in force and only the whole clip is
    // widened.
    if (m_banded) {
        SetClipRectangle(whole);
        return;
    }
    SetClip(whole);
    if (m_systemBitmap) m_systemBitmap->SetClip(whole);
}

void YBitmap::SetBandRows(int32_t top, int32_t bottom) {
    // Read and copied before m_banded is set: without a band GetWholeClip returns the current
    // clip, but once the flag is on it would return an outdated m_wholeClip. Replacing a band also
    // starts from the whole clip, so bands do not add up.
    const YRect clip = GetWholeClip();
    m_banded = true;
    m_bandTop = top;
    m_bandBottom = bottom;
    SetClipRectangle(clip);
}

void YBitmap::NarrowBandRows(int32_t top, int32_t bottom) {
    if (m_banded) {
        // Band 10 to 29 narrowed by 20 to 49 becomes 20 to 29. Bands that do not meet leave top
        // above bottom, and then DrawsRow is false for all rows.
        SetBandRows(std::max(top, m_bandTop), std::min(bottom, m_bandBottom));
        return;
    }
    SetBandRows(top, bottom);
}

void YBitmap::ClearBandRows() {
    if (!m_banded) return;
    // Switched off first, or SetClipRectangle would cut to the band again.
    m_banded = false;
    SetClipRectangle(m_wholeClip);
}

void YBitmap::Fill(const YColor& color) {
    const int64_t count = int64_t{GetWidth()} * GetHeight();
    std::fill_n(m_pixels.get(), count, color);
    MarkModified();
}

void YBitmap::SetAlpha(uint8_t alpha) {
    const int64_t count = int64_t{GetWidth()} * GetHeight();
    for (int64_t i = 0; i < count; ++i) m_pixels[i].alpha = alpha;
    MarkModified();
}

void YBitmap::FlipVertical() {
    const int32_t width = GetWidth();
    // Works inwards from the outer rows; the middle row of an odd height stays in place.
    for (int32_t top = 0, bottom = GetHeight() - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(&PixelAt(0, top), &PixelAt(0, top) + width, &PixelAt(0, bottom));
    MarkModified();
}

// Turns the image clockwise: the old top left pixel ends up at the top right. The turned copy is
// built in a second block, because the old pixels are read until the loop ends; AdoptPixels then
// releases them.
void YBitmap::Rotate90() {
    const int32_t oldWidth = GetWidth();
    const int32_t oldHeight = GetHeight();
    if (!m_pixels) return;
    YColor* rotated = AllocatePixels(int64_t{oldWidth} * oldHeight);
    // New (x, y) = old (y, oldHeight - 1 - x); the new width is the old height.
    for (int32_t y = 0; y < oldWidth; ++y)
        for (int32_t x = 0; x < oldHeight; ++x)
            rotated[int64_t{y} * oldHeight + x] = PixelAt(y, oldHeight - 1 - x);
    const int32_t mode = m_mode;
    AdoptPixels(rotated, oldHeight, oldWidth);
    m_mode = mode;
}

void YBitmap::InvertColors() {
    const int64_t count = int64_t{GetWidth()} * GetHeight();
    for (int64_t i = 0; i < count; ++i) {
        YColor& c = m_pixels[i];
        c.blue = static_cast<uint8_t>(255 - c.blue);
        c.green = static_cast<uint8_t>(255 - c.green);
        c.red = static_cast<uint8_t>(255 - c.red);
    }
    MarkModified();
}

// Turns the largest channel v into 255 - v and scales the others by the same ratio, which keeps
// the hue roughly as it was. Red 200, green 100, blue 50 becomes 55, 27, 13. Alpha stays.
void YBitmap::InvertBrightness() {
    const int64_t count = int64_t{GetWidth()} * GetHeight();
    for (int64_t i = 0; i < count; ++i) {
        YColor& c = m_pixels[i];
        const uint32_t v = std::max({c.red, c.green, c.blue});
        // Black has no ratio to scale by, and dividing by v would be a division by zero, so it
        // becomes white directly.
        if (v == 0) {
            c.blue = c.green = c.red = 255;
            continue;
        }
        c.blue = static_cast<uint8_t>(c.blue * (255 - v) / v);
        c.green = static_cast<uint8_t>(c.green * (255 - v) / v);
        c.red = static_cast<uint8_t>(c.red * (255 - v) / v);
    }
    MarkModified();
}

void YBitmap::ChangeSaturation(int32_t addend, float factor) {
    const int64_t count = int64_t{GetWidth()} * GetHeight();
    for (int64_t i = 0; i < count; ++i) {
        uint8_t hue = 0, saturation = 0, value = 0;
        ColorToHSV(m_pixels[i], hue, saturation, value);
        const float scaled = static_cast<float>(saturation) * factor;
        // Saturated before the truncation so that no factor can overflow the conversion.
        const int64_t product = static_cast<int64_t>(std::clamp(scaled, -1.0e6f, 1.0e6f));
        // The new saturation is saturation * factor + addend, held to 0 to 255: 100 with factor
        // 1.5 and addend -20 gives 130. The sum is 64-bit, so a large addend cannot overflow it.
        const int64_t changed = std::clamp<int64_t>(int64_t{addend} + product, 0, 255);
        HSVToColor(m_pixels[i], hue, static_cast<uint8_t>(changed), value);
    }
    MarkModified();
}

void YBitmap::TransformColors(const YColorTransform& transform) {
    if (transform.kind == YColorTransform::kIdentity) return;
    const int64_t count = int64_t{GetWidth()} * GetHeight();
    for (int64_t i = 0; i < count; ++i) {
        YColor tint = transform.color;
        m_pixels[i].Colorize(tint, transform.keepSaturation, transform.adjustBrightness, transform.brightnessMode);
    }
    MarkModified();
}

// The bitmap is a column of frames, each stored as differences from the one above, with 128
// meaning no change. Flipping the top bit of the sum adds 128 modulo 256: 100 above and 130 stored
// give 230 ^ 0x80 = 102, a change of +2. Alpha bytes are decoded likewise.
void YBitmap::DecodeFrameDeltas(int32_t frameHeight) {
    // The first frame is stored plainly, so with no second frame there is nothing to decode.
    if (frameHeight <= 0 || frameHeight >= GetHeight()) return;
    auto* bytes = reinterpret_cast<uint8_t*>(m_pixels.get());
    const int64_t distance = int64_t{frameHeight} * GetWidth() * 4;
    const int64_t total = int64_t{GetHeight()} * GetWidth() * 4;
    // In memory order, so that each frame builds on the one above it already decoded.
    for (int64_t i = distance; i < total; ++i)
        bytes[i] = static_cast<uint8_t>((bytes[i - distance] + bytes[i]) ^ 0x80);
    MarkModified();
}

void YBitmap::ReadAlphaFrames(int32_t frameHeight, YStream& stream) {
    const int64_t count = int64_t{GetWidth()} * GetHeight();
    uint8_t piece[4096];
    for (int64_t done = 0; done < count;) {
        const int64_t want = std::min<int64_t>(count - done, sizeof(piece));
        // A short read throws and leaves the alphas read so far in place, without the modified
        // mark.
        if (ReadFully(stream, piece, want) != want) ThrowStreamReadError();
        for (int64_t i = 0; i < want; ++i) m_pixels[done + i].alpha = piece[i];
        done += want;
    }
    // Unlike DecodeFrameDeltas, the differences here refer to the first frame, not the previous
    // one: 200 there and 138 stored give 466, which is 210 modulo 256, a change of +10. The first
    // frame is not altered, so the order of the pixels does not matter. A frame height of zero or
    // less leaves the alphas as read.
    if (frameHeight > 0) {
        const int64_t frame = int64_t{frameHeight} * GetWidth();
        for (int64_t i = frame; i < count; ++i)
            m_pixels[i].alpha = static_cast<uint8_t>(m_pixels[i].alpha + m_pixels[i % frame].alpha + 128);
    }
    MarkModified();
}

namespace {

// Each colour channel becomes channel * alpha >> 8; the alpha stays. Blue and red are scaled
// together in one word (each product fits in its 16-bit half), green alone.
void PremultiplyPixels(const YColor* in, YColor* out, int64_t count) {
    int64_t i = 0;
    // Four pixels at a time in 16-bit lanes, each lane times its pixel's alpha: the same products.
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= count; i += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        __m128i low = _mm_unpacklo_epi8(pixels, zero);
        __m128i high = _mm_unpackhi_epi8(pixels, zero);
        // 0xFF picks word 3 of each half, the alpha, for all four of its lanes, so each pixel is
        // multiplied by its own alpha.
        const __m128i lowAlpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(low, 0xFF), 0xFF);
        const __m128i highAlpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(high, 0xFF), 0xFF);
        // The low 16 bits hold the whole product, at most 255 * 255 = 65025. The shift must be
        // logical, since such a product has its top bit set.
        low = _mm_srli_epi16(_mm_mullo_epi16(low, lowAlpha), 8);
        high = _mm_srli_epi16(_mm_mullo_epi16(high, highAlpha), 8);
        const __m128i scaled = _mm_packus_epi16(low, high);
        // The alpha lane was multiplied by itself (128 would become 64), so the original alpha is
        // put back.
        const __m128i result = _mm_or_si128(_mm_andnot_si128(alphaBytes, scaled), _mm_and_si128(alphaBytes, pixels));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), result);
    }
    for (; i < count; ++i) {
        uint32_t pixel;
        std::memcpy(&pixel, &in[i], sizeof pixel);
        const uint32_t alpha = pixel >> 24;
        const uint32_t blueRed = ((pixel & 0x00FF00FFu) * alpha >> 8) & 0x00FF00FFu;
        // Green is brought down, multiplied, and its product's high byte already lies in green's
        // position, so no shift back is needed.
        const uint32_t green = ((pixel >> 8 & 0xFFu) * alpha) & 0xFF00u;
        pixel = blueRed | green | (pixel & 0xFF000000u);
        std::memcpy(static_cast<void*>(&out[i]), &pixel, sizeof pixel);
    }
}

// Whether every pixel's alpha is 255.
bool AllOpaque(const YColor* pixels, int64_t count) {
    int64_t i = 0;
    const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    // Sixteen pixels a step: every alpha is 255 exactly when their bitwise and is.
    for (; i + 16 <= count; i += 16) {
        const auto* at = reinterpret_cast<const __m128i*>(pixels + i);
        const __m128i all = _mm_and_si128(_mm_and_si128(_mm_loadu_si128(at), _mm_loadu_si128(at + 1)),
                                          _mm_and_si128(_mm_loadu_si128(at + 2), _mm_loadu_si128(at + 3)));
        // The mask has one bit per byte, so 0xFFFF means that all four combined alphas are 255.
        // One smaller alpha clears a bit in the combination and ends the search.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(all, alphaBytes), alphaBytes)) != 0xFFFF)
            return false;
    }
    for (; i + 4 <= count; i += 4) {
        const __m128i four = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i)), alphaBytes);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(four, alphaBytes)) != 0xFFFF) return false;
    }
    for (; i < count; ++i)
        if (pixels[i].alpha != 255) return false;
    // Also reached with no pixels at all, which is why CreateAlphaSystemBitmap tests the count
    // itself.
    return true;
}

} // namespace

void YBitmap::CreateAlphaSystemBitmap() {
    m_alphaSystemBitmap.reset();
    const int64_t count = int64_t{GetWidth()} * GetHeight();
    // An opaque bitmap premultiplies to itself: the copy is a view of its pixels, which saves a
    // bitmap's worth of fresh memory (a page fault per 4 KiB) for every opaque picture. Like a
    // copy, the view is derived data that the next preparation after a change makes again.
    if (m_pixels && count > 0 && AllOpaque(m_pixels.get(), count)) {
        m_alphaSystemBitmap = std::make_unique<YSystemBitmap>(m_pixels.get(), GetWidth(), GetHeight());
        return;
    }
    auto surface = std::make_unique<YSystemBitmap>(GetWidth(), GetHeight());
    // Written as one run of width x height pixels, which relies on the surface's rows having no
    // padding.
    PremultiplyPixels(m_pixels.get(), surface->GetPixels(), int64_t{GetWidth()} * GetHeight());
    m_alphaSystemBitmap = std::move(surface);
}

void YBitmap::CopyRectangle(const YRect& dest, const YBitmap& source, YPoint sourcePoint) {
    YRect rect = dest;
    // A true result ends the copy with nothing written or marked. The clipping works on a copy of
    // the rectangle, so the caller's stays as given.
    if (ClipBlit(rect, source, sourcePoint)) return;
    const std::size_t rowBytes = static_cast<std::size_t>(rect.GetWidth()) * 4;
    for (int32_t y = rect.top; y <= rect.bottom; ++y)
        std::memmove(static_cast<void*>(&PixelAt(rect.left, y)), &source.PixelAt(sourcePoint.x, sourcePoint.y + y - rect.top), rowBytes);
    MarkModified();
}

void YBitmap::FillRectangle(YRect& rect, const YColor& color) {
    if (ClipRectangle(rect)) return;
    for (int32_t y = rect.top; y <= rect.bottom; ++y) std::fill_n(&PixelAt(rect.left, y), rect.GetWidth(), color);
    MarkModified();
}

void YBitmap::BlendVerticalLine(int32_t x, int32_t y1, int32_t y2, const YColor& color) {
    const YRect& clip = GetClip();
    if (x < clip.left || x > clip.right) return;
    // The ends may come in either order and both are drawn. The clip already contains the band, so
    // a line drawn band by band touches each pixel once.
    const int32_t top = std::max(std::min(y1, y2), clip.top);
    const int32_t bottom = std::min(std::max(y1, y2), clip.bottom);
    const uint32_t a = OverlayAlpha(color);
    for (int32_t y = top; y <= bottom; ++y) OverlayPixel(PixelAt(x, y), color, a);
    if (top <= bottom) MarkModified();
}

void YBitmap::BlendHorizontalLine(int32_t x1, int32_t x2, int32_t y, const YColor& color) {
    const YRect& clip = GetClip();
    if (y < clip.top || y > clip.bottom) return;
    const int32_t left = std::max(std::min(x1, x2), clip.left);
    const int32_t right = std::min(std::max(x1, x2), clip.right);
    const uint32_t a = OverlayAlpha(color);
    for (int32_t x = left; x <= right; ++x) OverlayPixel(PixelAt(x, y), color, a);
    if (left <= right) MarkModified();
}

void YBitmap::DrawFrame(const YRect& rect, const YColor& color) {
    if (rect.IsEmpty()) return;
    BlendHorizontalLine(rect.left, rect.right, rect.top, color);
    // A rectangle one row high has the same top and bottom, and blending it twice would make a
    // translucent frame too strong.
    if (rect.bottom != rect.top) BlendHorizontalLine(rect.left, rect.right, rect.bottom, color);
    // The side columns between the two rows, so that no corner is blended twice.
    if (rect.bottom - rect.top >= 2) {
        BlendVerticalLine(rect.left, rect.top + 1, rect.bottom - 1, color);
        if (rect.right != rect.left) BlendVerticalLine(rect.right, rect.top + 1, rect.bottom - 1, color);
    }
}

void MarkBlend(YColor& pixel, const YColor& color, int32_t weight) {
    if (pixel.alpha == 0) {
        pixel = YColor{color.blue, color.green, color.red, static_cast<uint8_t>(weight)};
        return;
    }
    if (weight == 0) return;
    const auto mix = [weight](uint8_t& p, uint8_t c) {
        // Even at full weight a painted pixel moves only halfway: 200 towards 100 gives 150. At
        // weight 128 it is (200 * 127 + 150 * 128) / 256 = 174.
        const int32_t mean = (p + c) / 2;
        p = static_cast<uint8_t>(weight == 255 ? mean : (p * (255 - weight) + mean * weight) / 256);
    };
    mix(pixel.blue, color.blue);
    mix(pixel.green, color.green);
    mix(pixel.red, color.red);
}

void YBitmap::DrawMarkLine(YPoint start, YPoint end, const YMarkPen& pen) {
    const YRect clip = GetClip();
    if (!clip.ClipLine(start, end)) return;
    // Still needed after ClipLine, because the second pixel of a step lies beside the line and can
    // fall outside the clip.
    const auto inside = [&clip](int32_t x, int32_t y) {
        return x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
    };
    // One pixel at a weight, keeping at least the alpha given.
    const auto mark = [this](int32_t x, int32_t y, const YColor& color, int32_t weight, int32_t alpha) {
        YColor& pixel = PixelAt(x, y);
        MarkBlend(pixel, color, weight);
        if (alpha > pixel.alpha) pixel.alpha = static_cast<uint8_t>(alpha);
    };
    const int32_t dx = end.x - start.x;
    const int32_t dy = end.y - start.y;
    // The line advances one pixel per step along its longer axis; an exact diagonal counts as
    // running along y.
    const bool alongX = std::abs(dy) < std::abs(dx);
    const int32_t h = alongX ? std::abs(dx) : std::abs(dy);
    const int32_t minor = alongX ? dy : dx;
    const int32_t t = 2 * std::abs(minor);
    const int32_t u = 2 * h;
    const int32_t minorStep = minor > 0 ? 1 : (minor < 0 ? -1 : 0);
    const int32_t majorStep = (alongX ? dx : dy) > 0 ? 1 : -1;
    // One is added so that a full pen keeps its share: 191 * 256 / 256 is 191, where 255 would
    // give 190.
    const int32_t alphaPlus = pen.color.alpha + 1;
    const int32_t markPlus = pen.mark + 1;
    int32_t e = -h;
    int32_t x = start.x, y = start.y;
    for (int32_t step = 0; step < h; ++step) {
        const int32_t k = static_cast<int32_t>(int64_t{256} * (e + h) / u);
        const int32_t share = std::abs(k);
        if (share <= 254 && inside(x, y))
            mark(x, y, pen.color, (255 - share) * alphaPlus / 256, markPlus * (255 - share) / 256);
        // The neighbour on the side the line leans to gets the rest of the weight: at k = 64 the
        // pixel gets 191 and the neighbour 64 with an opaque pen. At k = 0 the line meets the
        // pixel's centre and has no neighbour.
        if (k != 0) {
            const int32_t side = k > 0 ? minorStep : -minorStep;
            const int32_t nx = alongX ? x : x + side;
            const int32_t ny = alongX ? y + side : y;
            if (inside(nx, ny)) mark(nx, ny, pen.color, alphaPlus * share / 256, share * markPlus / 256);
        }
        if (alongX)
            x += majorStep;
        else
            y += majorStep;
        // Once the line is half a pixel or more beyond the current one, the minor coordinate moves
        // on and a whole pixel (u) is taken off the error, so k turns negative and the neighbour
        // changes sides.
        if (t + e >= 0) {
            if (alongX)
                y += minorStep;
            else
                x += minorStep;
            e += t - u;
        } else {
            e += t;
        }
    }
    // The loop stops one pixel short, so the end is drawn here at full share. A line of a single
    // point skips the loop, and with it the division by u = 0, and is drawn by this alone.
    if (inside(end.x, end.y))
        mark(end.x, end.y, pen.color, (pen.color.alpha * 255 + 255) / 256, (pen.mark * 255 + 255) / 256);
}
