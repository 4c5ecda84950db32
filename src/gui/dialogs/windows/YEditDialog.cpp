/*
 * Builds and runs the window for entering or viewing text, in one-line, multi-line and
 * line-with-information forms. The constructor lays out the whole dialog from its form and flags.
 * A modal run then ends with a modal value, and the texts are copied to the caller only for "Ok".
 * A modeless dialog instead passes its text to the accept handlers when it closes with "Ok". The
 * same one-line form also serves as the program's value entry dialog once its maker is installed.
 */
#include "gui/dialogs/windows/YEditDialog.h"

#include "core/YLockGuard.h"
#include "core/text/YCharacterFilter.h"
#include "gui/control/YControlButtons.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YEdit.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "gui/dialogs/windows/IconCaptions.h"
#include "gui/dialogs/windows/YForcedCursor.h"
#include "gui/dialogs/windows/YMessageBox.h"
#include "gui/dialogs/windows/YOwnerWindow.h"
#include "gui/window/YWindows.h"

namespace {

constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeyEscape = 27;
constexpr char16_t kMaskCharacter = u'#';

// Both the window manager and its back end have to exist before a system window can be created.
bool WindowSystemRuns() { return GetWindows() && GetWindows()->GetBackEnd(); }

// The dialog's own change notification follows its editor's.
void ForwardChanges(YEdit& editor, YControl& dialog) {
    // The callback holds the dialog by reference, which cannot show whether the dialog still
    // exists; the weak token can, and an expired one drops the notification.
    const std::weak_ptr<char> alive = dialog.GetAliveToken();
    editor.GetNotifyEvent(YControl::kOnChange).Add([&dialog, alive](YControl&) {
        if (!alive.expired()) dialog.PostChange();
    });
}

// Adds the editor to the stack itself, so the order of calls sets the order on screen.
YEdit* MakeMultiLineEditor(YControl& dialog, YLayout& stack, const YString& text, const YCharacterFilter* filter) {
    auto* editor = new YEdit(&dialog, YString("Editor"), text, false);
    editor->SetMultiLine(true);
    editor->SetWrapLines(true);
    editor->layoutRatioY = 100;
    editor->minClientSize = {200, 200};
    editor->layoutBorderX = editor->layoutBorderY = 5;
    editor->SetFilter(filter);
    stack.AddChild(editor);
    return editor;
}

} // namespace

// The window belongs to the owner window found for parent, not to parent itself, which is used
// again only at the end to place the dialog.
YEditDialog::YEditDialog(YControl* parent, const YString& name, const YString& caption, const YString& text,
                         bool withCancel, const YCharacterFilter* filter, bool masked, YEditDialogForm form,
                         bool readOnly)
    : YControl(WindowTag{}, OwnerWindowOf(parent), name) {
    // From here on filter is never null, so each SetFilter call below gets a real filter.
    if (!filter) filter = &kAnyCharacterFilter;
    SetCaption(caption);
    if (readOnly) {
        int32_t width = 0, height = 0;
        GetWorkAreaSize(width, height);
        // A viewer is at least a quarter of the work area wide, for example 480 on a width of
        // 1920. The editing forms leave this out and do not save their window size.
        minClientSize.width = width / 4;
    } else {
        saveWindowSize = false;
    }
    saveSubControlState = false;
    // Kept as a member because MakeSystemWindow needs it again after construction.
    m_withCaptionBar = !caption.IsEmpty();
    if (!m_withCaptionBar) SetCaptionType(0);

    auto* buttonRow = new YSideLayout(this, YSideLayout::kBottom);
    new YPlacementLayout(this, 0, 0, 0, 8);

    // An empty container with no minimum size and no tab stop, placed after the editors in the
    // stacked forms.
    m_extension = new YControl(this, YString("container"));
    m_extension->tabStop = false;
    m_extension->layoutRatioY = 0;
    m_extension->minClientSize = {0, 0};
    if (form == YEditDialogForm::OneLine) {
        m_editor = new YEdit(this, YString("Editor"), text, false);
        m_editor->layoutBorderX = m_editor->layoutBorderY = 5;
        m_editor->SetFilter(filter);
        ForwardChanges(*m_editor, *this);
        SetClientControl(m_editor->OpenOnScreenKeyboard(this));
        (new YSideLayout(this, YSideLayout::kBottom))->AddChild(m_extension);
        (new YSideLayout(this, YSideLayout::kTop))->AddChild(m_editor);
    } else {
        auto* stack = new YStackLayout(this, YStackLayout::kVertical);
        if (form == YEditDialogForm::LineWithInfo) {
            m_editor = new YEdit(this, YString("Editor"), text, false);
            m_editor->minClientSize = {20, 20};
            m_editor->layoutRatioY = 0;
            m_editor->layoutBorderX = m_editor->layoutBorderY = 5;
            stack->AddChild(m_editor);
            // Starts empty because the constructor receives only the main text;
            // RunEditDialogWithInfo fills in the label and contents before the run.
            m_secondEditor = MakeMultiLineEditor(*this, *stack, YString(), filter);
            ForwardChanges(*m_secondEditor, *this);
        } else {
            m_editor = MakeMultiLineEditor(*this, *stack, text, filter);
        }
        ForwardChanges(*m_editor, *this);
        if (!readOnly) {
            m_editor->SetFilter(filter);
            // There may be no on-screen keyboard, in which case the stack simply gets no row for
            // it.
            if (YControl* keyboard = m_editor->OpenOnScreenKeyboard(this)) {
                keyboard->layoutRatioY = 0;
                stack->AddChild(keyboard);
            }
        }
        stack->AddChild(m_extension);
    }
    // A viewer only blocks editing. An editor starts with everything selected, the end being the
    // largest int32_t instead of the text's length, so that typing replaces the old text.
    if (readOnly)
        m_editor->SetReadOnly(true);
    else
        m_editor->SetSelection(0, 0x7fffffff);
    // Only the main editor is masked; an information field stays readable.
    if (masked) m_editor->SetMaskCharacter(kMaskCharacter);

    m_ok = MakeButton(this, YString("Ok"), CaptionWithIcon("Ok", kStdIconOk));
    // This value is what ends the run and what RunModal and OnClosed compare with, so the button
    // and those checks belong together.
    m_ok->modalValue = kModalOk;
    m_ok->minClientSize.height = 24;
    m_ok->tabStop = true;
    RegisterDefaultButton(*this, *m_ok);
    buttonRow->AddChild(m_ok);
    if (withCancel) {
        m_cancel = MakeButton(this, YString("Cancel"), CaptionWithIcon("Cancel", kStdIconCancel));
        m_cancel->modalValue = kModalCancel;
        m_cancel->minClientSize.height = 24;
        m_cancel->tabStop = true;
        buttonRow->AddChild(m_cancel);
    }
    m_editor->tabStop = true;
    m_editor->SetFocus();
    // Leads to the accept handlers on closing; capturing this suffices because the event is the
    // dialog's own.
    GetNotifyEvent(kOnClose).Add([this](YControl&) { OnClosed(); });
    // Pops up at the mouse only for an ordinary control as parent, not for a root or top-level
    // window.
    if (parent && !parent->IsRoot() && !parent->IsTopLevel()) PopupAtMouse(parent, 1);
    MakeSystemWindow();
}

// An OnClosed that runs from here on finds no handlers and returns.
YEditDialog::~YEditDialog() { m_accept.clear(); }

YString YEditDialog::GetEntryText() const { return m_editor->GetText(); }

void YEditDialog::SetEntryText(const YString& text) { m_editor->SetText(text); }

// Matters only for a dialog without a caption. It can be called repeatedly, since an existing
// window is kept, and the constructor and both ways of showing the dialog do so. A dialog built
// before the window system ran thus gets its window when shown.
void YEditDialog::MakeSystemWindow() {
    if (m_withCaptionBar) return;
    if (!HasSystemWindow() && WindowSystemRuns()) CreateWindow(GetCaption(), GetSize());
    // Checked after the creation, so that a window which came up with a caption type loses it
    // again.
    if (GetCaptionType() != 0) SetCaptionType(0);
}

int32_t YEditDialog::ExecuteModal() {
    MakeSystemWindow();
    return YControl::ExecuteModal();
}

void YEditDialog::ShowModeless() {
    MakeSystemWindow();
    YControl::ShowModeless();
}

// Modeless and modal dialogs treat keys separately. Without a modal run, Enter accepts only from a
// one-line editor and Escape cancels only if closeOnEscape is set; other keys go on to the base
// class.
int32_t YEditDialog::OnMessage(YControlMessage& message) {
    if (message.type == YControlMessage::kKeyDown && !IsRunningModal() && IsOpen()) {
        // A modeless dialog has no run for Enter and Escape to end: they close it.
        if (message.key == kKeyEnter && !m_editor->IsMultiLine()) {
            EndModal(kModalOk);
            return 1;
        }
        if (message.key == kKeyEscape && closeOnEscape) {
            EndModal(kModalCancel);
            return 1;
        }
    }
    // Enter presses the focused button, else "Ok" (a multi-line editor keeps Enter for itself).
    if (message.type == YControlMessage::kKeyDown && message.key == kKeyEnter && IsRunningModal()) {
        // The null test on m_cancel is needed: in a dialog without "Cancel" and with no focused
        // control, two null pointers would compare equal and the next line would use one.
        YControl* pressed = m_cancel && GetFocusedControl() == m_cancel ? m_cancel : m_ok;
        EndModal(pressed->modalValue);
        return 1;
    }
    return YControl::OnMessage(message);
}

// Runs for each closing, but only "Ok" hands the text on.
void YEditDialog::OnClosed() {
    if (GetModalResult() != kModalOk || m_accept.empty()) return;
    YEditAcceptArgs args;
    args.sender = this;
    // Copied into the local args, so that later handlers still have the text if an earlier one
    // deletes the dialog.
    args.text = m_editor->GetText();
    // A handler may delete the dialog: the handlers are taken before the first runs. A failing
    // handler keeps neither the others from the text nor the dialog from closing.
    const std::vector<AcceptHandler> handlers = m_accept;
    // The loop uses only locals, and nothing after it may touch a member, because the dialog can
    // be gone by then.
    for (const AcceptHandler& handler : handlers)
        RunGuarded(YString("YEvent::ExecuteImmediately"), [&] { handler(args); });
}

namespace {

// Runs a modal dialog; on "Ok" the texts are read back.
bool RunModal(YEditDialog& dialog, YString& text, YString* infoText) {
    // Lives until the function returns, so it covers the whole modal run.
    YForcedCursorGuard cursor(&dialog);
    if (ExecuteDialog(dialog) != YControl::kModalOk) return false;
    text = dialog.GetEditor()->GetText();
    if (infoText && dialog.GetSecondEditor()) *infoText = dialog.GetSecondEditor()->GetText();
    return true;
}

} // namespace

bool RunEditDialog(YControl* parent, const YString& caption, YString& text, bool withCancel,
                   const YCharacterFilter* filter, bool masked) {
    YEditDialog dialog(parent, YString("EditDialog"), caption, text, withCancel, filter, masked,
                       YEditDialogForm::OneLine, false);
    return RunModal(dialog, text, nullptr);
}

bool RunMultiLineEditDialog(YControl* parent, const YString& caption, YString& text, bool withCancel,
                            const YCharacterFilter* filter, bool masked) {
    YEditDialog dialog(parent, YString("EditDialogMultiLine"), caption, text, withCancel, filter, masked,
                       YEditDialogForm::MultiLine, false);
    return RunModal(dialog, text, nullptr);
}

bool RunEditDialogWithInfo(YControl* parent, const YString& caption, YString& text, const YString& infoLabel,
                           YString& infoText, bool withCancel, const YCharacterFilter* filter, bool masked) {
    YEditDialog dialog(parent, YString("EditDialogWithInfo"), caption, text, withCancel, filter, masked,
                       YEditDialogForm::LineWithInfo, false);
    // The second editor exists because the form is LineWithInfo; label and contents must be set
    // before the run starts.
    dialog.GetSecondEditor()->SetCaption(infoLabel, 1);
    dialog.GetSecondEditor()->SetText(infoText);
    return RunModal(dialog, text, &infoText);
}

void RunReadOnlyTextDialog(YControl* parent, const YString& caption, const YString& text) {
    YEditDialog dialog(parent, YString("EditDialogMultiLine"), caption, text, false, nullptr, false,
                       YEditDialogForm::MultiLine, true);
    // RunModal needs a place for the text it reads back, which is dropped here because a viewer
    // changes nothing.
    YString ignored;
    RunModal(dialog, ignored, nullptr);
}

// The caller owns the dialog, and dropping the returned pointer destroys it together with its
// handler.
std::unique_ptr<YEditDialog> ShowEditDialogModeless(YControl* parent, const YString& caption, const YString& text,
                                                    YEditDialog::AcceptHandler handler, bool withCancel,
                                                    const YCharacterFilter* filter, bool masked) {
    auto dialog = std::make_unique<YEditDialog>(parent, YString("EditDialog"), caption, text, withCancel, filter,
                                                masked, YEditDialogForm::OneLine, false);
    // Added before the dialog is shown, so no closing can come too early for it. An empty handler
    // is left out.
    if (handler) dialog->AddAcceptHandler(std::move(handler));
    dialog->ShowModeless();
    return dialog;
}

void InstallValueEntryDialog() {
    // The maker only builds the dialog and returns it to its caller unshown.
    SetValueEntryMaker([](const YValueEntryRequest& request) -> std::unique_ptr<YControl> {
        auto dialog = std::make_unique<YEditDialog>(request.parent, request.name, request.caption, request.text, true,
                                                    request.filter, false, YEditDialogForm::OneLine, false);
        // The handler can run long after this request is gone, so it captures copies of the parent
        // pointer, its alive token and the accept function.
        YControl* parent = request.parent;
        const std::weak_ptr<char> parentAlive = parent ? parent->GetAliveToken() : std::weak_ptr<char>();
        auto accept = request.accept;
        dialog->AddAcceptHandler([accept, parent, parentAlive](const YEditAcceptArgs& args) {
            if (!accept) return;
            YString error;
            // True means the value was taken. Otherwise accept has had the chance to fill error,
            // which is shown in an error box after the entry dialog was closed.
            if (accept(args.text, error)) return;
            // If the parent was destroyed in the meantime, the box opens without one; the empty
            // caption shows as "Error".
            ShowErrorMessage(parentAlive.expired() ? nullptr : parent, error, YString());
        });
        return dialog;
    });
}
