#pragma once

// The message boxes and small edit dialogs that every subsystem calls. Each function builds one
// request and hands it to the current presenter, which shows it and answers. Until the dialog
// windows exist the presenter is headless: it writes the text to its log sink and takes the safe
// answer (No, Cancel, Ignore, the box closed), so a silent run never waits for a user. Tests
// install a scripted presenter that records every request and gives prepared answers.

#include "core/text/YMarkupEscape.h"
#include "core/text/YString.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

class YCharacterFilter;
class YControl;

// What a dialog asks.
enum class YDialogKind : int32_t {
    Error,               // error image, "Close"
    Information,         // information image, "Close"
    InformationOk,       // information image, "Ok"
    Question,            // "Yes", "No"
    QuestionButtons,     // three caller-named buttons
    QuestionYesNoIgnore, // "Yes", "No", "Ignore"
    QuestionYesNoCancel, // "Yes", "No", "Cancel"; Escape is Cancel
    Edit,                // one-line edit
    EditWithInfo,        // one-line edit and an information field
    MultiLineEdit,       // multi-line edit
    MultiLineView,       // multi-line text shown read-only
};

struct YDialogRequest {
    YDialogKind kind = YDialogKind::Information;
    YControl* parent = nullptr;
    // The caption as shown: an empty caption is replaced by the kind's own ("Error",
    // "Information", "Question").
    YString caption;
    // The message, or the edit dialog's title.
    YString message;
    // The buttons of a question, in order ("Yes", "No" and so on for the fixed kinds).
    std::vector<YString> buttons;
    // Index from 0 of the button that has the focus (a Yes/No question: 0 when Yes is default).
    int32_t focusedButton = 0;
    // Edit dialogs: the text, the information caption and text, whether "Cancel" exists.
    YString text;
    YString infoCaption;
    YString info;
    bool withCancel = false;
    // Edit dialogs: the characters the editor accepts (null: every one), and whether it shows one
    // '#' per character.
    const YCharacterFilter* filter = nullptr;
    bool masked = false;
};

struct YDialogAnswer {
    // The button pressed, from 1; 0 when the box was closed without a button (or cancelled).
    int32_t button = 0;
    // Edit dialogs: the edited texts, used only when button is 1 (OK).
    YString text;
    YString info;
};

class YDialogPresenter {
public:
    virtual ~YDialogPresenter() = default;
    virtual YDialogAnswer Present(const YDialogRequest& request) = 0;
};

// Writes "<caption>: <message>" to the sink (nothing without one) and closes the box without a
// button: the safe answer of every kind.
class YHeadlessDialogPresenter : public YDialogPresenter {
public:
    using LogSink = std::function<void(const YString& line)>;
    explicit YHeadlessDialogPresenter(LogSink sink = {}) : m_sink(std::move(sink)) {}
    YDialogAnswer Present(const YDialogRequest& request) override;

private:
    LogSink m_sink;
};

// Records every request; answers from a queue, and with the box closed once the queue is empty.
class YScriptedDialogPresenter : public YDialogPresenter {
public:
    void Add(int32_t button) { m_answers.push_back(YDialogAnswer{button, {}, {}}); }
    void Add(const YDialogAnswer& answer) { m_answers.push_back(answer); }
    YDialogAnswer Present(const YDialogRequest& request) override;
    const std::vector<YDialogRequest>& GetRequests() const { return m_requests; }
    void ClearRequests() { m_requests.clear(); }

private:
    std::deque<YDialogAnswer> m_answers;
    std::vector<YDialogRequest> m_requests;
};

// The presenter that the functions below use; null restores the headless one without a sink.
// Returns the one that was current. The presenter is not owned.
YDialogPresenter* SetDialogPresenter(YDialogPresenter* presenter);
YDialogPresenter& GetDialogPresenter();

// Installs presenter for one scope and puts the previous one back.
class YDialogPresenterScope {
public:
    explicit YDialogPresenterScope(YDialogPresenter& presenter)
        : m_previous(SetDialogPresenter(&presenter)) {}
    ~YDialogPresenterScope() { SetDialogPresenter(m_previous); }
    YDialogPresenterScope(const YDialogPresenterScope&) = delete;
    YDialogPresenterScope& operator=(const YDialogPresenterScope&) = delete;

private:
    YDialogPresenter* m_previous;
};

// A box with the error image and "Close"; an empty caption shows "Error".
void ShowErrorMessage(YControl* parent, const YString& message, const YString& caption);
// The information image and "Close"; an empty caption shows "Information".
void ShowInformation(YControl* parent, const YString& message, const YString& caption);
// The same with an "Ok" button.
void ShowInformationOk(YControl* parent, const YString& message, const YString& caption);
// "Yes" and "No"; true only for "Yes" (closing the box is No). An empty caption shows "Question".
bool ShowQuestion(YControl* parent, const YString& message, bool yesIsDefault, const YString& caption);
// 1, 2 or 3 for the button pressed, 0 when the box was closed without one.
int32_t ShowQuestionWithButtons(YControl* parent, const YString& message, const YString& first,
                                const YString& second, const YString& third, int32_t focusedButton,
                                const YString& caption);
// 1 "Yes", 0 "No", -1 "Ignore". Closing the box without a button is Ignore: an unanswered
// question must never count as consent to a destructive "Yes".
int32_t ShowQuestionYesNoIgnore(YControl* parent, const YString& message, bool yesIsDefault,
                                const YString& caption);
// "Yes", "No" and "Ignore", focused by defaultButton (0 "Yes", 1 "No", any other "Ignore"): 1 for
// "Yes", -1 for "Ignore", 0 for "No" and for a box closed without a button. Escape does not close it.
int32_t ShowQuestionWithIgnore(YControl* parent, const YString& message, int32_t defaultButton,
                               const YString& caption);
// "Yes", "No" and "Cancel" as their modal values 3, 4 and 2 (Escape is Cancel); 0 when the box was
// closed without a button. defaultAnswer 0 focuses "No", 1 "Yes", 2 "Cancel".
int32_t ShowQuestionYesNoCancel(YControl* parent, const YString& message, int32_t defaultAnswer,
                                const YString& caption);
// A one-line edit; true on OK, when text holds the edited text.
bool ShowEditDialog(YControl* parent, const YString& title, YString& text, bool withCancel,
                    const YCharacterFilter* filter = nullptr, bool masked = false);
// A one-line edit and an information field; true on OK, when both texts hold the edits.
bool ShowEditDialogWithInfo(YControl* parent, const YString& title, YString& text, const YString& infoCaption,
                            YString& info, bool withCancel, const YCharacterFilter* filter = nullptr,
                            bool masked = false);
// A multi-line edit; true on OK.
bool ShowMultiLineEditDialog(YControl* parent, const YString& title, YString& text, bool withCancel,
                             const YCharacterFilter* filter = nullptr, bool masked = false);
// The text shown read-only until the user closes the dialog.
void ShowMultiLineEditDialog(YControl* parent, const YString& title, const YString& text);
void ShowReadOnlyTextDialog(YControl* parent, const YString& caption, const YString& text);

// The path without the last "." of its file name and what follows; the whole path when the file
// name has none.
YString GetPathWithoutExtension(const YString& path);

