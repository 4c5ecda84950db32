// Trackers and progress bars: where track, selected range, pointers and value button go in the
// control's rectangle, and their painting.

#include "gui/control/RectGeometry.h"
#include "gui/control/YControl.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/style/YStyle.h"
#include "gui/style/YStyleElements.h"

#include <algorithm>

namespace {

using rectgeometry::Intersect;

// Paints the set over the whole track with the clip narrowed to the part; nothing when the part
// lies outside the saved clip.
void PaintClipped(const YStyleElementStates& states, YControl& control, YDrawer& drawer, const YRect& track,
                  const YRect& part, const YRect& savedClip, uint8_t state) {
    // The set is painted over the full track and merely clipped to the part, so its texture and
    // frame line up across the parts. The clip is left narrowed; Paint restores it.
    const YRect clip = Intersect(savedClip, part);
    if (clip.IsEmpty()) return;
    drawer.SetClipRectangle(clip);
    states.Paint(&control, drawer, track, state, true);
}

} // namespace

// Cuts the rectangle up from the outside in: value button, border, then half a pointer and the
// value border at both ends. Start and end are the pixels between which the values run; for a
// vertical tracker start is at the bottom.
YStyleTracker::Layout YStyleTracker::Place(YStyle& style, const YRect& rect, bool showValueButton) const {
    Layout out;
    YRect r = rect;
    if (showValueButton && enableValueButton) {
        const YSize button = valueButton.NaturalSize();
        if (!vertical) {
            // The button may take at most 10/13 of the width: one 50 wide needs a rectangle of at
            // least 65. In a narrower one it is left out and the track keeps the whole width.
            if (button.width * 13 <= (r.right - r.left + 1) * 10) {
                // The button covers its width plus one pixel, and the track ends right before it:
                // in 0 to 99 a width of 30 gives a button from 69 to 99 and a track up to 68.
                out.valueButton = {r.right - button.width, r.top, r.right, r.bottom};
                r.right -= button.width + 1;
            }
        } else {
            // A vertical tracker has no such fit test; its button sits at the bottom and is at
            // least 16 scaled pixels high.
            const int32_t hb = std::max(button.height, style.ScaleY(16));
            out.valueButton = {r.left, r.bottom - hb, r.right, r.bottom};
            r.bottom -= hb + 1;
        }
    }
    if (!vertical) {
        r.left += borderSize;
        r.right -= borderSize;
        out.start = r.left;
        out.end = r.right;
    } else {
        r.top += borderSize;
        r.bottom -= borderSize;
        out.start = r.bottom;
        out.end = r.top;
    }
    // Start lies below end in a vertical tracker, so moving the two ends towards each other needs
    // the opposite sign.
    const int32_t inward = vertical ? -1 : 1;
    if (enablePointer) {
        YSize p = pointer.NaturalSize();
        // The pointer is stretched across the track when there is more room than it needs, and is
        // not shrunk here.
        if (!vertical && resizePointerY && r.bottom - r.top >= p.height && p.height > 0) {
            const int32_t old = p.height;
            p.height = r.bottom - r.top + 1;
            // Keeps the proportions using the old height: 10 by 20 stretched to 40 gives (11 * 40
            // - 1) / 20 = 21.
            if (resizePointerX) p.width = ((p.width + 1) * p.height - 1) / old;
        } else if (vertical && resizePointerX && r.right - r.left >= p.width && p.width > 0) {
            const int32_t old = p.width;
            p.width = r.right - r.left + 1;
            if (resizePointerY) p.height = ((p.height + 1) * p.width - 1) / old;
        }
        out.pointerSize = p;
        // The pointer is drawn centred on its position, so half of it is kept free at both ends.
        const int32_t half = vertical ? p.height / 2 : p.width / 2;
        out.start += inward * half;
        out.end -= inward * half;
    }
    out.start += inward * valueBorderSize;
    out.end -= inward * valueBorderSize;
    out.track = r;
    return out;
}

// Paints the value button, the track with the range between the values, and then the pointers.
// Returns true when the control's content is still to be painted by the caller, false when it was
// painted here beneath the pointers.
bool YStyleTracker::Paint(YStyle& style, YControl& control, YDrawer& drawer, double value1, double value2,
                          const YRect& rect, uint8_t state, bool showValueButton) const {
    YRect savedClip;
    drawer.GetClipRectangle(savedClip);
    const Layout layout = Place(style, rect, showValueButton);
    YRect lane = layout.track;
    // The pixel range starts as the whole lane. An unset value leaves its end there, so a single
    // value fills from one end of the track.
    int32_t a = vertical ? lane.top : lane.left;
    int32_t b = vertical ? lane.bottom : lane.right;
    if (!layout.valueButton.IsEmpty()) valueButton.Paint(&control, drawer, layout.valueButton, state, true);
    // With start 10 and end 111 the span is 100, and a value of 0.25 lands at 35. For a vertical
    // tracker the span is negative, so larger values move up.
    const int32_t span = layout.end - layout.start - 1;
    auto pos = [&](double v) {
        // A value that is not a number, or far outside 0..1, stays at an end of the lane.
        const double clamped = v != v ? 0.0 : std::clamp(v, -1.0, 2.0);
        return layout.start + static_cast<int32_t>(span * clamped);
    };
    const bool set1 = value1 != kUnset;
    const bool set2 = value2 != kUnset;
    if (!vertical) {
        if (set1) a = pos(value1);
        if (set2) b = pos(value2);
    } else {
        // Pixels grow downwards: the first value sets the lower edge and the second the upper one,
        // so the range still runs from a to b.
        if (set1) b = pos(value1);
        if (set2) a = pos(value2);
    }
    // The track keeps its own thickness, centred in the lane: in 0 to 29 a track 10 high covers 10
    // to 19.
    if (enablePointer && resizePointerY == 0) {
        const YSize natural = this->track.NaturalSize();
        if (!vertical) {
            lane.top = (lane.top + lane.bottom - natural.height + 1) / 2;
            lane.bottom = lane.top + natural.height - 1;
        } else {
            lane.left = (lane.left + lane.right - natural.width + 1) / 2;
            lane.right = lane.left + natural.width - 1;
        }
    }
    const YRect range = vertical ? YRect{lane.left, a, lane.right, b} : YRect{a, lane.top, b, lane.bottom};
    if (!lane.IsEmpty()) {
        if (selectorOverlay) {
            this->track.Paint(&control, drawer, lane, state, true);
            PaintClipped(selector, control, drawer, lane, range, savedClip, state);
        } else {
            // Without overlay the three parts do not overlap: the track stops one pixel short of
            // the range on either side, so a translucent selector does not show the track through
            // it.
            const YRect before = vertical ? YRect{lane.left, b + 1, lane.right, lane.bottom}
                                          : YRect{lane.left, lane.top, a - 1, lane.bottom};
            const YRect after = vertical ? YRect{lane.left, lane.top, lane.right, a - 1}
                                         : YRect{b + 1, lane.top, lane.right, lane.bottom};
            PaintClipped(this->track, control, drawer, lane, before, savedClip, state);
            PaintClipped(this->track, control, drawer, lane, after, savedClip, state);
            PaintClipped(selector, control, drawer, lane, range, savedClip, state);
        }
        // PaintClipped leaves its last clip set, which would cut off the content and the pointers.
        drawer.SetClipRectangle(savedClip);
    }
    if (!enablePointer || control.GetControlType() == 21) return true;
    // The content has to come before the pointers, or its texts would cover them.
    control.PaintContent(drawer);
    const YSize p = layout.pointerSize;
    auto pointerAt = [&](int32_t at) {
        const YRect where = vertical ? YRect{(lane.left + lane.right - p.width + 1) / 2, at - p.height / 2, 0, 0}
                                     : YRect{at - p.width / 2, (lane.top + lane.bottom - p.height + 1) / 2, 0, 0};
        pointer.Paint(&control, drawer, YRect{where.left, where.top, where.left + p.width - 1, where.top + p.height - 1},
                      state, true);
    };
    // The first value's pointer is drawn last and lies on top where the two meet.
    if (set2) pointerAt(vertical ? a : b);
    if (set1) pointerAt(vertical ? b : a);
    return false;
}
