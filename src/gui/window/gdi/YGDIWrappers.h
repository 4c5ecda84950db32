#pragma once

#include <cstdint>

class YSystemBitmap;

// Holders of the drawing objects and device contexts of the platform's GDI layer. Both keep their
// handle in a small shared record {handle, owned flag, reference count}: copies share the record,
// the last holder releases the handle when the record owns it, so a stock object (owned 0) is never
// deleted. Failures throw YException: "GDI operation error." (code 768) for a refused drawing call,
// code 0 for a creation that failed and for uninitialised arguments. Destructors never throw.
//
// Rectangles given as (left, top, right, bottom) are inclusive and reach GDI as right + 1 and
// bottom + 1; blits given as (x, y, width, height) pass unchanged.

// A pen, brush, region or bitmap.
class YGDIObject {
public:
    struct Record {
        uint64_t handle = 0;
        uint64_t displaced = 0; // what a device context held before this object was selected
        int32_t owned = 0;
        int32_t count = 1;
    };

    YGDIObject() = default;
    // A holder with a new record over the handle.
    YGDIObject(uint64_t handle, bool owned);
    YGDIObject(const YGDIObject& other);
    YGDIObject& operator=(const YGDIObject& other);
    virtual ~YGDIObject();

    // Deletes the handle (slot 1).
    virtual void ReleaseHandle();

    // A region over the inclusive rectangle; elliptic when not rectangular. Throws "Could not create
    // rectangular region." for either shape.
    static YGDIObject CreateRegion(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                   bool rectangular);
    // An owned solid brush, pen, or a stock object (never deleted); creation failures throw code 0.
    static YGDIObject CreateSolidBrush(uint32_t colorRef);
    static YGDIObject CreatePen(int32_t style, int32_t width, uint32_t colorRef);
    static YGDIObject Stock(int32_t index);

    Record* GetRecord() const { return m_record; }
    uint64_t GetHandle() const { return m_record ? m_record->handle : 0; }
    // The release rule: one reference less; the last releases an owned handle and frees the record.
    void Release();

private:
    Record* m_record = nullptr;
};

// A device context: a window's (released with ReleaseDC) or a memory context (deleted).
class YDeviceContext {
public:
    static constexpr int32_t kMemory = 0;
    static constexpr int32_t kWindow = 1;

    struct Record {
        uint64_t handle = 0;
        int32_t owned = 1;
        int32_t kind = kMemory;
        uint64_t window = 0;
        int32_t count = 1;
    };

    YDeviceContext() = default;
    // The window's context (window 0: the whole screen).
    explicit YDeviceContext(uint64_t window);
    YDeviceContext(const YDeviceContext& other);
    YDeviceContext& operator=(const YDeviceContext& other);
    virtual ~YDeviceContext();

    // Releases the handle by its kind (slot 1); the record and its count stay.
    virtual void ReleaseHandle();

    // A holder of a context that someone else releases.
    static YDeviceContext Borrow(uint64_t handle);

    void CreateForWindow(uint64_t window);
    void CreateCompatibleWithDesktop();
    void CreateCompatible(const YDeviceContext& other);

    void SelectObject(YGDIObject& object);
    void RestoreObject(YGDIObject& object);
    void SelectClipRegion(YGDIObject& region);

    void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void DrawFocusRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cornerWidth,
                   int32_t cornerHeight);
    void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const YDeviceContext& source,
                int32_t sourceX, int32_t sourceY, uint32_t rop);
    // A copy to a window whose pixels the display may read after the call returns
    // (gdi::BitBltQueued).
    void BitBltQueued(int32_t x, int32_t y, int32_t width, int32_t height, const YDeviceContext& source,
                      int32_t sourceX, int32_t sourceY, uint32_t rop);
    void StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height, const YDeviceContext& source,
                    int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                    uint32_t rop);
    // Nothing for an empty destination; the image is stretched when the sizes differ.
    void AlphaBlend(int32_t left, int32_t top, int32_t right, int32_t bottom, const YDeviceContext& source,
                    int32_t sourceLeft, int32_t sourceTop, int32_t sourceRight, int32_t sourceBottom,
                    uint8_t alpha, bool perPixelAlpha);
    // The source rectangle repeated downwards, to the right, or both (cut tiles show the source's
    // upper or left part). Sources without rows or columns draw nothing.
    void AlphaBlendTileVertical(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                const YDeviceContext& source, int32_t sourceLeft, int32_t sourceTop,
                                int32_t sourceRight, int32_t sourceBottom, uint8_t alpha, bool perPixelAlpha);
    void AlphaBlendTileHorizontal(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                  const YDeviceContext& source, int32_t sourceLeft, int32_t sourceTop,
                                  int32_t sourceRight, int32_t sourceBottom, uint8_t alpha,
                                  bool perPixelAlpha);
    void AlphaBlendTile(int32_t left, int32_t top, int32_t right, int32_t bottom,
                        const YDeviceContext& source, int32_t sourceLeft, int32_t sourceTop,
                        int32_t sourceRight, int32_t sourceBottom, uint8_t alpha, bool perPixelAlpha);

    Record* GetRecord() const { return m_record; }
    uint64_t GetHandle() const { return m_record ? m_record->handle : 0; }
    // The release rule, as for drawing objects.
    void Release();

private:
    void Renew(int32_t kind, uint64_t window);

    Record* m_record = nullptr;
};

// Puts a selection back when a scope ends (the GDI drawing paths).
void RestoreGDIObject(YGDIObject& object, YDeviceContext& dc);

// A memory context with a system bitmap and its clip selected, restored and released at the end of
// its scope. A clip that is not the whole bitmap is selected as a rectangular region.
class YBitmapDeviceContext {
public:
    explicit YBitmapDeviceContext(const YSystemBitmap& bitmap);
    ~YBitmapDeviceContext();
    YBitmapDeviceContext(const YBitmapDeviceContext&) = delete;
    YBitmapDeviceContext& operator=(const YBitmapDeviceContext&) = delete;

    YDeviceContext& Get() { return m_dc; }

private:
    YDeviceContext m_dc;
    YGDIObject m_bitmap;
};
