/*
 * Answers an engine's questions and messages when there is no window. Attach ties this object and
 * the engine together in both directions, and from then on the engine's silent flag, read afresh
 * through IsSilentRun, decides how questions and messages are handled. In a silent run they become
 * log lines and the caller's safe answer is returned. Otherwise they go to the free dialog
 * functions with a null parent. Choosing a folder or addons and creating a progress window yield
 * nothing in either case.
 */
#include "installer/YHeadlessApplication.h"

#include "core/values/YDateTime.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "installer/InstallerText.h"
#include "installer/YKestrawinEngine.h"
#include "installer/YProgressReporter.h"
#include "presets/YPresetFileMerge.h"

// The engine is kept as a plain pointer and not owned, so it has to outlive its use here. Before
// this call no run counts as silent and LogLine drops its text.
void YHeadlessApplication::Attach(YKestrawinEngine& engine) {
    m_engine = &engine;
    engine.SetApplication(this);
}

bool YHeadlessApplication::IsSilentRun() const { return m_engine && m_engine->IsSilent(); }

void YHeadlessApplication::LogLine(const YString& text) {
    if (m_engine) m_engine->WriteLogLine(text);
}

bool YHeadlessApplication::ShowQuestion(const YString& message, bool yesIsDefault, const YString& caption,
                                        bool safeAnswer) {
    if (IsSilentRun()) {
        LogLine(Cat("Question (silent run, answered ", safeAnswer ? "Yes" : "No", "): ", message));
        return safeAnswer;
    }
    // Without the leading :: the name would be looked up as this member instead of the free dialog
    // function.
    return ::ShowQuestion(nullptr, message, yesIsDefault, caption);
}

int32_t YHeadlessApplication::ShowQuestionWithButtons(const YString& message, const YString& first,
                                                      const YString& second, const YString& third,
                                                      int32_t defaultButton, const YString& caption,
                                                      int32_t safeAnswer) {
    if (!IsSilentRun()) {
        const int32_t answer =
            ::ShowQuestionWithButtons(nullptr, message, first, second, third, defaultButton, caption);
        // Buttons are numbered 1 to 3. Another result, such as 0, counts as no answer and falls
        // through to the logged safe answer, as in a silent run.
        if (answer >= 1 && answer <= 3) return answer;
    }
    // This picks only the caption for the log: a safeAnswer other than 1 or 2 is logged with the
    // third caption but returned unchanged.
    const YString& chosen = safeAnswer == 1 ? first : safeAnswer == 2 ? second : third;
    LogLine(Cat("Question not answered, taking \"", chosen, "\": ", message));
    return safeAnswer;
}

int32_t YHeadlessApplication::ShowQuestionYesNoCancel(const YString& message, int32_t defaultAnswer,
                                                      const YString& caption, int32_t safeAnswer) {
    if (!IsSilentRun()) {
        const int32_t answer = ::ShowQuestionYesNoCancel(nullptr, message, defaultAnswer, caption);
        // Here 0 means that no answer was given.
        if (answer != 0) return answer;
    }
    LogLine(Cat("Question not answered: ", message));
    return safeAnswer;
}

void YHeadlessApplication::ShowErrorMessage(const YString& message, const YString& caption) {
    if (IsSilentRun()) {
        LogLine(Cat("Error: ", message));
        return;
    }
    ::ShowErrorMessage(nullptr, message, caption);
}

void YHeadlessApplication::ShowInformation(const YString& message, const YString& caption) {
    if (IsSilentRun()) {
        LogLine(Cat("Information: ", message));
        return;
    }
    ::ShowInformation(nullptr, message, caption);
}

void YHeadlessApplication::ShowInformationOk(const YString& message, const YString& caption) {
    if (IsSilentRun()) {
        LogLine(Cat("Information: ", message));
        return;
    }
    ::ShowInformationOk(nullptr, message, caption);
}

void YHeadlessApplication::ShowTextViewer(const YString& title, const YString& text) {
    LogLine(title);
    LogLine(text);
}

bool YHeadlessApplication::ChooseFolder(const YString&, const YString&, YString&) { return false; }

void YHeadlessApplication::ChooseAddons(const YStringArray&, YStringArray&) {}

std::unique_ptr<YProgressWindowView> YHeadlessApplication::CreateProgressWindow(const YString&) {
    return nullptr;
}

void YHeadlessApplication::MergePresetFile(const YString& path, YStream& shipped,
                                           const YDateTime& shippedTime, YString& report) {
    // Cleared first, so that text from an earlier merge cannot remain in the report.
    report = YString();
    ::MergePresetFile(nullptr, path, shipped, shippedTime, report);
}
