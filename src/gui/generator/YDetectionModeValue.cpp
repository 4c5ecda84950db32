/*
 * Turns a slider position into one of three named modes and back into a stored index, kept within
 * 0 to 2.
 */
#include "gui/generator/YDetectionModeValue.h"

#include <algorithm>
#include <cmath>

const YNameTable<3>& DetectionModeNameTable() {
    static const char* const kNames[3] = {"Quick", "Accurate by detection", "Accurate by pitch"};
    static const YNameTable<3> table(kNames);
    return table;
}

YDetectionModeValue::YDetectionModeValue(int32_t& mode) {
    mode = mode < 1 ? 0 : std::min(mode, 2);
    SetDefaultIndex(kDefaultMode);
    BindIndex(mode);
}

int32_t YDetectionModeValue::ModeAtPosition(double position) {
    // std::round takes halves away from zero: position 1/3 is "Accurate by detection".
    const double index = std::round(3.0 * position - 0.5);
    // Position 0.5 gives 1, and 1.0 rounds to 3 and is clamped to 2; NaN or infinity gives the
    // default.
    return std::isfinite(index) ? static_cast<int32_t>(std::clamp(index, 0.0, 2.0)) : kDefaultMode;
}

void YDetectionModeValue::FormatPosition(YString& out, double position) const {
    out = YString::FromLiteral(ItemName(ModeAtPosition(position)));
}

bool YDetectionModeValue::SetPosition(double position) {
    const int32_t index = ModeAtPosition(position);
    // Set even when the mode stays the same; the result tells whether the stored index changed.
    m_changed = true;
    const bool store = index != *m_storage;
    if (store) *m_storage = index;
    Clamp();
    return store;
}
