#pragma once

#include "core/containers/YHashMap.h"
#include "graph/editors/YGraph.h"
#include "gui/drawing/raster/YAlphaMask.h"
#include "system/events/YEvent.h"


#include <array>
#include <cstdint>

// An octave label rendered once: the mask and the text it was rendered from.
class YLabelMask : public YAlphaMask {
public:
    YString text;
};

// A table of harmonic values (magnitudes or phases) as one bar per harmonic in a graph editor. The
// octave bars (harmonics 1, 2, 4, 8, ...) are highlighted and labelled "Fundamental", "+1 oct",
// "+2 oct" and so on. A left drag sets the bar under the pointer from its height, Ctrl with a drag
// fine-adjusts the bar first grabbed, a right click sets the bar to the default value.
class YHarmonicBarGraph : public YGraph {
public:
    YHarmonicBarGraph();
    ~YHarmonicBarGraph() override;

    void Paint(YGraphEditor& editor, YDrawer& drawer) override;
    int32_t OnMessage(YGraphEditor& editor, YControlMessage& message) override;
    int32_t GetCursor(YGraphEditor& editor, YPoint point) override;
    void GetRange(double& minX, double& maxX, double& minY, double& maxY) override;

    // The bar's value back to the default; the change event and a repaint follow.
    void ResetValue(YGraphEditor& editor, int32_t index);
    // The number of bars: the count the owner points at, limited to the table's 256 entries.
    int32_t GetBarCount() const;
    // The label of a bar: "Fundamental", "+k oct" for the octaves, empty for the others.
    static YString GetLabel(int32_t index);

    float* values = nullptr;
    int32_t* count = nullptr;
    double valueMinimum = 0.0;
    double valueMaximum = 1.0;
    double defaultValue = 0.0;
    int32_t quantization = 1;
    int32_t barColorIndex = 1;
    int32_t octaveColorIndex = 4;
    uint8_t barAlpha = 220;
    // Fired after every edit with the graph as sender (data[0] = the graph) and the bar (data[1]).
    YEvent32B changeEvent;

private:
    // The bar under a pixel of the plot, or -1.
    int32_t BarAt(YGraphEditor& editor, YPoint point) const;
    double ValueAt(YGraphEditor& editor, YPoint point) const;
    void SetValue(YGraphEditor& editor, int32_t index, double value);

    // The label of a bar as a mask, rendered again only when its text changed.
    const YLabelMask* GetLabelMask(YDrawer& drawer, int32_t index);

    // Bar index to its label; the map owns the masks.
    YPointerMap<YLabelMask> m_labels;
    // What a press of one pointer (0 the mouse, 1 to 15 touches) holds until its release.
    struct PointerState {
        bool leftHeld = false;
        bool rightHeld = false;
        int32_t grabbed = -1;
    };
    static constexpr int32_t kPointers = 16;
    int32_t OnMove(YGraphEditor& editor, const YControlMessage& message, PointerState& state, YPoint point,
                   int32_t bar);
    void RightClickAction(YGraphEditor& editor, const YControlMessage& message, int32_t bar);

    std::array<PointerState, kPointers> m_pointers{};
    YPoint m_last;
};
