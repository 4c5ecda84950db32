#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The device contexts and drawing objects of the toolkit's bitmaps and windows, in software. A
// device context is {selected bitmap, clip region, pen, brush}; a DIB section is a 32-bit top-down
// view of pixels that the caller owns (or a block of its own); blits, alpha blends and the shapes
// work on those pixels. Rectangles here have exclusive right and bottom edges. The shapes are not
// antialiased and write red, green and blue only: the alpha byte of a pixel stays as it was.
//
// Failures answer 0 (or null) as the system's functions do; SelectObject also sets the thread's
// last error. Tests record the calls and make chosen calls fail.
namespace platform::gdi {

// A device context or a drawing object; 0 is none.
using Handle = uint64_t;

// Raster operations.
constexpr uint32_t kSrcCopy = 0x00CC0020;
constexpr uint32_t kPatCopy = 0x00F00021;
constexpr uint32_t kBlackness = 0x00000042;
constexpr uint32_t kWhiteness = 0x00FF0062;

// Results of SelectClipRgn.
constexpr int32_t kRegionError = 0;
constexpr int32_t kNullRegion = 1;
constexpr int32_t kSimpleRegion = 2;
constexpr int32_t kComplexRegion = 3;

// Stock objects.
constexpr int32_t kWhiteBrush = 0;
constexpr int32_t kBlackBrush = 4;
constexpr int32_t kHollowBrush = 5;
constexpr int32_t kWhitePen = 6;
constexpr int32_t kBlackPen = 7;
constexpr int32_t kNullPen = 8;

// Pen styles.
constexpr int32_t kPenSolid = 0;
constexpr int32_t kPenNull = 5;

// The last error of a refused selection.
constexpr int kInvalidHandle = 6;

// The blend of AlphaBlend: source-over with a constant alpha; with kSourceAlpha the source is
// premultiplied and its own alpha counts too.
constexpr uint8_t kSourceOver = 0;
constexpr uint8_t kSourceAlpha = 1;
struct BlendFunction {
    uint8_t operation = kSourceOver;
    uint8_t flags = 0;
    uint8_t constantAlpha = 255;
    uint8_t format = 0;
};

// Colours of pens and brushes: 0x00BBGGRR.
constexpr uint32_t MakeColorRef(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue) << 16;
}

// Bitmaps. A 32-bit DIB section over the caller's pixels (width x height BGRA, rows of the width,
// top-down) when pixels is given, else over a zeroed block of its own; bits receives the pixels.
// 0 for a side below 1.
Handle CreateDIBSection(int32_t width, int32_t height, uint32_t* pixels, uint32_t** bits);
// An 8-bit top-down DIB section with a palette of 256 BGRA entries (1024 bytes); bits receives
// its zeroed pixel bytes. Blits do not read it.
Handle CreatePalettedDIBSection(int32_t width, int32_t height, uint8_t** bits, const uint8_t* palette);
bool GetBitmapSize(Handle bitmap, int32_t& width, int32_t& height);

// Device contexts. A memory context starts with a 1 x 1 stock bitmap, the black pen, the white
// brush and no clip region. A window context draws onto the window's screen picture (GetDC of
// window 0 gives the whole screen, which shows nothing).
Handle CreateCompatibleDC(Handle dc);
Handle GetDC(uint64_t window);
bool ReleaseDC(uint64_t window, Handle dc);
bool DeleteDC(Handle dc);
// Puts the object in (a bitmap, pen, brush or region) and gives back the object of its kind that
// was selected before; 0 with the last error set when either handle is not valid (a region
// selected this way becomes the clip, and the answer is then a region kind).
Handle SelectObject(Handle dc, Handle object);
// Copies the region as the clip; region 0 removes the clip.
int32_t SelectClipRgn(Handle dc, Handle region);

// Drawing objects.
Handle CreatePen(int32_t style, int32_t width, uint32_t colorRef);
Handle CreateSolidBrush(uint32_t colorRef);
Handle GetStockObject(int32_t index);
Handle CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
Handle CreateEllipticRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
// Stock objects are never deleted (true, nothing happens).
bool DeleteObject(Handle object);

// Shapes: outline in the pen (its width inwards), inside in the brush.
bool Rectangle(Handle dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
bool RoundRect(Handle dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cornerWidth,
               int32_t cornerHeight);
bool Ellipse(Handle dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
// Inverts every other pixel of the rectangle's outline.
bool DrawFocusRect(Handle dc, int32_t left, int32_t top, int32_t right, int32_t bottom);

// Blits. A size of 0 or less fails. BitBlt copies what lies inside the source; StretchBlt takes
// the nearest source pixel; AlphaBlend fails when the source area leaves the source bitmap.
bool BitBlt(Handle dest, int32_t x, int32_t y, int32_t width, int32_t height, Handle source, int32_t sourceX,
            int32_t sourceY, uint32_t rop);
// BitBlt whose copy to a window's context may return before the display has read the source's
// pixels: nothing may change them until platform::window::WaitForPuts returns.
bool BitBltQueued(Handle dest, int32_t x, int32_t y, int32_t width, int32_t height, Handle source,
                  int32_t sourceX, int32_t sourceY, uint32_t rop);
bool StretchBlt(Handle dest, int32_t x, int32_t y, int32_t width, int32_t height, Handle source,
                int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, uint32_t rop);
bool AlphaBlend(Handle dest, int32_t x, int32_t y, int32_t width, int32_t height, Handle source,
                int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                BlendFunction blend);

// Tests: the calls made while recording, by name with their integer arguments (handles as
// numbers); and calls of a name that fail the next count times.
struct Call {
    std::string name;
    std::vector<int64_t> args;
};
void StartRecording();
std::vector<Call> StopRecording();
void FailNextCalls(const std::string& name, int32_t count);
// Live device contexts and non-stock objects, for leak checks.
size_t CountLiveHandles();

} // namespace platform::gdi
