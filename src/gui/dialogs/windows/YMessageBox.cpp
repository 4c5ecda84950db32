/*
 * Builds and runs modal message boxes and turns dialog requests into them. A request goes from the
 * presenter through a button list to the box, whose modal value comes back and is mapped to a
 * button number counted from 1, with 0 for no answer; edit requests branch off to the editor
 * dialogs instead. Dialog windows share one run function, which fits an existing native window to
 * its layout, calls the run hook if one is set and starts the modal run.
 */
#include "gui/dialogs/windows/YMessageBox.h"

#include "gui/control/YCaptionControl.h"
#include "gui/control/YControlButtons.h"
#include "gui/control/YStyleBase.h"
#include "gui/control/YWindowPainter.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YButton.h"
#include "gui/dialogs/windows/YCaptionFlags.h"
#include "gui/dialogs/windows/YEditDialog.h"
#include "gui/dialogs/windows/YForcedCursor.h"
#include "gui/dialogs/windows/YHelpWindows.h"
#include "gui/dialogs/windows/YOwnerWindow.h"
#include "gui/dialogs/windows/docs/YDocumentationGenerator.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindowGeometry.h"
#include "gui/window/YWindows.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int32_t kKeyReturn = 13;
constexpr int32_t kMaxMessageWidth = 800;
constexpr int32_t kMinMessageWidth = 150;

YDialogRunHook& RunHook() {
    static YDialogRunHook hook;
    return hook;
}

// Text can be measured before the control has a window painter: a drawer over a bitmap, with the
// control's own style and paint state, then takes its place.
std::unique_ptr<YDrawer> MeasuringDrawer(YControl& control) {
    if (YWindowPainter* painter = control.GetWindowPainter()) return painter->CreateDrawer(control);
    return std::make_unique<YControlDrawerToYBitmap>(nullptr, &control, control.GetPaintState(),
                                                     dynamic_cast<YDrawerStyle*>(&control.GetStyle()), false, 0);
}

YSharedText ButtonCaption(const YString& text, int32_t icon) {
    YSharedText caption;
    if (icon >= 0)
        MakeSharedTextWithIcon(caption, text, icon, 0);
    else
        caption = YSharedText(text, kOneLineCentred);
    return caption;
}

} // namespace

void MakeSharedStdBitmapText(YSharedText& out, int32_t bitmapIndex, uint8_t placement) {
    out = YSharedText();
    YText& text = out.Edit();
    text.iconKind = YText::kIconStdBitmap;
    text.iconIndex = bitmapIndex;
    text.icon = nullptr;
    text.hasIcon = true;
    text.flags |= 2;
    text.iconAlignment = placement;
}

YMessageBox::YMessageBox(YControl* parent, const YString& caption, const YSharedText& message,
                         const YSharedText& image, int32_t count, int32_t defaultIndex)
    : YControl(WindowTag{}, OwnerWindowOf(parent), YString()) {
    SetCaption(caption);
    // Clamped to the fixed button array: a count of 0 gives one button, 12 gives 8.
    m_count = std::clamp(count, 1, kMaxButtons);

    // The box keeps its own copy of the message: the caller's text keeps its flags and font.
    YSharedText shown = message;
    YText& text = shown.Edit();
    text.fontIndex = 0;
    // A one-line message would not wrap, so the shown copy changes to broken lines; other
    // alignments stay as the caller set them.
    if (text.alignmentFlags == kOneLineCentred) text.alignmentFlags = kBrokenCentred;

    YStyleBase& style = GetStyle();
    const double scale = style.GetScaleFactor();
    {
        std::unique_ptr<YDrawer> drawer = MeasuringDrawer(*this);
        int32_t width = 0, height = 0;
        // Measured from the caller's message, not from the shown copy, so a one-line message
        // reports its full unbroken width. At scale 1.5 the limit is 800 * 1.5 = 1200: a text 2000
        // wide asks for 1200, one 60 wide asks for 60 and is raised to the minimum of 150 further
        // down.
        YSharedText measured = message;
        measured.Edit().GetSize(this, *drawer, width, height);
        m_requestedWidth = std::min(width, static_cast<int32_t>(std::lround(kMaxMessageWidth * scale)));
    }

    resizableX = false;
    resizableY = false;
    captionButtons = 0;
    autoSaveState = false;
    enableSaveState = false;

    m_image = new YCaptionControl(this, YString("Image"), image);
    m_image->tabStop = false;
    m_image->SetControlType(kStatic);

    m_message = new YCaptionControl(this, YString("Info"), shown);
    m_message->tabStop = false;
    m_message->SetControlType(kStatic);
    m_message->layoutRatioX = 100;
    m_message->layoutRatioY = 100;
    m_message->layoutBorderX = 10;
    m_message->layoutBorderY = 10;
    m_message->minClientSize.width = std::max(kMinMessageWidth, m_requestedWidth);
    m_message->plastic = true;
    m_message->plasticAdaptSize = true;
    // The message wraps to the width it is given: its one-line width is no minimum, or a long
    // message would widen the box past the screen.
    m_message->sizeFlags = YCaptionControl::kAutoHeight;
    SetClientControl(m_message);

    auto* buttonRow = new YSideLayout(this, YSideLayout::kBottom);
    for (int32_t i = 0; i < m_count; ++i) {
        YString name("Button");
        name.Append(YString::FromInteger(i));
        YControl* button = MakeButton(this, name, YSharedText(YString(), kOneLineCentred));
        // Provisional: a caller that needs to tell the buttons apart sets captions and modal
        // values after construction, as RunMessageBox does.
        button->modalValue = kModalOk;
        button->minClientSize.height = 24;
        button->tabStop = true;
        m_buttons[size_t(i)] = button;
        buttonRow->AddChild(button);
    }
    // An index outside the row, such as -1, leaves the box without a registered default button and
    // without a focus set here.
    if (defaultIndex >= 0 && defaultIndex < m_count) {
        RegisterDefaultButton(*this, *m_buttons[size_t(defaultIndex)]);
        m_buttons[size_t(defaultIndex)]->SetFocus();
    }
    m_extensionRow = new YSideLayout(this, YSideLayout::kBottom);
    auto* imageColumn = new YSideLayout(this, YSideLayout::kLeft);
    imageColumn->AddChild(m_image);
}

int32_t YMessageBox::OnMessage(YControlMessage& message) {
    // Enter presses the focused button, else the default one.
    if (message.type == YControlMessage::kKeyDown && message.key == kKeyReturn && IsRunningModal()) {
        YControl* pressed = nullptr;
        for (int32_t i = 0; i < m_count; ++i)
            if (m_buttons[size_t(i)] == GetFocusedControl()) pressed = m_buttons[size_t(i)];
        if (!pressed) pressed = GetDefaultButton();
        // A button with modal value 0 does not end the run, and the key goes on to the base class.
        // With "Yes" as default and the focus on "No", Enter ends the run with the value of "No".
        if (pressed && pressed->modalValue != 0) {
            EndModal(pressed->modalValue);
            return 1;
        }
    }
    return YControl::OnMessage(message);
}

void SetDialogRunHook(YDialogRunHook hook) { RunHook() = std::move(hook); }

namespace {

// A window made before its controls (the information viewer makes its native window at 1 x 1)
// gets the size its layout asks for, so that nothing of it lies outside the native window.
void FitNativeWindow(YControl& window) {
    YWindows* windows = GetWindows();
    YWin32WindowSystem* backEnd = windows ? windows->GetBackEnd() : nullptr;
    if (!backEnd || !window.HasSystemWindow()) return;
    // The layout runs first, because the size read below has to be the one it asks for.
    window.LayoutWindow();
    YWindowRect rect;
    backEnd->GetWindowRectangle(rect, &window);
    const YSize size = window.GetSize();
    // The edges are inclusive, hence the + 1: left 100 and right 499 are 400 wide. A window large
    // enough in both directions is left alone; if either one is too small, both are set to the
    // layout's size.
    if (rect.right - rect.left + 1 >= size.width && rect.bottom - rect.top + 1 >= size.height) return;
    rect.right = rect.left + size.width - 1;
    rect.bottom = rect.top + size.height - 1;
    backEnd->SetWindowRectangle(&window, rect);
}

} // namespace

int32_t ExecuteDialog(YControl& window) {
    FitNativeWindow(window);
    if (const YDialogRunHook& hook = RunHook()) {
        // The native window is made before the hook is called, so the hook can work on a real
        // window.
        window.CreateWindow(window.GetCaption(), window.GetSize());
        hook(window);
    }
    return window.ExecuteModal();
}

int32_t RunMessageBox(YControl* parent, const YString& caption, const YString& message, int32_t image,
                      const std::vector<YMessageBoxButton>& buttons, int32_t defaultIndex, bool closeOnEscape) {
    YSharedText imageText;
    MakeSharedStdBitmapText(imageText, image, 0);
    // Messages are markup: callers escape the names and texts they take from outside.
    // A line feed in a message breaks the line, as its callers write paragraphs with "\n\n".
    YString withBreaks;
    // Carriage returns are dropped, so a line end of "\r\n" gives one break and not two, while
    // "\n\n" gives two and so an empty line.
    for (int32_t i = 0; i < message.GetLength(); ++i) {
        const char16_t c = message.GetAt(i);
        if (c == u'\n')
            withBreaks.Append(YString("<br>"));
        else if (c != u'\r')
            withBreaks.Append(c);
    }
    YSharedText messageText;
    YText& shownMessage = messageText.Edit();
    shownMessage.SetMarkup(withBreaks);
    // With this alignment the box measures the text as one line and then shows its own copy with
    // broken lines, so its width is the natural one up to the limit.
    shownMessage.alignmentFlags = kOneLineCentred;
    YMessageBox box(parent, caption, messageText, imageText, static_cast<int32_t>(buttons.size()), defaultIndex);
    YForcedCursorGuard cursor(&box);
    for (int32_t i = 0; i < box.GetButtonCount(); ++i) {
        auto* button = box.GetButton(i);
        const YMessageBoxButton& wanted = buttons[size_t(i)];
        const YSharedText captionText = ButtonCaption(wanted.caption, wanted.icon);
        if (auto* captioned = dynamic_cast<YCaptionControl*>(button))
            captioned->SetCaption(captionText);
        else
            button->SetCaption(wanted.caption);
        button->modalValue = wanted.modalValue;
    }
    box.closeOnEscape = closeOnEscape;
    return ExecuteDialog(box);
}

int32_t ShowQuestionWithCancel(YControl* parent, const YString& message, int32_t defaultAnswer,
                               const YString& caption) {
    static constexpr int32_t kAnswerToButton[] = {1, 0, 2};
    // The answer codes are not in button order: 0 for "No" becomes index 1 and 1 for "Yes" becomes
    // index 0. Other values pass unchanged, so 3 or -1 matches none of the three buttons and the
    // box focuses none of them.
    const int32_t defaultIndex = defaultAnswer >= 0 && defaultAnswer <= 2 ? kAnswerToButton[defaultAnswer] : defaultAnswer;
    return RunMessageBox(parent, caption.IsEmpty() ? YString("Question") : caption, message, kStdBitmapQuestion,
                         {{YString("Yes"), kStdIconOk, YControl::kModalYes},
                          {YString("No"), kStdIconCancel, YControl::kModalNo},
                          {YString("Cancel"), kStdIconCancel, YControl::kModalCancel}},
                         defaultIndex, true);
}

namespace {

bool WindowsRun() {
    YWindows* windows = GetWindows();
    return windows && windows->GetBackEnd();
}

// The request's button index (from 1) for a modal value, through the values the buttons carried.
int32_t ButtonForValue(const std::vector<YMessageBoxButton>& buttons, int32_t value) {
    // The first match wins, so the values in one list have to differ. For "Yes", "No", "Cancel"
    // the value of "No" gives 2; a value that no button carries gives 0.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].modalValue == value) return static_cast<int32_t>(i) + 1;
    return 0;
}

// The edit kinds as editor dialogs: button 1 with the texts on "Ok", 0 otherwise.
YDialogAnswer PresentEditDialog(const YDialogRequest& request) {
    YDialogAnswer answer;
    // The run functions write through references, so they get copies: the request stays as it was,
    // and a cancelled edit returns an answer whose texts were not filled.
    YString text = request.text, info = request.info;
    bool ok = false;
    switch (request.kind) {
    case YDialogKind::Edit:
        ok = RunEditDialog(request.parent, request.caption, text, request.withCancel, request.filter, request.masked);
        break;
    case YDialogKind::EditWithInfo:
        ok = RunEditDialogWithInfo(request.parent, request.caption, text, request.infoCaption, info,
                                   request.withCancel, request.filter, request.masked);
        break;
    case YDialogKind::MultiLineEdit:
        ok = RunMultiLineEditDialog(request.parent, request.caption, text, request.withCancel, request.filter,
                                    request.masked);
        break;
    default:
        // A kind without a case of its own lands here, and the answer is button 1 however the text
        // window was closed.
        RunReadOnlyTextDialog(request.parent, request.caption, request.text);
        answer.button = 1;
        return answer;
    }
    if (!ok) return answer;
    answer.button = 1;
    answer.text = text;
    answer.info = info;
    return answer;
}

} // namespace

YDialogAnswer YWindowDialogPresenter::Present(const YDialogRequest& request) {
    static YHeadlessDialogPresenter quiet;
    YDialogPresenter& fallback = m_fallback ? *m_fallback : quiet;
    if (!WindowsRun()) return fallback.Present(request);
    std::vector<YMessageBoxButton> buttons;
    int32_t image = kStdBitmapQuestion;
    bool closeOnEscape = true;
    int32_t defaultIndex = request.focusedButton;
    // This switch fixes the picture, the buttons and whether Escape closes the box; a second one
    // after the run translates the modal value back. A new message-box kind needs a case here, or
    // it is taken for an edit request.
    switch (request.kind) {
    case YDialogKind::Error:
        image = kStdBitmapExclamation;
        buttons = {{YString("Close"), kStdIconClose, YControl::kModalOk}};
        defaultIndex = 0;
        break;
    case YDialogKind::Information:
        image = kStdBitmapNotice;
        buttons = {{YString("Close"), kStdIconClose, YControl::kModalOk}};
        defaultIndex = 0;
        break;
    case YDialogKind::InformationOk:
        image = kStdBitmapNotice;
        buttons = {{YString("Ok"), kStdIconOk, YControl::kModalOk}};
        defaultIndex = 0;
        break;
    case YDialogKind::Question:
        buttons = {{YString("Yes"), kStdIconOk, YControl::kModalYes}, {YString("No"), kStdIconCancel, YControl::kModalNo}};
        // No button here stands for cancelling, so Escape is kept from closing the box.
        closeOnEscape = false;
        break;
    case YDialogKind::QuestionYesNoIgnore:
        buttons = {{YString("Yes"), kStdIconOk, YControl::kModalYes},
                   {YString("No"), kStdIconCancel, YControl::kModalNo},
                   {YString("Ignore"), kStdIconHelp, YControl::kModalOk}};
        closeOnEscape = false;
        break;
    case YDialogKind::QuestionYesNoCancel:
        buttons = {{YString("Yes"), kStdIconOk, YControl::kModalYes},
                   {YString("No"), kStdIconCancel, YControl::kModalNo},
                   {YString("Cancel"), kStdIconCancel, YControl::kModalCancel}};
        break;
    case YDialogKind::QuestionButtons:
        // Takes at most the first three captions, without icons. The modal value is the index plus
        // 1, so the third button ends the run with 3, which is already the answer's number.
        for (size_t i = 0; i < request.buttons.size() && i < 3; ++i)
            buttons.push_back({request.buttons[i], -1, static_cast<int32_t>(i) + 1});
        break;
    default: return PresentEditDialog(request);
    }
    const int32_t value =
        RunMessageBox(request.parent, request.caption, request.message, image, buttons, defaultIndex, closeOnEscape);
    YDialogAnswer answer;
    switch (request.kind) {
    case YDialogKind::Error:
    case YDialogKind::Information:
    case YDialogKind::InformationOk: answer.button = value == YControl::kModalOk ? 1 : 0; break;
    case YDialogKind::QuestionButtons: answer.button = value >= 1 && value <= 3 ? value : 0; break;
    default: answer.button = ButtonForValue(buttons, value); break;
    }
    return answer;
}

void InstallWindowDialogPresenter() {
    // Static because only its address is handed over: the presenter has to outlive this call.
    static YWindowDialogPresenter presenter;
    SetDialogPresenter(&presenter);
    InstallValueEntryDialog();
    InstallDocumentationGenerator();
    // F1 shows the context help in the help window; "Display in web browser" writes the window's
    // page and opens it.
    SetHelpPresenter([](YControl& control, const YString& text) {
        YSharedText help;
        help.Edit().SetMarkup(text);
        // The control may be destroyed while the help window runs. The token is taken before the
        // run and tested after it, so the page is written only for a control that still exists.
        const std::weak_ptr<char> alive = control.GetAliveToken();
        if (ShowHelpWindow(&control, help, YString("Help"), true) && !alive.expired())
            ShowDocumentationInBrowser(control.GetWindow() ? *control.GetWindow() : control);
    });
}
