#pragma once

#include "installer/YEngineApplication.h"

// The application of a run without a window: it shows nothing, and its questions go to the dialog
// presenter, which logs them and takes the safe answer. A silent run never asks: the question
// is logged here and answered safely.
class YHeadlessApplication : public YEngineApplication {
public:
    YHeadlessApplication() = default;
    YHeadlessApplication(const YHeadlessApplication&) = delete;
    YHeadlessApplication& operator=(const YHeadlessApplication&) = delete;

    // Reports and answers for this engine from now on (its log and its silent flag).
    void Attach(YKestrawinEngine& engine);

    bool ShowQuestion(const YString& message, bool yesIsDefault, const YString& caption,
                      bool safeAnswer) override;
    int32_t ShowQuestionWithButtons(const YString& message, const YString& first, const YString& second,
                                    const YString& third, int32_t defaultButton, const YString& caption,
                                    int32_t safeAnswer) override;
    int32_t ShowQuestionYesNoCancel(const YString& message, int32_t defaultAnswer, const YString& caption,
                                    int32_t safeAnswer) override;
    void ShowErrorMessage(const YString& message, const YString& caption) override;
    void ShowInformation(const YString& message, const YString& caption) override;
    void ShowInformationOk(const YString& message, const YString& caption) override;
    // Logged: the title, then the text.
    void ShowTextViewer(const YString& title, const YString& text) override;
    bool ChooseFolder(const YString& name, const YString& title, YString& folder) override;
    void ChooseAddons(const YStringArray& names, YStringArray& chosen) override;
    std::unique_ptr<YProgressWindowView> CreateProgressWindow(const YString& title) override;
    void MergePresetFile(const YString& path, YStream& shipped, const YDateTime& shippedTime,
                         YString& report) override;
    bool CheckVST64Folder() override { return true; }
    bool CheckContentPaths(int32_t) override { return true; }

private:
    bool IsSilentRun() const;
    void LogLine(const YString& text);

    YKestrawinEngine* m_engine = nullptr;
};
