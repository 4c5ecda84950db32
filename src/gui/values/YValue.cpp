/*
 * Holds the parts of a value that do not depend on its type: saving and loading its state, the
 * lifetime of an attached object, and captions and steps built on the typed virtuals. Loading goes
 * through Serialize to SetText or SetDefault, and for a YValue it ends in Clamp. Step functions
 * turn an index into a position in [0, 1] and pass that on to the position functions.
 */
#include "gui/values/YValue.h"

#include "core/values/YVariant.h"
#include "gui/drawing/text/YText.h"
#include "xml/YXMLAttributeList.h"
#include "xml/YXMLItem.h"

// --- YXMLLoadable ---

YXMLLoadable::YXMLLoadable() : m_identifier(YString::FromLiteral("value")) {}

YXMLLoadable::~YXMLLoadable() { ReleaseAttachedObject(); }

void YXMLLoadable::GetText(YString& out) const { out = YString(); }

void YXMLLoadable::SetText(const YString&) {}

bool YXMLLoadable::IsDefault() const { return false; }

void YXMLLoadable::Serialize(const YValueState& state) {
    if (!state.item) return;
    const YHashedString key(m_identifier);
    if (state.flags & YValueState::kSave) {
        // Since a missing attribute loads as the default, changing a type's default also changes
        // what such documents load as.
        if (IsDefault()) return;
        YString text;
        GetText(text);
        YVariant value;
        value.SetText(text);
        state.item->SetAttribute(key, value);
        return;
    }
    if (const YXMLAttributeNode* node = state.item->FindAttribute(key))
        SetText(node->GetValue().ToText());
    else
        SetDefault();
}

void YXMLLoadable::SetAttachedObject(YAttachedObject* object, bool owned) {
    ReleaseAttachedObject();
    m_attached = object;
    m_ownsAttached = object && owned;
}

void YXMLLoadable::ReleaseAttachedObject() {
    if (m_ownsAttached) delete m_attached;
    m_attached = nullptr;
    m_ownsAttached = false;
}

// --- YValue ---

void YValue::GetDisplayCaption(YSharedText& out) const {
    YString text;
    GetDisplayText(text);
    out = YSharedText(text, kCaptionFlags);
}

YControl* YValue::AddEntryControl(YControl&) { return nullptr; }

bool YValue::SetFromInterval(double) { return false; }

// Leaving the array untouched matches PositionToFraction, which returns its argument; a type that
// overrides that mapping needs both array forms too.
void YValue::PositionsToFractions(double*, int32_t) const {}

void YValue::PositionsToFractions(float*, int32_t) const {}

void YValue::GetPositionCaption(YSharedText& out, double position) const {
    YString text;
    FormatPosition(text, position);
    out = YSharedText(text, kCaptionFlags);
}

double YValue::StepPosition(int32_t index) const {
    const int32_t count = GetStepCount();
    // With 5 steps, index 2 gives 2 / 4 = 0.5 and index 4 gives 1.0. The guard avoids dividing by
    // zero for a single step. The index is not limited here.
    return count < 2 ? 0.0 : static_cast<double>(index) / (count - 1);
}

void YValue::GetStepCaption(YSharedText& out, int32_t index) const { GetPositionCaption(out, StepPosition(index)); }

bool YValue::SetStep(int32_t index) { return SetPosition(StepPosition(index)); }

void YValue::ReadIdAttribute(const YXMLItem& item) {
    if (const YVariant* id = FindValueAttribute(item, "id")) SetIdentifier(id->ToText());
}

void YValue::Serialize(const YValueState& state) {
    YXMLLoadable::Serialize(state);
    // Runs after saving as well as loading, and also when the state has no item.
    Clamp();
}

const YVariant* FindValueAttribute(const YXMLItem& item, const char* name) {
    const YXMLAttributeNode* node = item.FindAttribute(YHashedString(name));
    return node ? &node->GetValue() : nullptr;
}
