#pragma once

#include "gui/control/names/YNameTable.h"
#include "gui/values/YEnumValue.h"

#include <cstdint>

// The detection modes of the sample analyzer by name: "Quick", "Accurate by detection",
// "Accurate by pitch".
const YNameTable<3>& DetectionModeNameTable();

// The analyzer's detection mode as the harmonics generator window shows and sets it. An empty or
// unknown name selects "Accurate by pitch", which is also the default.
class YDetectionModeValue : public YFixedEnumValue<3, &DetectionModeNameTable, 2> {
public:
    static constexpr int32_t kDefaultMode = 2;

    // Bound to the mode, which it brings into 0..2 at once.
    explicit YDetectionModeValue(int32_t& mode);

    // Each third of the travel names one mode; a position on the border between two thirds takes
    // the upper one.
    void FormatPosition(YString& out, double position) const override;
    bool SetPosition(double position) override;

private:
    static int32_t ModeAtPosition(double position);
};
