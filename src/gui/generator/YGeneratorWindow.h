#pragma once

#include "gui/control/YControl.h"
#include "presets/YPresetManager.h"
#include "presets/target/YPresetTarget.h"

#include <cstdint>

class YKnob;
class YValueButton;
class YSignalGenerator;
class YValue;

// The base of the signal generator editor's sub-windows: a top-level window named
// "SignalGenerator_..." over the editor's generator (not owned), with presets of its own type
// that store one block of the generator. Its controls report edits through the window's change
// event, which the editor relays to the generator.
class YGeneratorWindow : public YControl {
public:
    YGeneratorWindow(YControl* editor, YSignalGenerator& generator, const char* name, const char* title,
                     const char* presetType);
    ~YGeneratorWindow() override;

    YSignalGenerator& GetGenerator() const { return m_generator; }
    YPresetManager& GetPresetManager() { return m_presetManager; }

    bool CaptionNeedsContent() override { return YPresetTarget::CaptionNeedsContent(); }
    bool GetPresetCaption(YXMLItem& preset, YString& caption, YControl* parentWindow) override {
        return YPresetTarget::GetPresetCaption(preset, caption, parentWindow);
    }
    void RandomizePreset() override {}

    // Gives the window its system window on first use, and shows it.
    void OpenWindow();
    // Applies the edited settings and renders them, without telling the editor.
    void OnSettingChange();

protected:
    // The caption's preset controls: "Random" settings made from the stored presets, the bar with
    // the current preset's name, browse and random buttons, then Copy and Paste.
    void AddPresetBar();
    // A knob of the window bound to a setting inside the generator, clamped into its range. With
    // forward the knob's edits go to the window's change event, and with a value event to that
    // event too; windows that tell the editor themselves leave forward off.
    template <class Value>
    YKnob* AddSettingKnob(YControl& panel, const char* label, const char* name, double& setting, double minimum,
                          double maximum, double defaultValue, double zero, int32_t valueEvent, bool forward = true);
    YKnob* AddBoundKnob(YControl& panel, const char* label, const char* name, YValue* value, int32_t valueEvent,
                        bool forward = true);
    // The same setting on a compact step rotator in the panel's current layout, after its label
    // (none for an empty label).
    template <class Value>
    YValueButton* AddSettingRotator(YControl& panel, const char* label, const char* name, double& setting,
                                    double minimum, double maximum, double defaultValue, double zero,
                                    int32_t valueEvent);

    YSignalGenerator& m_generator;
    YPresetManager m_presetManager;

private:
    template <class Value>
    YValue* MakeSettingValue(double& setting, double minimum, double maximum, double defaultValue,
                             double zero);
    void ReportChanges(YControl& control, int32_t valueEvent, bool forward);
};
