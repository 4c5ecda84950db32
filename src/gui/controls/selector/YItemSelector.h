#pragma once

// The item selector: a short list of captions side by side (or in a grid), exactly one of them
// selected. A click selects, the Left and Right arrows move the selection, the caption under the
// pointer is lightly tinted. Bound to a value with steps, its captions are the step captions and
// selecting one sets the value to that step.

#include "gui/control/YBinding.h"
#include "gui/control/YControl.h"
#include "gui/drawing/text/YText.h"

#include <cstdint>
#include <memory>
#include <vector>

class YGUITypeRegistry;
class YItemSelector;

// What the selector needs of a value with steps. The typed values implement it.
class YSelectorValue {
public:
    virtual ~YSelectorValue() = default;
    virtual int32_t GetStepCount() const = 0;
    virtual YSharedText GetStepCaption(int32_t step) const = 0;
    // The value normalised to 0..1.
    virtual double GetPosition() const = 0;
    virtual void SetStep(int32_t step) = 0;
    // The value control's right button on the selector: the default value, or the parameter menu.
    // True when the value changed.
    virtual bool HandleRightClick(YItemSelector& /*selector*/, const YControlMessage& /*message*/) { return false; }
    // The value control's own state, for a state written without a selected item.
    virtual void LoadState(YItemSelector& /*selector*/, const YXMLItem& /*item*/) {}
};

class YItemSelector : public YControl {
public:
    static constexpr uint8_t kGridMode = 1;
    static constexpr int32_t kMetricSelectorGradient = 34;

    struct Item {
        YRect rect{0, 0, -1, -1};
        YSharedText caption;
    };

    // With a value and fill set, the items are the value's steps.
    YItemSelector(YControl* parent, const YString& name, YSelectorValue* value, bool ownsValue, bool fill);
    ~YItemSelector() override;

    // Appends an item with a copy of its own of the caption, aligned by alignment 0.
    void AddItem(const YSharedText& caption);
    void ClearItems();
    int32_t GetItemCount() const { return static_cast<int32_t>(m_items.size()); }
    const Item& GetItem(int32_t index) const { return m_items.at(static_cast<size_t>(index)); }
    void FillFromValue(YSelectorValue* value);
    void SetValue(YSelectorValue* value, bool owned);
    YSelectorValue* GetValue() const { return m_value; }
    // The step nearest to the value's position (0 with fewer than two steps).
    static int32_t StepIndexOf(const YSelectorValue& value);

    int32_t GetSelected() const { return m_selected.Get(); }
    void SetSelected(const YBinding<int32_t>& binding, bool notify);
    int32_t GetHover() const { return m_hover; }

    // Places the items in the client rectangle: one row, or a grid of the column count.
    void LayoutItems();

    int32_t columns = 1;
    int32_t spacing = 2;
    uint8_t flags = 0;
    // Negative: the style's value-button settings.
    int16_t colorize = -1;
    int16_t alpha = -1;

    void LoadDescription(const YXMLItem& item) override;
    void GetContentSize(int32_t& width, int32_t& height) override;
    void PaintContent(YDrawer& drawer) override;
    void Actualise() override;
    int32_t OnMessage(YControlMessage& message) override;
    int32_t GetHitArea(YPoint) override { return kHitLink; }
    bool SaveWindowState(YXMLItem& item) override;
    void LoadWindowState(const YXMLItem& item) override;

private:
    int32_t ItemAt(YPoint point) const;
    void ClampSelected();

    std::vector<Item> m_items;
    YBinding<int32_t> m_selected{0};
    int32_t m_hover = -1;
    YSelectorValue* m_value = nullptr;
    bool m_ownsValue = false;
};

void RegisterItemSelector(YGUITypeRegistry& registry);
