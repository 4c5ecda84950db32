#pragma once

#include "core/text/YString.h"
#include "gui/control/Forward.h"
#include "gui/drawing/text/YText.h"

// The F1 help in a modal window named "help" with "Display in web browser" and "Close": true when
// the user asked for the page in the browser.
bool ShowHelpWindow(YControl* parent, const YSharedText& helpText, const YString& caption, bool fullCaptionButtons);

// A longer text (a collected list of errors) in a modal window named "help": true when the run
// ended with the first button ("Close" without dialog buttons).
bool ShowTextWindow(YControl* parent, const YSharedText& text, const YString& caption, bool withDialogButtons,
                    const YSharedText& firstButton, const YSharedText& secondButton);
