/*
 * Builds top-level windows whose controls edit doubles stored inside a signal generator. The
 * setting builders clamp the stored number, wrap it in a bound value object, put a knob or rotator
 * on it and hook up its change event. An edit then goes out through the window's own change event,
 * a numbered value event of the generator, or both. Because the controls refer to the generator
 * and the window, both must outlive them, so the destructor deletes the controls first.
 */
#include "gui/generator/YGeneratorWindow.h"

#include "audio/generator/YSignalGenerator.h"
#include "gui/generator/YSignalGeneratorEditor.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/values/controls/YRotaryControl.h"

#include <algorithm>
#include <type_traits>

// A null editor is accepted: the window then gets a null parent window and no style is copied.
YGeneratorWindow::YGeneratorWindow(YControl* editor, YSignalGenerator& generator, const char* name, const char* title,
                                   const char* presetType)
    : YControl(WindowTag{}, editor ? editor->GetWindow() : nullptr, YString::FromCString(name)),
      m_generator(generator) {
    SetControlType(kWindow);
    saveSubControlState = false;
    SetCaption(YString::FromCString(title), 3);
    // The sub-window looks like the window of its editor.
    if (editor && editor->GetWindow()) SetStyle(&editor->GetWindow()->GetWindowStyle());
    m_presetManager.SetTarget(this, YString::FromCString(presetType), this, YString());
}

// The loop relies on each deleted child removing itself from GetChildren(); otherwise it would
// delete the same pointer again.
YGeneratorWindow::~YGeneratorWindow() {
    autoSaveState = false;
    // The controls point into the generator and this window's values: they go before the members.
    while (!GetChildren().empty()) delete GetChildren().back();
    DeleteLayouts();
}

void YGeneratorWindow::AddPresetBar() {
    m_presetManager.CreateRandomButton(*this, true, true);
    m_presetManager.CreatePresetBar(*this, 1, false, true, true);
    m_presetManager.CreateClipboardButtons(*this);
}

void YGeneratorWindow::OpenWindow() {
    if (!HasSystemWindow()) CreateWindow(GetCaption(), {0, 0}, false);
    ShowWindow();
}

// The order matters: the settings are applied first so that the regenerated signal reflects them.
void YGeneratorWindow::OnSettingChange() {
    m_generator.ApplySettings();
    m_generator.Regenerate();
}

// The handler captures this, so the control must not outlive the window. A negative valueEvent
// means no generator event. Otherwise that event fires after the window's change event, with the
// window rather than the control as sender.
void YGeneratorWindow::ReportChanges(YControl& control, int32_t valueEvent, bool forward) {
    control.GetNotifyEvent(kOnChange).Add([this, valueEvent, forward](YControl&) {
        if (forward) ExecuteOnChange();
        if (valueEvent < 0) return;
        YNotifyEventArgs args;
        args.sender = this;
        m_generator.GetValueEvent(valueEvent).ExecuteImmediately(args);
    });
}

YKnob* YGeneratorWindow::AddBoundKnob(YControl& panel, const char* label, const char* name, YValue* value,
                                      int32_t valueEvent, bool forward) {
    YKnob* knob = AddKnob(panel, YString::FromCString(label), YString::FromCString(name), value, true);
    knob->minClientSize = {56, 56};
    ReportChanges(*knob, valueEvent, forward);
    return knob;
}

template <class Value>
YKnob* YGeneratorWindow::AddSettingKnob(YControl& panel, const char* label, const char* name, double& setting,
                                        double minimum, double maximum, double defaultValue, double zero,
                                        int32_t valueEvent, bool forward) {
    YValue* value = MakeSettingValue<Value>(setting, minimum, maximum, defaultValue, zero);
    return AddBoundKnob(panel, label, name, value, valueEvent, forward);
}

// Unlike the knobs, a rotator has no forward option: its edits always reach the window's change
// event.
template <class Value>
YValueButton* YGeneratorWindow::AddSettingRotator(YControl& panel, const char* label, const char* name,
                                                  double& setting, double minimum, double maximum,
                                                  double defaultValue, double zero, int32_t valueEvent) {
    YValue* value = MakeSettingValue<Value>(setting, minimum, maximum, defaultValue, zero);
    auto* rotator = new YValueButton(&panel, YString::FromCString(name), value, true);
    rotator->enableUpperCase = false;
    // The test reads the first character, so label may be empty but not null. With an empty label
    // and no current layout, the rotator is in no layout and is only created with the panel as its
    // parent.
    if (*label)
        panel.AddLabelToLayout(YSharedText(YString::FromCString(label), 24), rotator);
    else if (YLayout* layout = panel.GetCurrentLayout())
        layout->AddChild(rotator);
    ReportChanges(*rotator, valueEvent, true);
    return rotator;
}

// Clamping writes back to the generator, so merely building a control can change a setting, and
// nothing is notified: with a range of 0 to 100, a stored 120 becomes 100. The minimum must not
// exceed the maximum, as std::clamp requires.
template <class Value>
YValue* YGeneratorWindow::MakeSettingValue(double& setting, double minimum, double maximum,
                                           double defaultValue, double zero) {
    setting = std::clamp(setting, minimum, maximum);
    YGeneratorBoundValue<Value>* value;
    // Value types without a default constructor need the binding and range at construction; the
    // others are bound afterwards and get their range from SetRange below.
    if constexpr (std::is_default_constructible_v<Value>) {
        value = new YGeneratorBoundValue<Value>();
        value->BindTo(&setting);
    } else {
        value = new YGeneratorBoundValue<Value>(YBinding<double>::To(setting), minimum, maximum);
    }
    value->SetRange(minimum, maximum);
    value->SetDefaultValue(defaultValue);
    // A range of 0 to 100 gives increments of 0.025 and 0.25. An empty range would give zero
    // steps, so it falls back to 1 and 10.
    const double fine = maximum - minimum > 0 ? (maximum - minimum) / 4000 : 1.0;
    value->SetIncrements(fine, fine * 10);
    value->SetOrigin(zero);
    return value;
}

// The template bodies are in this source file, so other files can link only against the
// instantiations listed here. A new value type needs its own line, separately for knob and
// rotator; YDoubleValue has only the knob.
template YKnob* YGeneratorWindow::AddSettingKnob<YPercentsValue>(YControl&, const char*, const char*, double&, double,
                                                                 double, double, double, int32_t, bool);
template YKnob* YGeneratorWindow::AddSettingKnob<YPhaseValue>(YControl&, const char*, const char*, double&, double,
                                                              double, double, double, int32_t, bool);
template YValueButton* YGeneratorWindow::AddSettingRotator<YPercentsValue>(YControl&, const char*,
                                                                           const char*, double&, double,
                                                                           double, double, double, int32_t);
template YValueButton* YGeneratorWindow::AddSettingRotator<YPhaseValue>(YControl&, const char*, const char*,
                                                                        double&, double, double, double,
                                                                        double, int32_t);
template YKnob* YGeneratorWindow::AddSettingKnob<YDoubleValue>(YControl&, const char*, const char*, double&, double,
                                                               double, double, double, int32_t, bool);
