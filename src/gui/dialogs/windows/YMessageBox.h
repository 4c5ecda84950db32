#pragma once

#include "core/text/YString.h"
#include "gui/control/YControl.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "gui/drawing/text/YText.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class YCaptionControl;
class YSideLayout;

// Standard bitmaps of the box images.
constexpr int32_t kStdBitmapNotice = 2;
constexpr int32_t kStdBitmapQuestion = 3;
constexpr int32_t kStdBitmapExclamation = 4;
// Standard icons of the box buttons besides those of the dialog rows.
constexpr int32_t kStdIconHelp = 30;

// A shared text that shows one standard bitmap.
void MakeSharedStdBitmapText(YSharedText& out, int32_t bitmapIndex, uint8_t placement);

// A small modal top-level window: an image at the left, the message, a row of up to 8 buttons
// along the bottom and an empty second row below the message that a caller may fill.
class YMessageBox : public YControl {
public:
    static constexpr int32_t kMaxButtons = 8;

    YMessageBox(YControl* parent, const YString& caption, const YSharedText& message, const YSharedText& image,
                int32_t count, int32_t defaultIndex);

    YCaptionControl* GetMessageStatic() const { return m_message; }
    YCaptionControl* GetImageStatic() const { return m_image; }
    YControl* GetButton(int32_t index) const { return index >= 0 && index < m_count ? m_buttons[size_t(index)] : nullptr; }
    int32_t GetButtonCount() const { return m_count; }
    YSideLayout* GetExtensionRow() const { return m_extensionRow; }
    // The width the box asks for its message: its natural width, at most 800 scaled units.
    int32_t GetRequestedWidth() const { return m_requestedWidth; }

    int32_t OnMessage(YControlMessage& message) override;

private:
    YCaptionControl* m_message = nullptr;
    YCaptionControl* m_image = nullptr;
    std::array<YControl*, kMaxButtons> m_buttons{};
    int32_t m_count = 0;
    YSideLayout* m_extensionRow = nullptr;
    int32_t m_requestedWidth = 0;
};

// One button of a box: caption text, standard icon, modal value.
struct YMessageBoxButton {
    YString caption;
    int32_t icon = -1;
    int32_t modalValue = YControl::kModalOk;
};

// Builds a box, runs it modally with the busy cursor suspended and destroys it: the modal value
// the run ended with (2 when no window could be made).
int32_t RunMessageBox(YControl* parent, const YString& caption, const YString& message, int32_t image,
                      const std::vector<YMessageBoxButton>& buttons, int32_t defaultIndex, bool closeOnEscape);

// "Yes", "No", "Cancel": the modal value (3, 4, 2; 0 when closed otherwise). defaultAnswer 0
// focuses "No", 1 "Yes", 2 "Cancel"; a larger value is a button index.
int32_t ShowQuestionWithCancel(YControl* parent, const YString& message, int32_t defaultAnswer,
                               const YString& caption);

// Called with each dialog window of this library after it is built and before its modal run; tests
// script their input here.
using YDialogRunHook = std::function<void(YControl& window)>;
void SetDialogRunHook(YDialogRunHook hook);
// Runs the hook (if any) and the window's modal run.
int32_t ExecuteDialog(YControl& window);

// Shows the message-box and edit-dialog requests as modal windows while a window system runs;
// without one it hands the request to the fallback presenter.
class YWindowDialogPresenter : public YDialogPresenter {
public:
    explicit YWindowDialogPresenter(YDialogPresenter* fallback = nullptr) : m_fallback(fallback) {}
    YDialogAnswer Present(const YDialogRequest& request) override;

private:
    YDialogPresenter* m_fallback;
};

// Makes the message-box and edit-dialog functions show windows from now on, the values' direct
// entry open its editor dialog, and F1 the help window (a window run calls it once).
void InstallWindowDialogPresenter();
