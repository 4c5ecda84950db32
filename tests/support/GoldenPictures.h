#pragma once

// Golden pictures of the GUI tests: a painted bitmap compared pixel by pixel (colour only, alpha
// aside) with a PNG kept under the test's data folder. A missing picture is written and the test
// fails, so that a new or deliberately changed picture is looked at before it is kept.

#include "gui/drawing/raster/YBitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kwtest {

// The number of pixels whose colours differ; the sizes must be equal.
inline int32_t CountDifferentPixels(const YBitmap& a, const YBitmap& b) {
    int32_t different = 0;
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        for (int32_t x = 0; x < a.GetWidth(); ++x)
            different += (a.PixelAt(x, y).ToArgb() & 0xFFFFFF) != (b.PixelAt(x, y).ToArgb() & 0xFFFFFF);
    return different;
}

// The same for the pixels an X server shows (0xRRGGBB, row by row) against the painted bitmap.
inline int32_t CountDifferentPixels(const std::vector<uint32_t>& shown, const YBitmap& shot) {
    int32_t different = 0;
    const int32_t width = shot.GetWidth();
    for (int32_t y = 0; y < shot.GetHeight(); ++y)
        for (int32_t x = 0; x < width; ++x)
            different += shown[static_cast<size_t>(y) * width + static_cast<size_t>(x)] !=
                         (shot.PixelAt(x, y).ToArgb() & 0xFFFFFF);
    return different;
}

inline void ExpectGoldenPicture(const YBitmap& shot, const std::string& path) {
    if (!std::filesystem::exists(path)) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        YBitmap::SaveToPNGFile(shot, YString::FromCString(path.c_str()));
        FAIL() << "wrote the picture " << path << "; look at it and keep it";
    }
    YBitmap golden;
    golden.LoadFromFile(YString::FromCString(path.c_str()));
    ASSERT_EQ(shot.GetSize(), golden.GetSize()) << path;
    EXPECT_EQ(CountDifferentPixels(shot, golden), 0) << path;
}

} // namespace kwtest
