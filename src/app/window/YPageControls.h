#pragma once

// Small builders shared by the main window's pages: captions, buttons, spacers and rows made the
// way every page makes them.

#include "core/text/YString.h"
#include "gui/control/YControl.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YStatic.h"

#include <cstdint>
#include <functional>

class YSideLayout;

namespace pages {

// Captions of the pages are single-line shared texts.
constexpr int kCaptionFlags = 24;
constexpr int kTabCaptionFlags = 25;
// The style's font numbers of the pages: "normal", "large1" and "large2".
constexpr int32_t kFontNormal = 0;
constexpr int32_t kFontLarge1 = 4;
constexpr int32_t kFontLarge2 = 5;

YSharedText Caption(const YString& text);
// A caption for a button made earlier: centred both ways, as a button shows the caption it is made
// with.
YSharedText ButtonCaption(const YString& text);
// A button with its help text and click handler.
YButton* AddButton(YControl* parent, const YString& name, const YString& caption, const YString& help,
                   std::function<void(YControl&)> click);
// A check box bound to the byte, with its help text and change handler (may be empty).
YCheckBox* AddCheckBox(YControl* parent, const YString& name, const YString& caption, int8_t& state,
                       const YString& help, std::function<void(YControl&)> change);
// A static text; takesWidth as the static text's width flag.
YStatic* AddStatic(YControl* parent, const YString& caption, bool takesWidth);
// An empty 8 x 8 control that separates groups in a column.
YControl* AddSpacer(YControl* parent);
// A new strip at the side of the control's remaining area, holding the controls side by side.
YSideLayout* AddRow(YControl* parent, int32_t side, std::initializer_list<YControl*> controls);
// The row index a control of a list row carries; read back by the handler from the sender.
inline void SetRowIndex(YControl& control, int32_t index) { control.userValue = index; }
inline int32_t GetRowIndex(const YControl& control) { return static_cast<int32_t>(control.userValue); }

} // namespace pages
