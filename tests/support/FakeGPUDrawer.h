/*
 * Keeps one bitmap as the whole frame: BeginFrame sizes it and makes it the target of the inner
 * software drawer, drawing calls go on to that drawer with their arguments unchanged, and
 * GetScreenShot hands the result out. Accepts and Last are shared by the whole process; Last lets
 * a test reach a drawer that Make has already given away as a plain YGPUDrawer. The inner drawer
 * is built with a null pointer and gets the picture only in BeginFrame, so a frame must begin
 * before anything is drawn.
 */
#pragma once

// A GPU drawer for window-system and control tests without a GPU: it takes or refuses the context
// as told, counts its frames and draws every operation into a bitmap through the software drawer.

#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/window/YGPUDrawer.h"

#include <memory>

namespace kwtest {

class FakeGPUDrawer final : public YGPUDrawer {
public:
    // What the next drawers made by Make do: take the context or refuse it with the text.
    static bool& Accepts() {
        // One flag for the process, and it outlives a test: a test that sets it to false must set
        // it back. CreateContext reads it, not Make, so a change also reaches a drawer that exists
        // but has not created its context yet.
        static bool accepts = true;
        return accepts;
    }
    // Does not own the drawer. It is null before the first Make and after the drawer it points to
    // is destroyed.
    static FakeGPUDrawer*& Last() {
        static FakeGPUDrawer* last = nullptr;
        return last;
    }
    static std::unique_ptr<YGPUDrawer> Make() {
        // Built as the concrete type so that Last needs no cast. The object stays at its heap
        // address when ownership passes to the caller, so the raw pointer remains good until the
        // destructor runs.
        auto drawer = std::make_unique<FakeGPUDrawer>();
        Last() = drawer.get();
        return drawer;
    }
    ~FakeGPUDrawer() override {
        // With drawers A and then B made, destroying A leaves Last at B, and destroying B sets it
        // to null. It does not go back to A if A is still alive.
        if (Last() == this) Last() = nullptr;
    }

    // The argument is ignored. The error text is the same after success and refusal, so only the
    // returned flag tells them apart.
    bool CreateContext(uint64_t) override {
        m_context = Accepts();
        return m_context;
    }
    const YString& GetErrorText() const override { return m_error; }
    bool HasContext() const override { return m_context; }
    void AttachWindow(YControl* window) override { attached = window; }
    // For 640 by 480 the clip becomes {0, 0, 639, 479}: the last column and row, not one past
    // them. Setting it here keeps a narrower clip of the frame before from carrying over.
    void BeginFrame(int32_t width, int32_t height, const double*) override {
        ++framesBegun;
        picture.SetSize(YSize{width, height});
        m_inner.SetTarget(&picture);
        m_inner.SetClipRectangle({0, 0, width - 1, height - 1});
    }
    // The tint is only recorded and not applied to the picture, so a test checks it apart from the
    // pixels.
    void EndFrame(const YColor& tint) override {
        ++framesEnded;
        lastTint = tint;
    }
    // Shows what has been drawn up to this call; it does not wait for EndFrame.
    void GetScreenShot(YBitmap& target) override { target.Assign(picture); }
    // Drops the flag alone. The picture, the counters and the attached window stay for a test to
    // look at.
    void ReleaseContext() override { m_context = false; }

    // The size follows the last BeginFrame, not the attached window.
    int32_t GetWidth() override { return picture.GetWidth(); }
    int32_t GetHeight() override { return picture.GetHeight(); }
    void GetClipRectangle(YRect& r) override { m_inner.GetClipRectangle(r); }
    void SetClipRectangle(const YRect& r) override { m_inner.SetClipRectangle(r); }
    // Rectangles taken by non-const reference are passed on as they are, so a change the inner
    // drawer makes to them reaches the caller.
    void PatBlt(YRect& d, const YBitmap& p, YRect& s, uint8_t a, int32_t m) override { m_inner.PatBlt(d, p, s, a, m); }
    void BitBlt(const YRect& d, const YBitmap& s, const YPoint& p, uint8_t a, int32_t m) override {
        m_inner.BitBlt(d, s, p, a, m);
    }
    void AlphaMask(const YRect& d, const YAlphaMask& k, const YPoint& p, const YColor& c, int32_t m) override {
        m_inner.AlphaMask(d, k, p, c, m);
    }
    void StretchBlt(YRect& d, const YBitmap& s, const YRect& r, uint8_t a, int32_t m) override {
        m_inner.StretchBlt(d, s, r, a, m);
    }
    void StretchBltH(YRect& d, const YBitmap& s, const YRect& r, uint8_t a, int32_t m) override {
        m_inner.StretchBltH(d, s, r, a, m);
    }
    void StretchBltV(YRect& d, const YBitmap& s, const YRect& r, uint8_t a, int32_t m) override {
        m_inner.StretchBltV(d, s, r, a, m);
    }
    void RotatedBlt(YRect& d, const YBitmap& s, const YRect& r, float g, uint8_t a, int32_t m) override {
        m_inner.RotatedBlt(d, s, r, g, a, m);
    }
    void StretchBltArc(YRect& d, const YBitmap& s, const YRect& r, double g1, double g2, uint8_t a, int32_t m) override {
        m_inner.StretchBltArc(d, s, r, g1, g2, a, m);
    }
    void PaintAlignedText(const YFont& f, YRect& r, const YString& t, uint8_t fl, const YColor& c, int32_t m) override {
        m_inner.PaintAlignedText(f, r, t, fl, c, m);
    }
    // This class keeps no line state of its own; whatever links one LineTo or LineToF to the next
    // is held in the inner drawer.
    void LineTo(const YPoint& p, const YLineStyle& s) override { m_inner.LineTo(p, s); }
    void Line(const YPoint& a, const YPoint& b, const YLineStyle& s) override { m_inner.Line(a, b, s); }
    void LineToF(const YPointF& p, const YLineStyle& s) override { m_inner.LineToF(p, s); }
    void LineF(const YPointF& a, const YPointF& b, const YLineStyle& s) override { m_inner.LineF(a, b, s); }
    void EndLineToF() override { m_inner.EndLineToF(); }
    void Rectangle(YRect& r, const YColor& c, int32_t m) override { m_inner.Rectangle(r, c, m); }
    void FillRectangle(YRect& r, const YColor& c, int32_t m) override { m_inner.FillRectangle(r, c, m); }
    void FillRectangleGradient(YRect& r, const YColor& a, const YColor& b, int32_t d, int32_t m) override {
        m_inner.FillRectangleGradient(r, a, b, d, m);
    }
    void RoundRectangle(YRect& r, int32_t q, const YColor& c, int32_t m) override { m_inner.RoundRectangle(r, q, c, m); }
    void FillRoundRectangle(YRect& r, int32_t q, const YColor& c, int32_t m) override {
        m_inner.FillRoundRectangle(r, q, c, m);
    }
    void Circle(YPoint p, int32_t q, const YColor& c, int32_t m) override { m_inner.Circle(p, q, c, m); }
    void FillCircle(YPoint p, int32_t q, const YColor& c, int32_t m) override { m_inner.FillCircle(p, q, c, m); }
    void FillTriangle(YPoint a, YPoint b, YPoint c, const YColor* k, int32_t m) override {
        m_inner.FillTriangle(a, b, c, k, m);
    }
    void PolyLine(const YPointArray& p, const YLineStyle& s, const YPoint& o) override { m_inner.PolyLine(p, s, o); }
    void PolyLineF(const YPointArrayF& p, const YLineStyle& s, const YPoint& o) override { m_inner.PolyLineF(p, s, o); }
    void FillPolygon(const YPointArray& p, const YColor& c, int32_t m, const YPoint& o) override {
        m_inner.FillPolygon(p, c, m, o);
    }
    void FillPolygonF(const YPointArrayF& p, const YColor& c, int32_t m, const YPoint& o) override {
        m_inner.FillPolygonF(p, c, m, o);
    }
    void PaintHorizontalPolyLine(const YPointArrayF& p, const YLineStyle& s, const YPoint& o) override {
        m_inner.PaintHorizontalPolyLine(p, s, o);
    }
    void PaintHorizontalGraph(YPointArrayF& p, int32_t b, YColorPair& c, int32_t m, const YPoint& o) override {
        m_inner.PaintHorizontalGraph(p, b, c, m, o);
    }
    void PaintHorizontalIntervalGraph(YPointArrayF& u, const YPointArrayF& l, const YColor& c, int32_t m,
                                      const YPoint& o) override {
        m_inner.PaintHorizontalIntervalGraph(u, l, c, m, o);
    }
    void SetPixel(const YPoint& p, const YColor& c) override { m_inner.SetPixel(p, c); }

    // Declared before m_inner and so destroyed after it, as the inner drawer holds a pointer to
    // this bitmap.
    YBitmap picture;
    YControl* attached = nullptr;
    int32_t framesBegun = 0;
    int32_t framesEnded = 0;
    YColor lastTint{};

private:
    bool m_context = false;
    YString m_error{"no pixel format"};
    YDrawerToYBitmap m_inner{nullptr, false};
};

} // namespace kwtest
