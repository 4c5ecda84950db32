#pragma once

// The interface through which a preset manager reaches the object whose settings it stores.

#include "core/text/YString.h"
#include "system/events/YEvent.h"

#include <cstdint>

class YControl;
class YXMLItem;

class YPresetTarget : public YEventTarget {
public:
    ~YPresetTarget() override = default;

    // True when captions are built from a preset's content: callers expand compressed presets first.
    virtual bool CaptionNeedsContent();
    // The caption under which the preset is listed; false when it has none (no "name").
    virtual bool GetPresetCaption(YXMLItem& preset, YString& caption, YControl* parentWindow);
    // Writes the settings into the preset. The base asks for name and information unless quiet;
    // false when the user declines.
    virtual bool SavePreset(YXMLItem& preset, int32_t index, YControl* parentWindow, bool quiet,
                            const YString& name);
    // Reads the settings back; true on success.
    virtual bool LoadPreset(YXMLItem& preset, YControl* parentWindow);
    // Gives the target random settings of its own kind, after the randomizer loaded a preset.
    virtual void RandomizePreset();
};
