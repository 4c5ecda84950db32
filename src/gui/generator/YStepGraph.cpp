/*
 * Shows and edits a row of step values inside a graph editor. OnMessage keeps a press state per
 * pointer and hands left presses and moves to OnMove, which works out the step and its new value;
 * SetStep then stores it, and Changed raises the event and repaints. Right clicks pass through
 * BarRightClickResets, which decides between a reset and the parameter menu. StepAt answers -1
 * outside the steps, and the handlers rely on that before they index the values. With a generator,
 * YStepGraph draws the rendered step signal in place of the bars.
 */
#include "gui/generator/YStepGraph.h"

#include "audio/generator/YSignalGenerator.h"
#include "core/values/YColorPair.h"
#include "graph/editors/YGraphEditor.h"
#include "gui/controls/YMenuItem.h"
#include "gui/controls/YPopupMenu.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/settings/YGlobalSettings.h"
#include "gui/window/YControlMessage.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The parameter menu's row icons.
constexpr int32_t kIconReset = 116;
constexpr int32_t kIconHelp = 30;
} // namespace

YStepBarGraph::YStepBarGraph() {
    colorIndex = 1;
    explicitColor = YColor::FromArgb(0x00FFFFFFu);
    flags = kEnabled | kShown | kShowName | kFollowViewX | kFollowViewY;
}

// Reads the bound count at each call, so a changed count takes effect at once. No binding gives 0,
// and the clamp bounds every index derived from it.
int32_t YStepBarGraph::GetStepCount() const { return count ? std::clamp(*count, 0, kMaxSteps) : 0; }

void YStepBarGraph::GetRange(double& minX, double& maxX, double& minY, double& maxY) {
    minX = 0, maxX = 1, minY = 0, maxY = 1;
}

// Does not check the index or the values pointer; callers do. A selected type is written and
// announced before the value, so handlers of the type event still see the step's old value. The
// value is rounded to float precision before it is stored.
void YStepBarGraph::SetStep(int32_t index, double value) {
    if (selectedType >= 0 && generator) {
        generator->Types[index] = selectedType;
        YEventArgs args;
        args.sender = this;
        args.data[1] = index;
        generator->GetIndexedEvent(YSignalGenerator::kStepTypeChanged).ExecuteImmediately(args);
    }
    values[index] = static_cast<double>(static_cast<float>(value));
}

// Called after the value is stored, so handlers of the event read the new one.
void YStepBarGraph::Changed(YGraphEditor& editor, int32_t index) {
    YEventArgs args;
    args.sender = this;
    args.data[0] = reinterpret_cast<intptr_t>(this);
    args.data[1] = index;
    stepEvent.ExecuteImmediately(args);
    editor.Invalidate();
}

void YStepBarGraph::ResetStep(YGraphEditor& editor, int32_t index) {
    if (index < 0 || index >= GetStepCount() || !values) return;
    SetStep(index, defaultValue);
    Changed(editor, index);
}

int32_t YStepBarGraph::StepAt(YGraphEditor& editor, YPoint point) const {
    const int32_t n = GetStepCount();
    const double u = editor.PixelToView(point).x;
    const int32_t step = static_cast<int32_t>(std::trunc(n * u));
    // With 16 steps, u = 0.5 is step 8, and u = 1.0 gives 16, which is outside. The test on u
    // itself is needed because truncation would turn a position slightly left of the plot into
    // step 0.
    return u >= 0 && step >= 0 && step < n ? step : -1;
}

// Answers whether the caller should reset the step. With the setting on, a plain click resets and
// Ctrl alone opens the menu; with it off, the two swap. Ctrl together with Alt or Shift counts as
// plain.
bool BarRightClickResets(YGraphEditor& editor, const YControlMessage& message) {
    constexpr uint8_t kModifiers = YControlMessage::kControl | YControlMessage::kAlt | YControlMessage::kShift;
    const bool ctrlAlone = (message.inputState & kModifiers) == YControlMessage::kControl;
    const bool resetByDefault = GetGlobalSettings().rightClickDefault != 0;
    // The setting chooses what a plain right click does; Ctrl alone does the other.
    if (ctrlAlone != resetByDefault) return true;
    auto menu = std::make_unique<YPopupMenu>(&editor, YString());
    menu->AddItem(new YMenuItem(YString("Default value"), YString("Resets the parameter to its default value."),
                                kIconReset, 1));
    if (!editor.GetHelpText().IsEmpty())
        menu->AddItem(
            new YMenuItem(YString("Help"), YString("Displays information about the parameter."), kIconHelp, 2));
    // The modal run handles other events, and the editor may be destroyed meanwhile. The token
    // reveals this, and the function then leaves without using the editor.
    const std::weak_ptr<char> alive = editor.GetAliveToken();
    const int32_t result = menu->ExecuteModal();
    if (alive.expired()) return false;
    // Copied out before the menu, which holds the row, is destroyed. A dismissed menu gives 0,
    // which neither resets nor shows help.
    const int64_t chosen = result == YControl::kModalOk && menu->GetChosenRow() ? menu->GetChosenRow()->value : 0;
    menu.reset();
    if (chosen == 2)
        if (const YHelpPresenter& presenter = GetHelpPresenter()) presenter(editor, editor.GetContextHelpText());
    return chosen == 1;
}

void YStepBarGraph::RightClickAction(YGraphEditor& editor, const YControlMessage& message, int32_t step) {
    if (step >= 0 && BarRightClickResets(editor, message)) ResetStep(editor, step);
}

// Answers 1 when the pointer is held and the message is used up, else 0. With Ctrl the grabbed
// step changes by the vertical travel, wherever the pointer goes; without it, the step under the
// pointer takes the value at the pointer's height, so one drag can draw across many steps.
int32_t YStepBarGraph::OnMove(YGraphEditor& editor, const YControlMessage& message, PointerState& state, YPoint p,
                              int32_t s) {
    if (!state.leftHeld) {
        // A right drag gives every step it crosses the right click.
        if (!state.rightHeld) return 0;
        RightClickAction(editor, message, s);
        return 1;
    }
    const double range = valueMaximum - valueMinimum;
    double value;
    int32_t step;
    // Ctrl is read at every move: releasing and pressing it again during one drag goes on with
    // the grabbed step.
    if (message.inputState & YControlMessage::kControl) {
        // The first step met with Ctrl held is grabbed, and it stays so until a new left press
        // clears it.
        if (state.grabbed < 0 && s >= 0) state.grabbed = s;
        if (state.grabbed < 0) return 1;
        const int32_t d = m_last.y - p.y;
        if (d == 0) return 1;
        step = state.grabbed;
        // Each pixel is a thousandth of the range, upwards being positive: 50 pixels up on a range
        // of 0 to 1 add 0.05. Quantization is not applied here.
        value = std::clamp(values[step] + d * range * 0.001, valueMinimum, valueMaximum);
        m_last = editor.SetMousePosition(m_last, p, message.finger > 0);
    } else {
        if (s < 0) return 1;
        step = s;
        value = std::clamp(editor.PixelToView(p).y * range + valueMinimum, valueMinimum, valueMaximum);
        // Snaps to evenly spaced levels that include both ends. With 5 levels on 0 to 1, 0.6
        // becomes level 2, which is 0.5. Fewer than 2 levels must skip this, as the division by
        // quantization - 1 would fail.
        if (quantization > 1) {
            const double k = std::nearbyint((quantization - 1) * (value - valueMinimum) / range);
            value = range * k / (quantization - 1) + valueMinimum;
        }
        // Kept up to date so that pressing Ctrl in mid-drag measures its travel from here and the
        // value does not jump.
        m_last = p;
    }
    SetStep(step, value);
    Changed(editor, step);
    return 1;
}

int32_t YStepBarGraph::OnMessage(YGraphEditor& editor, YControlMessage& message) {
    // Handled before the check for steps, so held presses end even when there are none to edit.
    if (message.type == YControlMessage::kFocus && message.focus == 0) {
        // A lost focus (the parameter menu opening, for one) ends every press.
        m_pointers.fill(PointerState{});
        return 0;
    }
    if (GetStepCount() < 1 || !values) return 0;
    const YPoint p = editor.WindowToControl(message.position);
    const int32_t s = StepAt(editor, p);
    // Fingers beyond the last slot share it, which keeps the index within the array.
    PointerState& state = m_pointers[static_cast<size_t>(std::clamp(message.finger, 0, kPointers - 1))];
    switch (message.type) {
    case YControlMessage::kLeftDown:
        state.leftHeld = true;
        state.grabbed = -1;
        m_last = p;
        editor.SetCapture(true);
        // A press edits at once, so a plain click sets the step. With Ctrl it only grabs the step,
        // because m_last was just set to the same point and the travel is 0.
        return OnMove(editor, message, state, p, s);
    case YControlMessage::kMove:
        return OnMove(editor, message, state, p, s);
    case YControlMessage::kRightDown:
        state.rightHeld = true;
        RightClickAction(editor, message, s);
        return 1;
    case YControlMessage::kRightDoubleClick:
        if (!state.rightHeld) return 0;
        RightClickAction(editor, message, s);
        return 1;
    case YControlMessage::kLeftUp:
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

int32_t YStepBarGraph::GetCursor(YGraphEditor& editor, YPoint /*point*/) {
    if (!m_pointers[0].leftHeld && !m_pointers[0].rightHeld) return 0;
    return (editor.GetInputState() & YControlMessage::kControl) ? 13 : 6;
}

void YStepBarGraph::Paint(YGraphEditor& editor, YDrawer& drawer) {
    const int32_t n = GetStepCount();
    const YRect& plot = editor.GetPlotRect();
    const double span = editor.GetXEnd() - editor.GetXStart();
    if (n < 1 || !values || span <= 0 || plot.right < plot.left) return;
    const double g = (plot.right - plot.left + 1) / span;
    // Paints nothing once a step is narrower than a pixel: 256 steps on 200 pixels at full view
    // get about 0.78 each.
    if (g / n < 1.0) return;
    YDrawerClipSaver clip(drawer, plot);
    YColor color;
    drawer.GetColor(color, barColorIndex);
    color.alpha = static_cast<uint8_t>(((color.alpha + 1) * barAlpha) / 256);
    const double range = valueMaximum - valueMinimum;
    // The lower bound avoids a division by zero when the view has no height.
    const double viewY = std::max(1e-12, editor.GetYEnd() - editor.GetYStart());
    const auto levelOf = [&](double v) {
        const double y = ((v - valueMinimum) / range - editor.GetYStart()) / viewY;
        return std::clamp(static_cast<int32_t>(plot.bottom - y * (plot.bottom - plot.top)), plot.top, plot.bottom);
    };
    // Bars grow up or down from the row of the default value, so a step at its default shows only
    // a thin line.
    const int32_t base = levelOf(defaultValue);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t x0 = plot.left + static_cast<int32_t>((static_cast<double>(i) / n - editor.GetXStart()) * g);
        // The same formula as the next step's left edge, so rounding leaves neither gaps nor
        // overlaps between neighbours.
        const int32_t x1 = plot.left + static_cast<int32_t>((static_cast<double>(i + 1) / n - editor.GetXStart()) * g);
        const int32_t level = levelOf(values[i]);
        YRect bar{x0, std::min(base, level), x1 - 1, std::max(base, level)};
        if (bar.right - bar.left + 1 >= 2) ++bar.left, --bar.right;
        drawer.FillRectangle(bar, color, kModeAlphaBlend);
    }
}

// Without a generator this falls back to the bars. Otherwise the rendered signal of -1 to 1 is
// mapped to graph heights 0 to 1, which puts its zero line at 0.5.
void YStepGraph::Paint(YGraphEditor& editor, YDrawer& drawer) {
    if (!generator) {
        YStepBarGraph::Paint(editor, drawer);
        return;
    }
    const YRect& plot = editor.GetPlotRect();
    if (plot.right < plot.left || plot.bottom < plot.top) return;
    generator->RenderSteps(generator->editedSettings, m_render.data(), 1.0);
    YDrawerClipSaver clip(drawer, plot);
    YColor color = GetColor(editor, drawer);
    const double viewY = std::max(1e-12, editor.GetYEnd() - editor.GetYStart());
    const auto rowOf = [&](double graphY) { return plot.bottom - (graphY - editor.GetYStart()) / viewY * (plot.bottom - plot.top); };
    const int32_t y0 = static_cast<int32_t>(std::lround(rowOf(0.5)));
    const int32_t width = plot.right - plot.left + 1;
    m_points.Truncate(0);
    int32_t previous = -1;
    for (int32_t x = plot.left; x <= plot.right; ++x) {
        const int32_t index = static_cast<int32_t>((static_cast<int64_t>(x - plot.left) * 8192) / (width + 1));
        float value = m_render[static_cast<size_t>(index)];
        // Takes the highest sample since the previous column, so a peak narrower than a column
        // still shows. At a width of 255 the columns are 32 samples apart, and column 1 looks at
        // samples 1 to 32. The first column has no predecessor and uses its own sample alone.
        for (int32_t i = previous + 1; previous >= 0 && i <= index; ++i) value = std::max(value, m_render[static_cast<size_t>(i)]);
        previous = index;
        value = std::clamp(value, -1.0f, 1.0f);
        m_points.Add(YPointF{static_cast<double>(x), rowOf((value + 1.0) / 2.0)});
    }
    YColor fill = color;
    // A fully opaque colour gives a fill alpha of 100, so the grid can show through, while the
    // outline below is made opaque.
    fill.alpha = static_cast<uint8_t>(((color.alpha + 1) * 100) / 256);
    YColorPair colors(fill, fill);
    drawer.PaintHorizontalGraph(m_points, y0, colors, kModeAlphaBlend, YPoint{0, 0});
    YColor line = color;
    line.alpha = 255;
    drawer.PaintHorizontalPolyLine(m_points, YLineStyle{line, std::max(1, drawer.ScaleX(2)), kModeAlphaBlend}, YPoint{0, 0});
}
