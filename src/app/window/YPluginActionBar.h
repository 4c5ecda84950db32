#pragma once

#include "core/text/YString.h"

#include <cstdint>
#include <functional>
#include <vector>

class YButton;
class YCheckBox;
class YControl;
class YDelivery;
class YMainWindowHost;
class YProgressBar;
class YStatic;

// The plug-ins page's action controls: the selection column's buttons ("Select all", "Select
// none", one per bundle), the versions and "Allow betas"; the action strip ("INSTALL / CHANGE",
// "Repair installation", "Uninstall all"); and the window's status panel. It also holds the
// channel switch of "Allow betas" and the repair. The selection handlers belong to the plug-in
// list; the bar calls them through the hooks below.
class YPluginActionBar {
public:
    struct Hooks {
        std::function<void()> selectAll, selectNone, installChange, uninstallAll;
        std::function<void(int32_t bundle)> selectBundle;
    };
    struct Bundle {
        int32_t id;
        YString name;
    };

    // column: the "Bundles" control; page: the "Plugin installation" page; window: the main window,
    // whose bottom gets the status panel.
    YPluginActionBar(YMainWindowHost& host, YControl* column, YControl* page, YControl* window, Hooks hooks);

    // "Plugin v" and the installed version ("17" offline without package data).
    void UpdateVersionCaption();
    // A version caption the engine reports ("Plugin v17" once everything is removed).
    void ShowVersionCaption(const YString& caption);
    // The worker's status text and progress.
    void ShowStatus(const YString& text, double progress);
    // A job's lock on the actions.
    void EnableControls(bool enable);
    // "INSTALL / CHANGE", "Repair installation" and "Uninstall all" alone.
    void EnableActionButtons(bool enable);

    // --- Handlers ---
    void OnAllowBetaChanged();
    void RepairInstallation();

    const std::vector<Bundle>& GetBundles() const { return m_bundles; }
    const std::vector<YButton*>& GetBundleButtons() const { return m_bundleButtons; }
    YCheckBox* GetAllowBetas() const { return m_allowBetas; }
    YButton* GetInstallButton() const { return m_install; }
    YButton* GetRepairButton() const { return m_repair; }
    YButton* GetUninstallButton() const { return m_uninstall; }
    YStatic* GetVersionLabel() const { return m_pluginVersion; }
    YStatic* GetStatusText() const { return m_statusText; }
    YProgressBar* GetProgressBar() const { return m_progress; }

private:
    YMainWindowHost& m_host;
    YDelivery& m_engine;
    Hooks m_hooks;
    std::vector<Bundle> m_bundles;
    std::vector<YButton*> m_bundleButtons;
    int8_t m_beta = 1;
    YStatic* m_pluginVersion = nullptr;
    YCheckBox* m_allowBetas = nullptr;
    YButton* m_install = nullptr;
    YButton* m_repair = nullptr;
    YButton* m_uninstall = nullptr;
    YStatic* m_statusText = nullptr;
    YProgressBar* m_progress = nullptr;
};
