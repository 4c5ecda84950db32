#pragma once

// The look of a textured element: per control state a state image, each with its colour changes,
// placement, drawing description and bitmap variants; the state set of an element; and the row of
// the element table that points at it.

#include "core/values/YColor.h"
#include "core/values/YRect.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/drawing/raster/YBlendForm.h"

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class YControl;
class YDrawer;
class YStyle;
class YXMLItem;

// How strongly the main colours and the control's own colour recolour an image.
struct YColorChange {
    std::array<uint8_t, 5> mainAmount{};
    std::array<uint8_t, 5> rectMainAmount{};
    int32_t controlAmount = 0;
    int32_t rectControlAmount = 0;
    uint8_t saturation = 1;
    uint8_t controlSaturation = 0;
    uint8_t brightness = 1;
    int32_t algorithm = 0;

    // Every key is the prefix followed by its name; missing keys take the defaults' values.
    static void Read(YColorChange& target, YXMLItem& item, const YColorChange& defaults, const YString& prefix);
    // The colour after the changes towards the five main colours (set 0 fill, set 1 outline).
    void ApplyMainColors(YColor& out, YColor color, const YStyle& style, int32_t set) const;
};

// Where and how a bitmap is used: its minimal target, fixed corners, oversampling and fills.
struct YStylePlacement {
    int32_t minWidth = 0;
    int32_t minHeight = 0;
    int32_t hCorner = 0;
    int32_t vCorner = 0;
    int32_t oversampling = 1;
    uint8_t hFill = 0;
    uint8_t vFill = 0;
    uint8_t fill = 0;
};

// The rectangle drawn over an element and the rule for its content's inversion.
struct YStyleDrawing {
    int32_t width = 0;
    int32_t height = 0;
    uint8_t minimalSizeByCorners = 0;
    int32_t cornerSize = 0;
    int32_t lineWidth = 1;
    int32_t mode = 1;
    uint8_t alpha = 255;
    YColor color{};
    YColor rectangleColor{};
    int32_t rectangleBorderX = 0;
    int32_t rectangleBorderY = 0;
    int32_t rectangleOffsetX = 0;
    int32_t rectangleOffsetY = 0;
    int32_t gradient = 16;
    int32_t gradientType = 2;
    int32_t cornerType = 1;
    int32_t inversion = 3;

    static void Read(YStyleDrawing& target, YXMLItem& item, const YStyle& style, const YStyleDrawing& defaults);
};

// The enumeration readers: the name's number in its list, the default when the key is missing and
// the list's fallback for an empty or unknown name.
int32_t ReadBrightnessMode(YXMLItem& item, const YString& key, int32_t defaultValue);
int32_t ReadGradientType(YXMLItem& item, const YString& key, int32_t defaultValue);
int32_t ReadCornerType(YXMLItem& item, const YString& key, int32_t defaultValue);
int32_t ReadInversionKind(YXMLItem& item, const YString& key, int32_t defaultValue);
// Brightness inversion of a colour: hue and saturation kept, black and white exchanged.
YColor InvertBrightness(YColor color);

// One bitmap of a state image.
struct YStyleImageVariant {
    static constexpr size_t kCacheLimit = 32;

    YColorChange colorChange;
    YStylePlacement placement;
    YBitmap bitmap;
    // Recoloured copies by control colour, most recently used first.
    std::list<std::pair<uint32_t, std::unique_ptr<YBitmap>>> cache;
    // The bitmap (or a frame of it) already laid out over a target size, most recently used first:
    // elements are painted at the same sizes again and again, and putting ready pixels down costs
    // a fraction of sampling them anew.
    struct Sliced {
        bool recoloured;
        uint32_t colorKey;
        YRect frame;
        YSize size;
        std::unique_ptr<YBitmap> bitmap;
        // Every pixel of the copy has alpha 0: blended, it leaves the target as it was.
        bool transparent = false;
        // The copy laid out for blending, by the drawer that blends it.
        YBlendForm form;
    };
    static constexpr size_t kSlicedLimit = 32;
    // A copy larger than this is not kept; all copies of a variant together hold at most the budget.
    // The limit takes in the background of a whole large window (4 Mpixels: 2560 x 1600, or a
    // 4K-wide editor strip); the budget holds two of them, so two such elements never evict each
    // other on every paint.
    static constexpr int64_t kSlicedPixelLimit = int64_t{1} << 22;
    static constexpr int64_t kSlicedPixelBudget = int64_t{1} << 23;
    // Above this size a copy is laid out only when the variant is painted at the same size twice
    // running: a window being resized paints each size once, and laying out a copy it never puts
    // down again would cost it more than sampling.
    static constexpr int64_t kSlicedAtOnceLimit = int64_t{1} << 20;
    std::list<Sliced> sliced;
    // The last large size painted without a copy, with what the copy would be made of.
    Sliced seenLarge{false, 0, {}, {}, nullptr, false, {}};

    void Read(YXMLItem& item, YStyle& style, const struct YStyleImage& image);
    // The copy recoloured for the control colour, made and cached on a miss.
    const YBitmap& Recoloured(YColor color, const YStyleImage& image);
    // Draws the source (the bitmap or its recoloured copy) with fixed corners and its fill modes
    // over the rectangle.
    void PaintNineSlice(YDrawer& drawer, const YBitmap& source, bool recoloured, uint32_t colorKey, const YRect& rect,
                        const YRect& frame, uint8_t alpha, int32_t mode);
};

struct YStyleImage {
    YColorChange colorChange;
    YStylePlacement placement;
    YStyleDrawing drawing;
    int32_t present = 0;
    std::vector<std::unique_ptr<YStyleImageVariant>> variants;
    YSize firstVariantSize{1, 1};
    // The value drive of knob-like images.
    const double* frameValue = nullptr;
    const double* arcStartValue = nullptr;
    uint8_t arc = 0;
    uint8_t rotation = 0;
    double baseAngle = 0;

    // Reads the state image; returns the oversampling of the last variant it resampled, or 1.
    int32_t Read(YXMLItem& item, YStyle& style, const YStyleImage& defaults, int32_t scaleMode);
    void FinishRead(YStyle& style);
    void GetColors(YControl* control, YColor& fill, YColor& outline) const;
    void Paint(YControl* control, YDrawer& drawer, const YRect& rect, uint8_t alpha, bool valueDrive) const;
    void ApplyInversion(YControl& control, YStyle& style) const;
    // Brings oversampled variants down to one pixel per display pixel (corners and minimal sizes
    // with them).
    void RemoveOversampling();
};

// The frame a value shows in a strip of frames: values outside 0..1 stay at an end of the strip
// and a value that is not a number shows the first frame; -1 for a strip without frames.
int32_t FrameIndexForValue(int32_t frames, double value);

// Reads the placement keys over the defaults, then the colour changes (empty prefix).
void ReadPlacement(YStylePlacement& target, YColorChange& change, YXMLItem& item, const YStylePlacement& defaults,
                   const YColorChange& defaultChange);

struct YStyleElementStates {
    static constexpr int32_t kStateCount = 7;
    // normal, focused, hl, focusedhl, clicked, clickedhl, disabled.
    std::array<YStyleImage, kStateCount> images;
    std::array<uint8_t, kStateCount> alphas{255, 255, 255, 255, 255, 255, 255};
    int32_t borderX = 0;
    int32_t borderY = 0;
    int32_t contentOffsetX = 0;
    int32_t contentOffsetY = 0;
    int32_t defLayoutBorderX = 0;
    int32_t defLayoutBorderY = 0;
    uint8_t invertClicked = 0;

    void Clear();
    void Read(YXMLItem& item, YStyle& style, int32_t scaleMode);
    // Makes this set a copy of the source that shares nothing with it (variants, bitmaps and their
    // recoloured copies included).
    void Assign(const YStyleElementStates& source);
    void TurnToVertical();
    // The state rule: the image and the alpha for a control state byte.
    const YStyleImage& ChooseImage(uint8_t state) const;
    uint8_t ChooseAlpha(uint8_t state) const;
    void Paint(YControl* control, YDrawer& drawer, const YRect& rect, uint8_t state, bool valueDrive) const;
    const YStyleImage& Normal() const { return images[0]; }
    // The normal image's drawing size, square when value-driven.
    YSize NaturalSize() const {
        const YStyleDrawing& d = Normal().drawing;
        return {d.width, Normal().frameValue ? d.width : d.height};
    }
};

// A row of the element table.
struct YStyleElementEntry {
    int32_t borderX = 0;
    int32_t borderY = 0;
    int32_t contentOffsetX = 0;
    int32_t contentOffsetY = 0;
    uint8_t invertClicked = 0;
    const YStyleElementStates* states = nullptr;
};
