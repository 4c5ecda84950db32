#pragma once

#include "core/values/YRect.h"
#include "gui/control/Forward.h"
#include "gui/window/Forward.h"

#include <cstdint>
#include <functional>
#include <memory>

class YBitmap;
class YControl;
class YDrawer;
class YDrawerStyle;
class YDrawerToYBitmap;

// A copy of what a control's window painted beneath the control, held by the control
// (YControl::GetKeptBackground) and kept by the software painter: pixels holds the control's whole
// rectangle, of which area (window coordinates) is up to date while valid is set.
struct YKeptBackground {
    YKeptBackground();
    ~YKeptBackground();
    YKeptBackground(const YKeptBackground&) = delete;
    YKeptBackground& operator=(const YKeptBackground&) = delete;

    std::unique_ptr<YBitmap> pixels;
    YPoint origin;
    YSize size;
    YRect area;
    bool valid = false;
    // The painter's pass that copied area (0: none).
    uint32_t pass = 0;
};

// The control that a banded dispatch is painting, with the part of the window it paints (window
// coordinates, cut to the band's rows), its place in the window and where to tell the rectangles
// of the band that are final (YPaintBands::final).
struct YBandPainting {
    const YControl* control = nullptr;
    YRect rect;
    YPoint origin;
    const std::function<void(const YWindowRect& rect)>* final = nullptr;
};

// The paint back end of one top-level window: how a control's invalidation is recorded and how one
// control is painted. The direct painter paints every control that is not "empty" straight into the
// window's drawer (the software back buffer or the GPU's frame) through an offset drawer, clipped to
// its part; an invalidation is carried to the window, which paints the area first, its controls
// after it, parents before children.
class YWindowPainter {
public:
    virtual ~YWindowPainter() = default;

    virtual void SetData(uint64_t data) { m_data = data; }
    virtual void OnStyleChanged(YControl& /*control*/) {}
    // Unites the rectangle (control coordinates, not empty) into the control's dirty rectangle and
    // carries it on; false when it lay inside the dirty rectangle already.
    virtual bool InvalidateControlRect(YControl& control, const YRect& rect) = 0;
    // Paints the control's rectangle (control coordinates); origin is the control's place in its
    // window (YControl::GetPositionInWindow), which the caller's walk knows.
    virtual void PaintControl(YControl& control, const YRect& rect, YPoint origin) = 0;
    // PaintControl in one band of a window painted in bands: only the rows from top to bottom
    // (window coordinates) of what the control paints of the rectangle.
    virtual void PaintControlRows(YControl& control, const YRect& rect, YPoint origin, int32_t top, int32_t bottom);
    // Before the pass paints anything: tells the control (OnPaintComing) through a drawer set up as
    // PaintControl sets it up for the rectangle (control coordinates). Nothing by default.
    virtual void NoticePaintComing(YControl& /*control*/, const YRect& /*rect*/, YPoint /*origin*/) {}
    // A drawer for measuring outside painting, owned by the caller.
    virtual std::unique_ptr<YDrawer> CreateDrawer(YControl& control) = 0;
    virtual void DropControlBuffer(YControl& /*control*/) {}
    virtual void ReleaseControl(YControl& /*control*/) {}
    // The window's paint pass over `area` (window coordinates) begins and ends; both under the
    // global paint lock.
    virtual void BeginDispatch(const YRect& /*area*/) {}
    virtual void EndDispatch() {}

    // The control that a banded dispatch is painting now, set by the dispatch on the painting thread
    // while the control paints; null otherwise.
    void SetBandPainting(const YBandPainting* painting) { m_bandPainting = painting; }
    const YBandPainting* GetBandPainting() const { return m_bandPainting; }

    uint64_t GetData() const { return m_data; }
    bool CarriesToWindow() const { return m_carryToWindow != 0; }
    bool PaintsBlackBackground() const { return m_blackBackground != 0; }
    // Whether the window is drawn in software, into a buffer in memory (the GPU's frame otherwise).
    bool DrawsInSoftware() const { return m_blackBackground != 0; }

protected:
    YWindowPainter(uint8_t carryToWindow, uint8_t blackBackground)
        : m_carryToWindow(carryToWindow), m_blackBackground(blackBackground) {}

    // Step 2 of an invalidation: the union into the control's dirty rectangle, the dirty flag set;
    // false when the rectangle lay inside it already.
    static bool Unite(YControl& control, const YRect& rect);
    // The style's drawer queries for the control (null before the window has a drawing style).
    static YDrawerStyle* DrawerStyleOf(YControl& control);

    uint64_t m_data = 0;
    const YBandPainting* m_bandPainting = nullptr;
    uint8_t m_carryToWindow;
    uint8_t m_blackBackground;
};

class YDirectWindowPainter final : public YWindowPainter {
public:
    // A window drawn in software starts a top-level control other than a framed window on black, as
    // its pixels would otherwise be the last frame's; a frame the GPU renders is cleared already.
    explicit YDirectWindowPainter(bool software = false) : YWindowPainter(1, software ? 1 : 0) {}

    bool InvalidateControlRect(YControl& control, const YRect& rect) override;
    void PaintControl(YControl& control, const YRect& rect, YPoint origin) override;
    // In software the control paints as in one go, into a bitmap that takes only the band's rows.
    void PaintControlRows(YControl& control, const YRect& rect, YPoint origin, int32_t top, int32_t bottom) override;
    std::unique_ptr<YDrawer> CreateDrawer(YControl& control) override;
    void NoticePaintComing(YControl& control, const YRect& rect, YPoint origin) override;
    void BeginDispatch(const YRect& area) override;
    void EndDispatch() override;

private:
    // DrawerStyleOf, remembered for the pass under way.
    YDrawerStyle* PassDrawerStyleOf(YControl& control);
    // The drawer of the control's window, remembered for the pass under way; its clip is for the
    // caller to set.
    YDrawer* PassWindowDrawerOf(YControl& control);
    // The control's kept background, when it has one that holds the rectangle (window coordinates)
    // and the window is drawn in software; null otherwise.
    YKeptBackground* UsableKeptBackground(YControl& control, const YRect& rect);
    // Before a control with a kept background paints `clip` (window coordinates) of the bitmap:
    // what the pass painted beneath it is copied into the background, and the rest of the clip is
    // restored from it.
    void KeepOrRestoreBackground(YControl& control, YPoint origin, YKeptBackground& kept, YBitmap& target,
                                 const YRect& clip);

    // The pass under way: its area and the controls it has painted. A control that a paint of the
    // pass invalidates inside the area, and that the pass has still to paint, is painted by it over
    // the fresh background: carrying its rectangle to the window would start the next pass, whose
    // paint would invalidate it again, without end.
    YRect m_dispatchArea;
    // The pass under way, as stamped into the controls it paints (YControl::PaintedPass).
    uint32_t m_pass = 0;
    YStyleBase* m_castStyle = nullptr;
    YDrawerStyle* m_drawerStyle = nullptr;
    YControl* m_drawnWindow = nullptr;
    YDrawer* m_windowDrawer = nullptr;
    YDrawerToYBitmap* m_windowSoftware = nullptr;
    // The top and bottom of the band of rows PaintControlRows paints (window coordinates); empty
    // outside it.
    int32_t m_band[2] = {0, -1};
};
