/*
 * Connects the element names of XML descriptions to functions that build the matching value
 * controls. Each maker creates its control without a value, since reading the description creates
 * and binds the value, and then adds it to the parent's current layout on request. The selector
 * takes a longer way: its value is created here and wrapped in an adapter, which passes the
 * selector's requests on to an ordinary YValue. RegisterValueControls sets all this up and has to
 * run before descriptions using these names can be built through the registry.
 */
#include "gui/values/controls/YValueControls.h"

#include "gui/control/YGUITypeRegistry.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YRepeaterButton.h"
#include "gui/values/YValue.h"
#include "gui/values/YValueObjects.h"
#include "gui/values/controls/YRotaryControl.h"
#include "gui/values/controls/YTracker.h"
#include "gui/values/controls/YValueControl.h"
#include "xml/YXMLItem.h"

namespace {
// Reads the description and joins the parent's last layout; a failed read deletes the control.
YControl* Finish(YControl* control, YControl* parent, const YXMLItem& item, bool add) {
    // The caller has not received the pointer yet, so it could not free the control after an
    // exception; it is deleted here and the exception passed on.
    try {
        control->LoadDescription(item);
    } catch (...) {
        delete control;
        throw;
    }
    // The control joins the layout only after a successful read, so the layout does not keep a
    // pointer to a deleted control. Without a parent or a current layout it is returned unplaced.
    if (add && parent && parent->GetCurrentLayout()) parent->GetCurrentLayout()->AddChild(control);
    return control;
}

YControl* MakeKnob(YControl* parent, const YXMLItem& item, bool add) {
    return Finish(new YKnob(parent, YString(), nullptr, false), parent, item, add);
}

// A rotator is a knob with another control type and style variant. Both are set before Finish, so
// the description is read by a control that already has them.
YControl* MakeRotator(YControl* parent, const YXMLItem& item, bool add) {
    auto* knob = new YKnob(parent, YString(), nullptr, false);
    knob->SetControlType(YControl::kRotator);
    knob->SetStyleVariant(4);
    return Finish(knob, parent, item, add);
}

YControl* MakeValueButton(YControl* parent, const YXMLItem& item, bool add) {
    return Finish(new YValueButton(parent, YString(), nullptr, false), parent, item, add);
}

YControl* MakeVerticalSlider(YControl* parent, const YXMLItem& item, bool add) {
    return Finish(new YVerticalSlider(parent, YString(), nullptr, false), parent, item, add);
}

// It starts without either limit; a "maxvalue" item in the description is what makes it an
// interval tracker.
YControl* MakeTracker(YControl* parent, const YXMLItem& item, bool add) {
    return Finish(new YTracker(parent, YString(), nullptr, false, nullptr, false), parent, item, add);
}

YControl* MakeSwitcher(YControl* parent, const YXMLItem& item, bool add) {
    return Finish(new YSwitcher(parent, YString(), nullptr, false, true), parent, item, add);
}

// The value items are stripped before the selector reads its description, because its value needs
// the adapter and is bound afterwards. Finish is told not to add the control, so the selector
// enters the layout only once its value is in place.
YControl* MakeSelector(YControl* parent, const YXMLItem& item, bool add) {
    auto* selector = new YItemSelector(parent, YString(), nullptr, false, false);
    YXMLItem controls;
    StripValueItems(item, controls);
    Finish(selector, parent, controls, false);
    if (const YXMLItem* sub = item.FindSubItem(YString("value"))) {
        // The adapter uses its value unchecked, so it is made only for a value that exists;
        // otherwise the selector stays unbound. Passing true hands the adapter over to the
        // selector.
        if (std::unique_ptr<YValue> value = CreateValueObject(*sub))
            selector->SetValue(new YSelectorValueAdapter(std::move(value)), true);
    }
    if (add && parent && parent->GetCurrentLayout()) parent->GetCurrentLayout()->AddChild(selector);
    return selector;
}
} // namespace

namespace {
YControl* MakeSwitcherButton(YControl* parent, const YString& name, const YSharedText& caption) {
    return new YRepeaterButton(parent, name, caption);
}
} // namespace

// Value objects are registered first because the controls create their values from descriptions
// through them.
void RegisterValueControls() {
    RegisterValueObjects();
    // Held down, a switcher's arrow keeps stepping the value.
    SetRepeaterButtonMaker(&MakeSwitcherButton);
    YGUITypeRegistry& registry = EnsureTypeRegistry();
    registry.RegisterElement(YString("knob"), &MakeKnob);
    registry.RegisterElement(YString("rotator"), &MakeRotator);
    registry.RegisterElement(YString("valuebutton"), &MakeValueButton);
    registry.RegisterElement(YString("vtracker"), &MakeVerticalSlider);
    registry.RegisterElement(YString("tracker"), &MakeTracker);
    registry.RegisterElement(YString("switcher"), &MakeSwitcher);
    registry.RegisterElement(YString("selector"), &MakeSelector);
}

// The adapter owns the value, which must not be null: the methods below use it without a check.
YSelectorValueAdapter::YSelectorValueAdapter(std::unique_ptr<YValue> value) : m_value(std::move(value)) {}

YSelectorValueAdapter::~YSelectorValueAdapter() = default;

int32_t YSelectorValueAdapter::GetStepCount() const { return m_value->GetStepCount(); }

YSharedText YSelectorValueAdapter::GetStepCaption(int32_t step) const {
    YSharedText caption;
    m_value->GetStepCaption(caption, step);
    return caption;
}

double YSelectorValueAdapter::GetPosition() const { return m_value->GetPosition(); }

void YSelectorValueAdapter::SetStep(int32_t step) { m_value->SetStep(step); }

// Returns what SetDefault reports, or false when the default was not chosen. In the menu case only
// answer 1 reaches the value. The short circuit matters for -1: the selector is gone by then, and
// this adapter, which it owns, may be gone too, so m_value must not be touched.
bool YSelectorValueAdapter::HandleRightClick(YItemSelector& selector, const YControlMessage& message) {
    if (RightClickSetsDefault(message)) return m_value->SetDefault();
    return RunParameterMenu(selector) == 1 && m_value->SetDefault();
}

// Follows the same rule as YValueControl: the "Value" sub-item if there is one, else the item
// itself.
void YSelectorValueAdapter::LoadState(YItemSelector&, const YXMLItem& item) {
    const YXMLItem* sub = item.FindSubItem(YString("Value"));
    m_value->Serialize(YValueState{0, const_cast<YXMLItem*>(sub ? sub : &item)});
}
