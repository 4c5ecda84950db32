#pragma once

// The colour schemes of a style: presets of its five main colours and its inversion and upper-case
// switches, one presets file per style ("StyleSettings_" and the style's letters and digits).

#include "presets/YPresetCaptionTarget.h"
#include "presets/YPresetManager.h"
#include "presets/target/YPresetTarget.h"

#include <cstdint>

class YBitmap;
class YStyle;

// The settings key of a style's index-th main colour (from 0): the style's own settings and its
// presets store the colours under the same keys.
YString MainColorKey(int32_t index);

class YStyleSettingsPresets : public YPresetManager, public YPresetTarget, public YPresetCaptionTarget {
public:
    YStyleSettingsPresets();
    ~YStyleSettingsPresets() override;

    // The type becomes "StyleSettings_" followed by the ASCII letters and digits of the name.
    void SetStyleName(const YString& name);
    // The index-th preset of the document (from 0, folders' presets included in document order),
    // expanded when stored compressed; throws "Preset hasn't been found." when there are fewer.
    void GetPresetByIndex(int32_t index, YXMLItem& out);
    // The preview strip of a preset: its five main colours side by side.
    void MakePreviewStrip(YXMLItem& preset, YBitmap& strip) const;

    bool CaptionNeedsContent() override { return true; }
    using YPresetTarget::GetPresetCaption;
    // The preset is listed by its preview strip; its name stays the caption's text.
    bool GetPresetCaption(YXMLItem& preset, YSharedText& caption, YControl* control) override;
    bool SavePreset(YXMLItem& preset, int32_t index, YControl* parentWindow, bool quiet,
                    const YString& name) override;
    bool LoadPreset(YXMLItem& preset, YControl* parentWindow) override;
    void RandomizePreset() override {}

    // The style whose settings the presets hold; not owned.
    YStyle* style = nullptr;
    int32_t previewWidth = 24;
    int32_t previewHeight = 24;
};
