// The painting entry points: invalidation into the window's dirty rectangle and the paint dispatch
// that paints the window's controls, parents before children, each clipped to its part of it.

#include "gui/control/YControl.h"
#include "gui/control/ControlText.h"
#include "gui/control/YWindowPainter.h"

#include "core/YException.h"
#include "core/values/YColor.h"
#include "gui/control/RectGeometry.h"
#include "gui/control/WindowBackEnd.h"
#include "gui/control/YStyleBase.h"
#include "gui/control/YStylePass.h"
#include "gui/drawing/drawer/YOffsetDrawer.h"
#include "gui/settings/YGlobalSettings.h"
#include "gui/window/YControlServices.h"
#include "core/containers/YTaggedEntryTable.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {
using rectgeometry::Intersect;

YRect Union(const YRect& a, const YRect& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// The part of the window a control shows in: its bounds cut by those of every ancestor up to its
// window, so a child that reaches past its parent (the scroll bar of a collapsed edit) does not
// paint over the parent's neighbours.
YRect VisibleBounds(const YControl& control) {
    YRect bounds = control.GetRectInWindow();
    if (control.IsTopLevel()) return bounds;
    for (const YControl* ancestor = control.GetParent(); ancestor && !ancestor->IsRoot();
         ancestor = ancestor->GetParent()) {
        bounds = Intersect(bounds, ancestor->GetRectInWindow());
        if (ancestor->IsTopLevel()) break;
    }
    return bounds;
}

bool Contains(const YRect& outer, const YRect& inner) {
    return !outer.IsEmpty() && inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// The children of a control as they were before it painted: a paint that adds or removes a child
// changes the list, not the walk. A handful of children (the most a control has) are held without
// an allocation.
class PaintedChildren {
public:
    explicit PaintedChildren(const std::vector<YControl*>& children) : m_count(children.size()) {
        if (m_count > kHeld) m_more.assign(children.begin(), children.end());
        else std::copy(children.begin(), children.end(), m_held);
    }
    PaintedChildren(const PaintedChildren&) = delete;
    PaintedChildren& operator=(const PaintedChildren&) = delete;
    YControl* const* begin() const { return m_count > kHeld ? m_more.data() : m_held; }
    YControl* const* end() const { return begin() + m_count; }

private:
    static constexpr std::size_t kHeld = 24;
    std::size_t m_count;
    YControl* m_held[kHeld];
    std::vector<YControl*> m_more;
};

// Restores the painting part of a control when its paint ends, also by an exception.
class PaintingScope {
public:
    PaintingScope(YRect& painting, const YRect& clip) : m_painting(painting), m_saved(painting) { painting = clip; }
    ~PaintingScope() { m_painting = m_saved; }
    PaintingScope(const PaintingScope&) = delete;
    PaintingScope& operator=(const PaintingScope&) = delete;

private:
    YRect& m_painting;
    YRect m_saved;
};
// Ends the painter's pass when the dispatch ends, also by an exception.
class DispatchScope {
public:
    explicit DispatchScope(YWindowPainter& painter) : m_painter(painter) {}
    ~DispatchScope() {
        YLockGuard lock(&GetGlobalPaintLock());
        m_painter.EndDispatch();
    }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

private:
    YWindowPainter& m_painter;
};

// Tells the controls that asked for paint notices that the window's pass is over, also by an
// exception.
class PassEndScope {
public:
    explicit PassEndScope(YControl& window) : m_window(window) {}
    ~PassEndScope() { m_window.NoticePaintPassEnded(); }
    PassEndScope(const PassEndScope&) = delete;
    PassEndScope& operator=(const PassEndScope&) = delete;

private:
    YControl& m_window;
};
} // namespace

void YControl::InvalidateRect(const YRect& rect) {
    YControl* window = m_window;
    if (!window || m_size.width <= 0 || m_size.height <= 0 || !IsShownInTree()) return;
    YRect clipped = Intersect(rect, GetClientRect());
    if (clipped.IsEmpty()) return;
    // A control that changes itself while it paints (a caption rebuilt from its value) would
    // otherwise be dirty again after every paint, and its window never done painting.
    if (Contains(m_paintingClip, clipped)) return;
    YLockGuard lock(&GetGlobalPaintLock());
    // The painter records the control's own dirty rectangle; nothing new to paint ends here.
    if (window->m_painter && !window->m_painter->InvalidateControlRect(*this, clipped)) return;
    const YPoint origin = GetPositionInWindow();
    clipped.Offset(origin.x, origin.y);
    // The native window's request covers what it already repaints.
    if (window->m_dirtyForwarded && Contains(window->m_dirty, clipped)) return;
    // The native window repaints all of the union where it repaints all of the old rectangle, or
    // where the new one covers the old (an empty one too).
    const bool covered =
        window->m_dirtyForwarded || window->m_dirty.IsEmpty() || Contains(clipped, window->m_dirty);
    window->m_dirty = Union(window->m_dirty, clipped);
    bool forwarded = false;
    if (window->m_hasNativeWindow && window->m_shown)
        if (YWin32WindowSystem* backEnd = WindowBackEnd()) {
            backEnd->InvalidateWindowRect(window, {clipped.left, clipped.top, clipped.right, clipped.bottom});
            forwarded = true;
        }
    window->m_dirtyForwarded = forwarded && covered;
}

void YControl::PaintTree(YControl* control, YDrawer& drawer, const YRect& dirty, bool full) {
    if (!control->m_visible) return;
    const YRect bounds = control->GetRectInWindow();
    const YRect clip = Intersect(bounds, dirty);
    if (clip.IsEmpty() && !full) return;
    if (!clip.IsEmpty()) {
        const YPoint origin{bounds.left, bounds.top};
        const uint8_t state = control->GetPaintState();
        YOffsetDrawer local(&drawer, origin, control->m_size, state, control, state, nullptr);
        YRect localClip = clip;
        localClip.Offset(-origin.x, -origin.y);
        local.SetClipRectangle(localClip);
        // A top-level window other than a framed window has no background of its own: start black.
        if (control->IsTopLevel() && control->m_controlType != kWindow) {
            YRect fill = localClip;
            local.FillRectangle(fill, YColor::FromArgb(0xFF000000), 0);
        }
        control->PaintParts(local, state, localClip);
    }
    for (YControl* child : std::vector<YControl*>(control->m_children)) PaintTree(child, drawer, clip, full);
}

void YControl::PaintParts(YDrawer& drawer, uint8_t state, const YRect& clip) {
    PaintingScope painting(m_paintingClip, m_paintingWhole.IsEmpty() ? clip : m_paintingWhole);
    // An "empty" control has no element of its own, only content.
    const bool goOn = m_controlType == kEmpty || PaintElement(drawer, state);
    GetStyle().UpdateControlInversion(*this, false);
    if (goOn) PaintContent(drawer);
}

void YControl::PerformPaintDispatch(YControl* window, YDrawer& drawer) {
    if (!window) return;
    // Taken over before painting: what a control invalidates while it paints waits for the next
    // cycle instead of being lost or painted half.
    YRect dirty = window->m_dirty;
    const bool full = window->m_fullRepaint;
    window->m_dirty = {};
    window->m_fullRepaint = false;
    if (full) dirty = window->GetClientRect();
    if (dirty.IsEmpty()) return;
    YRect saved;
    drawer.GetClipRectangle(saved);
    const YStylePass styles(*window);
    try {
        PaintTree(window, drawer, dirty, full);
    } catch (const YException& e) {
        if (GetWindows())
            GetWindows()->ShowErrorMessageBox(
                JoinText({YString("YControl::PerformPaintDispatch: "), e.GetMessage()}));
    }
    drawer.SetClipRectangle(saved);
}

YWindowPainter* YControl::GetWindowPainter() const {
    const YControl* window = m_window ? m_window : this;
    return window->m_painter.get();
}

void YControl::UseDirectPainter() {
    if (!IsTopLevel()) return;
    m_painter = std::make_unique<YDirectWindowPainter>();
}

void YControl::InvalidateWholeWindow() {
    YControl* window = m_window ? m_window : this;
    YWin32WindowSystem* backEnd = window->m_hasNativeWindow && window->m_shown ? WindowBackEnd() : nullptr;
    {
        YLockGuard lock(&GetGlobalPaintLock());
        window->m_fullRepaint = true;
        window->m_dirty = window->GetClientRect();
        window->m_dirtyForwarded = backEnd != nullptr;
    }
    if (backEnd) {
        const YRect& d = window->m_dirty;
        backEnd->InvalidateWindowRect(window, {d.left, d.top, d.right, d.bottom});
    }
}

// A large control's paint held back over one child's area: the control, its place in the window
// and the area (window coordinates).
struct YControl::HeldPaint {
    YControl* control;
    YPoint origin;
    YRect area;
};

namespace {
// A control that paints at least this many pixels in software holds its paint back over its large
// children's areas and puts it down there just before each child, whose paint then blends into
// pixels still in the cache instead of fetching them again from memory (a window's background
// beneath its panels). A child's area takes the held paint only when it is at least so large: a
// part of its own costs the held control a paint call.
constexpr int64_t kHoldingPixels = int64_t{1} << 18;
constexpr int64_t kHeldAreaPixels = int64_t{1} << 14;

int64_t PixelsOf(const YRect& rect) {
    return rect.IsEmpty() ? 0 : int64_t{rect.GetWidth()} * rect.GetHeight();
}

bool Overlap(const YRect& a, const YRect& b) { return !Intersect(a, b).IsEmpty(); }

// The parts of the area outside every one of the rectangles, as rectangles that do not overlap.
std::vector<YRect> Outside(const YRect& area, const std::vector<YRect>& cuts) {
    std::vector<YRect> parts{area};
    std::vector<YRect> next;
    for (const YRect& cut : cuts) {
        if (cut.IsEmpty()) continue;
        next.clear();
        for (const YRect& part : parts) {
            const YRect in = Intersect(part, cut);
            if (in.IsEmpty()) {
                next.push_back(part);
                continue;
            }
            if (part.top < in.top) next.push_back({part.left, part.top, part.right, in.top - 1});
            if (in.bottom < part.bottom) next.push_back({part.left, in.bottom + 1, part.right, part.bottom});
            if (part.left < in.left) next.push_back({part.left, in.top, in.left - 1, in.bottom});
            if (in.right < part.right) next.push_back({in.right + 1, in.top, part.right, in.bottom});
        }
        parts.swap(next);
    }
    return parts;
}

// Puts the whole of a held paint in place of each part as the part being painted, and takes it
// away again, also by an exception.
class HeldScope {
public:
    HeldScope(YRect& whole, const YRect& area) : m_whole(whole) { whole = area; }
    ~HeldScope() { m_whole = {}; }
    HeldScope(const HeldScope&) = delete;
    HeldScope& operator=(const HeldScope&) = delete;

private:
    YRect& m_whole;
};
} // namespace

bool YControl::ChildAreasToHold(const std::vector<YControl*>& children, YPoint origin, const YRect& area,
                                std::vector<YRect>& areas) const {
    // Each child's pixels must come after the held paint's and before every later sibling's: a
    // held area overlaps no other shown child, and a child in a window of its own, or under
    // another parent, leaves the order as it is.
    std::vector<YRect> bounds;
    bounds.reserve(children.size());
    bool any = false;
    for (const YControl* child : children) {
        if (child->IsTopLevel() || child->m_parent != this) return false;
        YRect rect = child->GetClientRect();
        const YPoint offset = child->GetOffsetInParent();
        rect.Offset(origin.x + offset.x, origin.y + offset.y);
        bounds.push_back(child->m_visible ? Intersect(rect, area) : YRect{});
        any = any || PixelsOf(bounds.back()) >= kHeldAreaPixels;
    }
    if (!any) return false;
    areas.assign(children.size(), YRect{});
    for (size_t i = 0; i < bounds.size(); ++i) {
        if (PixelsOf(bounds[i]) < kHeldAreaPixels) continue;
        for (size_t j = 0; j < bounds.size(); ++j)
            if (j != i && Overlap(bounds[i], bounds[j])) return false;
        areas[i] = bounds[i];
    }
    return true;
}

namespace {
// The rows of a control's child that the child and its subtree may paint (empty for none).
struct ChildRows {
    const YControl* child;
    int32_t top;
    int32_t bottom;
};

// Controls with this many children keep their children's rows from the first walk, so that a later
// band passes by those outside it without fetching them.
constexpr size_t kRowsKeptChildren = 8;

// The rows of the child (placed at `at` in the window) that it and its subtree may paint: none for
// a control of another window, which paints in one go where first met; else none outside its
// bounds, nor, unless it is a window, outside its parent's part in view.
ChildRows RowsOf(const YControl& child, YPoint at, const YRect& visible, const YControl* window) {
    const YControl* own = child.GetWindow() ? child.GetWindow() : &child;
    if (own != window) return {&child, 1, 0};
    ChildRows rows{&child, at.y, at.y + child.GetSize().height - 1};
    if (!child.IsTopLevel()) {
        rows.top = std::max(rows.top, visible.top);
        rows.bottom = std::min(rows.bottom, visible.bottom);
    }
    return rows;
}
} // namespace

// A band of a banded dispatch: its rows (window coordinates, every column), whether it is the
// first, and the window it paints. A band walks only the controls whose part in view reaches into
// its rows. The first band to walk a control takes the control's own dirty rectangle over as the
// whole dispatch would, and keeps it (window coordinates, cut to the part in view) for the later
// bands, while what the control is given meanwhile waits for the next dispatch; it also keeps the
// rows of a large family's children and where the control holds its paint back, which do not
// change during the pass.
struct YControl::PaintBand {
    YRect rows;
    bool first = true;
    const YControl* window = nullptr;
    std::unordered_map<const YControl*, YRect> owned;
    std::unordered_map<const YControl*, std::vector<ChildRows>> children;
    // Whether, and over which of its children's areas, a control holds back its own paint or one
    // handed down to it.
    struct Holding {
        bool holds;
        std::vector<YRect> areas;
    };
    std::unordered_map<const YControl*, Holding> holdsOwn;
    std::unordered_map<const YControl*, Holding> holdsHanded;
    // The controls of other windows met on the way, each painted in one go where first met.
    std::unordered_set<const YControl*> otherWindows;
    // Where the controls tell the rows of their paint that are final (YFinalRows); null for none.
    const std::function<void(const YWindowRect&)>* final = nullptr;

    // Whether a later walk passes the child by, by its rows that the first walk kept.
    bool Passes(const std::vector<ChildRows>* kept, size_t index, const YControl* child) const {
        if (!kept || index >= kept->size()) return false;
        const ChildRows& at = (*kept)[index];
        return at.child == child && (at.top > at.bottom || at.bottom < rows.top || at.top > rows.bottom);
    }
};

namespace {
// Far enough for the first band to take every row above it and the last every row below, near
// enough that offsetting it by a control's place stays in range.
constexpr int32_t kFarRow = int32_t{1} << 30;

// Names the control that a band paints to the painter while it paints, also by an exception.
class BandPaintingScope {
public:
    BandPaintingScope(YWindowPainter& painter, const YBandPainting* painting)
        : m_painter(painter), m_saved(painter.GetBandPainting()) {
        painter.SetBandPainting(painting);
    }
    ~BandPaintingScope() { m_painter.SetBandPainting(m_saved); }
    BandPaintingScope(const BandPaintingScope&) = delete;
    BandPaintingScope& operator=(const BandPaintingScope&) = delete;

private:
    YWindowPainter& m_painter;
    const YBandPainting* m_saved;
};

} // namespace

void YControl::PaintInBand(YWindowPainter& painter, const YRect& rect, YPoint origin, const PaintBand* band,
                           bool firstWalk) {
    if (!band) {
        painter.PaintControl(*this, rect, origin);
        return;
    }
    const YRect part =
        Intersect(rect, {rect.left, band->rows.top - origin.y, rect.right, band->rows.bottom - origin.y});
    if (!part.IsEmpty()) {
        // The control paints as in one go, and the band keeps its rows of that; meanwhile it may
        // tell which of them are final.
        YRect inWindow = part;
        inWindow.Offset(origin.x, origin.y);
        const YBandPainting painting{this, inWindow, origin, band->final};
        const BandPaintingScope scope(painter, band->final ? &painting : nullptr);
        painter.PaintControlRows(*this, rect, origin, band->rows.top, band->rows.bottom);
    } else if (firstWalk) {
        // Nothing to paint, but the painter counts the control as painted by the pass from where
        // the walk reaches it, as the dispatch in one go does.
        painter.PaintControl(*this, part, origin);
    }
}

bool YControl::HoldsChildAreas(PaintBand* band, bool own, YPoint origin, const YRect& area,
                               std::vector<YRect>& areas) const {
    if (!band) return ChildAreasToHold(m_children, origin, area, areas);
    auto& known = own ? band->holdsOwn : band->holdsHanded;
    if (auto it = known.find(this); it != known.end()) {
        areas = it->second.areas;
        return it->second.holds;
    }
    const bool holds = ChildAreasToHold(m_children, origin, area, areas);
    known.emplace(this, PaintBand::Holding{holds, holds ? areas : std::vector<YRect>{}});
    return holds;
}

void YControl::PaintHeld(YWindowPainter& painter, const HeldPaint& held, const std::vector<YRect>& parts,
                         const PaintBand* band) {
    YControl& control = *held.control;
    YRect whole = held.area;
    whole.Offset(-held.origin.x, -held.origin.y);
    for (const YRect& part : parts) {
        if (part.IsEmpty()) continue;
        YRect local = part;
        local.Offset(-held.origin.x, -held.origin.y);
        const HeldScope scope(control.m_paintingWhole, whole);
        control.PaintInBand(painter, local, held.origin, band, false);
    }
}

void YControl::DispatchToPainter(YWindowPainter& painter, const YRect& inherited, YPoint origin,
                                 const YRect& parentVisible, PaintBand* band, const HeldPaint* held) {
    if (!m_visible) {
        if (held) PaintHeld(painter, *held, {held->area}, band);
        return;
    }
    // A control of another window paints into that window's drawer: all of it, where first met.
    if (band && (m_window ? m_window : this) != band->window) {
        if (band->otherWindows.insert(this).second)
            DispatchToPainter(painter, inherited, origin, parentVisible, nullptr, held);
        return;
    }
    // The walk carries each control's place in the window and the part of it that its ancestors
    // leave in view (VisibleBounds), instead of climbing to the window for every control.
    YRect bounds = GetClientRect();
    bounds.Offset(origin.x, origin.y);
    const YRect visible = IsTopLevel() ? bounds : Intersect(bounds, parentVisible);
    // All that the control and its subtree paint, held paints owed to them too, lies in view: a
    // band walks a control first where its part in view begins. One out of view walks with the
    // first band, which takes its dirty rectangle over and finds its subtree's other windows.
    const bool firstWalk = !band || band->first || visible.IsEmpty() || visible.top >= band->rows.top;
    if (band && !visible.IsEmpty() && !Overlap(visible, band->rows)) return;
    const bool later = !firstWalk;
    YRect paint = Intersect(inherited, bounds);
    if (later) {
        if (!band->owned.empty())
            if (auto it = band->owned.find(this); it != band->owned.end()) paint = Union(paint, it->second);
    } else if (m_paintDirtyFlag) {
        YRect own = m_paintDirty;
        own.Offset(origin.x, origin.y);
        own = Intersect(own, visible);
        paint = Union(paint, own);
        m_paintDirty = {};
        m_paintDirtyFlag = false;
        if (band && !own.IsEmpty()) band->owned[this] = own;
    }
    const PaintedChildren children(m_children);
    // The first walk keeps the rows of a large family's children, which the later ones read.
    const size_t count = static_cast<size_t>(children.end() - children.begin());
    const bool keepRows = band && firstWalk && count >= kRowsKeptChildren;
    std::vector<ChildRows> rows;
    if (keepRows) rows.reserve(count);
    const std::vector<ChildRows>* kept = nullptr;
    if (later && count >= kRowsKeptChildren)
        if (auto it = band->children.find(this); it != band->children.end()) kept = &it->second;
    if (!m_children.empty() && !(later && band->Passes(kept, 0, children.begin()[0])))
        m_children.front()->PrefetchForPaint();
    // A held paint goes on down past a control that paints nothing of its own, to its large
    // children; otherwise it goes down here, before the control paints.
    const bool painted = m_controlType != kEmpty;
    std::vector<YRect> areas;
    HeldPaint own{this, origin, paint};
    const HeldPaint* passed = nullptr;
    if (held) {
        if (!painted && HoldsChildAreas(band, false, origin, held->area, areas)) {
            PaintHeld(painter, *held, Outside(held->area, areas), band);
            passed = held;
        } else {
            PaintHeld(painter, *held, {held->area}, band);
        }
    }
    if (!passed && painted && painter.DrawsInSoftware() && PixelsOf(paint) >= kHoldingPixels &&
        HoldsChildAreas(band, true, origin, paint, areas)) {
        PaintHeld(painter, own, Outside(paint, areas), band);
        passed = &own;
    } else if (!paint.IsEmpty()) {
        YRect local = paint;
        local.Offset(-bounds.left, -bounds.top);
        PaintInBand(painter, local, origin, band, firstWalk);
    }
    // What a parent painted over, its children paint again.
    size_t index = 0;
    for (YControl* const* next = children.begin(); next != children.end(); ++next, ++index) {
        YControl* child = *next;
        if (later && band->Passes(kept, index, child)) continue;
        // Controls are large and lie apart in memory: the next one is fetched while this one's
        // subtree paints, instead of waiting for it then.
        if (next + 1 != children.end() && !(later && band->Passes(kept, index + 1, *(next + 1))))
            (*(next + 1))->PrefetchForPaint();
        // GetPositionInWindow, from this control's place.
        YPoint at{0, 0};
        if (!child->IsTopLevel() && child->m_parent && !child->m_parent->m_isRoot) {
            const YPoint parent = child->m_parent == this ? origin : child->m_parent->GetPositionInWindow();
            const YPoint offset = child->GetOffsetInParent();
            at = {parent.x + offset.x, parent.y + offset.y};
        }
        if (keepRows) rows.push_back(RowsOf(*child, at, visible, band->window));
        if (passed && !areas[index].IsEmpty()) {
            const HeldPaint part{passed->control, passed->origin, areas[index]};
            child->DispatchToPainter(painter, paint, at, visible, band, &part);
        } else {
            child->DispatchToPainter(painter, paint, at, visible, band);
        }
    }
    if (keepRows) band->children[this] = std::move(rows);
}

void YControl::PrefetchForPaint() const {
    // The walk and the paint read fields all over the object, a subclass's as well as the base's:
    // a standard control takes 1.4 to 2.3 KB. A prefetch past the object's end never faults, and
    // asking for the whole of it ahead took 7-12 % off a repaint of 2,000 standard controls, where
    // the walk's own fields alone left the paint waiting on the rest. A button (2.26 KB) keeps its
    // paint state in its last lines: with only 2 KB asked for, the paint waited about 2 % of a
    // repaint of the scrolling family's window on reading it.
    // It is asked for into the second-level cache only: the request goes out well before the paint
    // (while a sibling's subtree paints), and 36 lines brought to the first level that early push
    // out the rows and pictures the paint under way blends, and hold the slots its own misses wait
    // for. So asked for, a repaint of 2,000 standard controls came to about a tenth less, measured
    // against a plain put of the frame.
    // The 36 requests are written out: as a loop they cost four times the instructions.
    constexpr int32_t kBytes = 2304;
    const char* bytes = reinterpret_cast<const char*>(this);
#pragma GCC unroll 36
    for (int32_t at = 0; at < kBytes; at += 64) __builtin_prefetch(bytes + at, 0, 2);
}

void YControl::PerformPaintDispatch(YControl* window) { PerformPaintDispatch(window, nullptr); }

namespace {
// The first and last rows (window coordinates) of the controls that make up a window's layout, in
// view, each list sorted. A band border that crosses one of them costs a second paint of it and of
// everything of it on both sides.
struct LayoutRows {
    std::vector<int32_t> tops;
    std::vector<int32_t> bottoms;

    // How many of the controls a border below the row crosses: those begun by it, less those ended
    // by it.
    int32_t Crossings(int32_t row) const {
        const auto begun = std::upper_bound(tops.begin(), tops.end(), row) - tops.begin();
        const auto ended = std::upper_bound(bottoms.begin(), bottoms.end(), row) - bottoms.begin();
        return static_cast<int32_t>(begun - ended);
    }
};

// The window's shown children, or, while the window or that one child holds a single shown child,
// the children of that child.
LayoutRows LayoutRowsOf(const YControl& window, YPoint origin, const YRect& visible) {
    const YControl* parent = &window;
    YPoint at = origin;
    YRect inView = visible;
    LayoutRows layout;
    for (int32_t depth = 0; depth < 4; ++depth) {
        layout.tops.clear();
        layout.bottoms.clear();
        const YControl* single = nullptr;
        YPoint singleAt;
        YRect singleInView;
        for (const YControl* child : parent->GetChildren()) {
            if (!child->IsVisible() || child->IsTopLevel()) continue;
            const YPoint offset = child->GetOffsetInParent();
            const YPoint childAt{at.x + offset.x, at.y + offset.y};
            YRect rect = child->GetClientRect();
            rect.Offset(childAt.x, childAt.y);
            rect = Intersect(rect, inView);
            if (rect.IsEmpty()) continue;
            layout.tops.push_back(rect.top);
            layout.bottoms.push_back(rect.bottom);
            single = child;
            singleAt = childAt;
            singleInView = rect;
        }
        if (layout.tops.size() != 1) break;
        parent = single;
        at = singleAt;
        inView = singleInView;
    }
    std::sort(layout.tops.begin(), layout.tops.end());
    std::sort(layout.bottoms.begin(), layout.bottoms.end());
    return layout;
}

// Of the rows from low to high, the one below which a band border crosses the fewest of the
// layout's controls, the nearest to `meant` among those.
int32_t BandBottomWithin(const LayoutRows& layout, int32_t meant, int32_t low, int32_t high) {
    int32_t best = meant;
    int32_t bestCrossings = layout.Crossings(meant);
    const auto consider = [&](int32_t row) {
        const int32_t crossings = layout.Crossings(row);
        const int64_t distance = std::abs(int64_t{row} - meant);
        if (crossings < bestCrossings ||
            (crossings == bestCrossings && distance < std::abs(int64_t{best} - meant))) {
            best = row;
            bestCrossings = crossings;
        }
    };
    // Borders just above a control's first row and just below its last, within reach.
    for (auto it = std::lower_bound(layout.tops.begin(), layout.tops.end(), low + 1);
         it != layout.tops.end() && *it <= high + 1; ++it)
        consider(*it - 1);
    for (auto it = std::lower_bound(layout.bottoms.begin(), layout.bottoms.end(), low);
         it != layout.bottoms.end() && *it <= high; ++it)
        consider(*it);
    return best;
}

// The last row of a band that starts at `top` and is meant to take `rows` rows: of the rows from
// half a band to one and a half bands below the top, the one whose border crosses the fewest of the
// layout's controls. The display copies the last band while nothing else paints, so that less than
// two bands before the end the rest goes in two bands of about half of it each.
int32_t BandBottom(const LayoutRows& layout, int32_t top, int32_t rows, int32_t last) {
    const int32_t meant = std::min(top + rows - 1, last);
    if (meant >= last || layout.tops.empty()) return meant;
    const int64_t rest = int64_t{last} - top + 1;
    if (rest < 2 * int64_t{rows}) {
        const auto at = [top, rest](int64_t part, int64_t of) {
            return top + static_cast<int32_t>(std::max<int64_t>(rest * part / of, 1)) - 1;
        };
        return BandBottomWithin(layout, at(1, 2), at(1, 4), at(3, 4));
    }
    return BandBottomWithin(layout, meant, top + std::max(rows / 2, 1) - 1,
                            std::min(top + rows + rows / 2 - 1, last - 1));
}
} // namespace

void YControl::DispatchInBands(YWindowPainter& painter, const YRect& whole, const YPaintBands& bands) {
    PaintBand band;
    band.window = m_window ? m_window : this;
    if (bands.final) band.final = &bands.final;
    const YPoint origin = GetPositionInWindow();
    const YRect visible = VisibleBounds(*this);
    const LayoutRows layout = LayoutRowsOf(*this, origin, visible);
    for (int32_t top = bands.top; top <= bands.bottom;) {
        // What is left goes in one band once a control has asked for it, also during this pass.
        const bool rest = band.window->m_paintsInOneBand;
        const int32_t bottom = rest ? bands.bottom : BandBottom(layout, top, bands.rows, bands.bottom);
        band.rows = {-kFarRow, top == bands.top ? -kFarRow : top, kFarRow, bottom == bands.bottom ? kFarRow : bottom};
        DispatchToPainter(painter, whole, origin, visible, &band);
        band.first = false;
        if (bands.painted) bands.painted(top, bottom);
        top = bottom + 1;
    }
}

bool YControl::PerformPaintDispatch(YControl* window, const YPaintBands* bands) {
    if (!window || !window->m_painter) return false;
    YRect whole;
    YWindowPainter& painter = *window->m_painter;
    {
        // Taken over before painting: what a control invalidates while it paints waits for the
        // next cycle, unless the pass paints it anyway.
        YLockGuard lock(&GetGlobalPaintLock());
        if (window->m_fullRepaint) whole = window->GetClientRect();
        window->m_dirty = {};
        window->m_fullRepaint = false;
        YRect area = whole;
        if (window->m_paintDirtyFlag) area = Union(area, Intersect(window->m_paintDirty, VisibleBounds(*window)));
        painter.BeginDispatch(area);
    }
    DispatchScope scope(painter);
    // Every painted control asks for its style several times.
    const YStylePass styles(*window);
    const PassEndScope ended(*window);
    // Bands only where there are two of them: a band costs a walk of the tree.
    const bool banded =
        bands && painter.DrawsInSoftware() && bands->rows > 0 && bands->bottom - bands->top >= bands->rows;
    try {
        if (!window->m_paintNotices.empty()) window->NoticePaintComing(painter, whole);
        if (banded)
            window->DispatchInBands(painter, whole, *bands);
        else
            window->DispatchToPainter(painter, whole, window->GetPositionInWindow(), VisibleBounds(*window), nullptr);
    } catch (const YException& e) {
        if (GetWindows())
            GetWindows()->ShowErrorMessageBox(
                JoinText({YString("YControl::PerformPaintDispatch: "), e.GetMessage()}));
    }
    return banded;
}

void YControl::AskForPaintNotices() {
    YControl* window = m_window ? m_window : this;
    if (window == this) return;
    auto& notices = window->m_paintNotices;
    if (std::find(notices.begin(), notices.end(), this) == notices.end()) notices.push_back(this);
}

void YControl::NoticePaintComing(YWindowPainter& painter, const YRect& whole) {
    std::vector<const YControl*> chain;
    for (YControl* control : std::vector<YControl*>(m_paintNotices)) {
        if (control->m_window != this || !control->IsShownInTree()) continue;
        // What the walk will paint of it, worked out as the walk does from the window down: what
        // the parent paints in the control's bounds, and its own dirty rectangle in view.
        chain.clear();
        const YControl* c = control;
        for (; c && c != this; c = c->m_parent) chain.push_back(c);
        if (!c) continue;
        chain.push_back(this);
        YRect paint = whole;
        YRect visible;
        YPoint origin;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const YControl& step = **it;
            origin = step.GetPositionInWindow();
            YRect bounds = step.GetClientRect();
            bounds.Offset(origin.x, origin.y);
            visible = step.IsTopLevel() ? bounds : Intersect(bounds, visible);
            paint = Intersect(paint, bounds);
            if (step.m_paintDirtyFlag) {
                YRect own = step.m_paintDirty;
                own.Offset(origin.x, origin.y);
                paint = Union(paint, Intersect(own, visible));
            }
        }
        if (paint.IsEmpty()) continue;
        paint.Offset(-origin.x, -origin.y);
        painter.NoticePaintComing(*control, paint, origin);
    }
}

void YControl::NoticePaintPassEnded() noexcept {
    for (YControl* control : std::vector<YControl*>(m_paintNotices)) control->OnPaintPassEnded();
}

void YControl::PaintNow() {
    YControl* window = m_window ? m_window : this;
    if (window->m_dirty.IsEmpty() || !window->m_hasNativeWindow) return;
    if (YWin32WindowSystem* backEnd = WindowBackEnd()) {
        const YRect& d = window->m_dirty;
        backEnd->InvalidateWindowRect(window, {d.left, d.top, d.right, d.bottom});
        backEnd->UpdateNativeWindow(window);
    }
}

uint32_t YControl::GetColor() const {
    const YGlobalSettings& settings = GetGlobalSettings();
    const bool on = m_controlType > kEditor ? settings.colorize != 0 : settings.colorizePanels != 0;
    return on ? colorize : colorize & 0x00FFFFFFu;
}
