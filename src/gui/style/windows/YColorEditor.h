#pragma once

#include "core/values/YColor.h"
#include "gui/control/YBinding.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YPanel.h"
#include "gui/values/YNumericValue.h"
#include "presets/YPresetCaptionTarget.h"
#include "presets/YPresetManager.h"
#include "presets/target/YPresetTarget.h"

#include <array>
#include <cstdint>
#include <vector>

class YColorArea;
class YColorLabel;
class YEdit;
class YGUITypeRegistry;
class YTracker;

// Edits one colour every way at once: grey and palette buttons, the HSV colour area, sliders for
// the channels and for hue, saturation and value, a hexadecimal field, the current and the previous
// colour, random colours and colour presets. Every route ends in SetColor, which brings the other
// views into line; a user's change then queues the editor's change notification.
class YColorEditor : public YPanel, public YPresetCaptionTarget {
public:
    enum Channel : int32_t { kRed, kGreen, kBlue, kAlpha, kHue, kSaturation, kValue, kComponentCount };

    YColorEditor(YControl* parent, const YString& name, const YBinding<YColor>& color);
    ~YColorEditor() override;

    void SetColor(const YBinding<YColor>& color, bool updateArea, bool updatePrevious);
    YColor GetColor() const { return m_color.Get(); }
    // The colour of the four channel values.
    YColor GetChannels() const;
    int32_t GetComponent(int32_t index) const { return m_values[static_cast<size_t>(index)].Get(); }
    YColorArea* GetArea() const { return m_area; }
    YColorLabel* GetPreviousBox() const { return m_previousBox; }
    YPresetManager& GetPresets() { return m_presets; }

    // The user's routes (also what the controls call).
    void Randomize(bool withAlpha);
    void TakeAreaColor();
    void TakeChannelSliders();
    void TakeHSVSliders();
    void TakeHexText();
    void SelectMode(int32_t mode);

    void LoadDescription(const YXMLItem& item) override;
    void GetContentSize(int32_t& width, int32_t& height) override;
    bool SaveWindowState(YXMLItem& item) override;
    void LoadWindowState(const YXMLItem& item) override;

    // Presets of type "mcolor": the four channels as RRGGBBAA text in "value".
    bool CaptionNeedsContent() override { return true; }
    bool GetPresetCaption(YXMLItem& preset, YString& caption, YControl* parentWindow) override {
        return YPresetTarget::GetPresetCaption(preset, caption, parentWindow);
    }
    // A preset is listed by a swatch of its colour.
    bool GetPresetCaption(YXMLItem& preset, YSharedText& caption, YControl* control) override;
    bool SavePreset(YXMLItem& preset, int32_t index, YControl* parentWindow, bool quiet,
                    const YString& name) override;
    bool LoadPreset(YXMLItem& preset, YControl* parentWindow) override;
    void RandomizePreset() override {}

private:
    void OnPresetLoaded(YNotifyEventArgs& args);
    void AddColorButton(YControl& parent, YLayout& layout, YColor color);
    void SetChannel(int32_t index, int32_t value);
    void RefillArea();

    std::array<YInt32Value, kComponentCount> m_values;
    YBinding<YColor> m_color{YColor::FromArgb(0xFFFFFFFF)};
    YColorArea* m_area = nullptr;
    YCheckBoxGroup m_modeGroup;
    std::vector<YTracker*> m_trackers;
    YEdit* m_hex = nullptr;
    YColorLabel* m_colorBox = nullptr;
    YColorLabel* m_previousBox = nullptr;
    YPresetManager m_presets;
};

// "coloreditor".
void RegisterColorEditor(YGUITypeRegistry& registry);
