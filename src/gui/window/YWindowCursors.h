#pragma once

#include "core/containers/YTaggedEntryTable.h"
#include "platform/window/WindowTypes.h"

#include <cstdint>
#include <vector>

// A cursor picture of a style: BGRA pixels in rows of the width, the hot spot, the alpha threshold
// (pixels below it are transparent) and the picture's own tagged table, where the back end keeps
// the system cursor it made from it.
class YCursorImage {
public:
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels; // 0xAARRGGBB
    int16_t hotX = 0;
    int16_t hotY = 0;
    uint8_t alphaThreshold = 128;
    YTaggedEntryTable<8> entries;
};

// The system cursor made from a cursor picture, hung on the picture under "W3CD" and destroyed
// with it.
class YWin32CursorData final : public YSlotObject {
public:
    static constexpr int32_t kTag = MakeTag("W3CD");

    // Builds the mask and colour pictures pixel by pixel; throws "Could not create system cursor."
    // when no cursor results.
    explicit YWin32CursorData(const YCursorImage& picture);
    ~YWin32CursorData() override;

    platform::window::CursorHandle GetCursor() const { return m_cursor; }

private:
    platform::window::CursorHandle m_cursor = 0;
};

// The system cursor of a standard kind 0 to 15; kind 13 is no cursor (0).
platform::window::CursorHandle SystemCursorOfKind(int32_t kind);
