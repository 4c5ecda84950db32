#pragma once

#include "core/text/YString.h"
#include "gui/control/YControl.h"
#include "gui/values/controls/YValueEntry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class YCharacterFilter;
class YEdit;

// What the editor dialog shows: one line above an on-screen keyboard, one multi-line editor, or a
// line above a multi-line editor.
enum class YEditDialogForm : int32_t { OneLine = 0, MultiLine = 1, LineWithInfo = 2 };

// The argument of the accept event: the dialog and its editor's text.
struct YEditAcceptArgs {
    YControl* sender = nullptr;
    YString text;
};

// The window with one or two text editors that the edit dialogs run and that other dialogs derive
// from: "Ok" (and "Cancel"), an empty container for a caller's own controls, and an accept event
// fired when a modeless dialog is closed with "Ok". Also the window of the values' direct entry.
class YEditDialog : public YControl, public YValueEntryDialog {
public:
    using AcceptHandler = std::function<void(const YEditAcceptArgs& args)>;

    YEditDialog(YControl* parent, const YString& name, const YString& caption, const YString& text, bool withCancel,
                const YCharacterFilter* filter, bool masked, YEditDialogForm form, bool readOnly);
    ~YEditDialog() override;

    YEdit* GetEditor() const { return m_editor; }
    YEdit* GetSecondEditor() const { return m_secondEditor; }
    YControl* GetOkButton() const { return m_ok; }
    YControl* GetCancelButton() const { return m_cancel; }
    YControl* GetExtensionContainer() override { return m_extension; }
    YString GetEntryText() const override;
    void SetEntryText(const YString& text) override;
    void AddAcceptHandler(AcceptHandler handler) { m_accept.push_back(std::move(handler)); }

    int32_t OnMessage(YControlMessage& message) override;
    int32_t ExecuteModal() override;
    void ShowModeless() override;

private:
    void OnClosed();
    // A window without a title has no caption bar; the window system gives a new window one, so
    // the bar goes once the window exists.
    void MakeSystemWindow();

    YControl* m_ok = nullptr;
    YControl* m_cancel = nullptr;
    YControl* m_extension = nullptr;
    std::vector<AcceptHandler> m_accept;
    YEdit* m_editor = nullptr;
    YEdit* m_secondEditor = nullptr;
    bool m_withCaptionBar = true;
};

// The edit dialogs. Each runs modally with the busy cursor suspended; true when the user closed it
// with "Ok", and only then are the texts written back. A null filter accepts every character.
bool RunEditDialog(YControl* parent, const YString& caption, YString& text, bool withCancel,
                   const YCharacterFilter* filter, bool masked);
bool RunMultiLineEditDialog(YControl* parent, const YString& caption, YString& text, bool withCancel,
                            const YCharacterFilter* filter, bool masked);
bool RunEditDialogWithInfo(YControl* parent, const YString& caption, YString& text, const YString& infoLabel,
                           YString& infoText, bool withCancel, const YCharacterFilter* filter, bool masked);
// The text read-only, with only "Ok".
void RunReadOnlyTextDialog(YControl* parent, const YString& caption, const YString& text);
// Shown without a modal run; the handler gets the text when the dialog is closed with "Ok". The
// caller owns the dialog and deletes it when it opens the next one or goes away.
std::unique_ptr<YEditDialog> ShowEditDialogModeless(YControl* parent, const YString& caption, const YString& text,
                                                    YEditDialog::AcceptHandler handler, bool withCancel,
                                                    const YCharacterFilter* filter, bool masked);

// The values' direct entry from now on opens the editor dialog "ValueByText".
void InstallValueEntryDialog();
