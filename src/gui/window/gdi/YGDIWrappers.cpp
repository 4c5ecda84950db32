/*
 * Counts the holders of GDI handles and turns refused GDI calls into exceptions. Drawing objects
 * and device contexts each point at a heap record and share two templates: Join adds a holder,
 * Leave drops one and lets the last release an owned handle. A context's Create functions swap in
 * a fresh record and then fill its handle; its drawing functions pass that handle to platform::gdi
 * and check the answer. Selecting an object stores what it displaced in the object's own record,
 * from which RestoreObject puts it back. YBitmapDeviceContext ties these steps to a scope for one
 * bitmap.
 */
#include "gui/window/gdi/YGDIWrappers.h"

#include "core/YException.h"
#include "gui/drawing/raster/YSystemBitmap.h"
#include "platform/LastError.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>

namespace gdi = platform::gdi;

namespace {
[[noreturn]] void ThrowOperationError() { throw YException("GDI operation error.", YErrorCode::Drawing); }
[[noreturn]] void ThrowCreation(const char* message) {
    throw YException(YString::FromCString(message), YErrorCode::General);
}

void Check(bool ok) {
    if (!ok) ThrowOperationError();
}

// The constant alpha applies to the whole source; the format flag adds the alpha of each source
// pixel. With alpha 255 and no pixel alpha the source replaces the destination.
gdi::BlendFunction BlendOf(uint8_t alpha, bool perPixelAlpha) {
    gdi::BlendFunction blend;
    blend.constantAlpha = alpha;
    blend.format = perPixelAlpha ? gdi::kSourceAlpha : 0;
    return blend;
}

// The shared records of the handle wrappers: a copy joins the record; the last holder to leave
// releases an owned handle (through `releaseHandle`, while `record` still points at it) and frees
// the record.
template <class Record> void Join(Record*& record, Record* other) {
    // Overwrites the pointer without leaving the old record, so the caller must have called Leave
    // first or start from null. The count is a plain integer: holders of one record must not be
    // copied or released on several threads at once.
    record = other;
    if (record) ++record->count;
}

template <class Record, class ReleaseHandle> void Leave(Record*& record, ReleaseHandle releaseHandle) {
    if (!record) return;
    // The comparison sees the count before the decrement: 2 becomes 1 and the record stays, 1
    // becomes 0 and the record goes.
    if (record->count-- <= 1) {
        // A handle of 0, as after a failed creation, has nothing to release, but its record is
        // still freed.
        if (record->handle && record->owned) releaseHandle();
        record->handle = 0;
        delete record;
    }
    // With the pointer cleared, a second Release, such as the destructor's after an explicit one,
    // does nothing.
    record = nullptr;
}
} // namespace

// ---- drawing objects ----

YGDIObject::YGDIObject(uint64_t handle, bool owned) : m_record(new Record{handle, 0, owned ? 1 : 0, 1}) {}

YGDIObject::YGDIObject(const YGDIObject& other) { Join(m_record, other.m_record); }

YGDIObject& YGDIObject::operator=(const YGDIObject& other) {
    // Covers self-assignment too: a sole holder would otherwise free the record in Release and
    // then join the freed memory.
    if (other.m_record == m_record) return *this;
    Release();
    Join(m_record, other.m_record);
    return *this;
}

// During destruction the virtual call inside Release reaches this class's ReleaseHandle, even for
// a derived object. A derived class that overrides it must call Release in its own destructor for
// the override to run.
YGDIObject::~YGDIObject() { Release(); }

// Does not look at the owned flag and leaves the handle in the record. Leave does both jobs around
// this call, testing the flag before and clearing the handle after.
void YGDIObject::ReleaseHandle() {
    if (m_record && m_record->handle) gdi::DeleteObject(m_record->handle);
}

void YGDIObject::Release() {
    // Only the record's own owned flag decides: a stock object is never deleted.
    Leave(m_record, [this] { ReleaseHandle(); });
}

YGDIObject YGDIObject::CreateRegion(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                    bool rectangular) {
    // GDI leaves out the right and bottom edges of a region, hence the + 1: the inclusive
    // rectangle (10, 20, 19, 29) becomes (10, 20, 20, 30), ten pixels each way.
    const uint64_t handle = rectangular ? gdi::CreateRectRgn(left, top, right + 1, bottom + 1)
                                        : gdi::CreateEllipticRgn(left, top, right + 1, bottom + 1);
    if (!handle) ThrowCreation("Could not create rectangular region.");
    return YGDIObject(handle, true);
}

YGDIObject YGDIObject::CreateSolidBrush(uint32_t colorRef) {
    const uint64_t handle = gdi::CreateSolidBrush(colorRef);
    if (!handle) ThrowCreation("Could not create solid brush.");
    return YGDIObject(handle, true);
}

YGDIObject YGDIObject::CreatePen(int32_t style, int32_t width, uint32_t colorRef) {
    const uint64_t handle = gdi::CreatePen(style, width, colorRef);
    if (!handle) ThrowCreation("Could not create system pen.");
    return YGDIObject(handle, true);
}

// The result is not tested here: a handle of 0 surfaces as an exception when the object is passed
// to SelectObject.
YGDIObject YGDIObject::Stock(int32_t index) { return YGDIObject(gdi::GetStockObject(index), false); }

// ---- device contexts ----

YDeviceContext::YDeviceContext(uint64_t window) { CreateForWindow(window); }

YDeviceContext::YDeviceContext(const YDeviceContext& other) { Join(m_record, other.m_record); }

YDeviceContext& YDeviceContext::operator=(const YDeviceContext& other) {
    if (other.m_record == m_record) return *this;
    Release();
    Join(m_record, other.m_record);
    return *this;
}

YDeviceContext::~YDeviceContext() { Release(); }

void YDeviceContext::ReleaseHandle() {
    if (!m_record || !m_record->handle) return;
    // ReleaseDC needs the window the context came from, which is why the record keeps it beside
    // the handle.
    if (m_record->kind == kWindow)
        gdi::ReleaseDC(m_record->window, m_record->handle);
    else
        gdi::DeleteDC(m_record->handle);
}

void YDeviceContext::Release() { Leave(m_record, [this] { ReleaseHandle(); }); }

YDeviceContext YDeviceContext::Borrow(uint64_t handle) {
    YDeviceContext dc;
    // Owned is 0, so Leave never gets to ReleaseHandle, and the kind given here has no effect on
    // the borrowed context.
    dc.m_record = new Record{handle, 0, kMemory, 0, 1};
    return dc;
}

// Only this holder changes over; copies made earlier keep the old record and its context. The new
// record starts with handle 0, so if the creation that follows fails, Leave finds nothing to
// release.
void YDeviceContext::Renew(int32_t kind, uint64_t window) {
    Release();
    m_record = new Record{0, 1, kind, window, 1};
}

void YDeviceContext::CreateForWindow(uint64_t window) {
    Renew(kWindow, window);
    m_record->handle = gdi::GetDC(window);
    if (!m_record->handle) ThrowCreation("Could create device context for a window.");
}

void YDeviceContext::CreateCompatibleWithDesktop() {
    Renew(kMemory, 0);
    m_record->handle = gdi::CreateCompatibleDC(0);
    if (!m_record->handle) ThrowCreation("Could not create device context compatible with desktop.");
}

void YDeviceContext::CreateCompatible(const YDeviceContext& other) {
    // A holder without a context gives 0 here, which asks for a context compatible with the
    // screen.
    const uint64_t otherHandle = other.GetHandle();
    Renew(kMemory, 0);
    m_record->handle = gdi::CreateCompatibleDC(otherHandle);
    if (!m_record->handle) ThrowCreation("Could not close a device context.");
}

void YDeviceContext::SelectObject(YGDIObject& object) {
    YGDIObject::Record* record = object.GetRecord();
    if (!record || !record->handle) ThrowCreation("Specified GDI object is not initialized.");
    // A successful call need not reset the last error, so a value left by earlier work would look
    // like a failed selection.
    platform::SetLastError(0);
    const uint64_t previous = gdi::SelectObject(GetHandle(), record->handle);
    // A failed selection shows only in the thread's last error, not in the answer.
    if (platform::LastError() != 0) ThrowOperationError();
    // There is one slot per record, shared by all copies of the object. Selecting the object a
    // second time before RestoreObject overwrites the slot, and the handle displaced first is
    // lost.
    record->displaced = previous;
}

// Undo several selections of the same kind in reverse order. If brush B displaced brush A,
// restoring B brings back A, and restoring A then brings back what the context held at first. An
// object that displaced nothing is skipped.
void YDeviceContext::RestoreObject(YGDIObject& object) {
    YGDIObject::Record* record = object.GetRecord();
    if (!record) ThrowCreation("Specified GDI object is not initialized.");
    if (record->displaced) gdi::SelectObject(GetHandle(), record->displaced);
}

void YDeviceContext::SelectClipRegion(YGDIObject& region) {
    if (!region.GetRecord() || !region.GetHandle())
        ThrowCreation("Specified clipping region not initialized.");
    // Unlike SelectObject above, a failure shows in the answer itself, so the last error is not
    // consulted.
    if (gdi::SelectClipRgn(GetHandle(), region.GetHandle()) == gdi::kRegionError) ThrowOperationError();
}

void YDeviceContext::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Check(gdi::Rectangle(GetHandle(), left, top, right + 1, bottom + 1));
}

void YDeviceContext::DrawFocusRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Check(gdi::DrawFocusRect(GetHandle(), left, top, right + 1, bottom + 1));
}

void YDeviceContext::RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cornerWidth,
                               int32_t cornerHeight) {
    Check(gdi::RoundRect(GetHandle(), left, top, right + 1, bottom + 1, cornerWidth, cornerHeight));
}

void YDeviceContext::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Check(gdi::Ellipse(GetHandle(), left, top, right + 1, bottom + 1));
}

void YDeviceContext::BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const YDeviceContext& source,
                            int32_t sourceX, int32_t sourceY, uint32_t rop) {
    Check(gdi::BitBlt(GetHandle(), x, y, width, height, source.GetHandle(), sourceX, sourceY, rop));
}

void YDeviceContext::BitBltQueued(int32_t x, int32_t y, int32_t width, int32_t height, const YDeviceContext& source,
                                  int32_t sourceX, int32_t sourceY, uint32_t rop) {
    Check(gdi::BitBltQueued(GetHandle(), x, y, width, height, source.GetHandle(), sourceX, sourceY, rop));
}

void YDeviceContext::StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height,
                                const YDeviceContext& source, int32_t sourceX, int32_t sourceY,
                                int32_t sourceWidth, int32_t sourceHeight, uint32_t rop) {
    Check(gdi::StretchBlt(GetHandle(), x, y, width, height, source.GetHandle(), sourceX, sourceY, sourceWidth,
                          sourceHeight, rop));
}

void YDeviceContext::AlphaBlend(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                const YDeviceContext& source, int32_t sourceLeft, int32_t sourceTop,
                                int32_t sourceRight, int32_t sourceBottom, uint8_t alpha,
                                bool perPixelAlpha) {
    // Both edges count, so right equal to left is still one column; only a right edge before the
    // left one is empty.
    if (right < left || bottom < top) return;
    // Each size is the difference of the edges plus 1: columns 10 to 19 make a width of 10. A
    // source of columns 0 to 4 is 5 wide and would be stretched to twice its width.
    Check(gdi::AlphaBlend(GetHandle(), left, top, right - left + 1, bottom - top + 1, source.GetHandle(),
                          sourceLeft, sourceTop, sourceRight - sourceLeft + 1, sourceBottom - sourceTop + 1,
                          BlendOf(alpha, perPixelAlpha)));
}

// The tile loops step by the tile's size, which is at least 1 once the empty sources are out, so
// they always advance; an empty destination stops them before the first step.

void YDeviceContext::AlphaBlendTileVertical(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                            const YDeviceContext& source, int32_t sourceLeft,
                                            int32_t sourceTop, int32_t sourceRight, int32_t sourceBottom,
                                            uint8_t alpha, bool perPixelAlpha) {
    // The arithmetic is in 64 bits because y plus the tile height can pass the 32-bit range when
    // the destination lies near its end.
    const int64_t tileHeight = int64_t{sourceBottom} - sourceTop + 1;
    if (tileHeight < 1) return;
    for (int64_t y = top; y <= bottom; y += tileHeight) {
        // Rows 0 to 24 with a tile of 10 give the bands 0–9, 10–19 and 20–24. The last takes only
        // the source rows sourceTop to sourceTop + 4, so rows keep their scale. Columns are not
        // cut: a different width is stretched by AlphaBlend.
        const int64_t bandBottom = std::min<int64_t>(y + tileHeight - 1, bottom);
        AlphaBlend(left, static_cast<int32_t>(y), right, static_cast<int32_t>(bandBottom), source, sourceLeft,
                   sourceTop, sourceRight, static_cast<int32_t>(sourceTop + bandBottom - y), alpha,
                   perPixelAlpha);
    }
}

void YDeviceContext::AlphaBlendTileHorizontal(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                              const YDeviceContext& source, int32_t sourceLeft,
                                              int32_t sourceTop, int32_t sourceRight, int32_t sourceBottom,
                                              uint8_t alpha, bool perPixelAlpha) {
    const int64_t tileWidth = int64_t{sourceRight} - sourceLeft + 1;
    if (tileWidth < 1) return;
    for (int64_t x = left; x <= right; x += tileWidth) {
        // The same cut along x: columns 5 to 17 with a tile of 8 give 5–12 and 13–17, the second
        // using five source columns. Here it is the height that may be stretched.
        const int64_t bandRight = std::min<int64_t>(x + tileWidth - 1, right);
        AlphaBlend(static_cast<int32_t>(x), top, static_cast<int32_t>(bandRight), bottom, source, sourceLeft,
                   sourceTop, static_cast<int32_t>(sourceLeft + bandRight - x), sourceBottom, alpha,
                   perPixelAlpha);
    }
}

void YDeviceContext::AlphaBlendTile(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                    const YDeviceContext& source, int32_t sourceLeft, int32_t sourceTop,
                                    int32_t sourceRight, int32_t sourceBottom, uint8_t alpha,
                                    bool perPixelAlpha) {
    const int64_t tileWidth = int64_t{sourceRight} - sourceLeft + 1;
    const int64_t tileHeight = int64_t{sourceBottom} - sourceTop + 1;
    if (bottom < top || right < left || tileWidth < 1 || tileHeight < 1) return;
    for (int64_t y = top; y <= bottom; y += tileHeight) {
        // The size is cut once and used for both source and destination, so nothing is stretched
        // in either direction. A destination of 25 by 15 with a tile of 10 by 10 takes three
        // columns in two rows, and the last tile is 5 by 5.
        const int32_t rows = static_cast<int32_t>(std::min<int64_t>(tileHeight, bottom - y + 1));
        for (int64_t x = left; x <= right; x += tileWidth) {
            const int32_t columns = static_cast<int32_t>(std::min<int64_t>(tileWidth, right - x + 1));
            // Calls GDI directly, as the empty cases were ruled out above. A refused tile throws
            // and leaves the tiles before it drawn.
            Check(gdi::AlphaBlend(GetHandle(), static_cast<int32_t>(x), static_cast<int32_t>(y), columns,
                                  rows, source.GetHandle(), sourceLeft, sourceTop, columns, rows,
                                  BlendOf(alpha, perPixelAlpha)));
        }
    }
}

void RestoreGDIObject(YGDIObject& object, YDeviceContext& dc) { dc.RestoreObject(object); }

// ---- a bitmap's device context ----

YBitmapDeviceContext::YBitmapDeviceContext(const YSystemBitmap& bitmap)
    : m_bitmap(reinterpret_cast<uintptr_t>(bitmap.GetHandle()), false) {
    // The bitmap's holder was made without ownership, so the bitmap itself outlives this object.
    // The context must exist before the bitmap can be selected into it.
    m_dc.CreateCompatibleWithDesktop();
    m_dc.SelectObject(m_bitmap);
    // The system bitmap keeps the clip as it was given; only its part inside the bitmap counts.
    const YRect& given = bitmap.GetClip();
    // In a bitmap of 100 by 50, a clip of (-5, 10, 200, 30) becomes (0, 10, 99, 30). Its top is
    // not 0, so the test below selects a region; a clip covering the whole bitmap needs none.
    const YRect clip{std::max(given.left, 0), std::max(given.top, 0),
                     std::min(given.right, bitmap.GetWidth() - 1),
                     std::min(given.bottom, bitmap.GetHeight() - 1)};
    if (clip.left != 0 || clip.top != 0 || clip.right != bitmap.GetWidth() - 1 ||
        clip.bottom != bitmap.GetHeight() - 1) {
        YGDIObject region = YGDIObject::CreateRegion(clip.left, clip.top, clip.right, clip.bottom, true);
        try {
            m_dc.SelectClipRegion(region);
        } catch (...) {
            // The destructor does not run for an object whose constructor throws, so the selection
            // is undone here. The members are still destroyed, which deletes the context.
            RestoreGDIObject(m_bitmap, m_dc);
            throw;
        }
        // The context keeps its own copy of a selected clip region.
    }
}

YBitmapDeviceContext::~YBitmapDeviceContext() {
    try {
        // Runs before the members go, while the context still exists. The bitmap leaves the
        // context here and can then be selected into another one.
        RestoreGDIObject(m_bitmap, m_dc);
    } catch (...) {
        // A destructor never throws; the context goes below either way.
    }
}
