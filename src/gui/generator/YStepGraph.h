#pragma once

#include "graph/editors/YGraph.h"
#include "gui/drawing/drawer/YPointArray.h"
#include "system/events/YEvent.h"

#include <array>
#include <cstdint>

struct YControlMessage;

class YSignalGenerator;

// One bar per step of a step sequence in a graph editor. A left drag sets the step under the
// pointer from its height (snapped to the quantization levels), Ctrl with a drag fine-adjusts the
// step first grabbed by 0.001 of the range per pixel, a right click or drag resets steps. With a
// selected type, every edited step of the generator also takes that type.
class YStepBarGraph : public YGraph {
public:
    static constexpr int32_t kMaxSteps = 32;

    YStepBarGraph();

    void Paint(YGraphEditor& editor, YDrawer& drawer) override;
    int32_t OnMessage(YGraphEditor& editor, YControlMessage& message) override;
    int32_t GetCursor(YGraphEditor& editor, YPoint point) override;
    void GetRange(double& minX, double& maxX, double& minY, double& maxY) override;

    void SetStep(int32_t index, double value);
    void ResetStep(YGraphEditor& editor, int32_t index);
    // The steps in use, kept inside the 32 values whatever the bound count says.
    int32_t GetStepCount() const;

    double* values = nullptr;
    int32_t* count = nullptr;
    YSignalGenerator* generator = nullptr;
    int32_t selectedType = -1;
    double valueMinimum = -1.0;
    double valueMaximum = 1.0;
    double defaultValue = 0.0;
    int32_t quantization = 1;
    int32_t barColorIndex = 1;
    uint8_t barAlpha = 220;
    // Fired after every edit: data[0] the graph, data[1] the step.
    YEvent32B stepEvent;

protected:
    int32_t StepAt(YGraphEditor& editor, YPoint point) const;
    void Changed(YGraphEditor& editor, int32_t index);

private:
    // What a press of one pointer (0 the mouse, 1 to 15 touches) holds until its release.
    struct PointerState {
        bool leftHeld = false;
        bool rightHeld = false;
        int32_t grabbed = -1;
    };
    static constexpr int32_t kPointers = 16;

    int32_t OnMove(YGraphEditor& editor, const YControlMessage& message, PointerState& state, YPoint p, int32_t s);
    void RightClickAction(YGraphEditor& editor, const YControlMessage& message, int32_t step);

    std::array<PointerState, kPointers> m_pointers{};
    YPoint m_last;
};

// The right click on a bar of the step and harmonic bar graphs: true when the bar is to be reset,
// at once (as the "RightClickDefault" setting and Ctrl say) or chosen from the menu of "Default
// value" and, when the editor has a help text, "Help", which shows that help itself.
bool BarRightClickResets(YGraphEditor& editor, const YControlMessage& message);

// The step graph of the step sequencer: the bars, or with a generator its real step output as a
// filled curve, so that the step shapes show.
class YStepGraph : public YStepBarGraph {
public:
    void Paint(YGraphEditor& editor, YDrawer& drawer) override;
    const YPointArrayF& GetCurve() const { return m_points; }

private:
    std::array<float, 8192> m_render{};
    YPointArrayF m_points;
};
