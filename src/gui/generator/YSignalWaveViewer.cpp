/*
 * Draws one period of the generator's edited wave and turns gestures on it into phase changes.
 * Each paint has the generator render into the member table, adds the guard samples, resamples the
 * table to one point per pixel column and draws the filled curve, then the highlight mark and the
 * depth text over it. A drag, a wheel step and a double click write through the bound phase
 * pointer and then raise the change notification. Without a binding these gestures go to YControl
 * instead.
 */
#include "gui/generator/YSignalWaveViewer.h"

#include "audio/generator/YSignalGenerator.h"
#include "core/format/YValueText.h"
#include "core/values/YColorPair.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/fonts/YFont.h"

#include <algorithm>
#include <cmath>
#include <vector>

void SampleWaveTable(const float* table, float* out, double startPhase, double phaseStep, int32_t count) {
    constexpr double kTurn = 4294967295.0;
    const auto fraction = [](double x) { return x - std::floor(x); };
    // The top 13 bits of the phase are the table index and the low 19 bits the weight between
    // neighbours. A start of 0.5 becomes 2147483647, which is index 4095 with a weight just under
    // 1, so practically sample 4096. Unsigned overflow makes the phase wrap at the end of the
    // period.
    uint32_t phase = static_cast<uint32_t>(fraction(startPhase) * kTurn);
    const uint32_t step = static_cast<uint32_t>(fraction(phaseStep) * kTurn);
    for (int32_t i = 0; i < count; ++i, phase += step) {
        const uint32_t index = phase >> 19;
        const float weight = static_cast<float>(phase & 0x7FFFFu) * (1.0f / 524288.0f);
        // At index 8191 this reads table[8192], so the caller must have filled that guard sample.
        out[i] = table[index] + (table[index + 1] - table[index]) * weight;
    }
}

// m_table points one element into m_wave, which makes m_table[-1] a valid guard. m_wave is
// declared later in the class, but only its address is taken here.
YSignalWaveViewer::YSignalWaveViewer(YControl* parent, const YString& name, YSignalGenerator* generator)
    : YControl(parent, name), m_table(m_wave + 1), m_generator(generator) {
    SetControlType(kNoBackground);
    tabStop = false;
    minClientSize.height = 170;
}

void YSignalWaveViewer::GetContentSize(int32_t& width, int32_t& height) {
    width = 1;
    height = minClientSize.height;
}

namespace {

YColor WithAlpha(YColor color, int32_t alpha) {
    color.alpha = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
    return color;
}

} // namespace

void YSignalWaveViewer::PaintContent(YDrawer& drawer) {
    const YRect r = GetClientRect();
    const int32_t L = r.left, T = r.top, R = r.right, B = r.bottom;
    if (R < L || B < T) return;
    YColor base;
    drawer.GetColor(base, 1);
    const int32_t a = base.alpha;
    const int32_t a2 = (a + 1) * 200 / 256;
    const YColor centre = WithAlpha(base, ((a + 1) * 5 / 16) & 127);
    const YColor fill = WithAlpha(base, ((a + 1) * 100 / 256) & 127);
    const YColor outline = WithAlpha(base, a2);
    const YColor highlight = WithAlpha(base, ((a2 + 1) * 100 / 256) & 127);
    const int32_t ym = (T + B) / 2;
    drawer.Line({L + 5, ym}, {R - 5, ym}, YLineStyle{centre, 1, kModeAlphaBlend});

    // The guards are copies of the period's ends, so they must be refreshed after every render;
    // otherwise the curve's right end would be interpolated towards an old wave.
    m_generator->RenderEditedWave(m_table);
    m_wave[0] = m_table[kTableLength - 1];
    m_table[kTableLength] = m_table[0];
    m_table[kTableLength + 1] = m_table[1];

    // These limits guarantee at least one point and a half height of at least 1 below, so 1.0 / n
    // never divides by zero.
    if ((R - 1) - (L + 1) >= 8 && (B - 1) - (T + 1) >= 9) {
        const int32_t n = R - L - 9;
        // The samples come from the member buffer while the view is narrow enough, so that a
        // paint does not allocate.
        std::vector<float> wide;
        float* samples = m_samples;
        if (n > static_cast<int32_t>(std::size(m_samples))) {
            wide.resize(static_cast<size_t>(n));
            samples = wide.data();
        }
        SampleWaveTable(m_table, samples, 0.0, 1.0 / n, n);
        while (m_points.GetCount() < n) m_points.Add(YPointF{});
        if (m_points.GetCount() > n) m_points.Truncate(n);
        const int32_t h = (B - T - 9) / 2;
        // Keeps the curve centred on ym: with T = 0 and B = 169, h is 80 and y0 is 84, so samples
        // of 1 and -1 land on rows 4 and 164.
        const int32_t y0 = B - h - 5;
        for (int32_t i = 0; i < n; ++i) m_points[i] = YPointF{static_cast<double>(L + 5 + i), y0 - samples[i] * h};
        YColorPair colors(fill, fill);
        drawer.PaintHorizontalGraph(m_points, ym, colors, kModeAlphaBlend, YPoint{0, 0});
        drawer.PaintHorizontalPolyLine(m_points, YLineStyle{outline, std::max(1, drawer.ScaleX(1)), kModeAlphaBlend},
                                       YPoint{0, 0});
    }

    double p = m_generator->highlightPosition;
    if (ShowHighlightPosition() && p >= 0.0) {
        // A negative position means no mark. Positions past one period wrap, so 1.25 is drawn at
        // 0.25, while exactly 1.0 stays at the right end.
        if (p > 1.0) p -= std::floor(p);
        const int32_t x = L + 5 + static_cast<int32_t>(std::nearbyint(p * (R - L - 9)));
        YRect mark{x, std::min(T + 1, B - 1), x, std::max(T + 1, B - 1)};
        drawer.FillRectangle(mark, highlight, kModeAlphaBlend);
    }

    const double depth = m_generator->editedSettings.Depth;
    if (depth > 1e-8) {
        YString text("Custom sample depth: ");
        YString percent;
        PercentToText(percent, depth);
        text.Append(percent);
        if (YFont* font = drawer.GetFont(0)) {
            YColor color;
            drawer.GetColor(color, 2);
            YRect box{L + 1, T + 1, R - 1, B - 1};
            // Centred across, at the top, one line.
            drawer.AlignedTextOut(*font, box, text, 0x01 | 0x10, color, kModeAlphaBlend);
        }
    }
}

// Dereferences the binding, so callers check m_phase first. The phase stops at -1 and 1 rather
// than wrapping, and the change is announced even when the clamp left it as it was.
void YSignalWaveViewer::ChangePhase(double delta) {
    *m_phase = std::clamp(*m_phase + delta, -1.0, 1.0);
    ExecuteOnChange();
}

int32_t YSignalWaveViewer::OnMessage(YControlMessage& message) {
    const YPoint point = WindowToControl(message.position);
    switch (message.type) {
    case YControlMessage::kLeftDown:
        if (!m_phase) {
            m_dragging = false;
            break;
        }
        m_dragging = true;
        m_anchor = point;
        return 1;
    case YControlMessage::kLeftUp:
        if (!m_phase) break;
        m_dragging = false;
        return 1;
    case YControlMessage::kLeftDoubleClick:
        if (!m_phase) break;
        *m_phase = 0.0;
        ExecuteOnChange();
        return 1;
    case YControlMessage::kMove: {
        if (!m_dragging || !m_phase) break;
        const YRect r = GetClientRect();
        // Dragging across the whole width shifts the phase by one period: 30 pixels in a view 300
        // wide add 0.1.
        ChangePhase(static_cast<double>(point.x - m_anchor.x) / (r.right - r.left + 1));
        // The point that SetMousePosition returns becomes the new anchor, so each move adds only
        // its own travel and not the whole drag again.
        if (point.x != m_anchor.x || point.y != m_anchor.y) m_anchor = SetMousePosition(m_anchor, point, message.finger > 0);
        return 1;
    }
    case YControlMessage::kWheel: {
        constexpr uint8_t kModifiers = YControlMessage::kControl | YControlMessage::kAlt | YControlMessage::kShift;
        if ((message.inputState & kModifiers) != 0 || !m_phase) break;
        const int32_t delta = message.wheelDelta;
        // Whole notches count as one step per 120, so 240 gives 2. Smaller movements, as from a
        // fine wheel, still give one step in their direction.
        const int32_t steps = std::abs(delta) > 119 ? delta / 120 : (delta > 0) - (delta < 0);
        ChangePhase(steps * 0.01);
        return 1;
    }
    default:
        break;
    }
    return YControl::OnMessage(message);
}

int32_t YSignalWaveViewer::GetHitArea(YPoint point) {
    if (m_dragging) return 13;
    if (m_phase) return kHitLeftRight;
    return YControl::GetHitArea(point);
}
