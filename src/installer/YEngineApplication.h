#pragma once

#include "core/text/YString.h"
#include "installer/Forward.h"

#include <cstdint>
#include <memory>

class YDateTime;
class YStream;
class YStringArray;
class YProgressWindowView;

// What the engine tells its application: log lines, the status line and the progress displays,
// the rows of plug-ins, and the state of the controls that a running job locks. Called from the
// worker and the GUI thread alike; the forms here show nothing.
class YEngineObserver {
public:
    virtual ~YEngineObserver() = default;

    // One line of the log, after it has gone to the log file.
    virtual void OnLogLine(const YString& /*text*/) {}
    // False while the lines passed to OnLogLine go nowhere, so that the engine may skip building
    // lines that its own log would not take either.
    virtual bool TakesLogLines() const { return true; }
    // The status text and, with hasProgress, the progress value (0 to 1).
    virtual void OnStatusInfo(const YString& /*text*/, bool /*hasProgress*/, double /*progress*/) {}
    // The file items' progress: the text and the package's share of the bar (0 to 1).
    virtual void SetInstallProgress(const YString& /*text*/, float /*position*/) {}
    // The file-item progress texts of an installation (none in a silent run).
    virtual void SetProgressText(const YString& /*text*/, bool /*force*/) {}
    virtual void SetProgressStatus(const YString& /*text*/, int32_t /*minimum*/, int32_t /*maximum*/,
                                   int32_t /*position*/, bool /*force*/) {}
    // The version label's caption changed ("Plugin v" and the version).
    virtual void OnVersionLabelChanged(const YString& /*caption*/) {}
    virtual void SetProgressBarEnabled(bool /*enabled*/) {}
    // The main window's action controls were enabled or disabled.
    virtual void OnControlsEnabled(bool /*enabled*/) {}
    // The offline-data button's caption and the addon rows' buttons after the offline job.
    virtual void OnOfflineJobControlsReset() {}
    // Refreshes a plug-in's row from its flags.
    virtual void UpdatePluginRow(YPluginEntry& /*entry*/) {}
    virtual void RelayoutMainWindow() {}

    // The offline installation data and the addons.
    virtual void ApplyOfflineMode() {}
    virtual void RequestMainWindowClose() {}
    virtual void CheckForPackageUpdates(bool /*newData*/) {}
    virtual void EnableOfflineAndAddonControls(bool /*enable*/) {}
    // The preparation button's caption and the addon rows' buttons while a preparation runs.
    virtual void SetOfflineButtonCaption(const YString& /*caption*/) {}
    virtual void EnableAddonRowButtons(bool /*enable*/) {}
    // "GPU.xml" was written: the window system restarts its tick.
    virtual void OnGPUSettingsSaved() {}
};

// Everything the engine asks of the user: questions, messages, choices of folders and addons,
// the progress windows of long operations and the folder checks of a request.
class YQuestionPresenter {
public:
    virtual ~YQuestionPresenter() = default;

    // A yes/no question; safeAnswer is what a run that cannot ask takes.
    virtual bool ShowQuestion(const YString& message, bool yesIsDefault, const YString& caption,
                              bool safeAnswer) = 0;
    // A question with three buttons answered 1, 2 or 3.
    virtual int32_t ShowQuestionWithButtons(const YString& message, const YString& first,
                                            const YString& second, const YString& third,
                                            int32_t defaultButton, const YString& caption,
                                            int32_t safeAnswer) = 0;
    // "Yes", "No" and "Cancel" answered 3, 4 or 2 (Escape is Cancel); defaultAnswer 0 focuses "No",
    // 1 "Yes", 2 "Cancel".
    virtual int32_t ShowQuestionYesNoCancel(const YString& message, int32_t defaultAnswer, const YString& caption,
                                            int32_t safeAnswer) = 0;
    virtual void ShowErrorMessage(const YString& message, const YString& caption) = 0;
    virtual void ShowInformation(const YString& message, const YString& caption) = 0;
    // The same box with an "Ok" button in place of "Close".
    virtual void ShowInformationOk(const YString& message, const YString& caption) {
        ShowInformation(message, caption);
    }
    // A modal read-only text window with one close button.
    virtual void ShowTextViewer(const YString& title, const YString& text) = 0;
    // The folder chooser: true with the chosen folder after OK.
    virtual bool ChooseFolder(const YString& name, const YString& title, YString& folder) = 0;
    // The addon selection window: the names chosen among the offered ones.
    virtual void ChooseAddons(const YStringArray& names, YStringArray& chosen) = 0;
    // A progress window for a long operation; null where there is none.
    virtual std::unique_ptr<YProgressWindowView> CreateProgressWindow(const YString& title) = 0;
    // Merges shipped presets into the user's preset file at the path, leaving its report lines
    // (separated by line feeds) in report; the merge may ask; a failure throws.
    virtual void MergePresetFile(const YString& path, YStream& shipped, const YDateTime& shippedTime,
                                 YString& report) = 0;
    // The 64-bit VST folder check of a windowed request; false stops the request.
    virtual bool CheckVST64Folder() = 0;
    // The content paths the instrument packs need; false takes the addon out of the queue.
    virtual bool CheckContentPaths(int32_t addonIndex) = 0;
};

// What the engine needs from its application: the observer of its reports and the presenter of
// its questions. The headless application and the window application each implement it once.
class YEngineApplication : public YEngineObserver, public YQuestionPresenter {};
