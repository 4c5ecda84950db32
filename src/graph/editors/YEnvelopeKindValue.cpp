/*
 * Supplies the three envelope kind names and a value bound directly to the caller's kind, which is
 * first limited to the indices of the name table.
 */
#include "graph/editors/YEnvelopeKindValue.h"

#include <algorithm>

const YNameTable<3>& EnvelopeKindNameTable() {
    static const char* const kNames[3] = {"Normal", "Drawing", "Bells"};
    static const YNameTable<3> table(kNames);
    return table;
}

YEnvelopeKindValue::YEnvelopeKindValue(int32_t& kind) {
    kind = std::clamp(kind, 0, 2);
    BindIndex(kind);
    SetIdentifier(YString("value"));
    m_changed = true;
}

double YEnvelopeKindValue::PositionFromDisplayText(const YString& text) const { return FindItem(text); }
