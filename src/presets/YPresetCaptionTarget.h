#pragma once

// Preset targets whose presets are listed with captions of their own making.

class YControl;
class YSharedText;
class YXMLItem;

// A preset target that dresses the captions of its presets itself (a picture of the content, for
// example) where the presets menu and window list them. The caption arrives with the preset's name.
class YPresetCaptionTarget {
public:
    virtual ~YPresetCaptionTarget() = default;
    // False leaves the caption as it came.
    virtual bool GetPresetCaption(YXMLItem& preset, YSharedText& caption, YControl* control) = 0;
};
