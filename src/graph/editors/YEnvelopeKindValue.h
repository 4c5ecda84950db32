#pragma once

#include "gui/control/names/YNameTable.h"
#include "gui/values/YEnumValue.h"

// The envelope kinds by name: "Normal", "Drawing", "Bells".
const YNameTable<3>& EnvelopeKindNameTable();

// The value through which the envelope menu's "Mode" selector shows and sets an envelope's kind.
// Bound to the kind, which it clamps into 0..2 at once.
class YEnvelopeKindValue : public YFixedEnumValue<3, &EnvelopeKindNameTable, 0> {
public:
    explicit YEnvelopeKindValue(int32_t& kind);

    // A kind name read as a number is its index, 0, 1 or 2 (0 for an empty or unknown name), not
    // the index's position on a slider.
    double PositionFromDisplayText(const YString& text) const override;

    // The value's operations under the names the menu's code knows them by.
    void ToText(YString& out) const { FormatValue(out); }
    bool SetFromText(const YString& text) { return SetFromDisplayText(text); }
    void NormalisedToText(YString& out, double x) const { FormatPosition(out, x); }
    double TextToNumber(const YString& text) const { return PositionFromDisplayText(text); }
    void GetItemCaption(YSharedText& out, int32_t index) const { GetStepCaption(out, index); }
};
