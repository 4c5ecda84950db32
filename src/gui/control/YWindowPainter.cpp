// The window painter: every painted control through an offset drawer into the window's drawer.

#include "gui/control/YWindowPainter.h"

#include "core/YException.h"
#include "core/values/YColor.h"
#include "gui/control/RectGeometry.h"
#include "gui/control/YControl.h"
#include "gui/control/YStyleBase.h"
#include "gui/drawing/drawer/YOffsetDrawer.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/window/YWin32WindowSystem.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

namespace {
bool Inside(const YRect& inner, const YRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

using rectgeometry::Intersect;

// Unites the rectangle into a dirty rectangle: an empty one takes it, otherwise both are held.
void UniteInto(YRect& dirty, const YRect& rect) {
    if (dirty.IsEmpty()) {
        dirty = rect;
    } else if (!rect.IsEmpty()) {
        dirty = {std::min(dirty.left, rect.left), std::min(dirty.top, rect.top),
                 std::max(dirty.right, rect.right), std::max(dirty.bottom, rect.bottom)};
    }
}

// A carried rectangle joins a receiver unless it lies inside the receiver's dirty rectangle.
void Receive(YControl& receiver, const YRect& rect) {
    if (rect.IsEmpty() || Inside(rect, receiver.PaintDirtyRect())) return;
    UniteInto(receiver.PaintDirtyRect(), rect);
    receiver.PaintDirtyFlag() = true;
}

YDrawer* WindowDrawerOf(YControl& control) {
    YWin32WindowSystem* backEnd = GetBackEnd();
    YControl* window = control.GetWindow();
    return backEnd && window ? backEnd->GetWindowDrawer(window) : nullptr;
}

bool IsPainted(const YControl& control) { return control.GetControlType() != YControl::kEmpty; }

// Copies the rectangle's pixels, at `from` in the source and at `to` in the target; both hold it.
void CopyPixels(const YBitmap& source, YPoint from, YBitmap& target, YPoint to, YSize size) {
    const size_t rowBytes = static_cast<size_t>(size.width) * sizeof(YColor);
    for (int32_t row = 0; row < size.height; ++row)
        std::memcpy(&target.PixelAt(to.x, to.y + row), &source.PixelAt(from.x, from.y + row), rowBytes);
}

} // namespace

YKeptBackground::YKeptBackground() = default;
YKeptBackground::~YKeptBackground() = default;

// ---- the base ----

bool YWindowPainter::Unite(YControl& control, const YRect& rect) {
    if (Inside(rect, control.PaintDirtyRect())) return false;
    UniteInto(control.PaintDirtyRect(), rect);
    control.PaintDirtyFlag() = true;
    return true;
}

YDrawerStyle* YWindowPainter::DrawerStyleOf(YControl& control) {
    // A style that answers the drawers' queries (fonts, colours, metrics); without one the drawers
    // answer their defaults.
    return dynamic_cast<YDrawerStyle*>(&control.GetStyle());
}

// ---- direct ----

bool YDirectWindowPainter::InvalidateControlRect(YControl& control, const YRect& rect) {
    if (!Unite(control, rect)) return false;
    if (!CarriesToWindow()) return true;
    YControl* window = control.GetWindow();
    if (!window) return true;
    YRect carried = rect;
    const YPoint origin = control.GetPositionInWindow();
    carried.Offset(origin.x, origin.y);
    carried = Intersect(carried, window->GetClientRect());
    // A control that keeps what lies beneath it repaints alone, over its copy of it.
    if (m_dispatchArea.IsEmpty() && !carried.IsEmpty() && UsableKeptBackground(control, carried)) return true;
    // Painted later in the pass under way, over what its ancestors paint in it: nothing new.
    if (!m_dispatchArea.IsEmpty() && !carried.IsEmpty() && Inside(carried, m_dispatchArea) &&
        control.PaintedPass().load() != m_pass)
        return false;
    Receive(*window, carried);
    return true;
}

namespace {
// Pass numbers are taken from one count for all windows, so that a control moved to another
// window never carries a stamp of that window's pass; 0 stands for none.
uint32_t NextPaintPass() {
    static std::atomic<uint32_t> passes{0};
    uint32_t pass = passes.fetch_add(1, std::memory_order_relaxed) + 1;
    while (pass == 0) pass = passes.fetch_add(1, std::memory_order_relaxed) + 1;
    return pass;
}
} // namespace

void YDirectWindowPainter::BeginDispatch(const YRect& area) {
    m_dispatchArea = area;
    m_pass = NextPaintPass();
    m_castStyle = nullptr;
    m_drawerStyle = nullptr;
    m_drawnWindow = nullptr;
    m_windowDrawer = nullptr;
    m_windowSoftware = nullptr;
}

void YDirectWindowPainter::EndDispatch() {
    m_dispatchArea = {};
    m_pass = 0;
    m_castStyle = nullptr;
    m_drawerStyle = nullptr;
    m_drawnWindow = nullptr;
    m_windowDrawer = nullptr;
    m_windowSoftware = nullptr;
}

YDrawerStyle* YDirectWindowPainter::PassDrawerStyleOf(YControl& control) {
    // The controls of a window share its style: the cast across the style's bases, costly as it
    // is, is made once a pass. Outside a pass a style may go and another take its address.
    YStyleBase* style = &control.GetStyle();
    if (m_pass == 0) return DrawerStyleOf(control);
    if (style != m_castStyle) {
        m_castStyle = style;
        m_drawerStyle = dynamic_cast<YDrawerStyle*>(style);
    }
    return m_drawerStyle;
}

YDrawer* YDirectWindowPainter::PassWindowDrawerOf(YControl& control) {
    // Finding the window's drawer is a search of the back end's windows; its drawer stays for the
    // pass, which the window's own paint runs.
    if (m_pass == 0) return WindowDrawerOf(control);
    YControl* window = control.GetWindow();
    if (window != m_drawnWindow || !m_windowDrawer) {
        m_drawnWindow = window;
        m_windowDrawer = WindowDrawerOf(control);
        m_windowSoftware = dynamic_cast<YDrawerToYBitmap*>(m_windowDrawer);
    }
    return m_windowDrawer;
}

YKeptBackground* YDirectWindowPainter::UsableKeptBackground(YControl& control, const YRect& rect) {
    // The GPU's frame is painted whole each time: there is nothing to keep.
    YKeptBackground* kept = PaintsBlackBackground() ? control.GetKeptBackground() : nullptr;
    if (!kept || !kept->valid || kept->origin != control.GetPositionInWindow() || kept->size != control.GetSize() ||
        !Inside(rect, kept->area))
        return nullptr;
    return kept;
}

void YDirectWindowPainter::KeepOrRestoreBackground(YControl& control, YPoint origin, YKeptBackground& kept,
                                                   YBitmap& target, const YRect& clip) {
    const YSize size = control.GetSize();
    if (!kept.pixels || kept.origin != origin || kept.size != size) {
        if (!kept.pixels) kept.pixels = std::make_unique<YBitmap>();
        kept.pixels->SetSize(size);
        kept.origin = origin;
        kept.size = size;
        kept.valid = false;
    }
    const YRect inTarget = Intersect(clip, {0, 0, target.GetWidth() - 1, target.GetHeight() - 1});
    if (inTarget.IsEmpty()) return;
    // All that the pass paints beneath a control lies in its area: there the window holds what the
    // ancestors painted just now.
    const YRect fresh = Intersect(inTarget, m_dispatchArea);
    if (!fresh.IsEmpty()) {
        CopyPixels(target, {fresh.left, fresh.top}, *kept.pixels, {fresh.left - origin.x, fresh.top - origin.y},
                   {fresh.GetWidth(), fresh.GetHeight()});
        if (!kept.valid || Inside(kept.area, fresh)) {
            kept.area = fresh;
            kept.valid = true;
            kept.pass = m_pass;
        } else if (m_pass != 0 && kept.pass == m_pass && fresh.top == kept.area.bottom + 1 &&
                   fresh.left == kept.area.left && fresh.right == kept.area.right) {
            // The next rows of the same pass's paint, which the window paints in bands: the copy
            // holds both.
            kept.area.bottom = fresh.bottom;
        }
    }
    // The rest of the clip still shows the control's last paint: the copy goes beneath it again.
    if (kept.valid && !Inside(inTarget, fresh)) {
        const YRect restored = Intersect(inTarget, kept.area);
        if (!restored.IsEmpty())
            CopyPixels(*kept.pixels, {restored.left - origin.x, restored.top - origin.y}, target,
                       {restored.left, restored.top}, {restored.GetWidth(), restored.GetHeight()});
    }
}

namespace {
// Draws only the band's rows into the bitmap, and holds them as the painter's band, while it
// lasts, also by an exception.
class BandRowsScope {
public:
    BandRowsScope(YBitmap& bitmap, int32_t (&band)[2], int32_t top, int32_t bottom) : m_bitmap(bitmap), m_band(band) {
        m_bitmap.SetBandRows(top, bottom);
        m_band[0] = top;
        m_band[1] = bottom;
    }
    ~BandRowsScope() {
        m_bitmap.ClearBandRows();
        m_band[0] = 0;
        m_band[1] = -1;
    }
    BandRowsScope(const BandRowsScope&) = delete;
    BandRowsScope& operator=(const BandRowsScope&) = delete;

private:
    YBitmap& m_bitmap;
    int32_t (&m_band)[2];
};
} // namespace

void YWindowPainter::PaintControlRows(YControl& control, const YRect& rect, YPoint origin, int32_t top,
                                      int32_t bottom) {
    PaintControl(control, Intersect(rect, {rect.left, top - origin.y, rect.right, bottom - origin.y}), origin);
}

void YDirectWindowPainter::PaintControlRows(YControl& control, const YRect& rect, YPoint origin, int32_t top,
                                            int32_t bottom) {
    YDrawer* windowDrawer = PassWindowDrawerOf(control);
    auto* software = windowDrawer == m_windowDrawer ? m_windowSoftware : dynamic_cast<YDrawerToYBitmap*>(windowDrawer);
    if (!software || !software->GetTarget()) {
        YWindowPainter::PaintControlRows(control, rect, origin, top, bottom);
        return;
    }
    const BandRowsScope band(*software->GetTarget(), m_band, top, bottom);
    PaintControl(control, rect, origin);
}

void YDirectWindowPainter::PaintControl(YControl& control, const YRect& rect, YPoint origin) {
    // A top-level control other than a framed window has no background of its own: in software its
    // area starts black, painted or "empty", or what it shows would blend over its last frame.
    if (!m_dispatchArea.IsEmpty()) control.PaintedPass().store(m_pass);
    if (rect.IsEmpty()) return;
    const bool blackFirst =
        PaintsBlackBackground() && control.IsTopLevel() && control.GetControlType() != YControl::kWindow;
    if (!IsPainted(control) && !blackFirst) return;
    YDrawer* windowDrawer = PassWindowDrawerOf(control);
    if (!windowDrawer) return;
    const uint8_t state = control.GetPaintState();
    YOffsetDrawer drawer(windowDrawer, origin, control.GetSize(), 0, &control, state, PassDrawerStyleOf(control));
    YRect clip = rect;
    clip.Offset(origin.x, origin.y);
    // In a band of rows, what lies beneath the control is painted as far as the band.
    if (YKeptBackground* kept = PaintsBlackBackground() ? control.GetKeptBackground() : nullptr)
        if (auto* software = dynamic_cast<YDrawerToYBitmap*>(windowDrawer); software && software->GetTarget())
            KeepOrRestoreBackground(control, origin, *kept, *software->GetTarget(),
                                    m_band[0] <= m_band[1] ? Intersect(clip, {clip.left, m_band[0], clip.right, m_band[1]})
                                                           : clip);
    windowDrawer->SetClipRectangle(clip);
    if (blackFirst) {
        YRect area = rect;
        drawer.FillRectangle(area, YColor::FromArgb(0xFF000000), kModeCopy);
    }
    if (IsPainted(control)) control.PaintParts(drawer, state, rect);
}

void YDirectWindowPainter::NoticePaintComing(YControl& control, const YRect& rect, YPoint origin) {
    if (rect.IsEmpty() || !IsPainted(control)) return;
    YDrawer* windowDrawer = PassWindowDrawerOf(control);
    if (!windowDrawer) return;
    const uint8_t state = control.GetPaintState();
    YOffsetDrawer drawer(windowDrawer, origin, control.GetSize(), 0, &control, state,
                         PassDrawerStyleOf(control));
    YRect clip = rect;
    clip.Offset(origin.x, origin.y);
    // The paints that follow set their own clips.
    windowDrawer->SetClipRectangle(clip);
    control.OnPaintComing(drawer);
}

std::unique_ptr<YDrawer> YDirectWindowPainter::CreateDrawer(YControl& control) {
    // A window drawn in software measures as its controls paint, through the software drawer.
    if (PaintsBlackBackground())
        return std::make_unique<YControlDrawerToYBitmap>(nullptr, &control, control.GetPaintState(),
                                                         DrawerStyleOf(control), false, 0);
    return std::make_unique<YOffsetDrawer>(nullptr, YPoint{0, 0}, YSize{0, 0}, 0, &control,
                                           control.GetPaintState(), DrawerStyleOf(control));
}
