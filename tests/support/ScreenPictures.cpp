#include "support/ScreenPictures.h"

#include <algorithm>
#include <sstream>

namespace kwtest {

namespace {

uint32_t BigEndian32(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[offset + i]);
    return value;
}

// An area of pure black at least this wide and high is no glyph, border or shadow.
constexpr int32_t kUnpaintedBlock = 12;

} // namespace

ScreenPicture ParseXwd(const std::string& bytes) {
    ScreenPicture picture;
    if (bytes.size() < 100) return picture;
    const uint32_t headerSize = BigEndian32(bytes, 0);
    const uint32_t width = BigEndian32(bytes, 16), height = BigEndian32(bytes, 20);
    const uint32_t byteOrder = BigEndian32(bytes, 28);
    const uint32_t bitsPerPixel = BigEndian32(bytes, 44), bytesPerLine = BigEndian32(bytes, 48);
    const uint32_t colours = BigEndian32(bytes, 76);
    const size_t start = headerSize + static_cast<size_t>(colours) * 12;
    if (bitsPerPixel != 32 || width == 0 || height == 0 || width > 8192 || height > 8192 ||
        bytes.size() < start + static_cast<size_t>(bytesPerLine) * height)
        return picture;
    picture.width = static_cast<int32_t>(width);
    picture.height = static_cast<int32_t>(height);
    picture.pixels.resize(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + start + y * bytesPerLine + x * 4);
            // Least significant byte first: blue, green, red, pad.
            const uint32_t pixel = byteOrder == 0 ? (uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0])
                                                  : (uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
            picture.pixels[static_cast<size_t>(y) * width + x] = pixel;
        }
    return picture;
}

std::string UnpaintedPart(const ScreenPicture& picture) {
    if (picture.width == 0) return "no picture";
    // Every area of pure black, found by filling from each black pixel not yet seen.
    const size_t count = picture.pixels.size();
    std::vector<uint8_t> seen(count, 0);
    std::vector<size_t> stack;
    for (size_t start = 0; start < count; ++start) {
        if (seen[start] || picture.pixels[start] != 0) continue;
        int32_t left = picture.width, top = picture.height, right = -1, bottom = -1;
        size_t pixels = 0;
        seen[start] = 1;
        stack.push_back(start);
        while (!stack.empty()) {
            const size_t at = stack.back();
            stack.pop_back();
            ++pixels;
            const int32_t x = static_cast<int32_t>(at % static_cast<size_t>(picture.width));
            const int32_t y = static_cast<int32_t>(at / static_cast<size_t>(picture.width));
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            const auto visit = [&](int32_t nx, int32_t ny) {
                if (nx < 0 || ny < 0 || nx >= picture.width || ny >= picture.height) return;
                const size_t next = static_cast<size_t>(ny) * static_cast<size_t>(picture.width) + static_cast<size_t>(nx);
                if (seen[next] || picture.pixels[next] != 0) return;
                seen[next] = 1;
                stack.push_back(next);
            };
            visit(x - 1, y), visit(x + 1, y), visit(x, y - 1), visit(x, y + 1);
        }
        const int32_t width = right - left + 1, height = bottom - top + 1;
        // Glyphs, lines and shadows are thin or sparse; a solid area is a swatch of black inside
        // a frame, or a part no paint reached: that one reaches the window's edge (a window that
        // grew after its paint) or covers a good part of it.
        if (width < kUnpaintedBlock || height < kUnpaintedBlock) continue;
        if (pixels * 10 < static_cast<size_t>(width) * static_cast<size_t>(height) * 9) continue;
        const bool atEdge = left == 0 || top == 0 || right == picture.width - 1 || bottom == picture.height - 1;
        if (!atEdge && pixels * 4 < count) continue;
        std::ostringstream where;
        where << "a black area of " << width << "x" << height << " at (" << left << ", " << top << ") of "
              << picture.width << "x" << picture.height;
        return where.str();
    }
    return std::string();
}

} // namespace kwtest
