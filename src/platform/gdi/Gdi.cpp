/*
 * Draws rectangles, ellipses and blits in software into 32-bit pixel arrays, behind a handle-based
 * interface. One process-wide table maps each handle to a bitmap, pen, brush, region or device
 * context, and one mutex in it guards the objects, the call recorder and the planned failures. A
 * drawing call takes the lock, reports itself to the recorder, finds the context, follows the
 * handles stored there to the selected bitmap, pen and brush, and then walks the pixels left after
 * cutting by bitmap and clip. Contexts made for a window have no pixels here: shapes and fills on
 * them succeed without effect, while source copies are handed to the window layer.
 */
#include "platform/gdi/Gdi.h"

#include "platform/LastError.h"
#include "platform/window/WindowCore.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <variant>

namespace platform::gdi {

namespace {

// Half-open on both axes, so a box from 0 to 10 covers columns 0 to 9. Boxes may be inverted;
// IsEmpty and the pixel loops treat those as covering nothing.
struct Box {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0; // exclusive
    int32_t bottom = 0;
    bool IsEmpty() const { return right <= left || bottom <= top; }
};

// The box of a rectangle given by its corner and size, kept inside the 32-bit range.
Box Span(int64_t x, int64_t y, int64_t width, int64_t height) {
    const auto clamp = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    // The sums are made in 64 bits before clamping: x = 2147483640 with width 100 ends at
    // 2147483647 instead of wrapping to a negative edge.
    return {clamp(x), clamp(y), clamp(x + width), clamp(y + height)};
}

// Boxes that do not meet give an inverted result, not a zero one: columns 0 to 10 and 20 to 30
// give left 20, right 10, which IsEmpty reports as empty.
Box Intersect(const Box& a, const Box& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// For 32-bit bitmaps, pixels points either into own or at memory the caller supplied and keeps
// owning. For 8-bit bitmaps it stays null and the data lies in ownBytes. The arrays are on the
// heap, so moving a Bitmap into the table leaves pointers to its pixels valid.
struct Bitmap {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 32;
    uint32_t* pixels = nullptr;
    std::unique_ptr<uint32_t[]> own;
    std::unique_ptr<uint8_t[]> ownBytes;
    uint8_t palette[1024] = {};
};

// Drawing distinguishes only kPenNull from the rest; any other style paints a solid outline.
struct Pen {
    int32_t style = kPenSolid;
    int32_t width = 1;
    uint32_t color = 0;
};

struct Brush {
    bool hollow = false;
    uint32_t color = 0;
};

// A region with an empty box contains no pixel. An elliptic one is the ellipse that fills its box.
struct Region {
    bool elliptic = false;
    Box box;
    bool Contains(int32_t x, int32_t y) const;
};

// Bitmap, pen and brush are held as handles and looked up again at each draw, so an object deleted
// while selected is simply not found later. The clip is a copy, so its region may be deleted once
// selected.
struct DeviceContext {
    bool window = false;
    uint64_t nativeWindow = 0;
    Handle bitmap = 0;
    Handle pen = 0;
    Handle brush = 0;
    bool clipped = false;
    Region clip;
};

using Object = std::variant<Bitmap, Pen, Brush, Region, DeviceContext>;

// The mutex is recursive, so a thread that already holds it may enter another public function.
// Handles count up from 0x1000 and are not handed out again after deletion, which leaves 0 free to
// mean failure. Stock slots that receive no object stay 0.
struct Table {
    std::recursive_mutex mutex;
    std::map<Handle, Object> objects;
    Handle next = 0x1000;
    Handle stock[9] = {};
    Handle stockBitmap = 0;
    bool recording = false;
    std::vector<Call> calls;
    std::map<std::string, int32_t> failures;
};

// The static initializer runs once even when threads race to the first call. The table is
// allocated and not destroyed, so handles still work while other static objects are torn down at
// exit.
Table& TheTable() {
    static Table* table = [] {
        auto* t = new Table;
        auto add = [t](Object object) {
            const Handle h = t->next++;
            t->objects.emplace(h, std::move(object));
            return h;
        };
        t->stock[kWhiteBrush] = add(Brush{false, 0xFFFFFF});
        t->stock[kBlackBrush] = add(Brush{false, 0});
        t->stock[kHollowBrush] = add(Brush{true, 0});
        t->stock[kWhitePen] = add(Pen{kPenSolid, 1, 0xFFFFFF});
        t->stock[kBlackPen] = add(Pen{kPenSolid, 1, 0});
        t->stock[kNullPen] = add(Pen{kPenNull, 1, 0});
        // New memory contexts start with this one-pixel bitmap selected, so they have a valid
        // target before the caller selects a bitmap, and SelectObject has a nonzero previous
        // handle to return.
        Bitmap one;
        one.width = one.height = 1;
        one.own = std::make_unique<uint32_t[]>(1);
        one.pixels = one.own.get();
        t->stockBitmap = add(std::move(one));
        return t;
    }();
    return *table;
}

// The unfilled slots make 0 count as stock too, so callers must first know that the handle exists
// in the table.
bool IsStock(const Table& t, Handle h) {
    if (h == t.stockBitmap) return true;
    return std::find(std::begin(t.stock), std::end(t.stock), h) != std::end(t.stock);
}

// Null covers both an unknown handle and an object of another kind. The pointer stays valid while
// other objects come and go, since map nodes do not move; erasing this object ends it.
template <class T> T* Get(Table& t, Handle h) {
    auto it = t.objects.find(h);
    return it == t.objects.end() ? nullptr : std::get_if<T>(&it->second);
}

Handle Add(Table& t, Object object) {
    const Handle h = t.next++;
    t.objects.emplace(h, std::move(object));
    return h;
}

// Records the call and answers whether it is to fail.
bool Enter(Table& t, const char* name, std::initializer_list<int64_t> args) {
    // Recorded before the arguments are checked, so calls that are then refused appear in the list
    // as well.
    if (t.recording) t.calls.push_back({name, std::vector<int64_t>(args)});
    // A count of 2 fails the next two calls of that name; the entry then rests at 0 and the third
    // goes through.
    auto it = t.failures.find(name);
    if (it == t.failures.end() || it->second <= 0) return false;
    --it->second;
    return true;
}

bool Region::Contains(int32_t x, int32_t y) const {
    if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) return false;
    if (!elliptic) return true;
    // The box test above lets a pixel through only when the box is at least one wide and high, so
    // neither half-axis can be 0 in the divisions.
    const double a = (box.right - box.left) / 2.0;
    const double b = (box.bottom - box.top) / 2.0;
    // Pixels are judged by their centres, hence the 0.5. In a 4 by 4 box, pixel (0, 0) gives 0.75²
    // + 0.75² = 1.125 and is outside, while (1, 0) gives 0.25² + 0.75² = 0.625 and is inside.
    const double dx = (x + 0.5 - (box.left + a)) / a;
    const double dy = (y + 0.5 - (box.top + b)) / b;
    return dx * dx + dy * dy <= 1.0;
}

// The writable pixels of a memory context: its 32-bit bitmap.
Bitmap* TargetOf(Table& t, const DeviceContext& dc) {
    Bitmap* bitmap = Get<Bitmap>(t, dc.bitmap);
    // An 8-bit bitmap can be selected but is refused here, both as a target and as a blit source,
    // because its pixels pointer is null.
    return bitmap && bitmap->bitsPerPixel == 32 ? bitmap : nullptr;
}

// The area a context may write: its bitmap cut by the clip's box.
Box WritableBox(const DeviceContext& dc, const Bitmap& bitmap) {
    Box box{0, 0, bitmap.width, bitmap.height};
    if (dc.clipped) box = Intersect(box, dc.clip.box);
    return box;
}

// Expects a pixel already within WritableBox, which settles a rectangular clip completely; only an
// elliptic one needs a test per pixel.
bool InClip(const DeviceContext& dc, int32_t x, int32_t y) {
    return !dc.clipped || !dc.clip.elliptic || dc.clip.Contains(x, y);
}

// Colour of a COLORREF in a pixel, keeping the pixel's alpha.
uint32_t WithRGB(uint32_t pixel, uint32_t colorRef) {
    const uint32_t red = colorRef & 0xFF;
    const uint32_t green = (colorRef >> 8) & 0xFF;
    const uint32_t blue = (colorRef >> 16) & 0xFF;
    // A COLORREF has red in its low byte and the pixel has it in bits 16 to 23, so the two ends
    // swap: colour 0x0000FF on pixel 0x80000000 gives 0x80FF0000.
    return (pixel & 0xFF000000u) | red << 16 | green << 8 | blue;
}

// The shapes: whether pixel (x, y) lies inside the shape drawn in the box shrunk by inset on each
// side.
struct Shape {
    enum Kind { kRect, kRound, kEllipse } kind;
    Box box;
    int32_t cornerWidth = 0;
    int32_t cornerHeight = 0;

    // With inset 0 this tests the whole shape, with the pen width it tests the interior; the
    // pixels that pass the first and fail the second form the outline.
    bool Inside(int32_t x, int32_t y, int32_t inset) const {
        const Box b{box.left + inset, box.top + inset, box.right - inset, box.bottom - inset};
        if (b.IsEmpty() || x < b.left || x >= b.right || y < b.top || y >= b.bottom) return false;
        if (kind == kRect) return true;
        if (kind == kEllipse) return Region{true, b}.Contains(x, y);
        // The corner ellipse loses the inset on both sides, as the box does, so inner and outer
        // curves keep a common centre: width 10 with inset 2 becomes 6. The cap stops corners from
        // growing beyond the box.
        const int32_t cw = std::min(std::max(cornerWidth - 2 * inset, 0), b.right - b.left);
        const int32_t ch = std::min(std::max(cornerHeight - 2 * inset, 0), b.bottom - b.top);
        // Half of a size below 2 rounds to 0, which leaves no corner area to cut, so the shape is
        // the plain box.
        if (cw < 2 || ch < 2) return true;
        // Outside the corner squares the shape is the box; inside them, the corner's ellipse.
        const bool leftSide = x < b.left + cw / 2;
        const bool rightSide = x >= b.right - cw / 2;
        const bool topSide = y < b.top + ch / 2;
        const bool bottomSide = y >= b.bottom - ch / 2;
        if (!(leftSide || rightSide) || !(topSide || bottomSide)) return true;
        // Each corner uses a full cw by ch ellipse pushed into that corner. In a box from 0 to 20
        // with cw 8, x = 17 is on the right side and is tested against the ellipse from 12 to 20.
        const int32_t ex = leftSide ? b.left : b.right - cw;
        const int32_t ey = topSide ? b.top : b.bottom - ch;
        return Region{true, {ex, ey, ex + cw, ey + ch}}.Contains(x, y);
    }
};

// Takes no lock itself; the caller must hold the table's mutex, since the pointers found here stay
// in use through the whole loop.
bool DrawShape(Handle dcHandle, const Shape& shape) {
    Table& t = TheTable();
    DeviceContext* dc = Get<DeviceContext>(t, dcHandle);
    if (!dc) return false;
    if (dc->window) return true;
    Bitmap* target = TargetOf(t, *dc);
    if (!target) return false;
    const Pen* pen = Get<Pen>(t, dc->pen);
    const Brush* brush = Get<Brush>(t, dc->brush);
    // Width 0 means no outline, so with a null pen or a deleted one the brush fills right up to
    // the shape's edge.
    const int32_t penWidth = pen && pen->style != kPenNull ? std::max(pen->width, 1) : 0;
    const Box area = Intersect(WritableBox(*dc, *target), shape.box);
    for (int32_t y = area.top; y < area.bottom; ++y) {
        uint32_t* row = target->pixels + static_cast<int64_t>(y) * target->width;
        for (int32_t x = area.left; x < area.right; ++x) {
            if (!shape.Inside(x, y, 0) || !InClip(*dc, x, y)) continue;
            // The outline lies wholly inside the box: on a box from 0 to 10, a pen of width 1
            // paints columns 0 and 9 and leaves 1 to 8 to the brush. When the pen is too wide for
            // an interior to remain, the outline covers the entire shape.
            if (penWidth > 0 && !shape.Inside(x, y, penWidth))
                row[x] = WithRGB(row[x], pen->color);
            else if (brush && !brush->hollow)
                row[x] = WithRGB(row[x], brush->color);
        }
    }
    return true;
}

uint8_t Channel(uint32_t pixel, int shift) { return static_cast<uint8_t>(pixel >> shift); }

// Source-over of a premultiplied pixel with the constant alpha.
uint32_t Blend(uint32_t dst, uint32_t src, uint32_t constantAlpha, bool perPixel) {
    // Adding 127 rounds the division by 255 to nearest. The constant alpha must be at most 255, or
    // the unsigned 255 - srcAlpha below would wrap.
    const uint32_t srcAlpha = perPixel ? (Channel(src, 24) * constantAlpha + 127) / 255 : constantAlpha;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // The source colours are scaled by the constant alpha alone, since their own alpha is
        // already multiplied in. Source 0x80800000 over 0xFFFFFFFF at constant 255 has alpha 128,
        // so red is 128 + 127 = 255 and green 0 + 127 = 127, giving 0xFFFF7F7F.
        const uint32_t s = (Channel(src, shift) * constantAlpha + 127) / 255;
        const uint32_t d = (Channel(dst, shift) * (255 - srcAlpha) + 127) / 255;
        // The cap keeps a source whose colours exceed its alpha from carrying into the next
        // channel.
        out |= std::min<uint32_t>(s + d, 255) << shift;
    }
    return out;
}

// The bitmap of a memory context that a blit reads.
const Bitmap* SourceOf(Table& t, Handle source) {
    DeviceContext* dc = Get<DeviceContext>(t, source);
    // A window's context has no pixels here to read, so it cannot be a source.
    if (!dc || dc->window) return nullptr;
    return TargetOf(t, *dc);
}

// A per-pixel blit over the destination rectangle (cut by the target and clip); map gives the
// source pixel for a destination pixel.
template <class Pixel> bool ForEachDest(Table& t, Handle dest, Box box, Pixel pixel) {
    // The callback gets a reference to the target pixel and its absolute coordinates, not an
    // offset into the box, and runs only for pixels within the bitmap and clip. A window's context
    // reports success without running it.
    DeviceContext* dc = Get<DeviceContext>(t, dest);
    if (!dc) return false;
    if (dc->window) return true;
    Bitmap* target = TargetOf(t, *dc);
    if (!target) return false;
    const Box area = Intersect(WritableBox(*dc, *target), box);
    for (int32_t y = area.top; y < area.bottom; ++y) {
        uint32_t* row = target->pixels + static_cast<int64_t>(y) * target->width;
        for (int32_t x = area.left; x < area.right; ++x)
            if (InClip(*dc, x, y)) pixel(row[x], x, y);
    }
    return true;
}

} // namespace

Handle CreateDIBSection(int32_t width, int32_t height, uint32_t* pixels, uint32_t** bits) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    // Cleared before any check, so a failed call leaves the caller with null and not a stale
    // pointer.
    if (bits) *bits = nullptr;
    if (Enter(t, "CreateDIBSection", {width, height}) || width < 1 || height < 1) return 0;
    Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    if (pixels) {
        // The caller's array is used directly, not copied: it must hold width * height pixels and
        // outlive the bitmap.
        bitmap.pixels = pixels;
    } else {
        // make_unique zeroes the array, so a new bitmap starts with every channel, alpha included,
        // at 0.
        bitmap.own = std::make_unique<uint32_t[]>(static_cast<size_t>(width) * static_cast<size_t>(height));
        bitmap.pixels = bitmap.own.get();
    }
    if (bits) *bits = bitmap.pixels;
    return Add(t, std::move(bitmap));
}

Handle CreatePalettedDIBSection(int32_t width, int32_t height, uint8_t** bits, const uint8_t* palette) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    if (bits) *bits = nullptr;
    if (Enter(t, "CreatePalettedDIBSection", {width, height}) || width < 1 || height < 1 || !palette)
        return 0;
    Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.bitsPerPixel = 8;
    bitmap.ownBytes = std::make_unique<uint8_t[]>(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Copies the full 1024 bytes, so the caller's palette must be at least that long.
    std::memcpy(bitmap.palette, palette, sizeof bitmap.palette);
    if (bits) *bits = bitmap.ownBytes.get();
    return Add(t, std::move(bitmap));
}

// Works for both depths. On failure the two outputs keep their previous values.
bool GetBitmapSize(Handle handle, int32_t& width, int32_t& height) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    const Bitmap* bitmap = Get<Bitmap>(t, handle);
    if (!bitmap) return false;
    width = bitmap->width;
    height = bitmap->height;
    return true;
}

Handle CreateCompatibleDC(Handle other) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    if (Enter(t, "CreateCompatibleDC", {static_cast<int64_t>(other)})) return 0;
    // The other context is only checked for existence; nothing is taken over from it, and 0 is
    // accepted.
    if (other && !Get<DeviceContext>(t, other)) return 0;
    return Add(t,
               DeviceContext{false, 0, t.stockBitmap, t.stock[kBlackPen], t.stock[kWhiteBrush], false, {}});
}

Handle GetDC(uint64_t window) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    if (Enter(t, "GetDC", {static_cast<int64_t>(window)})) return 0;
    // The window is stored unchecked, and each call makes a separate context that needs its own
    // release.
    return Add(t, DeviceContext{true, window, 0, t.stock[kBlackPen], t.stock[kWhiteBrush], false, {}});
}

bool ReleaseDC(uint64_t window, Handle dc) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    // The answer is ignored, so a planned failure is used up without stopping the release;
    // DeleteDC and DeleteObject do likewise.
    Enter(t, "ReleaseDC", {static_cast<int64_t>(window), static_cast<int64_t>(dc)});
    const DeviceContext* record = Get<DeviceContext>(t, dc);
    // The context must have come from GetDC for this same window; a memory context is refused and
    // stays in the table.
    if (!record || !record->window || record->nativeWindow != window) return false;
    t.objects.erase(dc);
    return true;
}

bool DeleteDC(Handle dc) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    Enter(t, "DeleteDC", {static_cast<int64_t>(dc)});
    if (!Get<DeviceContext>(t, dc)) return false;
    t.objects.erase(dc);
    return true;
}

// For bitmaps, pens and brushes the result is the handle selected before, which the caller can
// select again to restore the context. For a region it is a code for the region's kind instead. 0
// means failure, with the last error set.
Handle SelectObject(Handle dcHandle, Handle object) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    DeviceContext* dc = Get<DeviceContext>(t, dcHandle);
    auto it = t.objects.find(object);
    if (Enter(t, "SelectObject", {static_cast<int64_t>(dcHandle), static_cast<int64_t>(object)}) || !dc ||
        it == t.objects.end()) {
        platform::SetLastError(kInvalidHandle);
        return 0;
    }
    auto swap = [](Handle& slot, Handle value) {
        const Handle previous = slot;
        slot = value;
        return previous;
    };
    if (std::holds_alternative<Bitmap>(it->second)) {
        if (dc->window) {
            platform::SetLastError(kInvalidHandle);
            return 0;
        }
        return swap(dc->bitmap, object);
    }
    if (std::holds_alternative<Pen>(it->second)) return swap(dc->pen, object);
    if (std::holds_alternative<Brush>(it->second)) return swap(dc->brush, object);
    if (const Region* region = std::get_if<Region>(&it->second)) {
        dc->clipped = true;
        dc->clip = *region;
        return region->box.IsEmpty() ? kNullRegion : (region->elliptic ? kComplexRegion : kSimpleRegion);
    }
    // Reached when the object is itself a device context, which cannot be selected.
    platform::SetLastError(kInvalidHandle);
    return 0;
}

int32_t SelectClipRgn(Handle dcHandle, Handle regionHandle) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    DeviceContext* dc = Get<DeviceContext>(t, dcHandle);
    if (Enter(t, "SelectClipRgn", {static_cast<int64_t>(dcHandle), static_cast<int64_t>(regionHandle)}) ||
        !dc)
        return kRegionError;
    // Handle 0 removes the clip. This differs from selecting an empty region, which leaves the
    // context clipped to nothing.
    if (regionHandle == 0) {
        dc->clipped = false;
        return kSimpleRegion;
    }
    const Region* region = Get<Region>(t, regionHandle);
    if (!region) return kRegionError;
    dc->clipped = true;
    dc->clip = *region;
    return region->box.IsEmpty() ? kNullRegion : (region->elliptic ? kComplexRegion : kSimpleRegion);
}

Handle CreatePen(int32_t style, int32_t width, uint32_t colorRef) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    if (Enter(t, "CreatePen", {style, width, colorRef})) return 0;
    // A width of 0 or less becomes 1, so hiding the outline takes the kPenNull style, not a zero
    // width.
    return Add(t, Pen{style, std::max(width, 1), colorRef & 0xFFFFFF});
}

Handle CreateSolidBrush(uint32_t colorRef) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    if (Enter(t, "CreateSolidBrush", {colorRef})) return 0;
    return Add(t, Brush{false, colorRef & 0xFFFFFF});
}

Handle GetStockObject(int32_t index) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    // An index inside the range whose slot was not filled also yields 0.
    if (index < 0 || index > kNullPen) return 0;
    return t.stock[index];
}

Handle CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    if (Enter(t, "CreateRectRgn", {left, top, right, bottom})) return 0;
    // Reversed edges are not swapped but collapse to an empty region: left 10 and right 4 become
    // 10 to 10.
    return Add(t, Region{false, {left, top, std::max(right, left), std::max(bottom, top)}});
}

Handle CreateEllipticRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    if (Enter(t, "CreateEllipticRgn", {left, top, right, bottom})) return 0;
    return Add(t, Region{true, {left, top, std::max(right, left), std::max(bottom, top)}});
}

bool DeleteObject(Handle object) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    Enter(t, "DeleteObject", {static_cast<int64_t>(object)});
    auto it = t.objects.find(object);
    // Contexts are refused here and must go through DeleteDC or ReleaseDC.
    if (it == t.objects.end() || std::holds_alternative<DeviceContext>(it->second)) return false;
    // Deleting a stock object reports success but keeps it, since other contexts start out with
    // these handles.
    if (IsStock(t, object)) return true;
    t.objects.erase(it);
    return true;
}

// Right and bottom are exclusive, so (0, 0, 10, 5) paints columns 0 to 9 and rows 0 to 4. Reversed
// edges paint nothing and still succeed on a valid target.
bool Rectangle(Handle dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    if (Enter(t, "Rectangle", {static_cast<int64_t>(dc), left, top, right, bottom})) return false;
    return DrawShape(dc, {Shape::kRect, {left, top, right, bottom}});
}

bool RoundRect(Handle dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cornerWidth,
               int32_t cornerHeight) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    if (Enter(t, "RoundRect",
              {static_cast<int64_t>(dc), left, top, right, bottom, cornerWidth, cornerHeight}))
        return false;
    return DrawShape(dc, {Shape::kRound, {left, top, right, bottom}, cornerWidth, cornerHeight});
}

bool Ellipse(Handle dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    if (Enter(t, "Ellipse", {static_cast<int64_t>(dc), left, top, right, bottom})) return false;
    return DrawShape(dc, {Shape::kEllipse, {left, top, right, bottom}});
}

bool DrawFocusRect(Handle dcHandle, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    if (Enter(t, "DrawFocusRect", {static_cast<int64_t>(dcHandle), left, top, right, bottom})) return false;
    const Shape frame{Shape::kRect, {left, top, right, bottom}};
    return ForEachDest(t, dcHandle, frame.box, [&](uint32_t& pixel, int32_t x, int32_t y) {
        // XOR makes the frame its own eraser: a second identical call restores the pixels, and
        // alpha is untouched. The dots follow x + y in target coordinates, so for the box (0, 0,
        // 4, 3) they fall on columns 0 and 2 of rows 0 and 2, and on column 3 of row 1.
        if (!frame.Inside(x, y, 1) && ((x + y) & 1) == 0) pixel ^= 0x00FFFFFFu;
    });
}

namespace {
// Both public forms land here and are recorded as "BitBlt", so a failure planned under that name
// hits the queued form too.
bool Blit(Handle dest, int32_t x, int32_t y, int32_t width, int32_t height, Handle source, int32_t sourceX,
          int32_t sourceY, uint32_t rop, bool queued) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    if (Enter(t, "BitBlt",
              {static_cast<int64_t>(dest), x, y, width, height, static_cast<int64_t>(source), sourceX,
               sourceY, rop}) ||
        width <= 0 || height <= 0)
        return false;
    // The fills come before the source lookup because they need none; their source handle may be
    // 0.
    if (rop == kBlackness || rop == kWhiteness) {
        const uint32_t value = rop == kBlackness ? 0 : 0xFFFFFF;
        return ForEachDest(t, dest, Span(x, y, width, height),
                           [&](uint32_t& pixel, int32_t, int32_t) { pixel = WithRGB(pixel, value); });
    }
    if (rop == kPatCopy) {
        const DeviceContext* dc = Get<DeviceContext>(t, dest);
        const Brush* brush = dc ? Get<Brush>(t, dc->brush) : nullptr;
        if (!brush) return false;
        // A hollow brush paints nothing, which counts as success.
        if (brush->hollow) return true;
        return ForEachDest(t, dest, Span(x, y, width, height),
                           [&](uint32_t& pixel, int32_t, int32_t) { pixel = WithRGB(pixel, brush->color); });
    }
    if (rop != kSrcCopy) return false;
    const Bitmap* src = SourceOf(t, source);
    if (!src) return false;
    // Only the part that lies inside the source is copied.
    Box part = Intersect(Span(sourceX, sourceY, width, height), {0, 0, src->width, src->height});
    if (part.IsEmpty()) return true;
    // Offset from source to destination coordinates. With x = 100, sourceX = -5, width 20 and a
    // source 10 wide, the part is columns 0 to 10 and dx is 105, so destination columns 105 to 114
    // are written and the rest stay as they were.
    const int64_t dx = int64_t{x} - sourceX;
    const int64_t dy = int64_t{y} - sourceY;
    const DeviceContext* dc = Get<DeviceContext>(t, dest);
    if (dc && dc->window) {
        // A window's context shows the pixels on the window's screen picture (nothing without a
        // screen, and nothing for the whole screen's context).
        const uint32_t* first = src->pixels + static_cast<int64_t>(part.top) * src->width + part.left;
        const auto put = queued ? platform::window::PutPixelsQueuedAt : platform::window::PutPixelsAt;
        if (dc->nativeWindow)
            put(dc->nativeWindow, first, part.right - part.left, part.bottom - part.top, src->width * 4,
                static_cast<int32_t>(part.left + dx), static_cast<int32_t>(part.top + dy));
        return true;
    }
    return ForEachDest(
        t, dest,
        Span(int64_t{part.left} + dx, int64_t{part.top} + dy, part.right - part.left, part.bottom - part.top),
        [&](uint32_t& pixel, int32_t px, int32_t py) {
            // Copies all 32 bits, alpha included, unlike the fills above. The target and clip can
            // only shrink the rectangle, so the index stays inside the part already cut to the
            // source.
            pixel = src->pixels[static_cast<int64_t>(py - dy) * src->width + (px - dx)];
        });
}
} // namespace

bool BitBlt(Handle dest, int32_t x, int32_t y, int32_t width, int32_t height, Handle source, int32_t sourceX,
            int32_t sourceY, uint32_t rop) {
    return Blit(dest, x, y, width, height, source, sourceX, sourceY, rop, false);
}

// The queued form differs from BitBlt only when the destination is a window's context; on a memory
// context both do the same work.
bool BitBltQueued(Handle dest, int32_t x, int32_t y, int32_t width, int32_t height, Handle source,
                  int32_t sourceX, int32_t sourceY, uint32_t rop) {
    return Blit(dest, x, y, width, height, source, sourceX, sourceY, rop, true);
}

bool StretchBlt(Handle dest, int32_t x, int32_t y, int32_t width, int32_t height, Handle source,
                int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, uint32_t rop) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    if (Enter(t, "StretchBlt",
              {static_cast<int64_t>(dest), x, y, width, height, static_cast<int64_t>(source), sourceX,
               sourceY, sourceWidth, sourceHeight, rop}) ||
        width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0 || rop != kSrcCopy)
        return false;
    const Bitmap* src = SourceOf(t, source);
    if (!src) return false;
    return ForEachDest(t, dest, Span(x, y, width, height), [&](uint32_t& pixel, int32_t px, int32_t py) {
        // Takes the nearest source pixel, rounding down: 2 source columns stretched over 4 give 0,
        // 0, 1, 1. The product is made in 64 bits so large sizes do not overflow.
        const int32_t sx = sourceX + static_cast<int32_t>(int64_t{px - x} * sourceWidth / width);
        const int32_t sy = sourceY + static_cast<int32_t>(int64_t{py - y} * sourceHeight / height);
        // Positions outside the source leave their destination pixel unchanged.
        if (sx >= 0 && sy >= 0 && sx < src->width && sy < src->height)
            pixel = src->pixels[static_cast<int64_t>(sy) * src->width + sx];
    });
}

bool AlphaBlend(Handle dest, int32_t x, int32_t y, int32_t width, int32_t height, Handle source,
                int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                BlendFunction blend) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    if (Enter(t, "AlphaBlend",
              {static_cast<int64_t>(dest), x, y, width, height, static_cast<int64_t>(source), sourceX,
               sourceY, sourceWidth, sourceHeight, blend.constantAlpha, blend.format}) ||
        width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0 || blend.operation != kSourceOver)
        return false;
    const Bitmap* src = SourceOf(t, source);
    // Unlike StretchBlt, this refuses a source rectangle that reaches outside the bitmap. The
    // pixel loop relies on that and does no bounds test: the last column maps to (width - 1) *
    // sourceWidth / width, which is below sourceWidth.
    if (!src || sourceX < 0 || sourceY < 0 || int64_t{sourceX} + sourceWidth > src->width ||
        int64_t{sourceY} + sourceHeight > src->height)
        return false;
    const bool perPixel = (blend.format & kSourceAlpha) != 0;
    return ForEachDest(t, dest, Span(x, y, width, height), [&](uint32_t& pixel, int32_t px, int32_t py) {
        const int32_t sx = sourceX + static_cast<int32_t>(int64_t{px - x} * sourceWidth / width);
        const int32_t sy = sourceY + static_cast<int32_t>(int64_t{py - y} * sourceHeight / height);
        pixel = Blend(pixel, src->pixels[static_cast<int64_t>(sy) * src->width + sx], blend.constantAlpha,
                      perPixel);
    });
}

void StartRecording() {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    // Drops calls left from an earlier recording, and also brings the vector back to a known state
    // after StopRecording has moved from it.
    t.calls.clear();
    t.recording = true;
}

std::vector<Call> StopRecording() {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    t.recording = false;
    return std::move(t.calls);
}

void FailNextCalls(const std::string& name, int32_t count) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    // Replaces any count still pending for the name instead of adding to it; 0 cancels. The name
    // must match the string the function passes to Enter.
    t.failures[name] = count;
}

// Stock objects are left out, so the count is 0 when callers have released everything they
// created, contexts included.
size_t CountLiveHandles() {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    size_t count = 0;
    for (const auto& [handle, object] : t.objects)
        if (!IsStock(t, handle)) ++count;
    return count;
}

} // namespace platform::gdi
