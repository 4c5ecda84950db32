/*
 * Turns each call for a message box or small edit dialog into a YDialogRequest, passes it to the
 * current presenter and translates the button of the answer into the caller's result. The
 * presenter is one pointer shared by the whole program, and null stands for a built-in headless
 * presenter, so the functions work before one is installed. Answers count buttons from 1, with 0
 * for a box closed without a button, whereas the focused button is an index from 0. Adding or
 * reordering buttons therefore means changing the matching translation too.
 */
#include "gui/dialogs/YMessageBoxes.h"

#include <atomic>

namespace {

// A function-local static is built on first use, so a box requested during the start-up of other
// globals still finds a complete presenter.
YHeadlessDialogPresenter& QuietPresenter() {
    static YHeadlessDialogPresenter presenter;
    return presenter;
}

// The atomic covers only the exchange of the pointer. An installed presenter must outlive its time
// here, since nothing in this code owns it.
std::atomic<YDialogPresenter*> g_presenter{nullptr};

YString CaptionOr(const YString& caption, const YString& fallback) {
    return caption.IsEmpty() ? fallback : caption;
}

// Fills the parts common to all kinds; the caller adds the buttons, the focus and any edit fields
// before presenting.
YDialogRequest MakeRequest(YDialogKind kind, YControl* parent, const YString& message, const YString& caption,
                           const YString& defaultCaption) {
    YDialogRequest request;
    request.kind = kind;
    request.parent = parent;
    request.message = message;
    request.caption = CaptionOr(caption, defaultCaption);
    return request;
}

// The presenter is looked up for each request, so a newly installed one takes effect with the next
// box.
YDialogAnswer Present(const YDialogRequest& request) { return GetDialogPresenter().Present(request); }

} // namespace

YDialogAnswer YHeadlessDialogPresenter::Present(const YDialogRequest& request) {
    // An empty std::function throws when called, so a presenter without a sink skips the line.
    if (m_sink) {
        YString line = request.caption;
        line.Append(YString(": "));
        line.Append(request.message);
        m_sink(line);
    }
    return YDialogAnswer{};
}

YDialogAnswer YScriptedDialogPresenter::Present(const YDialogRequest& request) {
    // Recorded before the queue is looked at, so a request that finds no prepared answer still
    // appears in the list.
    m_requests.push_back(request);
    if (m_answers.empty()) return YDialogAnswer{};
    YDialogAnswer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

// Gives the quiet presenter instead of null for the previous one. Passing that result back later
// restores the same behaviour, which is what YDialogPresenterScope does in its destructor.
YDialogPresenter* SetDialogPresenter(YDialogPresenter* presenter) {
    YDialogPresenter* previous = g_presenter.exchange(presenter);
    return previous ? previous : &QuietPresenter();
}

YDialogPresenter& GetDialogPresenter() {
    YDialogPresenter* presenter = g_presenter.load();
    return presenter ? *presenter : QuietPresenter();
}

void ShowErrorMessage(YControl* parent, const YString& message, const YString& caption) {
    YDialogRequest request = MakeRequest(YDialogKind::Error, parent, message, caption, "Error");
    request.buttons = {YString("Close")};
    Present(request);
}

void ShowInformation(YControl* parent, const YString& message, const YString& caption) {
    YDialogRequest request = MakeRequest(YDialogKind::Information, parent, message, caption, "Information");
    request.buttons = {YString("Close")};
    Present(request);
}

void ShowInformationOk(YControl* parent, const YString& message, const YString& caption) {
    YDialogRequest request = MakeRequest(YDialogKind::InformationOk, parent, message, caption, "Information");
    request.buttons = {YString("Ok")};
    Present(request);
}

bool ShowQuestion(YControl* parent, const YString& message, bool yesIsDefault, const YString& caption) {
    YDialogRequest request = MakeRequest(YDialogKind::Question, parent, message, caption, "Question");
    request.buttons = {YString("Yes"), YString("No")};
    request.focusedButton = yesIsDefault ? 0 : 1;
    // Button 1 is "Yes"; both "No" (2) and a closed box (0) give false.
    return Present(request).button == 1;
}

int32_t ShowQuestionWithButtons(YControl* parent, const YString& message, const YString& first,
                                const YString& second, const YString& third, int32_t focusedButton,
                                const YString& caption) {
    YDialogRequest request = MakeRequest(YDialogKind::QuestionButtons, parent, message, caption, "Question");
    request.buttons = {first, second, third};
    request.focusedButton = focusedButton;
    const int32_t button = Present(request).button;
    // An answer outside the three buttons, such as 4 from a scripted presenter, counts as a closed
    // box.
    return button >= 1 && button <= 3 ? button : 0;
}

int32_t ShowQuestionYesNoIgnore(YControl* parent, const YString& message, bool yesIsDefault,
                                const YString& caption) {
    YDialogRequest request =
        MakeRequest(YDialogKind::QuestionYesNoIgnore, parent, message, caption, "Question");
    request.buttons = {YString("Yes"), YString("No"), YString("Ignore")};
    request.focusedButton = yesIsDefault ? 0 : 1;
    switch (Present(request).button) {
    case 1: return 1;
    case 2: return 0;
    // Takes both "Ignore" (3) and a closed box (0).
    default: return -1;
    }
}

int32_t ShowQuestionWithIgnore(YControl* parent, const YString& message, int32_t defaultButton,
                               const YString& caption) {
    YDialogRequest request =
        MakeRequest(YDialogKind::QuestionYesNoIgnore, parent, message, caption, "Question");
    request.buttons = {YString("Yes"), YString("No"), YString("Ignore")};
    // The focus index follows the button order, so a defaultButton of -1, the result value for
    // "Ignore", focuses index 2.
    request.focusedButton = defaultButton == 0 || defaultButton == 1 ? defaultButton : 2;
    // Uses the same kind and buttons as ShowQuestionYesNoIgnore but differs on a closed box: 0
    // gives "No" here and "Ignore" there.
    switch (Present(request).button) {
    case 1: return 1;
    case 3: return -1;
    default: return 0;
    }
}

int32_t ShowQuestionYesNoCancel(YControl* parent, const YString& message, int32_t defaultAnswer,
                                const YString& caption) {
    YDialogRequest request =
        MakeRequest(YDialogKind::QuestionYesNoCancel, parent, message, caption, "Question");
    request.buttons = {YString("Yes"), YString("No"), YString("Cancel")};
    // Indexed by defaultAnswer, because "Yes" stands first in the row but is answer 1: 0 gives
    // index 1 ("No"), 1 gives index 0 ("Yes") and 2 gives index 2 ("Cancel").
    static constexpr int32_t kAnswerToButton[] = {1, 0, 2};
    request.focusedButton = defaultAnswer >= 0 && defaultAnswer <= 2 ? kAnswerToButton[defaultAnswer] : defaultAnswer;
    switch (Present(request).button) {
    case 1: return 3;
    case 2: return 4;
    case 3: return 2;
    default: return 0;
    }
}

namespace {

// text and info carry the initial contents in and the edits out. They are written only for button
// 1, so after "Cancel" or a closed box the caller's strings are as before. A null info means the
// dialog has no information field.
bool RunEdit(YDialogRequest& request, YString& text, YString* info) {
    request.buttons = {YString("OK")};
    if (request.withCancel) request.buttons.push_back(YString("Cancel"));
    request.text = text;
    if (info) request.info = *info;
    const YDialogAnswer answer = Present(request);
    if (answer.button != 1) return false;
    text = answer.text;
    if (info) *info = answer.info;
    return true;
}

} // namespace

bool ShowEditDialog(YControl* parent, const YString& title, YString& text, bool withCancel,
                    const YCharacterFilter* filter, bool masked) {
    // The title serves as message and caption, and with an empty fallback an empty title stays
    // empty instead of getting a default caption.
    YDialogRequest request = MakeRequest(YDialogKind::Edit, parent, title, title, YString());
    request.withCancel = withCancel;
    request.filter = filter;
    request.masked = masked;
    return RunEdit(request, text, nullptr);
}

bool ShowEditDialogWithInfo(YControl* parent, const YString& title, YString& text, const YString& infoCaption,
                            YString& info, bool withCancel, const YCharacterFilter* filter, bool masked) {
    YDialogRequest request = MakeRequest(YDialogKind::EditWithInfo, parent, title, title, YString());
    request.infoCaption = infoCaption;
    request.withCancel = withCancel;
    request.filter = filter;
    request.masked = masked;
    return RunEdit(request, text, &info);
}

bool ShowMultiLineEditDialog(YControl* parent, const YString& title, YString& text, bool withCancel,
                             const YCharacterFilter* filter, bool masked) {
    YDialogRequest request = MakeRequest(YDialogKind::MultiLineEdit, parent, title, title, YString());
    request.withCancel = withCancel;
    request.filter = filter;
    request.masked = masked;
    return RunEdit(request, text, nullptr);
}

void ShowReadOnlyTextDialog(YControl* parent, const YString& caption, const YString& text) {
    YDialogRequest request = MakeRequest(YDialogKind::MultiLineView, parent, caption, caption, YString());
    request.text = text;
    request.buttons = {YString("Close")};
    Present(request);
}

// The argument count selects this overload: the editing one also requires withCancel.
void ShowMultiLineEditDialog(YControl* parent, const YString& title, const YString& text) {
    ShowReadOnlyTextDialog(parent, title, text);
}

YString GetPathWithoutExtension(const YString& path) {
    int32_t nameStart = 0;
    // Finds the start of the file name first, so that a dot in a directory name is not taken for
    // an extension: "a.b/file" comes back whole.
    for (int32_t i = path.GetLength() - 1; i >= 0; --i) {
        const char16_t c = path.GetAt(i);
        if (c == u'/' || c == u'\\') {
            nameStart = i + 1;
            break;
        }
    }
    // Searching from the end removes only the last extension: "dir/x.tar.gz" becomes "dir/x.tar".
    // A leading dot counts as well, so "dir/.profile" becomes "dir/".
    for (int32_t i = path.GetLength() - 1; i >= nameStart; --i) {
        if (path.GetAt(i) == u'.') return path.Mid(0, i);
    }
    return path;
}

