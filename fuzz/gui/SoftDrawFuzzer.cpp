// libFuzzer target for the software drawer's blits: every operation with rectangles, source
// points, angles, modes, alphas and bitmap sizes taken from the input, extremes and non-finite
// values included. A blit may only write inside its target's clip rectangle and read inside its
// source; AddressSanitizer checks both, and the pixels outside the clip are compared afterwards.
// Built by scripts/fuzz only.

#include "FuzzInput.h"
#include "gui/drawing/raster/YAlphaMask.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class Input : public fuzzgui::InputBytes {
public:
    using InputBytes::InputBytes;
    // Mostly small coordinates, sometimes any 32-bit value.
    int32_t Coordinate() { return SmallOrWord(); }
    YRect Rect() {
        const int32_t left = Coordinate(), top = Coordinate();
        const uint8_t kind = Byte();
        if (kind < 220) return YRect{left, top, Near(left), Near(top)};
        return YRect{left, top, Coordinate(), Coordinate()};
    }
    // The coordinate moved by a signed byte, wrapping at the ends of the plane as the input's
    // own arithmetic rather than overflowing.
    int32_t Near(int32_t from) {
        return static_cast<int32_t>(static_cast<uint32_t>(from) + static_cast<uint32_t>(int32_t{static_cast<int8_t>(Byte())}));
    }
    double Angle() {
        const uint8_t kind = Byte();
        if (kind < 240) return (static_cast<int8_t>(Byte())) / 16.0;
        return AnyDouble();
    }
};

void Noise(YBitmap& bitmap, Input& input) {
    const int64_t count = int64_t{bitmap.GetWidth()} * bitmap.GetHeight();
    for (int64_t i = 0; i < count; ++i) bitmap.GetPixels()[i] = YColor::FromArgb(input.Word() ^ 0x5A5A5A5Au * static_cast<uint32_t>(i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input input(data, size);
    const int32_t targetWidth = input.Byte() % 48, targetHeight = input.Byte() % 48;
    const int32_t sourceWidth = input.Byte() % 24, sourceHeight = input.Byte() % 24;
    YBitmap target, source;
    if (targetWidth > 0 && targetHeight > 0) target.SetSize(targetWidth, targetHeight);
    if (sourceWidth > 0 && sourceHeight > 0) {
        source.SetSize(sourceWidth, sourceHeight);
        Noise(source, input);
    }
    YAlphaMask mask;
    if (sourceWidth > 0 && sourceHeight > 0) {
        mask.SetSize(YSize{sourceWidth, sourceHeight});
        for (int64_t i = 0; i < int64_t{sourceWidth} * sourceHeight; ++i) mask.GetBytes()[i] = input.Byte();
    }
    YDrawerToYBitmap drawer(&target);
    drawer.SetClipRectangle(input.Rect());
    YBitmap original;
    original.Assign(target);
    const YRect clip = target.GetClip();

    for (int32_t call = 0; call < 8; ++call) {
        const uint8_t operation = input.Byte() % 9;
        const int32_t mode = static_cast<int32_t>(input.Byte() % 30) - 1;
        const uint8_t alpha = input.Byte();
        YRect dest = input.Rect();
        YRect sourceRect = input.Rect();
        const YPoint point{input.Coordinate(), input.Coordinate()};
        switch (operation) {
        case 0: drawer.PatBlt(dest, source, sourceRect, alpha, mode); break;
        case 1: drawer.BitBlt(dest, source, point, alpha, mode); break;
        case 2: drawer.AlphaMask(dest, mask, point, YColor::FromArgb(input.Word()), mode); break;
        case 3: drawer.StretchBlt(dest, source, sourceRect, alpha, mode); break;
        case 4: drawer.StretchBltH(dest, source, sourceRect, alpha, mode); break;
        case 5: drawer.StretchBltV(dest, source, sourceRect, alpha, mode); break;
        case 6: drawer.RotatedBlt(dest, source, sourceRect, static_cast<float>(input.Angle()), alpha, mode); break;
        case 7: drawer.StretchBltArc(dest, source, sourceRect, input.Angle(), input.Angle(), alpha, mode); break;
        case 8: drawer.StretchBltF(input.Angle(), input.Angle(), input.Angle(), input.Angle(), source, sourceRect, alpha, mode); break;
        }
    }
    // Nothing outside the clip rectangle may change.
    for (int32_t y = 0; y < target.GetHeight(); ++y)
        for (int32_t x = 0; x < target.GetWidth(); ++x) {
            const bool inside = x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
            if (!inside && !(target.PixelAt(x, y) == original.PixelAt(x, y))) std::abort();
        }
    return 0;
}
