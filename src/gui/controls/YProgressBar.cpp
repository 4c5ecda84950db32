// The progress bar: its range and position, the throttled repaint that pumps the window's messages,
// and the percentage painted over the style's bar.

#include "gui/controls/YProgressBar.h"

#include "gui/control/YGUITypeRegistry.h"
#include "gui/control/YStyleBase.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/ControlDescriptionValues.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"

#include <algorithm>
#include <cmath>

namespace {
// An absolute threshold, used both for position changes and for the width of a range; it does not
// scale with the range, so a bar over 0..1e-9 ignores steps below a tenth of its width.
constexpr double kNegligible = 1e-10;
constexpr uint32_t kRepaintInterval = 100;
constexpr int32_t kMetricUnitAlphaProgressBar = 46;
constexpr uint8_t kCentredSingleLine = 25;

// Builds a bar over 0..1, which the description's values can then change. With add false, or
// without a current layout in the parent, the bar is returned without being put into a layout.
YControl* MakeProgressBar(YControl* parent, const YXMLItem& item, bool add) {
    auto* bar = new YProgressBar(parent, YString(), 0.0, 1.0);
    try {
        bar->LoadDescription(item);
    } catch (...) {
        // The new bar is not handed to the caller when loading throws, so it is deleted here
        // before the exception goes on.
        delete bar;
        throw;
    }
    if (add && parent && parent->GetCurrentLayout()) parent->GetCurrentLayout()->AddChild(bar);
    return bar;
}
} // namespace

// The throttle starts counting at construction, so an unforced change within the first 100 ms is
// stored but not painted at once.
YProgressBar::YProgressBar(YControl* parent, const YString& name, double minimum, double maximum)
    : YControl(parent, name), m_minimum(minimum), m_maximum(maximum), m_position(minimum),
      m_lastRepaint(platform::window::GetTickCount()) {
    SetControlType(kProgressBar);
    layoutRatioY = 0;
    tabStop = false;
    hitTestsToParent = true;
}

void YProgressBar::SetPosition(double position, bool force) {
    if (std::fabs(position - m_position) < kNegligible) return;
    m_position = position;
    // Comes last because the repaint may pump messages and a handler may destroy the bar; no
    // member may be touched after it.
    ThrottledRepaint(force);
}

// Returns the sum from a local, which stays valid even if the repaint destroyed the bar. A step
// below the threshold is returned but not stored, so repeated tiny steps do not add up.
double YProgressBar::AddPosition(double delta, bool force) {
    const double position = m_position + delta;
    if (std::fabs(position - m_position) < kNegligible) return position;
    m_position = position;
    ThrottledRepaint(force);
    return position;
}

void YProgressBar::SetRange(double minimum, double maximum, double position, bool force) {
    m_minimum = minimum;
    m_maximum = maximum;
    if (std::fabs(position - m_position) >= kNegligible) {
        m_position = position;
        ThrottledRepaint(force);
    }
    ThrottledRepaint(force);
}

// The result is not clamped: over 0..200, position 50 gives 0.25 and 300 gives 1.5. A reversed
// range works too, as both signs cancel: over 10..0, position 5 gives -5 / -10 = 0.5.
double YProgressBar::ToRelative(double position) const {
    const double range = m_maximum - m_minimum;
    if (std::fabs(range) < kNegligible) return 1.0;
    return (position - m_minimum) / range;
}

void YProgressBar::ThrottledRepaint(bool force) {
    int32_t expected = 0;
    // A repaint further up the stack is pumping messages: it paints the stored position.
    if (!m_repaintGuard.compare_exchange_strong(expected, 1)) return;
    const uint32_t now = platform::window::GetTickCount();
    // The signed 64-bit difference copes with the 32-bit tick count wrapping to zero: from
    // 4294967290 to 10 it is -4294967280, whose absolute value passes the interval, so the bar
    // repaints.
    const auto elapsed = static_cast<int64_t>(now) - static_cast<int64_t>(static_cast<uint32_t>(m_lastRepaint));
    if (force || std::llabs(elapsed) >= kRepaintInterval) {
        // Set before the pump, so the time spent handling messages counts towards the next
        // interval.
        m_lastRepaint = now;
        ++m_repaints;
        Invalidate();
        YControl* window = GetWindow();
        if (window && window->HasSystemWindow() && GetWindows() && GetWindows()->GetBackEnd()) {
            // A handler run by the pump may destroy the bar (or its window): then nothing of it is
            // touched again.
            const std::weak_ptr<char> alive = GetAliveToken();
            GetWindows()->GetBackEnd()->ProcessMessages();
            if (alive.expired()) return;
        }
    }
    // The exchange that took the guard left expected at 0; it must be 1 for this one to match and
    // release the guard.
    expected = 1;
    m_repaintGuard.compare_exchange_strong(expected, 0);
}

YString YProgressBar::GetPercentText() const {
    double percent = 100.0;
    const double range = m_maximum - m_minimum;
    // With the default rounding mode halves go to the even number: position 1 over 0..8 is 12.5
    // and shows 12%. A range too narrow to divide by keeps 100, in line with ToRelative.
    if (std::fabs(range) >= kNegligible) percent = std::nearbyint((m_position - m_minimum) / range * 100.0);
    // A position far outside the range still gives a number, not an undefined conversion.
    percent = std::isnan(percent) ? 0.0 : std::clamp(percent, -1e15, 1e15);
    YString text = YString::FromInteger(static_cast<int64_t>(percent));
    text.Append(YString("%"));
    return text;
}

bool YProgressBar::PaintElement(YDrawer& drawer, uint8_t state) {
    // The kept percentage lies in a block of its own, out of the caches after a window's other
    // controls painted: asked for now, it arrives while the bar's pictures blend.
    m_laidPercent.Prefetch();
    return YControl::PaintElement(drawer, state);
}

void YProgressBar::PaintContent(YDrawer& drawer) {
    YColor color;
    drawer.GetColor(color, 1);
    const int32_t unitAlpha = drawer.GetMetric(kMetricUnitAlphaProgressBar);
    // Scales the text's alpha by the style's; the added 1 lets full alpha keep the factor exactly:
    // (255 + 1) * 128 >> 8 = 128.
    color.alpha = static_cast<uint8_t>(((color.alpha + 1) * unitAlpha) >> 8);
    YFont* font = drawer.GetFont(GetFontIndex());
    if (!font) return;
    YRect rect = GetClientRect();
    drawer.AlignedTextOut(*font, rect, GetPercentText(), kCentredSingleLine, color, 1, &m_laidPercent);
}

// Measures a fixed text, so the content size does not change as the bar advances. Without a drawer
// style, font or face it stays 0 by 0.
void YProgressBar::GetContentSize(int32_t& width, int32_t& height) {
    width = height = 0;
    auto* style = dynamic_cast<YDrawerStyle*>(&GetStyle());
    YFont* font = style ? style->GetFont(this, GetPaintState(), GetFontIndex()) : nullptr;
    if (!font || !font->GetFace()) return;
    YSize size;
    font->GetFace()->MeasureText(size, YString("100%"));
    width = size.width;
    height = size.height;
}

void YProgressBar::LoadDescription(const YXMLItem& item) {
    using namespace controlvalues;
    // The values are read straight into the fields, with no range check and no throttled repaint.
    YControl::LoadDescription(item);
    ReadDouble(item, "min", m_minimum);
    ReadDouble(item, "max", m_maximum);
    ReadDouble(item, "value", m_position);
}

void YProgressBar::SaveHelpText(YXMLItem& item) const {
    controlvalues::WriteControlHelp(item, GetHelpText(), "Progress-bar",
                                    "Progress bar shows the state during a time-consuming operation. The operation is "
                                    "finished when the progress percentage reaches 100%.");
}

// The factory is local to this file, so this registration is the way descriptions reach it.
void RegisterProgressBar(YGUITypeRegistry& registry) {
    registry.RegisterElement(YString("progressbar"), &MakeProgressBar);
}
