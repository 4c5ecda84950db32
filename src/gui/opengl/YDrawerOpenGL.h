#pragma once

#include "core/text/YString.h"
#include "gui/drawing/raster/YAlphaMask.h"
#include "gui/window/YGPUDrawer.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

class YOpenGLTexture;

// A growable work array in 32-byte aligned storage; Grow keeps at least n entries, the capacity a
// power of two, and never shrinks. Contents are scratch.
template <class T> class YAlignedBuffer {
public:
    YAlignedBuffer() = default;
    YAlignedBuffer(const YAlignedBuffer&) = delete;
    YAlignedBuffer& operator=(const YAlignedBuffer&) = delete;
    ~YAlignedBuffer() { std::free(m_items); }

    T* Grow(int32_t n);
    T* GetItems() { return m_items; }
    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return m_capacity; }

private:
    T* m_items = nullptr;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
};

// glBlendFunc for a drawing mode: five modes have their own, every other value blends by alpha.
void SetGLBlendForMode(int32_t mode);

// A colour-array entry: the bytes red, green, blue and alpha in memory order.
inline uint32_t PackGLColor(const YColor& c, uint8_t alpha) {
    return static_cast<uint32_t>(c.red) | static_cast<uint32_t>(c.green) << 8 | static_cast<uint32_t>(c.blue) << 16 |
           static_cast<uint32_t>(alpha) << 24;
}

struct YGLVertex {
    float x;
    float y;
};

// The OpenGL drawer of a top-level window: draws every operation of the drawing interface as
// OpenGL 1.x primitives and textures through the window's own rendering context, which shares its
// textures with the process-wide context. Without a context the window paints in software.
class YDrawerOpenGL final : public YGPUDrawer {
public:
    YDrawerOpenGL();
    ~YDrawerOpenGL() override;

    // --- contexts and frames ---
    bool CreateContext(uint64_t nativeWindow) override;
    const YString& GetErrorText() const override { return m_errorText; }
    bool HasContext() const override { return m_context != 0; }
    void AttachWindow(YControl* window) override;
    // 0 no framebuffer object, 1 bound at the wanted size, 2 bound and (re)allocated.
    int32_t UpdateFramebuffer();
    void BeginFrame(int32_t width, int32_t height, const double scale[2]) override;
    void EndFrame(const YColor& tint) override;
    void GetScreenShot(YBitmap& target) override;
    void ReleaseContext() override;

    int32_t GetWidth() override { return m_physicalWidth; }
    int32_t GetHeight() override { return m_physicalHeight; }

    // --- drawer state ---
    void GetClipRectangle(YRect& rect) override { rect = m_clip; }
    void SetClipRectangle(const YRect& rect) override;
    void ApplyScissor();
    void SetPixel(const YPoint& point, const YColor& color) override;

    // --- blits and text ---
    void PaintGLTexture(const YRect& dest, const YRect& texRect, const YOpenGLTexture* texture, int32_t mode);
    void PaintGLTexture(double left, double top, double right, double bottom, const YRect& texRect,
                        const YOpenGLTexture* texture, int32_t mode);
    void PatBlt(YRect& dest, const YBitmap& pattern, YRect& source, uint8_t alpha, int32_t mode) override;
    void BitBlt(const YRect& dest, const YBitmap& source, const YPoint& sourcePoint, uint8_t alpha,
                int32_t mode) override;
    void AlphaMask(const YRect& dest, const YAlphaMask& mask, const YPoint& maskPoint, const YColor& color,
                   int32_t mode) override;
    void StretchBlt(YRect& dest, const YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                    int32_t mode) override;
    void StretchBltF(double left, double top, double right, double bottom, const YBitmap& source,
                     const YRect& sourceRect, uint8_t alpha, int32_t mode) override;
    void StretchBltH(YRect& dest, const YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                     int32_t mode) override;
    void StretchBltV(YRect& dest, const YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                     int32_t mode) override;
    void RotatedBlt(YRect& dest, const YBitmap& source, const YRect& sourceRect, float angle, uint8_t alpha,
                    int32_t mode) override;
    void StretchBltArc(YRect& dest, const YBitmap& source, const YRect& sourceRect, double startAngle,
                       double endAngle, uint8_t alpha, int32_t mode) override;
    void PaintAlignedText(const YFont& font, YRect& rect, const YString& text, uint8_t flags, const YColor& color,
                          int32_t mode) override;

    // --- lines, rectangles and polygons ---
    void LineTo(const YPoint& point, const YLineStyle& pen) override;
    void Line(const YPoint& from, const YPoint& to, const YLineStyle& pen) override;
    void LineToF(const YPointF& point, const YLineStyle& pen) override;
    void LineF(const YPointF& from, const YPointF& to, const YLineStyle& pen) override;
    void EndLineToF() override;
    void Rectangle(YRect& rect, const YColor& color, int32_t mode) override;
    void FillRectangle(YRect& rect, const YColor& color, int32_t mode) override;
    void FillRectangleGradient(YRect& rect, const YColor& first, const YColor& second, int32_t direction,
                               int32_t mode) override;
    void FillTriangle(YPoint a, YPoint b, YPoint c, const YColor* color, int32_t mode) override;
    void PolyLine(const YPointArray& points, const YLineStyle& pen, const YPoint& offset) override;
    void PolyLineF(const YPointArrayF& points, const YLineStyle& pen, const YPoint& offset) override;
    void FillPolygon(const YPointArray& points, const YColor& color, int32_t mode, const YPoint& offset) override;
    void FillPolygonF(const YPointArrayF& points, const YColor& color, int32_t mode, const YPoint& offset) override;
    // One normal per point, scaled to the length; at inner points the unit bisector of the two edges.
    void BuildVertexNormals(const YPointF* points, int32_t count, double scale);

    // --- rounded rectangles and circles ---
    void RoundRectangle(YRect& rect, int32_t radius, const YColor& color, int32_t mode) override;
    void FillRoundRectangle(YRect& rect, int32_t radius, const YColor& color, int32_t mode) override;
    void Circle(YPoint centre, int32_t radius, const YColor& color, int32_t mode) override;
    void FillCircle(YPoint centre, int32_t radius, const YColor& color, int32_t mode) override;
    void BuildQuarterArc(double radius, int32_t count, int32_t form);
    static void RenderRoundRectangleMask(YAlphaMask& mask, const YRect& rect, int32_t radius, uint8_t alpha);
    static void RenderCircleMask(YAlphaMask& mask, YPoint centre, int32_t radius, uint8_t alpha);

    // --- graphs ---
    void PaintHorizontalPolyLine(const YPointArrayF& points, const YLineStyle& pen, const YPoint& offset) override;
    void PaintHorizontalGraph(YPointArrayF& points, int32_t baseline, YColorPair& colors, int32_t mode,
                              const YPoint& offset) override;
    void PaintHorizontalIntervalGraph(YPointArrayF& upper, const YPointArrayF& lower, const YColor& color,
                                      int32_t mode, const YPoint& offset) override;

    // For tests: the framebuffer object (0 = none) and the masks the round shapes keep.
    uint32_t GetFramebuffer() const { return m_framebuffer; }
    const YAlphaMask& GetCornerMask(int32_t radius) const { return m_cornerMasks[radius - 1]; }
    const YAlphaMask& GetDiscMask(int32_t radius) const { return m_discMasks[radius - 1]; }
    int32_t GetStripCount() const { return m_stripCount; }
    // Between BeginFrame and EndFrame, with the window's context current.
    bool IsInFrame() const { return m_inFrame; }

private:
    // Ends an open LineTo strip: a primitive left open would swallow the next operation's calls.
    void CloseStrip();
    // The common start of a drawing operation: strip closed, scissor, colour, blend.
    void Prelude(const YColor& color, int32_t mode);
    // Draws a bitmap region that may be larger than one texture allows, in tiles of the texture size.
    void PaintBitmapTiles(double left, double top, double right, double bottom, const YBitmap& source,
                          YRect sourceRect, int32_t mode, bool floating);
    // Whether the frame's context is still usable; a lost display gives up the GPU path.
    bool CheckDisplay();
    void RequestFullRepaint();

    uint64_t m_window = 0;
    uint64_t m_deviceContext = 0;
    uint64_t m_context = 0;
    int32_t m_physicalWidth = 0;
    int32_t m_physicalHeight = 0;
    int32_t m_logicalWidth = 0;
    int32_t m_logicalHeight = 0;
    // The size of the last frame swapped to the window.
    int32_t m_swappedWidth = 0;
    int32_t m_swappedHeight = 0;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    bool m_scaled = false;
    YControl* m_ownerWindow = nullptr;
    YRect m_clip{0, 0, -1, -1};
    bool m_scissorDirty = false;
    int32_t m_stripCount = 0;
    uint32_t m_framebuffer = 0;
    uint32_t m_framebufferTexture = 0;
    int32_t m_framebufferTextureWidth = 0;
    int32_t m_framebufferTextureHeight = 0;
    bool m_inFrame = false;
    YAlignedBuffer<double> m_arcTableA;
    YAlignedBuffer<double> m_arcTableB;
    YAlignedBuffer<YPointF> m_normals;
    YAlignedBuffer<YGLVertex> m_vertices;
    YAlignedBuffer<YGLVertex> m_vertices2;
    YAlignedBuffer<uint32_t> m_colors;
    std::array<YAlphaMask, 64> m_cornerMasks;
    std::array<YAlphaMask, 64> m_discMasks;
    YString m_errorText;
};

template <class T> T* YAlignedBuffer<T>::Grow(int32_t n) {
    if (n <= m_count) return m_items;
    if (n > m_capacity) {
        // The largest power of two an int32 holds is 2^30; more entries than that cannot be kept.
        if (n > (int32_t{1} << 30)) throw std::bad_alloc();
        int32_t capacity = 1;
        while (capacity < n) capacity <<= 1;
        const size_t bytes = (static_cast<size_t>(capacity) * sizeof(T) + 31) / 32 * 32;
        T* items = static_cast<T*>(std::aligned_alloc(32, bytes));
        if (!items) throw std::bad_alloc();
        std::free(m_items);
        m_items = items;
        m_capacity = capacity;
    }
    m_count = n;
    return m_items;
}
