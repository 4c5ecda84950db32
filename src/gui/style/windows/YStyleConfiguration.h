#pragma once

#include "core/text/YStringArray.h"
#include "core/values/YColor.h"
#include "gui/control/YControl.h"
#include "gui/style/YStyleSettingsPresets.h"
#include "xml/YXMLItem.h"

#include <array>
#include <cstdint>
#include <memory>

class YItemSelector;
class YGUITypeRegistry;
class YTexturedStyle;

// The window in which the user edits a style's settings while every window shows the result at
// once: it keeps the settings of the opening moment for Cancel and the style's colour schemes, and
// re-applies the whole settings item whenever one of its controls changes. The apply operation
// belongs to the window that builds the controls.
class YBaseStyleConfiguration : public YControl {
public:
    YBaseStyleConfiguration(YControl& owner, YStyle& style);
    ~YBaseStyleConfiguration() override;

    virtual void ApplyChanges(bool setDefaultColors, bool presetLoaded) = 0;
    void RefreshStyle(bool makeUnique);
    void Cancel();

    bool IsChanged() const { return m_changed; }
    YStyleSettingsPresets& GetPresets() { return m_presets; }
    const YXMLItem& GetSavedSettings() const { return m_savedSettings; }

protected:
    // The style this window configures (its own style, which it shows itself).
    YStyle* GetConfiguredStyle() const;
    // Gives the window system's default style a copy of its own when others hold it too.
    void MakeDefaultStyleUnique();

private:
    void OnPresetLoaded(YNotifyEventArgs& args);

    bool m_changed = false;
    YStyleSettingsPresets m_presets;
    YXMLItem m_savedSettings;
};

// The textured style's settings window: the style by name, its size, its five main colours, the
// inversion and upper-case switches; OK keeps what is applied, Cancel restores the opening state.
class YColorSettingsWindow : public YBaseStyleConfiguration {
public:
    static constexpr int32_t kSizeCount = 12;
    static constexpr int32_t kSizePercents[kSizeCount] = {60, 70, 80, 90, 100, 120, 140, 160, 180, 200, 250, 300};

    YColorSettingsWindow(YControl& owner, YTexturedStyle& style);

    void ApplyChanges(bool setDefaultColors, bool presetLoaded) override;

    // The size index a "Resize" factor selects (the 100 % entry for factors beyond the table).
    static int32_t SizeIndexOf(double resize);
    // The name chosen in "Styles", empty when there is none.
    YString GetChosenStyleName() const;

    YTexturedStyle* style;
    YItemSelector* stylesSelector = nullptr;
    YStringArray styleNames;
    int32_t sizeIndex = 4;
    bool invertColors = false;
    bool enableUpperCase = true;
    std::array<YColor, 5> mainColors{};

private:
    void TakeStyleValues();
    void PostChangeOnPreset(YNotifyEventArgs& args);
};

// Makes the colour settings window the textured style's settings window.
void InstallStyleWindows();
// "colorselectbutton" and "coloreditor".
void RegisterStyleWindows(YGUITypeRegistry& registry);
