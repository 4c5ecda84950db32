#pragma once

#include "core/values/YColor.h"
#include "gui/control/YBinding.h"
#include "gui/controls/YButton.h"

#include <cstdint>

class YColorEditor;
class YGUITypeRegistry;

// A push button that shows a colour instead of a caption. The colour is its own or an outside
// variable bound to it, so that it can edit a colour in place.
class YColorSelectButton : public YButton {
public:
    static constexpr uint32_t kDefaultColor = 0xFFFFFFFF;

    YColorSelectButton(YControl* parent, const YString& name, const YBinding<YColor>& color);

    void LoadDescription(const YXMLItem& item) override;
    void GetContentSize(int32_t& width, int32_t& height) override;
    void PaintContent(YDrawer& drawer) override;
    bool SaveWindowState(YXMLItem& item) override;
    void LoadWindowState(const YXMLItem& item) override;

    YColor GetColor() const { return m_color.Get(); }
    // Stores the colour (marked as set) and repaints only when it changed; no notification.
    void SetColor(YColor color);

private:
    YBinding<YColor> m_color{YColor::FromArgb(kDefaultColor)};
};

// The colour button that opens "Select a color" on a click: a colour editor in a modal dialog
// that the button follows live, keeping the result on "Ok" and going back to the colour it had on
// anything else.
class YColorPickButton : public YColorSelectButton {
public:
    using YColorSelectButton::YColorSelectButton;
    void Click(YPoint point) override;
};

// "colorselectbutton": a colour button that opens the dialog.
void RegisterColorSelectButton(YGUITypeRegistry& registry);
