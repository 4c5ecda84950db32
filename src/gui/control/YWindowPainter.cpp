// The window painters: buffered (a back buffer per painted control, copied into the window's back
// buffer) and direct (through an offset drawer into the window's drawer).

#include "gui/control/YWindowPainter.h"

#include "core/YException.h"
#include "core/values/YColor.h"
#include "gui/control/YControl.h"
#include "gui/control/YStyleBase.h"
#include "gui/drawing/drawer/YOffsetDrawer.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"

#include <algorithm>
#include <memory>

namespace {
bool Inside(const YRect& inner, const YRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

YRect Intersect(const YRect& a, const YRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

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

} // namespace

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

// ---- buffered ----

bool YBufferedWindowPainter::InvalidateControlRect(YControl& control, const YRect& rect) {
    if (!Unite(control, rect)) return false;
    if (IsPainted(control)) return true;
    // An "empty" control paints nothing: its nearest painted ancestor repaints the area instead.
    YPoint offset = control.GetOffsetInParent();
    for (YControl* ancestor = control.GetParent(); ancestor && !ancestor->IsRoot();
         ancestor = ancestor->GetParent()) {
        if (IsPainted(*ancestor)) {
            YRect carried = rect;
            carried.Offset(offset.x, offset.y);
            Receive(*ancestor, Intersect(carried, ancestor->GetClientRect()));
            break;
        }
        if (ancestor->IsTopLevel()) break;
        const YPoint step = ancestor->GetOffsetInParent();
        offset.x += step.x;
        offset.y += step.y;
    }
    return true;
}

YBitmap* YBufferedWindowPainter::FindBackBuffer(YControl& control) {
    auto* buffer =
        static_cast<YControlBackBuffer*>(control.GetTaggedEntries().FindObject(YControlBackBuffer::kTag));
    return buffer ? &buffer->bitmap : nullptr;
}

YBitmap& YBufferedWindowPainter::PrepareBackBuffer(YControl& control) {
    const YSize size = control.GetSize();
    if (YBitmap* existing = FindBackBuffer(control)) {
        existing->SetSizeWithSystemBitmap(size);
        return *existing;
    }
    auto owned = std::make_unique<YControlBackBuffer>();
    YControlBackBuffer* buffer = owned.get();
    buffer->bitmap.SetSizeWithSystemBitmap(size);
    buffer->bitmap.Fill(YColor::FromArgb(0xFF000000));
    if (!control.GetTaggedEntries().Set(YControlBackBuffer::kTag, owned.get(), true))
        throw YException(YString("The control's tagged table is full."));
    owned.release();
    return buffer->bitmap;
}

void YBufferedWindowPainter::ReleaseControl(YControl& control) {
    control.GetTaggedEntries().Remove(YControlBackBuffer::kTag);
}

void YBufferedWindowPainter::PaintControl(YControl& control, const YRect& rect) {
    if (!IsPainted(control)) return;
    YBitmap& buffer = PrepareBackBuffer(control);
    if (buffer.GetWidth() < 1 || buffer.GetHeight() < 1) return;
    buffer.SetClipRectangle(rect);

    // The background: the nearest painted ancestor's last pixels (ancestors paint first).
    if (!control.IsTopLevel() && control.GetParent() && !control.GetParent()->IsRoot()) {
        YPoint offset = control.GetOffsetInParent();
        YControl* ancestor = control.GetParent();
        while (ancestor && !IsPainted(*ancestor) && !ancestor->IsTopLevel()) {
            const YPoint step = ancestor->GetOffsetInParent();
            offset.x += step.x;
            offset.y += step.y;
            ancestor = ancestor->GetParent();
        }
        const YBitmap* background = ancestor && IsPainted(*ancestor) ? FindBackBuffer(*ancestor) : nullptr;
        YRect area = buffer.GetClip();
        if (background)
            buffer.CopyRectangle(area, *background, {area.left + offset.x, area.top + offset.y});
        else
            buffer.FillRectangle(area, YColor::FromArgb(0xFF000000));
    } else if (control.GetControlType() != YControl::kWindow && PaintsBlackBackground()) {
        YRect area = buffer.GetClip();
        buffer.FillRectangle(area, YColor::FromArgb(0xFF000000));
    }

    const uint8_t state = control.GetPaintState();
    {
        YControlDrawerToYBitmap drawer(&buffer, &control, state, DrawerStyleOf(control), true, 0);
        buffer.SetClipRectangle(rect);
        control.PaintParts(drawer, state, rect);
    }
    buffer.ResetClipRectangle();

    if (YDrawer* windowDrawer = WindowDrawerOf(control)) {
        const YPoint origin = control.GetPositionInWindow();
        YRect dest = rect;
        dest.Offset(origin.x, origin.y);
        windowDrawer->BitBlt(dest, buffer, {rect.left, rect.top}, 255, kModeCopy);
    }
}

std::unique_ptr<YDrawer> YBufferedWindowPainter::CreateDrawer(YControl& control) {
    return std::make_unique<YControlDrawerToYBitmap>(nullptr, &control, control.GetPaintState(),
                                                     DrawerStyleOf(control), false, 0);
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
    Receive(*window, Intersect(carried, window->GetClientRect()));
    return true;
}

void YDirectWindowPainter::PaintControl(YControl& control, const YRect& rect) {
    if (!IsPainted(control)) return;
    YDrawer* windowDrawer = WindowDrawerOf(control);
    if (!windowDrawer) return;
    const YPoint origin = control.GetPositionInWindow();
    const uint8_t state = control.GetPaintState();
    YOffsetDrawer drawer(windowDrawer, origin, control.GetSize(), 0, &control, state, DrawerStyleOf(control));
    YRect clip = rect;
    clip.Offset(origin.x, origin.y);
    windowDrawer->SetClipRectangle(clip);
    control.PaintParts(drawer, state, rect);
}

std::unique_ptr<YDrawer> YDirectWindowPainter::CreateDrawer(YControl& control) {
    return std::make_unique<YOffsetDrawer>(nullptr, YPoint{0, 0}, YSize{0, 0}, 0, &control,
                                           control.GetPaintState(), DrawerStyleOf(control));
}
