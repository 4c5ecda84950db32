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
};
