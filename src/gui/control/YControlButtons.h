#pragma once

#include "core/text/YString.h"
#include "gui/control/Forward.h"

#include <functional>

// The makers of the buttons and labels that the control base puts into windows (dialog rows,
// labels of controls); the button and label classes install theirs. Without one the base makes a
// plain control of style element "button" or "static" that shows the caption's text.
using YButtonMaker =
    std::function<YControl*(YControl* parent, const YString& name, const YSharedText& caption)>;
using YLabelMaker = YButtonMaker;
void SetButtonMaker(YButtonMaker maker);
void SetLabelMaker(YLabelMaker maker);
const YButtonMaker& GetButtonMaker();
const YLabelMaker& GetLabelMaker();
YControl* MakeButton(YControl* parent, const YString& name, const YSharedText& caption);
YControl* MakeLabel(YControl* parent, const YString& name, const YSharedText& caption);

// Standard icons of the dialog buttons.
constexpr int32_t kStdIconClose = 26;
constexpr int32_t kStdIconOk = 45;
constexpr int32_t kStdIconCancel = 46;
// The text alignment of the label made for a control.
constexpr int32_t kLabelTextAlignment = 25;

// Whether a caption shows anything (an icon, a bitmap, markup or a non-empty text): such a caption
// replaces a button's own.
bool CaptionShowsSomething(const YSharedText& caption);
