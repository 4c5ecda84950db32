#include "gui/drawing/images/YReducedCopy.h"

#include <utility>

std::unique_ptr<YReducedCopy> YReducedCopy::Make(const YBitmap& bitmap, YSize size) {
    const int32_t width = bitmap.GetWidth();
    const int32_t height = bitmap.GetHeight();
    if (!bitmap.GetPixels() || width < 2 || height < 2 || size.width < 1 || size.height < 1 ||
        size.width >= width || size.height >= height)
        return nullptr;
    auto copy = std::make_unique<YReducedCopy>();
    copy->m_pixels.SetSize(size);
    // The stretch a paint of the whole picture makes: corner pixel onto corner pixel, bilinear,
    // every sample stored as it is.
    YRect whole{0, 0, size.width - 1, size.height - 1};
    copy->m_pixels.StretchFrom(whole, bitmap, 0.0f, 0.0f, static_cast<float>(width - 1),
                               static_cast<float>(height - 1), YColor{255, 255, 255, 255}, YBitmap::kBilinear);
    // A stretch cut short would leave pixels that are no samples.
    if (whole != YRect{0, 0, size.width - 1, size.height - 1}) return nullptr;
    copy->m_pixels.ClearModified();
    return copy;
}

void YReducedCopy::Attach(YBitmap& bitmap, std::unique_ptr<YReducedCopy> copy) {
    // A full table keeps no copy: the paints stretch as before.
    if (copy && bitmap.GetCache().Set(kTag, copy.get(), true)) (void)copy.release();
}

const YBitmap* YReducedCopy::Find(const YBitmap& bitmap, YSize size) {
    // Looking does not change the table.
    const auto* copy = dynamic_cast<const YReducedCopy*>(const_cast<YBitmap&>(bitmap).GetCache().FindObject(kTag));
    if (!copy) return nullptr;
    const YBitmap& pixels = copy->m_pixels;
    return pixels.GetWidth() == size.width && pixels.GetHeight() == size.height ? &pixels : nullptr;
}

void YReducedCopy::Drop(YBitmap& bitmap) {
    bitmap.GetCache().Remove(kTag);
}
