/*
 * Runs two modal text windows built on the same information viewer and turns the modal value of
 * each run into a bool. Both build the viewer on the stack, suspend the forced cursor while it
 * exists, restyle its text, set its minimum size and hand it to the shared dialog run.
 */
#include "gui/dialogs/windows/YHelpWindows.h"

#include "gui/control/YCaptionControl.h"
#include "gui/control/YControl.h"
#include "gui/control/YControlButtons.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YInformationViewer.h"
#include "gui/dialogs/windows/YForcedCursor.h"
#include "gui/dialogs/windows/YMessageBox.h"

namespace {
constexpr uint8_t kCaptionButtonsWithoutHelp = 23;

// The viewer's text is painted as a static text of the window, in the style's text colours.
void ShowTextAsStatic(YInformationViewer& window) {
    if (YTextViewer* viewer = window.GetViewer())
        if (YControl* text = viewer->GetTextControl()) text->SetControlType(YControl::kStatic);
}
} // namespace

bool ShowHelpWindow(YControl* parent, const YSharedText& helpText, const YString& caption, bool fullCaptionButtons) {
    const YSharedText first, second;
    YInformationViewer window(parent, YString("help"), helpText, caption, false, first, second);
    // Declared after the window, so it is destroyed first and the cursor comes back while the
    // window still exists.
    YForcedCursorGuard cursor(&window);
    ShowTextAsStatic(window);
    window.minClientSize.width = 400;
    window.autoSaveState = false;
    if (fullCaptionButtons) window.captionButtons = kCaptionButtonsWithoutHelp;
    YControl* generate = MakeButton(&window, YString("Generate"), YSharedText("Display in web browser", 24));
    // The return statement compares the run's result with this value, so a run that ends with
    // another one gives false.
    generate->modalValue = YControl::kModalYes;
    generate->SetHelpText(YString(
        "<name>Display in web browser</name> button generates the documentation as an HTML page and opens it in "
        "your web browser. That way it may be easier for you to read and you can browse it offline without having "
        "the software open, on your mobile device for instance."));
    if (!window.GetLayouts().empty()) window.GetLayouts().front()->InsertChild(0, generate);
    // The button joined the layout after the viewer was built, so the window is laid out again to
    // give it a place.
    window.Relayout();
    return ExecuteDialog(window) == YControl::kModalYes;
}

bool ShowTextWindow(YControl* parent, const YSharedText& text, const YString& caption, bool withDialogButtons,
                    const YSharedText& firstButton, const YSharedText& secondButton) {
    YInformationViewer window(parent, YString("help"), text, caption, withDialogButtons, firstButton, secondButton);
    YForcedCursorGuard cursor(&window);
    ShowTextAsStatic(window);
    window.minClientSize = {500, 250};
    window.autoSaveState = false;
    return ExecuteDialog(window) == YControl::kModalOk;
}
