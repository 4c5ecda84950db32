// libFuzzer target for the software drawer's rounded shapes: rounded-rectangle outlines and fills,
// circle outlines and discs with rectangles, centres, radii, colours, modes and clip rectangles
// taken from the input, extremes included, on targets with and without a system bitmap. A shape
// may only write inside its target's clip rectangle (AddressSanitizer checks the memory, the
// pixels outside the clip are compared afterwards), and a shape drawn through a clip rectangle
// must equal the same shape drawn whole and cut to it. Built by scripts/fuzz only.

#include "FuzzInput.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class Input : public fuzzgui::InputBytes {
public:
    using InputBytes::InputBytes;
    // Mostly small values, sometimes any 32-bit value.
    int32_t Number() {
        const uint8_t kind = Byte();
        if (kind < 200) return static_cast<int8_t>(Byte());
        if (kind < 230) return static_cast<int16_t>(Word());
        return static_cast<int32_t>(Word());
    }
    YRect Rect() { return YRect{Number(), Number(), Number(), Number()}; }
};

struct Call {
    uint8_t operation;
    int32_t mode;
    YRect rect;
    YPoint centre;
    int32_t radius;
    YColor color;
};

void Draw(YDrawerToYBitmap& drawer, Call call) {
    switch (call.operation) {
    case 0: drawer.RoundRectangle(call.rect, call.radius, call.color, call.mode); break;
    case 1: drawer.FillRoundRectangle(call.rect, call.radius, call.color, call.mode); break;
    case 2: drawer.Circle(call.centre, call.radius, call.color, call.mode); break;
    default: drawer.FillCircle(call.centre, call.radius, call.color, call.mode); break;
    }
}

bool Inside(const YRect& clip, int32_t x, int32_t y) {
    return x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input input(data, size);
    const int32_t width = input.Byte() % 48, height = input.Byte() % 48;
    const bool withSystemBitmap = (input.Byte() & 1) != 0;
    YBitmap target, whole;
    for (YBitmap* bitmap : {&target, &whole}) {
        if (width <= 0 || height <= 0) continue;
        if (withSystemBitmap) bitmap->SetSizeWithSystemBitmap(YSize{width, height});
        else bitmap->SetSize(width, height);
    }
    for (int64_t i = 0; i < int64_t{width} * height * (width > 0 && height > 0); ++i) {
        const YColor pixel = YColor::FromArgb(input.Word());
        target.GetPixels()[i] = pixel;
        whole.GetPixels()[i] = pixel;
    }
    YDrawerToYBitmap drawer(&target, (input.Byte() & 1) != 0);
    YDrawerToYBitmap wholeDrawer(&whole, drawer.MayUseGDI());
    drawer.SetClipRectangle(input.Rect());
    YBitmap original;
    original.Assign(target);
    const YRect clip = target.GetClip();

    for (int32_t n = 0; n < 6; ++n) {
        Call call;
        call.operation = input.Byte() % 4;
        call.mode = static_cast<int32_t>(input.Byte() % 30) - 1;
        call.rect = input.Rect();
        call.centre = YPoint{input.Number(), input.Number()};
        call.radius = input.Number();
        call.color = YColor::FromArgb(input.Word());
        Draw(drawer, call);
        Draw(wholeDrawer, call);
    }
    // Nothing outside the clip rectangle changes, and inside it the clipped shapes are the whole
    // shapes: every pixel is visited at most once per call in the same order either way.
    for (int32_t y = 0; y < target.GetHeight(); ++y)
        for (int32_t x = 0; x < target.GetWidth(); ++x) {
            const YColor& expected = Inside(clip, x, y) ? whole.PixelAt(x, y) : original.PixelAt(x, y);
            if (!(target.PixelAt(x, y) == expected)) std::abort();
        }
    return 0;
}
