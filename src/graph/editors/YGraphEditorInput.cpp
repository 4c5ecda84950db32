// The graph editor's input: wheel zoom and scroll, Alt-drags (zoom into a rectangle, or scroll the
// view with Ctrl), Alt double clicks and the arrow keys; everything else goes to the graphs. Also
// the cursor it shows and the help it writes.

#include "graph/editors/YCursorCodes.h"
#include "graph/editors/YGraph.h"
#include "graph/editors/YGraphEditor.h"
#include "graph/editors/YModifierKeys.h"
#include "gui/controls/YScrollBar.h"
#include "gui/controls/YZoomer.h"
#include "xml/YXMLItem.h"
#include "xml/YXMLIterator.h"
#include "core/format/YFormatter.h"
#include "graph/editors/YPointInRect.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns mouse and key messages into changes of the two zoomers, and through the change event into
// a new view. OnMessage offers a message to the zoom gestures, then the graphs, then the wheel and
// arrow keys, then the base control, and stops at the first taker. A drag lives in flags1 together
// with dragStart and dragEnd: the button press sets them, and later moves, the release, the cursor
// choice and the painting read them. View fractions grow upwards in y while the Y zoomer counts
// from the top, hence the 1 - y conversions.
constexpr uint32_t kKeyLeft = 37;
constexpr uint32_t kKeyDown = 40;

void AddHelpLine(YXMLItem& help, const char* markup) {
    help.AppendSubItem(YString("controlitem")).GetValue().SetText(YString::FromCString(markup));
}

YString AttributeText(const YXMLItem& item, const char* key) {
    YString text;
    item.GetAttributeText(text, YHashedString(key), YString());
    return text;
}

} // namespace

// In the margins the place picks the axis: left of the plot the Y zoomer, below it the X zoomer,
// both with force and without regard to axes or the zoom flags. The left test comes first, so the
// lower left corner belongs to Y. Elsewhere an axis zooms when both its bit in axes and its flag
// in flags1 are set.
void YGraphEditor::ZoomAt(YPoint point, int32_t axes, bool in) {
    const YPointF view = PixelToView(point);
    const auto zoom = [in](YZoomer* zoomer, double at, bool force) {
        if (in)
            zoomer->ZoomInAt(at, false, force);
        else
            zoomer->ZoomOutAt(at, false, force);
    };
    if (point.x < m_plot.left) {
        zoom(m_zoomerY, 1 - view.y, true);
    } else if (point.y > m_plot.bottom) {
        zoom(m_zoomerX, view.x, true);
    } else {
        if ((axes & kAxisX) && (flags1 & kZoomX)) zoom(m_zoomerX, view.x, false);
        if ((axes & kAxisY) && (flags1 & kZoomY)) zoom(m_zoomerY, 1 - view.y, false);
    }
    // Fired once after both zoomers have moved, so handlers see the two axes change together.
    ExecuteOnChange();
}

void YGraphEditor::ZoomInAt(YPoint point, int32_t axes) { ZoomAt(point, axes, true); }
void YGraphEditor::ZoomOutAt(YPoint point, int32_t axes) { ZoomAt(point, axes, false); }

// True means the message is used up and result holds 1; after false the caller ignores result.
bool YGraphEditor::HandleZoomGestures(YControlMessage& message, YPoint point, int32_t& result) {
    const uint8_t modifiers = message.inputState & (kCtrl | kAlt | kShift);
    const bool inside = Inside(m_plot, point);
    result = 1;
    switch (message.type) {
    case YControlMessage::kLeftDown:
        if (!(modifiers & kAlt) || (modifiers & kShift) || !inside) return false;
        dragStart = dragEnd = PixelToView(point);
        // Ctrl decides between scrolling and zooming at the press; changing the keys later does
        // not switch a running drag.
        flags1 |= (modifiers & kCtrl) ? kScrollDrag : kZoomDrag;
        Invalidate();
        return true;
    case YControlMessage::kLeftUp: {
        Invalidate();
        // The end of a scroll drag does not claim the release: with no zoom drag under way, the
        // message goes on to the graphs.
        flags1 &= static_cast<uint8_t>(~kScrollDrag);
        if (!(flags1 & kZoomDrag)) return false;
        flags1 &= static_cast<uint8_t>(~kZoomDrag);
        const double x0 = std::min(dragStart.x, dragEnd.x);
        const double x1 = std::max(dragStart.x, dragEnd.x);
        const double y0 = std::min(dragStart.y, dragEnd.y);
        const double y1 = std::max(dragStart.y, dragEnd.y);
        // A rectangle without width or height ends the drag without zooming.
        if (x1 - x0 < 1e-10 || y1 - y0 < 1e-10) return true;
        // A drag from (0.2, 0.25) to (0.5, 0.6) gives X the page size 0.3 and position 0.2, and Y
        // the page size 0.35 and position 1 - 0.6 = 0.4, its upper edge counted from the top.
        // Sizes go in before positions, so a position meets the page it belongs to.
        m_zoomerX->SetPageSize(x1 - x0, false);
        m_zoomerX->SetPosition(x0, false);
        m_zoomerY->SetPageSize(y1 - y0, false);
        m_zoomerY->SetPosition(1 - y1, false);
        ExecuteOnChange();
        return true;
    }
    case YControlMessage::kLeftDoubleClick:
    case YControlMessage::kRightDoubleClick:
        // Alt must be the sole modifier here, whereas a press also accepts Ctrl with it.
        if (modifiers != kAlt || !inside) return false;
        if (message.type == YControlMessage::kLeftDoubleClick)
            ZoomOutAt(point, kAxisX | kAxisY);
        else
            ZoomInAt(point, kAxisX | kAxisY);
        return true;
    case YControlMessage::kMove: {
        // The cursor lines and the point label follow the mouse, so a move repaints even when it
        // is then passed on.
        if (flags3 & (kPointLabel | kCursorLineX | kCursorLineY)) Invalidate();
        if (flags1 & kScrollDrag) {
            const YPointF at = PixelToView(point);
            // The grabbed point stays under the mouse: grabbed at 0.5 with position 0.3 and now at
            // 0.6, X scrolls back to 0.2. The signs of y are swapped because the zoomer counts
            // from the top.
            const double x = dragStart.x + m_zoomerX->GetPosition() - at.x;
            const double y = at.y + m_zoomerY->GetPosition() - dragStart.y;
            if (x != m_zoomerX->GetPosition()) m_zoomerX->SetPosition(x, false);
            if (y != m_zoomerY->GetPosition()) m_zoomerY->SetPosition(y, false);
            ExecuteOnChange();
            // The view has just moved, so the same pixel now stands for another fraction. Taking
            // it anew makes the next move count from here.
            dragStart = PixelToView(point);
            return true;
        }
        if (flags1 & kZoomDrag) {
            dragEnd = PixelToView(point);
            Invalidate();
            return true;
        }
        return false;
    }
    default: return false;
    }
}

int32_t YGraphEditor::HandleWheelAndKeys(YControlMessage& message, YPoint point) {
    const uint8_t modifiers = message.inputState;
    if (message.type == YControlMessage::kWheel && !(modifiers & kAlt)) {
        const int32_t delta = message.wheelDelta;
        // Whole notches of 120 count, so 300 gives 2 steps; a smaller turn counts as one step by
        // its sign, so -60 gives -1. Scrolling uses the number, zooming just the sign.
        const int32_t steps = std::abs(delta) > 119 ? delta / 120 : (delta > 0) - (delta < 0);
        if (modifiers & kShift) {
            m_zoomerX->Scroll(steps, true);
        } else if (modifiers & kCtrl) {
            m_zoomerY->Scroll(steps, true);
        } else if (steps >= 0) {
            ZoomInAt(point, kAxisX | kAxisY);
        } else {
            ZoomOutAt(point, kAxisX | kAxisY);
        }
        return 1;
    }
    if (message.key >= kKeyLeft && message.key <= kKeyDown) {
        // The release of an arrow key is claimed even if its press found no scroll bar to move.
        if (message.type == YControlMessage::kKeyUp) return 1;
        if (message.type == YControlMessage::kKeyDown) {
            // The codes run left 37, up 38, right 39, down 40: left and right move X, and left and
            // up go back.
            const bool horizontal = message.key == kKeyLeft || message.key == kKeyLeft + 2;
            YZoomer* zoomer = horizontal ? m_zoomerX : m_zoomerY;
            if (YScrollBar* bar = zoomer ? zoomer->GetScrollBar() : nullptr) {
                const bool back = message.key == kKeyLeft || message.key == kKeyLeft + 1;
                if (back)
                    bar->LineBack(true);
                else
                    bar->LineForward(true);
                return 1;
            }
        }
    }
    // -1 stands for "not used", since OnMessage returns a result of 0 or more as handled.
    return -1;
}

int32_t YGraphEditor::OnMessage(YControlMessage& message) {
    LayOutIfResized();
    const YPoint point = WindowToControl(message.position);
    int32_t result = 0;
    if ((flags1 & (kZoomX | kZoomY)) && HandleZoomGestures(message, point, result)) return result;
    // The loop walks a copy, so a graph's handler may change m_graphs without breaking the
    // iteration. Graphs are asked in the order they were added, and the first nonzero result ends
    // the search.
    if (!m_plot.IsEmpty())
        for (YGraph* graph : std::vector<YGraph*>(m_graphs))
            if (graph->TakesInput())
                if (const int32_t handled = graph->OnMessage(*this, message)) return handled;
    const int32_t own = HandleWheelAndKeys(message, point);
    if (own >= 0) return own;
    return YControl::OnMessage(message);
}

int32_t YGraphEditor::GetHitArea(YPoint point) {
    // A running drag keeps its cursor wherever the mouse goes, before the graphs are asked; a
    // graph answers -1 to leave the choice open.
    if (flags1 & kScrollDrag) return kCursorMove;
    if (flags1 & kZoomDrag) return kCursorCross;
    for (YGraph* graph : m_graphs)
        if (graph->TakesInput()) {
            const int32_t cursor = graph->GetCursor(*this, point);
            if (cursor != -1) return cursor;
        }
    const uint8_t state = GetInputState();
    if ((state & kAlt) && !(state & kShift)) {
        // With X zoomable, Ctrl shows the scroll cursor, and the cross needs Y zoomable too. With
        // Y alone, there is a cursor for Ctrl and none for plain Alt.
        if (flags1 & kZoomX) {
            if (state & kCtrl) return kCursorMove;
            if (flags1 & kZoomY) return kCursorCross;
        } else if ((state & kCtrl) && (flags1 & kZoomY)) {
            return kCursorMove;
        }
    }
    // These margins match ZoomAt, with the same precedence in the lower left corner.
    if (point.x < m_plot.left) return kCursorArrowUpDown;
    if (point.y > m_plot.bottom) return kCursorArrowLeftRight;
    return YControl::GetHitArea(point);
}

// Writes the editor's own help as attributes and items of help, then folds the graphs' help into
// the "info" attribute, after the editor's help text if it has one.
void YGraphEditor::SaveHelpText(YXMLItem& help) {
    if (!GetHelpText().IsEmpty()) {
        YVariant info;
        info.SetText(GetHelpText());
        help.SetAttribute(YHashedString("info"), info);
    }
    YVariant text;
    text.SetText(YString("Graph editor"));
    help.SetAttribute(YHashedString("controlname"), text);
    text.SetText(YString("Graph editor will show and edit one or more graphs."));
    help.SetAttribute(YHashedString("control"), text);
    if (flags1 & (kZoomX | kZoomY))
        AddHelpLine(help, "<control>Zoomers</control> below and on the right control the zoom amount and position "
                          "of the view.");
    if ((flags1 & kZoomX) && (flags1 & kZoomY)) {
        AddHelpLine(help, "<control>Mouse wheel</control> zooms in or out. Hold <control>Shift</control> to move the "
                          "view horizontally instead, without zooming. Hold <control>Ctrl</control> to move the view "
                          "vertically instead, without zooming. Alternatively you can zoom in using <control>Alt + "
                          "right button double click</control> and out using <control>Alt + left button double "
                          "click</control>. You can also use keyboard <control>numbers 0 to 9</control> to quickly "
                          "set the zoom level.");
        AddHelpLine(help, "<control>Drag a rectangle using the left mouse button while holding Alt</control> zooms "
                          "into the selected rectangle if possible.");
        AddHelpLine(help, "<control>Drag using the left mouse button while holding Alt and Ctrl</control> to scroll "
                          "the view. This is not possible when zoomed all the way out as there is nothing to "
                          "scroll.");
    }
    YString graphs;
    for (YGraph* graph : m_graphs) {
        if (!graph->IsShown()) continue;
        // Each shown graph writes into an item of its own, which is then flattened: its name
        // becomes a header, followed by its description and its items as list entries. A graph
        // without a name is left out.
        YXMLItem item(YString("help"));
        graph->SaveHelpText(item);
        const YString name = AttributeText(item, "controlname");
        if (name.IsEmpty()) continue;
        graphs.Append(YString("<header1>"));
        graphs.Append(name);
        graphs.Append(YString("</header1>"));
        graphs.Append(AttributeText(item, "control"));
        for (YXMLSubItemIterator line(item, YString("controlitem")); line.Next();) {
            YFormatter format(YString("<li>{0}</li>"));
            format.AddText(line.GetCurrent()->GetValue().ToText());
            graphs.Append(format.GetResult());
        }
    }
    if (graphs.IsEmpty()) return;
    // Read back from help, so the text set at the start is kept in front of the graphs' sections.
    YString info = AttributeText(help, "info");
    info.Append(graphs);
    YVariant value;
    value.SetText(info);
    help.SetAttribute(YHashedString("info"), value);
}
