/*
 * Moves an index through a list of names by text, by steps or by knob position, and turns it back
 * into a name. The list itself comes from the derived class through ItemCount, ItemName and
 * FindItem. Reading operations limit a copy of the stored index, while Clamp writes the limited
 * index back.
 */
#include "gui/values/YEnumValue.h"

#include "core/text/YCharacterFilter.h"
#include "core/text/YNumberText.h"
#include "core/values/YVariant.h"
#include "gui/drawing/text/YText.h"

#include <algorithm>

// --- YEnumValueBase ---

void YEnumValueBase::SetText(const YString& text) {
    // An unknown name leaves the index as it was; Clamp still brings an index outside the list
    // back into it.
    SetFromDisplayText(text);
    Clamp();
}

bool YEnumValueBase::SetDefault() {
    m_changed = true;
    const bool store = *m_storage != m_default;
    if (store) *m_storage = m_default;
    Clamp();
    return store;
}

const YCharacterFilter& YEnumValueBase::GetCharacterFilter() const { return kAnyCharacterFilter; }

int32_t YEnumValueBase::LimitedIndex(int32_t index) const {
    const int32_t count = ItemCount();
    // The empty list is handled first because std::clamp must not get an upper bound below the
    // lower one.
    return count < 1 ? 0 : std::clamp(index, 0, count - 1);
}

void YEnumValueBase::FormatValue(YString& out) const {
    if (ItemCount() < 1) {
        out = YString();
        return;
    }
    out = YString::FromLiteral(ItemName(LimitedIndex(*m_storage)));
}

// False means that nothing was stored, either because the name is unknown or because its item is
// already selected; the changed flag is raised in the second case.
bool YEnumValueBase::SetFromDisplayText(const YString& text) {
    const int32_t index = FindItem(text);
    if (index < 0) return false;
    m_changed = true;
    if (index == *m_storage) return false;
    *m_storage = index;
    return true;
}

void YEnumValueBase::Clamp() {
    const int32_t limited = LimitedIndex(*m_storage);
    if (limited == *m_storage) return;
    *m_storage = limited;
    m_changed = true;
}

bool YEnumValueBase::Step(int32_t count, int32_t) {
    const int32_t old = *m_storage;
    m_changed = true;
    if (count != 0) {
        // The sum is formed in 64 bits, so it cannot overflow. Index 2 of 5 items stepped by 10
        // becomes 12, which Clamp brings back to 4.
        const int64_t moved = static_cast<int64_t>(old) + count;
        *m_storage = static_cast<int32_t>(std::clamp<int64_t>(moved, INT32_MIN, INT32_MAX));
    }
    Clamp();
    return *m_storage != old;
}

bool YEnumValueBase::StepFine(int32_t count) {
    const int64_t magnitude = count < 0 ? -static_cast<int64_t>(count) : count;
    // Four counts make one item, but a smaller movement still moves one: 3 gives 1, 7 gives 1, 8
    // gives 2.
    const int64_t items = magnitude >= 4 ? magnitude / 4 : (magnitude > 0 ? 1 : 0);
    return Step(static_cast<int32_t>(count < 0 ? -items : items), 0);
}

double YEnumValueBase::GetPosition() const {
    const int32_t count = ItemCount();
    if (count < 2) return 0.0;
    return static_cast<double>(LimitedIndex(*m_storage)) / (count - 1);
}

int32_t YEnumValueBase::IndexAtPosition(double position) const {
    const int32_t count = ItemCount();
    if (count < 2) return 0;
    // Each item gets an equal band of the travel. With 4 items, 0.3 gives 0.7 and selects 1, while
    // 1.0 gives 3.5, rounds to 4 and is limited to 3.
    return LimitedIndex(RoundToInt32(position * count - 0.5));
}

bool YEnumValueBase::SetPosition(double position) {
    const int32_t index = IndexAtPosition(position);
    m_changed = true;
    const bool store = index != *m_storage;
    if (store) *m_storage = index;
    Clamp();
    return store;
}

void YEnumValueBase::FormatPosition(YString& out, double position) const {
    if (ItemCount() < 2) {
        out = YString();
        return;
    }
    out = YString::FromLiteral(ItemName(IndexAtPosition(position)));
}

double YEnumValueBase::PositionFromDisplayText(const YString& text) const {
    const int32_t count = ItemCount();
    if (count < 2) return 0.0;
    const int32_t index = FindItem(text);
    return index < 0 ? 0.0 : static_cast<double>(index) / (count - 1);
}

void YEnumValueBase::GetStepCaption(YSharedText& out, int32_t index) const {
    out = YSharedText(ItemCount() < 1 ? "" : ItemName(LimitedIndex(index)), kCaptionFlags);
}

bool YEnumValueBase::SetStep(int32_t index) {
    // Menus pass indexes inside the list, but a restored state may hold any number: it is limited
    // to the list so that the value never names an item that does not exist.
    const int32_t limited = LimitedIndex(index);
    m_changed = true;
    if (limited == *m_storage) return false;
    *m_storage = limited;
    return true;
}

// --- YEnumValue ---

void YEnumValue::Clamp() {
    if (m_count <= 0) {
        *m_storage = 0;
        m_changed = true;
        return;
    }
    YEnumValueBase::Clamp();
}

// The comparison ignores case, and of duplicate names the first wins.
int32_t YEnumValue::FindItem(const YString& text) const {
    for (int32_t i = 0; i < ItemCount(); ++i) {
        if (YString::FromLiteral(ItemName(i)).CompareNoCase(text) == 0) return i;
    }
    return -1;
}
