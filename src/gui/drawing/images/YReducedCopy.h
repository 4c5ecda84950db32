#pragma once

#include "core/containers/YTaggedEntryTable.h"
#include "core/values/YRect.h"
#include "gui/drawing/raster/YBitmap.h"

#include <cstdint>
#include <memory>

// A picture's copy reduced to the size it is shown at, made once where the picture is decoded (off
// the window's thread) and hung on the picture's cache. Its pixels are exactly the samples of the
// bilinear stretch of the whole picture onto a rectangle of that size, so that a software paint of
// the whole picture at that size, left whole by the clip, blends the copy in the stretch's place
// with the same result. The copy is derived data like the premultiplied copy: when the bitmap's own
// operations change the pixels, the next paint drops it.
class YReducedCopy : public YSlotObject {
public:
    static constexpr int32_t kTag = MakeTag("RdCp");

    // The copy of the whole bitmap at the size; null when the size is empty or not below the
    // bitmap's on both sides, or the bitmap is too small to be sampled bilinearly.
    static std::unique_ptr<YReducedCopy> Make(const YBitmap& bitmap, YSize size);
    // Hangs the copy on the bitmap, in place of one it had.
    static void Attach(YBitmap& bitmap, std::unique_ptr<YReducedCopy> copy);
    // The bitmap's copy when it has one of the size, else null.
    static const YBitmap* Find(const YBitmap& bitmap, YSize size);
    static void Drop(YBitmap& bitmap);

    YReducedCopy() = default;
    const YBitmap& GetPixels() const { return m_pixels; }

private:
    YBitmap m_pixels;
};
