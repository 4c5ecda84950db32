#pragma once

#include "app/YApplicationSide.h"
#include "app/window/YEngineProgressViews.h"

#include <atomic>
#include <mutex>

class YAddonsTab;
class YControl;
class YDelivery;
class YMainWindowHost;
class YPluginActionBar;
class YSettingsTab;

// The program's side of the engine's interface in a window run: the folder chooser, the text
// viewer and the addon selection open their windows over the main window, and the 64-bit VST
// folder and content folder checks tell the user what is missing. Attaching it makes it the
// engine's application; the rest is the headless side's.
class YWindowApplicationSide : public YApplicationSide {
public:
    // The main window is the owner of every window opened here (null: none yet).
    YWindowApplicationSide(YMainWindowHost& host, YControl* mainWindow);
    // The engine's reporter loses the status line and the bar again.
    ~YWindowApplicationSide() override;
    YWindowApplicationSide(const YWindowApplicationSide&) = delete;
    YWindowApplicationSide& operator=(const YWindowApplicationSide&) = delete;

    void SetMainWindow(YControl* window) { m_mainWindow = window; }
    // The pages whose controls follow the engine's reports (any may be null).
    void AttachPages(YPluginActionBar* actions, YAddonsTab* addons, YSettingsTab* settings);

    // The engine reports control states from the worker too, where no window may be touched: the
    // reports are kept here and shown by ApplyReports, which the main window's tick calls.
    void OnControlsEnabled(bool enabled) override;
    void EnableOfflineAndAddonControls(bool enable) override;
    void EnableAddonRowButtons(bool enable) override;
    void SetOfflineButtonCaption(const YString& caption) override;
    void OnOfflineJobControlsReset() override;
    void ApplyOfflineMode() override;
    // Offline, whether installation data allow the plug-ins' actions at all.
    void EnableActionButtons(bool enable);
    void OnVersionLabelChanged(const YString& caption) override;
    void OnStatusInfo(const YString& text, bool hasProgress, double progress) override;
    // The bar is enabled while a job step runs and disabled when the worker is idle.
    void SetProgressBarEnabled(bool enabled) override;
    // A package's file items: the text on the status line, the package's share on the bar.
    void SetInstallProgress(const YString& text, float position) override;
    void RequestMainWindowClose() override;
    // Shows what was kept since the last call, and the engine's status text and progress when they
    // changed (GUI thread).
    void ApplyReports();

    void ShowTextViewer(const YString& title, const YString& text) override;
    bool ChooseFolder(const YString& name, const YString& title, YString& folder) override;
    void ChooseAddons(const YStringArray& names, YStringArray& chosen) override;
    bool CheckVST64Folder() override;
    bool CheckContentPaths(int32_t addonIndex) override;

private:
    void ShowNewestStatus();

    YMainWindowHost& m_host;
    YDelivery& m_engine;
    YControl* m_mainWindow;
    YPluginActionBar* m_actions = nullptr;
    YAddonsTab* m_addons = nullptr;
    YSettingsTab* m_settings = nullptr;
    // -1: nothing new to show.
    std::atomic<int8_t> m_controls{-1}, m_offlineControls{-1}, m_rowButtons{-1}, m_offlineMode{-1}, m_actionButtons{-1},
        m_progressBar{-1};
    std::atomic<bool> m_closeRequested{false};
    std::mutex m_captionLock;
    YString m_offlineCaption, m_versionCaption;
    bool m_captionChanged = false, m_versionChanged = false;
    // The status last shown; until the engine reports one, the bar keeps its first text.
    YString m_statusText;
    double m_statusProgress = 0;
    double m_shownProgress = 0;
    // The engine's status reports and those of its reporter (a content pack's steps) share the
    // status line: the newer of the two is shown.
    std::atomic<uint64_t> m_reportOrder{0};
    std::atomic<uint64_t> m_engineStatusOrder{0};
    YHeldStatusReports m_reporterViews{m_reportOrder};
};
