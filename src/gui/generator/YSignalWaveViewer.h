#pragma once

#include "gui/control/YControl.h"
#include "gui/control/YWindowPainter.h"
#include "gui/drawing/drawer/YPointArray.h"

#include <cstdint>

class YSignalGenerator;

// Reads count values of a wave table of 8192 samples at startPhase + i * phaseStep, linearly
// between neighbours. Only the fractional parts of the start and the step count: the phase runs as
// a 32-bit fixed-point fraction of the period that wraps, so the table needs its guard sample 8192.
void SampleWaveTable(const float* table, float* out, double startPhase, double phaseStep, int32_t count);

// The view of one period of the generator's edited wave around a centre line. Dragging it sideways,
// the wheel and a double click change the wave's phase; it marks the highlight position and tells
// the custom sample depth.
class YSignalWaveViewer : public YControl {
public:
    static constexpr int32_t kTableLength = 8192;

    YSignalWaveViewer(YControl* parent, const YString& name, YSignalGenerator* generator);

    void GetContentSize(int32_t& width, int32_t& height) override;
    void PaintContent(YDrawer& drawer) override;
    int32_t OnMessage(YControlMessage& message) override;
    int32_t GetHitArea(YPoint point) override;
    // Nothing paints over the viewer: a drag step repaints the wave over the kept background.
    YKeptBackground* GetKeptBackground() override { return &m_background; }

    void SetPhaseBinding(double* phase) { m_phase = phase; }
    bool IsDragging() const { return m_dragging; }
    // The polyline of the last paint.
    const YPointArrayF& GetPoints() const { return m_points; }

private:
    void ChangePhase(double delta);

    float* m_table;
    YSignalGenerator* m_generator;
    YPoint m_anchor;
    bool m_dragging = false;
    YPointArrayF m_points;
    double* m_phase = nullptr;
    YKeptBackground m_background;
    // Index -1, the period, then indexes 8192 and 8193: guard copies for the interpolation.
    alignas(32) float m_wave[1 + kTableLength + 2] = {};
    float m_samples[4096] = {};
};
