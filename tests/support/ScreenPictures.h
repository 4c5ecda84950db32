#pragma once

// Pictures of windows as the X server shows them, taken with xwd, and the check that a window was
// painted whole: shared by the window runs of the program and of the examples.

#include <cstdint>
#include <string>
#include <vector>

namespace kwtest {

// A window's pixels as the screen shows them, 0xRRGGBB.
struct ScreenPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

// Parses the output of `xwd` (a 24- or 32-bit TrueColor image); empty when it is not one.
ScreenPicture ParseXwd(const std::string& bytes);

// Where a window was left unpainted: a window that nobody painted shows its black background, so
// a solid area of pure black that reaches the window's edge, or covers a quarter of it, is a part
// no paint reached. Empty when the picture is whole.
std::string UnpaintedPart(const ScreenPicture& picture);

} // namespace kwtest
