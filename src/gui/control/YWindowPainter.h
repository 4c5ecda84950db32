#pragma once

#include "core/containers/YTaggedEntryTable.h"
#include "core/values/YRect.h"
#include "gui/control/Forward.h"
#include "gui/drawing/raster/YBitmap.h"

#include <cstdint>
#include <memory>

class YDrawer;
class YDrawerStyle;

// A control's back buffer, kept in its tagged table under "YBCP".
class YControlBackBuffer final : public YSlotObject {
public:
    static constexpr int32_t kTag = MakeTag("YBCP");
    YBitmap bitmap;
};

// The paint back end of one top-level window: how a control's invalidation is recorded and how one
// control is painted. The buffered painter (software windows) paints each control that is not
// "empty" into a back buffer of its own, over a copy of its nearest painted ancestor's pixels, and
// copies the painted rectangle into the window's drawer; the direct painter (windows that render
// the whole frame) paints straight into the window's drawer through an offset drawer.
class YWindowPainter {
public:
    virtual ~YWindowPainter() = default;

    virtual void SetData(uint64_t data) { m_data = data; }
    virtual void OnStyleChanged(YControl& /*control*/) {}
    // Unites the rectangle (control coordinates, not empty) into the control's dirty rectangle and
    // carries it on; false when it lay inside the dirty rectangle already.
    virtual bool InvalidateControlRect(YControl& control, const YRect& rect) = 0;
    // Paints the control's rectangle (control coordinates).
    virtual void PaintControl(YControl& control, const YRect& rect) = 0;
    // A drawer for measuring outside painting, owned by the caller.
    virtual std::unique_ptr<YDrawer> CreateDrawer(YControl& control) = 0;
    virtual void DropControlBuffer(YControl& /*control*/) {}
    virtual void ReleaseControl(YControl& /*control*/) {}

    uint64_t GetData() const { return m_data; }
    bool CarriesToWindow() const { return m_carryToWindow != 0; }
    bool PaintsBlackBackground() const { return m_blackBackground != 0; }

protected:
    YWindowPainter(uint8_t carryToWindow, uint8_t blackBackground)
        : m_carryToWindow(carryToWindow), m_blackBackground(blackBackground) {}

    // Step 2 of an invalidation: the union into the control's dirty rectangle, the dirty flag set;
    // false when the rectangle lay inside it already.
    static bool Unite(YControl& control, const YRect& rect);
    // The style's drawer queries for the control (null before the window has a drawing style).
    static YDrawerStyle* DrawerStyleOf(YControl& control);

    uint64_t m_data = 0;
    uint8_t m_carryToWindow;
    uint8_t m_blackBackground;
};

class YBufferedWindowPainter final : public YWindowPainter {
public:
    YBufferedWindowPainter() : YWindowPainter(0, 1) {}

    bool InvalidateControlRect(YControl& control, const YRect& rect) override;
    void PaintControl(YControl& control, const YRect& rect) override;
    std::unique_ptr<YDrawer> CreateDrawer(YControl& control) override;
    void DropControlBuffer(YControl& control) override { ReleaseControl(control); }
    void ReleaseControl(YControl& control) override;

    // The control's back buffer, or null before its first paint.
    static YBitmap* FindBackBuffer(YControl& control);
    // Makes sure the control has its back buffer (new ones opaque black) at its current size.
    static YBitmap& PrepareBackBuffer(YControl& control);
};

class YDirectWindowPainter final : public YWindowPainter {
public:
    YDirectWindowPainter() : YWindowPainter(1, 0) {}

    bool InvalidateControlRect(YControl& control, const YRect& rect) override;
    void PaintControl(YControl& control, const YRect& rect) override;
    std::unique_ptr<YDrawer> CreateDrawer(YControl& control) override;
};
