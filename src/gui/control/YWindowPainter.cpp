// The window painter: every painted control through an offset drawer into the window's drawer.

#include "gui/control/YWindowPainter.h"

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "core/values/YColor.h"
#include "gui/control/RectGeometry.h"
#include "gui/control/YControl.h"
#include "gui/control/YStyleBase.h"
#include "gui/drawing/drawer/YOffsetDrawer.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"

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

// ---- rows presented as they go final ----

void YPendingRows::Start(int32_t top, int32_t end) {
    m_top = top;
    m_end = end;
    m_newlyFinal = 0;
    m_count.assign(end > top ? static_cast<std::size_t>(((end - top - 1) >> kShift) + 1) : 0, 0);
}

void YPendingRows::Stop() {
    m_count.clear();
    m_newlyFinal = 0;
}

bool YPendingRows::Span(int32_t top, int32_t bottom, std::size_t& first, std::size_t& last) const {
    top = std::max(top, m_top);
    bottom = std::min(bottom, m_end - 1);
    if (m_count.empty() || bottom < top) return false;
    first = static_cast<std::size_t>((top - m_top) >> kShift);
    last = static_cast<std::size_t>((bottom - m_top) >> kShift);
    return true;
}

void YPendingRows::Add(int32_t top, int32_t bottom) {
    std::size_t first = 0;
    std::size_t last = 0;
    if (!Span(top, bottom, first, last)) return;
    for (std::size_t band = first; band <= last; ++band) ++m_count[band];
}

void YPendingRows::Remove(int32_t top, int32_t bottom) {
    std::size_t first = 0;
    std::size_t last = 0;
    if (!Span(top, bottom, first, last)) return;
    for (std::size_t band = first; band <= last; ++band)
        if (--m_count[band] == 0) ++m_newlyFinal;
}

void YPendingRows::PresentIfDue() {
    if (m_newlyFinal < kDueBands) return;
    m_newlyFinal = 0;
    YWin32WindowSystem* backEnd = GetBackEnd();
    if (!backEnd) return;
    // Each run of final bands in one put; the window system leaves out rows it has put already.
    const std::size_t bands = m_count.size();
    for (std::size_t band = 0; band < bands;) {
        if (m_count[band] != 0) {
            ++band;
            continue;
        }
        const std::size_t first = band;
        while (band < bands && m_count[band] == 0) ++band;
        backEnd->PresentRows(m_top + static_cast<int32_t>(first << kShift),
                             std::min(m_end, m_top + static_cast<int32_t>(band << kShift)));
    }
}

void YWindowPainter::StartPresentingRows() {
    YWin32WindowSystem* backEnd = GetBackEnd();
    int32_t top = 0;
    int32_t end = 0;
    if (backEnd && backEnd->PresentsFinishedRows(top, end))
        m_rows.Start(top, end);
    else
        m_rows.Stop();
    m_visitCounted = false;
}

YFinishedRows::YFinishedRows(YWindowPainter& painter, const YControl& parent, YControl* const* first,
                             YControl* const* last, YPoint origin, const YRect& visible)
    : m_painter(painter), m_parent(parent), m_origin(origin), m_visible(visible) {
    if (!painter.m_rows.Active()) return;
    m_first = first;
    m_count = static_cast<std::size_t>(last - first);
    if (m_count > kHeld) m_more.resize(m_count);
    for (std::size_t i = 0; i < m_count; ++i) {
        const Rows rows = RowsOf(*m_first[i]);
        At(i) = rows;
        painter.m_rows.Add(rows.top, rows.bottom);
    }
    // The parent has painted itself: what is left of it is its children.
    if (painter.m_visitCounted) painter.m_rows.Remove(painter.m_visitTop, painter.m_visitBottom);
    painter.m_visitCounted = false;
}

YFinishedRows::~YFinishedRows() {
    if (m_first) m_painter.m_visitCounted = false;
}

YFinishedRows::Rows YFinishedRows::RowsOf(const YControl& child) const {
    // A control out of view paints nothing, and a window of its own paints into its own buffer.
    if (!child.IsVisible() || child.IsTopLevel()) return {};
    // Where the walk puts the child (YControl::DispatchToPainter).
    YPoint at{0, 0};
    const YControl* parent = child.GetParent();
    if (parent && !parent->IsRoot()) {
        const YPoint base = parent == &m_parent ? m_origin : parent->GetPositionInWindow();
        const YPoint offset = child.GetOffsetInParent();
        at = {base.x + offset.x, base.y + offset.y};
    }
    YRect bounds = child.GetClientRect();
    bounds.Offset(at.x, at.y);
    const YRect shown = Intersect(bounds, m_visible);
    if (shown.IsEmpty()) return {};
    return {shown.top, shown.bottom};
}

void YFinishedRows::Enter(std::size_t index) {
    if (!m_first) return;
    Rows& counted = At(index);
    // A child that an earlier paint of the pass showed or moved may reach rows already put: the
    // window system puts them again once they are final.
    const Rows now = RowsOf(*m_first[index]);
    if (now.top != counted.top || now.bottom != counted.bottom) {
        m_painter.m_rows.Add(now.top, now.bottom);
        m_painter.m_rows.Remove(counted.top, counted.bottom);
        if (now.bottom >= now.top)
            if (YWin32WindowSystem* backEnd = GetBackEnd()) backEnd->ReopenRows(now.top, now.bottom + 1);
        counted = now;
    }
    m_painter.m_visitCounted = true;
    m_painter.m_visitTop = counted.top;
    m_painter.m_visitBottom = counted.bottom;
}

void YFinishedRows::Leave(std::size_t index) {
    if (!m_first) return;
    // Unless the child's own list took its place, its rows are done now.
    if (m_painter.m_visitCounted) m_painter.m_rows.Remove(m_painter.m_visitTop, m_painter.m_visitBottom);
    m_painter.m_visitCounted = false;
    (void)index;
    m_painter.m_rows.PresentIfDue();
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
        control.PaintedPass() != m_pass)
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
    StartPresentingRows();
    m_dispatchArea = area;
    m_pass = NextPaintPass();
    m_castStyle = nullptr;
    m_drawerStyle = nullptr;
}

void YDirectWindowPainter::EndDispatch() {
    StopPresentingRows();
    m_dispatchArea = {};
    m_pass = 0;
    m_castStyle = nullptr;
    m_drawerStyle = nullptr;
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

YKeptBackground* YDirectWindowPainter::UsableKeptBackground(YControl& control, const YRect& rect) {
    // The GPU's frame is painted whole each time: there is nothing to keep.
    YKeptBackground* kept = PaintsBlackBackground() ? control.GetKeptBackground() : nullptr;
    if (!kept || !kept->valid || kept->origin != control.GetPositionInWindow() || kept->size != control.GetSize() ||
        !Inside(rect, kept->area))
        return nullptr;
    return kept;
}

void YDirectWindowPainter::KeepOrRestoreBackground(YControl& control, YKeptBackground& kept, YBitmap& target,
                                                   const YRect& clip) {
    const YPoint origin = control.GetPositionInWindow();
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

void YDirectWindowPainter::PaintControl(YControl& control, const YRect& rect) {
    // A top-level control other than a framed window has no background of its own: in software its
    // area starts black, painted or "empty", or what it shows would blend over its last frame.
    if (!m_dispatchArea.IsEmpty()) {
        YLockGuard lock(&GetGlobalPaintLock());
        control.PaintedPass() = m_pass;
    }
    const bool blackFirst =
        PaintsBlackBackground() && control.IsTopLevel() && control.GetControlType() != YControl::kWindow;
    if (!IsPainted(control) && !blackFirst) return;
    YDrawer* windowDrawer = WindowDrawerOf(control);
    if (!windowDrawer) return;
    const YPoint origin = control.GetPositionInWindow();
    const uint8_t state = control.GetPaintState();
    YOffsetDrawer drawer(windowDrawer, origin, control.GetSize(), 0, &control, state, PassDrawerStyleOf(control));
    YRect clip = rect;
    clip.Offset(origin.x, origin.y);
    if (YKeptBackground* kept = PaintsBlackBackground() ? control.GetKeptBackground() : nullptr)
        if (auto* software = dynamic_cast<YDrawerToYBitmap*>(windowDrawer); software && software->GetTarget())
            KeepOrRestoreBackground(control, *kept, *software->GetTarget(), clip);
    windowDrawer->SetClipRectangle(clip);
    if (blackFirst) {
        YRect area = rect;
        drawer.FillRectangle(area, YColor::FromArgb(0xFF000000), kModeCopy);
    }
    if (IsPainted(control)) control.PaintParts(drawer, state, rect);
}

std::unique_ptr<YDrawer> YDirectWindowPainter::CreateDrawer(YControl& control) {
    // A window drawn in software measures as its controls paint, through the software drawer.
    if (PaintsBlackBackground())
        return std::make_unique<YControlDrawerToYBitmap>(nullptr, &control, control.GetPaintState(),
                                                         DrawerStyleOf(control), false, 0);
    return std::make_unique<YOffsetDrawer>(nullptr, YPoint{0, 0}, YSize{0, 0}, 0, &control,
                                           control.GetPaintState(), DrawerStyleOf(control));
}
