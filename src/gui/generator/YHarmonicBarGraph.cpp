/*
 * Draws a table of float values as vertical bars in a graph editor and turns pointer messages into
 * edits of that table. Painting and hit testing both split the x range 0 to 1 into GetBarCount()
 * equal columns, so the bar drawn from i/n to (i+1)/n is the one BarAt finds. Input enters through
 * OnMessage, which keeps a press state per pointer, and goes on through OnMove or RightClickAction
 * to SetValue, where the table is written, listeners are told and the editor is repainted.
 * SetValue checks neither index nor table, so its callers must.
 */
#include "gui/generator/YHarmonicBarGraph.h"

#include "core/values/YRect.h"
#include "graph/editors/YGraphEditor.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/drawing/text/YTextLineIterator.h"
#include "gui/generator/YStepGraph.h"
#include "gui/window/YControlMessage.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int32_t kMaxBars = 256;

// A power of two has one set bit, so clearing the lowest set bit leaves zero: 8 & 7 is 0, but 6 &
// 5 is 4. Zero would pass as well, so callers hand in index + 1, which starts at 1.
bool IsOctave(int32_t harmonic) { return (harmonic & (harmonic - 1)) == 0; }

} // namespace

YHarmonicBarGraph::YHarmonicBarGraph() {
    colorIndex = 1;
    explicitColor = YColor::FromArgb(0x00FFFFFFu);
    flags = kEnabled | kShown | kShowName | kFollowViewX | kFollowViewY;
}

YHarmonicBarGraph::~YHarmonicBarGraph() = default;

int32_t YHarmonicBarGraph::GetBarCount() const {
    // The count comes from stored documents as well: never read past the table.
    return count ? std::clamp(*count, 0, kMaxBars) : 0;
}

YString YHarmonicBarGraph::GetLabel(int32_t index) {
    const int32_t harmonic = index + 1;
    if (index == 0) return YString("Fundamental");
    if (!IsOctave(harmonic)) return YString();
    // Finds the exponent of the power of two: index 7 is harmonic 8, the loop stops at 3 and the
    // label reads "+3 oct".
    int32_t octave = 0;
    while ((1 << octave) < harmonic) ++octave;
    YString text("+");
    text.Append(YString::FromInteger(octave));
    text.Append(YString(" oct"));
    return text;
}

// The editor works on a unit square; valueMinimum and valueMaximum enter only in levelOf and
// ValueAt, which must stay inverses of each other.
void YHarmonicBarGraph::GetRange(double& minX, double& maxX, double& minY, double& maxY) {
    minX = 0, maxX = 1, minY = 0, maxY = 1;
}

void YHarmonicBarGraph::Paint(YGraphEditor& editor, YDrawer& drawer) {
    const int32_t n = GetBarCount();
    const YRect& plot = editor.GetPlotRect();
    const double span = editor.GetXEnd() - editor.GetXStart();
    if (n < 1 || !values || span <= 0 || plot.right < plot.left) return;
    const double g = (plot.right - plot.left + 1) / span;
    // g is the number of pixels per unit of x, so g / n is the width of a column. Below one pixel
    // nothing is painted: 256 bars over 200 fully visible pixels give 0.78, while zooming in to
    // half the range gives 1.56 and the bars appear.
    if (g / n < 1.0) return;
    YDrawerClipSaver clip(drawer, plot);

    YColor c1;
    drawer.GetColor(c1, barColorIndex);
    // With an opaque colour and barAlpha 220 this is 256 * 220 / 256 = 220; the + 1 keeps full
    // alpha from losing a step.
    const uint8_t a = static_cast<uint8_t>(((c1.alpha + 1) * barAlpha) / 256);
    c1.alpha = a;
    YColor c2;
    drawer.GetColor(c2, octaveColorIndex);
    YColor c3 = c1;
    if (c2.alpha > 2) {
        // w is the share of the octave colour out of 255: an opaque one gives 17920 / 256 = 70,
        // leaving 185 for the bar colour. The two shares add up to 255, so a mixed channel can't
        // overflow a byte.
        const int32_t w = (c2.alpha * 70 + 70) / 256;
        const auto mix = [w](uint8_t to, uint8_t from) { return static_cast<uint8_t>((to * w + from * (255 - w)) / 256); };
        c3.red = mix(c2.red, c1.red);
        c3.green = mix(c2.green, c1.green);
        c3.blue = mix(c2.blue, c1.blue);
    }
    YColor column = c2;
    column.alpha = static_cast<uint8_t>(((c2.alpha + 1) * 100) / 256);
    const int32_t s5 = std::max(1, drawer.ScaleY(5));
    const double range = valueMaximum - valueMinimum;
    const auto levelOf = [&](double v) {
        // An empty value range would divide by zero, so every value then maps to the bottom of the
        // unit range.
        const double y = range == 0 ? 0 : (v - valueMinimum) / range;
        const double view = (y - editor.GetYStart()) / std::max(1e-12, editor.GetYEnd() - editor.GetYStart());
        return std::clamp(static_cast<int32_t>(plot.bottom - view * (plot.bottom - plot.top)), plot.top, plot.bottom);
    };
    // Bars grow from the default value, not from the bottom edge: with a range of -1 to 1 and a
    // default of 0, negative values hang below the middle.
    const int32_t base = levelOf(defaultValue);
    const YFont* font = drawer.GetFont(0);
    for (int32_t i = 0; i < n; ++i) {
        // Both edges come from the same formula, so x1 of one column equals x0 of the next.
        // Drawing up to x1 - 1 then leaves neither gaps nor overlaps, however the widths round.
        const int32_t x0 = plot.left + static_cast<int32_t>((static_cast<double>(i) / n - editor.GetXStart()) * g);
        const int32_t x1 = plot.left + static_cast<int32_t>((static_cast<double>(i + 1) / n - editor.GetXStart()) * g);
        if (x1 < plot.left || x0 > plot.right) continue;
        const bool octave = IsOctave(i + 1);
        if (octave) {
            YRect whole{x0, plot.top, x1 - 1, plot.bottom};
            drawer.FillRectangle(whole, column, kModeAlphaBlend);
        }
        const YColor color = octave ? c3 : c1;
        const int32_t level = levelOf(values[i]);
        YRect bar{x0, std::min(base, level), x1 - 1, std::max(base, level)};
        if (bar.right - bar.left + 1 >= 2) ++bar.left, --bar.right;
        drawer.FillRectangle(bar, color, kModeAlphaBlend);
        if (!octave || !font) continue;
        // The weights add up to 65535, so the sum is the brightness times nearly 65536 and the
        // limit lies at about half: grey 129 gets black text, grey 128 white.
        const uint32_t luminance = color.red * 19595u + color.green * 38469u + color.blue * 7471u;
        YColor text = luminance >= (1u << 23) ? YColor::FromArgb(0xFF000000u) : YColor::FromArgb(0xFFFFFFFFu);
        text.alpha = color.alpha;
        const YLabelMask* label = GetLabelMask(drawer, i);
        if (!label || label->GetWidth() < 1) continue;
        const YRect box{x0, plot.top + s5 + 1, x1 - 1, plot.bottom - s5 - 1};
        const YRect source{0, 0, label->GetWidth() - 1, label->GetHeight() - 1};
        YRect drawn;
        // At the bottom, centred across, shrunk only when the column is narrower than the label.
        drawer.DrawBitmapKeepAspect(drawn, *label, box, source, 0x10, text, 255, -1);
    }
}

// Only Paint calls this, and only for octave bars, so at most nine masks are kept for 256 bars. An
// outdated mask is rendered again in place; without a font face the result is null and the caller
// draws no label.
const YLabelMask* YHarmonicBarGraph::GetLabelMask(YDrawer& drawer, int32_t index) {
    const YString text = GetLabel(index);
    YLabelMask* label = m_labels.Find(index);
    const auto same = [](const YString& a, const YString& b) {
        if (a.GetLength() != b.GetLength()) return false;
        for (int32_t i = 0; i < a.GetLength(); ++i)
            if (a.GetAt(i) != b.GetAt(i)) return false;
        return true;
    };
    if (label && same(label->text, text)) return label;
    YFont* font = drawer.GetFont(0);
    if (!font || !font->GetFace()) return nullptr;
    if (!label) {
        auto made = std::make_unique<YLabelMask>();
        label = made.get();
        m_labels.Insert(index, made.release());
    }
    RenderTextToAlphaMask(*font->GetFace(), text, *label, true);
    // Stored after rendering, so a mask whose first rendering throws keeps an empty text, fails
    // the comparison next time and is rendered again.
    label->text = text;
    return label;
}

int32_t YHarmonicBarGraph::BarAt(YGraphEditor& editor, YPoint point) const {
    const int32_t n = GetBarCount();
    if (n < 1) return -1;
    // Only x decides, so a drag above or below the plot still hits its column. With 8 bars, x =
    // 0.3 gives bar 2; x = 1 would give 8 and is clamped to 7.
    const double x = editor.PixelToView(point).x;
    if (x < 0 || x > 1) return -1;
    return std::clamp(static_cast<int32_t>(x * n), 0, n - 1);
}

double YHarmonicBarGraph::ValueAt(YGraphEditor& editor, YPoint point) const {
    double y = std::clamp(editor.PixelToView(point).y, 0.0, 1.0);
    // quantization is the number of levels: 5 gives steps of 0.25, so 0.6 becomes round(2.4) / 4 =
    // 0.5. At 1 or less the value stays continuous, which also avoids dividing by zero.
    if (quantization > 1) y = std::round(y * (quantization - 1)) / (quantization - 1);
    return valueMinimum + y * (valueMaximum - valueMinimum);
}

void YHarmonicBarGraph::SetValue(YGraphEditor& editor, int32_t index, double value) {
    // std::clamp needs ordered bounds, and valueMinimum may be the larger one for an inverted
    // axis. The value is stored before the event fires, so a listener reading the table sees the
    // new one.
    values[index] = static_cast<float>(std::clamp(value, std::min(valueMinimum, valueMaximum),
                                                  std::max(valueMinimum, valueMaximum)));
    YEventArgs args;
    args.sender = this;
    args.data[0] = reinterpret_cast<intptr_t>(this);
    args.data[1] = index;
    changeEvent.ExecuteImmediately(args);
    editor.Invalidate();
}

void YHarmonicBarGraph::ResetValue(YGraphEditor& editor, int32_t index) {
    if (index < 0 || index >= GetBarCount() || !values) return;
    SetValue(editor, index, defaultValue);
}

void YHarmonicBarGraph::RightClickAction(YGraphEditor& editor, const YControlMessage& message, int32_t bar) {
    if (bar >= 0 && BarRightClickResets(editor, message)) ResetValue(editor, bar);
}

int32_t YHarmonicBarGraph::OnMove(YGraphEditor& editor, const YControlMessage& message, PointerState& state,
                                  YPoint point, int32_t bar) {
    if (!state.leftHeld) {
        // A right drag gives every bar it crosses the right click.
        if (!state.rightHeld) return 0;
        RightClickAction(editor, message, bar);
        return 1;
    }
    // Ctrl is read at every move: releasing and pressing it again during one drag goes on with
    // the grabbed bar.
    if (message.inputState & YControlMessage::kControl) {
        // The first bar hit stays grabbed until the next left press or a lost focus, so fine
        // adjustment doesn't jump to a neighbour when the pointer drifts sideways.
        if (state.grabbed < 0 && bar >= 0) state.grabbed = bar;
        if (state.grabbed < 0) return 1;
        const int32_t d = m_last.y - point.y;
        if (d == 0) return 1;
        // Moving up makes d positive, and each pixel is a thousandth of the range: 10 pixels up in
        // a range of 0 to 1 add 0.01.
        SetValue(editor, state.grabbed, values[state.grabbed] + d * (valueMaximum - valueMinimum) * 0.001);
        m_last = editor.SetMousePosition(m_last, point, message.finger > 0);
        return 1;
    }
    if (bar >= 0) SetValue(editor, bar, ValueAt(editor, point));
    // Kept up to date in a plain drag too, so that pressing Ctrl halfway measures from the current
    // position and the bar doesn't jump.
    m_last = point;
    return 1;
}

int32_t YHarmonicBarGraph::OnMessage(YGraphEditor& editor, YControlMessage& message) {
    if (message.type == YControlMessage::kFocus && message.focus == 0) {
        // A lost focus (the parameter menu opening, for one) ends every press.
        m_pointers.fill(PointerState{});
        return 0;
    }
    if (!values) return 0;
    const YPoint point = editor.WindowToControl(message.position);
    const int32_t bar = BarAt(editor, point);
    // Pointer numbers beyond the table share the last slot: finger 20 uses slot 15.
    PointerState& state = m_pointers[static_cast<size_t>(std::clamp(message.finger, 0, kPointers - 1))];
    switch (message.type) {
    case YControlMessage::kLeftDown:
        state.leftHeld = true;
        state.grabbed = -1;
        m_last = point;
        editor.SetCapture(true);
        // A press is handled as a first move, so a click alone sets the bar. With Ctrl held,
        // m_last equals the point, the difference is zero and the press only grabs the bar.
        return OnMove(editor, message, state, point, bar);
    case YControlMessage::kMove:
        return OnMove(editor, message, state, point, bar);
    case YControlMessage::kRightDown:
        state.rightHeld = true;
        RightClickAction(editor, message, bar);
        return 1;
    case YControlMessage::kRightDoubleClick:
        if (!state.rightHeld) return 0;
        RightClickAction(editor, message, bar);
        return 1;
    case YControlMessage::kLeftUp:
        // After a lost focus has cleared the press, the late release is reported as not handled
        // and the capture is left alone.
        if (!state.leftHeld) return 0;
        state.leftHeld = false;
        editor.SetCapture(false);
        return 1;
    case YControlMessage::kRightUp:
        if (!state.rightHeld) return 0;
        state.rightHeld = false;
        return 1;
    default:
        return 0;
    }
}

int32_t YHarmonicBarGraph::GetCursor(YGraphEditor& editor, YPoint /*point*/) {
    // Only the mouse slot counts here, so touches don't change the cursor.
    if (!m_pointers[0].leftHeld && !m_pointers[0].rightHeld) return 0;
    return (editor.GetInputState() & YControlMessage::kControl) ? 13 : 6;
}
