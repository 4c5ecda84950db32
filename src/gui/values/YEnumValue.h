#pragma once

#include "core/values/YVariant.h"
#include "gui/control/names/YNameTable.h"
#include "gui/values/YValue.h"

#include <cstdint>

// A typed value that is the index of one item in an ordered list of names: shown by the item's
// name, stepped through the list without wrapping, stored in control state by name. Every index
// the value reads is limited to the list, so no operation reads outside it, whatever index an
// owner's variable or an old state document holds.
class YEnumValueBase : public YValue {
public:
    int32_t GetIndex() const { return *m_storage; }
    int32_t GetDefaultIndex() const { return m_default; }
    void SetDefaultIndex(int32_t index) { m_default = index; }
    // The index then lives in the owner's variable, which must outlive the value.
    void BindIndex(int32_t& variable) { m_storage = &variable; }
    // Stores without limiting or raising the changed flag.
    void Store(int32_t index) { *m_storage = index; }

    void GetText(YString& out) const override { GetDisplayText(out); }
    void SetText(const YString& text) override;
    bool SetDefault() override;
    bool IsDefault() const override { return *m_storage == m_default; }
    const YCharacterFilter& GetCharacterFilter() const override;
    void FormatValue(YString& out) const override;
    bool SetFromDisplayText(const YString& text) override;
    void Clamp() override;
    bool Step(int32_t count, int32_t acceleration) override;
    bool StepFine(int32_t count) override;
    double ValueToPosition(double) const override { return 0.0; }
    double GetPosition() const override;
    bool SetPosition(double position) override;
    void FormatPosition(YString& out, double position) const override;
    double PositionFromDisplayText(const YString& text) const override;
    double GetOriginPosition() const override { return 0.0; }
    int32_t GetStepCount() const override { return ItemCount(); }
    void GetStepCaption(YSharedText& out, int32_t index) const override;
    bool SetStep(int32_t index) override;

protected:
    explicit YEnumValueBase(int32_t defaultIndex) : YValue(true), m_own(defaultIndex), m_default(defaultIndex) {}

    virtual int32_t ItemCount() const = 0;
    // The name of an index inside the list.
    virtual const char* ItemName(int32_t index) const = 0;
    // The index a name selects, or -1 when it selects none.
    virtual int32_t FindItem(const YString& text) const = 0;
    // The index limited to the list; 0 for an empty list.
    int32_t LimitedIndex(int32_t index) const;
    // The index a position selects: position × count − 0.5 rounded, halves to even.
    int32_t IndexAtPosition(double position) const;

    int32_t m_own;
    int32_t* m_storage = &m_own;
    int32_t m_default;
};

// An enumeration over a list that its owner keeps: the owner hands over where the list pointer
// lives, the number of items and the default; the value never copies or frees the list.
class YEnumValue : public YEnumValueBase {
public:
    YEnumValue(const char* const* const* list, int32_t count, int32_t defaultIndex)
        : YEnumValueBase(defaultIndex), m_list(list), m_count(count) {}
    void SetItemCount(int32_t count) { m_count = count; }

    void LoadDescription(const YXMLItem& item) override { ReadIdAttribute(item); }
    void Clamp() override;

protected:
    int32_t ItemCount() const override { return m_count > 0 ? m_count : 0; }
    const char* ItemName(int32_t index) const override { return (*m_list)[index]; }
    int32_t FindItem(const YString& text) const override;

private:
    const char* const* const* m_list;
    int32_t m_count;
};

// An enumeration over a list fixed in the program, looked up through its name table; an empty
// or unknown name selects the fallback index F.
template <int32_t N, const YNameTable<N>& (*Table)(), int32_t F> class YFixedEnumValue : public YEnumValueBase {
public:
    YFixedEnumValue() : YEnumValueBase(0) {}

    // "id", then "default" and "value" as item names.
    void LoadDescription(const YXMLItem& item) override {
        ReadIdAttribute(item);
        const YVariant* def = FindValueAttribute(item, "default");
        if (def) {
            m_default = FindItem(def->ToText());
            *m_storage = m_default;
            m_changed = true;
        }
        if (const YVariant* value = FindValueAttribute(item, "value")) {
            *m_storage = FindItem(value->ToText());
            m_changed = true;
            if (!def) m_default = *m_storage;
        }
        Clamp();
    }

protected:
    int32_t ItemCount() const override { return N; }
    const char* ItemName(int32_t index) const override { return Table().GetName(index); }
    int32_t FindItem(const YString& text) const override {
        const int32_t index = Table().Find(text);
        return index >= 0 ? index : F;
    }
};
