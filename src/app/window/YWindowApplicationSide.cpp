/*
 * Carries the engine's reports to the window's controls and opens the windows the engine asks for.
 * A report only leaves its value in an atomic slot, a caption under the lock or the held reporter
 * views; ApplyReports later takes these out on the GUI thread and applies them to the attached
 * pages. A slot holds just the newest value, so several reports between two ticks collapse into
 * the last one. Status texts have two sources, and a shared counter numbers their reports so that
 * ShowNewestStatus can tell which is newer.
 */
#include "app/window/YWindowApplicationSide.h"

#include "app/YApplicationLog.h"
#include "app/YSettingsFiles.h"
#include "app/window/YMainWindow.h"
#include "delivery/YDelivery.h"
#include "app/window/YAddonsTab.h"
#include "app/window/YFolderChooser.h"
#include "app/window/YPluginActionBar.h"
#include "app/window/YSettingsTab.h"
#include "gui/controls/YButton.h"
#include "app/window/YListSelectionWindow.h"
#include "app/window/YPageControls.h"
#include "app/window/YSameText.h"
#include "core/YException.h"
#include "gui/dialogs/windows/YHelpWindows.h"
#include "gui/dialogs/windows/YMessageBox.h"
#include "gui/settings/YGlobalSettings.h"
#include "installer/YInstallItem.h"
#include "system/files/YFile.h"

YWindowApplicationSide::YWindowApplicationSide(YMainWindowHost& host, YControl* mainWindow)
    : YApplicationSide(host), m_host(host), m_engine(host.GetEngine()), m_mainWindow(mainWindow) {
    // The content packs' texts and steps go to the main window's status line and progress bar.
    YProgressReporter& reporter = m_engine.GetProgressReporter();
    // The reporter keeps plain pointers to a member of this object, which is why the destructor
    // has to take them back.
    reporter.text = &m_reporterViews;
    reporter.bar = &m_reporterViews;
}

YWindowApplicationSide::~YWindowApplicationSide() {
    YProgressReporter& reporter = m_engine.GetProgressReporter();
    // Cleared only while they still point here, so views that someone else has set since stay in
    // place.
    if (reporter.text == &m_reporterViews) reporter.text = nullptr;
    if (reporter.bar == &m_reporterViews) reporter.bar = nullptr;
}

void YWindowApplicationSide::ShowTextViewer(const YString& title, const YString& text) {
    if (m_engine.IsSilent()) {
        YApplicationSide::ShowTextViewer(title, text);
        return;
    }
    ShowTextWindow(m_mainWindow, YSharedText(text, 8), title, false, YSharedText(), YSharedText());
}

bool YWindowApplicationSide::ChooseFolder(const YString& name, const YString& title, YString& folder) {
    // A silent run has nobody to ask: the answer is false and the folder stays as the caller
    // passed it.
    if (m_engine.IsSilent()) return false;
    return RunFolderChooser(m_mainWindow, name, title, folder);
}

void YWindowApplicationSide::ChooseAddons(const YStringArray& names, YStringArray& chosen) {
    if (m_engine.IsSilent()) return;
    // The choice of the offline data's addons keeps its ticks with the window's state. However the
    // window is closed, "Cancel" included, what it shows chosen then is the choice.
    YListSelectionWindow window(m_mainWindow, "AddonsSelection", "Select which addons to download", true);
    window.AllowSeveralWithChecks();
    window.saveSubControlState = true;
    for (const YString& row : names) window.AddRow(row);
    ExecuteDialog(window);
    chosen = window.GetChosen();
}

// Only an empty setting is refused. A folder that is set but missing on disk is created here, and
// a silent run gets the refusal in the log without a message.
bool YWindowApplicationSide::CheckVST64Folder() {
    const YString& folder = m_engine.GetVSTFolder();
    if (folder.IsEmpty()) {
        WriteLogLine("VST64 bit path is empty!");
        if (!m_engine.IsSilent())
            m_engine.GetApplication().ShowErrorMessage(
                "Folder for the 64bit VST plugins cannot be empty. Please specify correct folder for the 64bit VST "
                "plugins or disable VST plugins from installation settings. ",
                YString());
        return false;
    }
    if (!YFile::Exists(folder)) YFile::CreatePath(folder);
    return true;
}

bool YWindowApplicationSide::CheckContentPaths(int32_t addonIndex) {
    const YString& gullwick = m_host.GetGullwickFolder();
    const YString& samples = GetGlobalSettings().sampleRoot;
    const char* error = nullptr;
    // Both empty cases come before the comparison, since two empty paths would otherwise be
    // reported as identical. The comparison ignores case, so "D:\Data" and "d:\data" count as the
    // same folder.
    if (gullwick.IsEmpty())
        error = "Please specify the Gullwick factory path first. Even if you are not using Gullwick, some of our "
                "plugins still require its resources.";
    else if (samples.IsEmpty())
        error = "Please specify the Fennmoor sample path first. Even if you are not using Fennmoor, some of our "
                "plugins still require its resources.";
    else if (gullwick.CompareNoCase(samples) == 0)
        error = "Please make sure the <cgreen>Fennmoor sample path</cgreen> and <cgreen>Gullwick factory "
                "path</cgreen> are different. Keeping them identical could make things very messy and chaotic.";
    if (!error) return true;
    auto& addons = m_engine.GetAddonItems();
    // An index outside the list, such as a negative one, means there is no addon to take back.
    // Otherwise the refused addon leaves the queue and its texts are updated before the error
    // message is shown.
    if (addonIndex >= 0 && addonIndex < static_cast<int32_t>(addons.size())) {
        YInstallItem& addon = *addons[static_cast<size_t>(addonIndex)];
        addon.SetQueued(false);
        addon.SetInstall(true);
        addon.UpdateStateTexts();
        if (m_mainWindow) m_mainWindow->Invalidate();
    }
    m_engine.GetApplication().ShowErrorMessage(YString::FromCString(error), YString());
    return false;
}

// --- Control states reported by the engine ---

namespace {

constexpr char kPrepareCaption[] = "Download offline installation data";

} // namespace

// The pages are not owned and must stay alive while attached. ApplyReports takes a report out of
// its slot even when its page is null, so a report made before the page is attached can be lost.
void YWindowApplicationSide::AttachPages(YPluginActionBar* actions, YAddonsTab* addons, YSettingsTab* settings) {
    m_actions = actions;
    m_addons = addons;
    m_settings = settings;
}

void YWindowApplicationSide::OnControlsEnabled(bool enabled) { m_controls.store(enabled ? 1 : 0); }

void YWindowApplicationSide::EnableOfflineAndAddonControls(bool enable) { m_offlineControls.store(enable ? 1 : 0); }

void YWindowApplicationSide::EnableAddonRowButtons(bool enable) { m_rowButtons.store(enable ? 1 : 0); }

void YWindowApplicationSide::SetOfflineButtonCaption(const YString& caption) {
    std::lock_guard<std::mutex> guard(m_captionLock);
    m_offlineCaption = caption;
    // Set under the same lock as the text, so a tick that sees the flag also gets the caption
    // belonging to it. The flag, not the text, marks a report, which lets an empty caption be one
    // too.
    m_captionChanged = true;
}

void YWindowApplicationSide::OnOfflineJobControlsReset() {
    SetOfflineButtonCaption(kPrepareCaption);
    m_offlineControls.store(1);
    m_rowButtons.store(1);
}

void YWindowApplicationSide::ApplyOfflineMode() {
    YApplicationSide::ApplyOfflineMode();
    m_offlineMode.store(1);
}

void YWindowApplicationSide::EnableActionButtons(bool enable) { m_actionButtons.store(enable ? 1 : 0); }

void YWindowApplicationSide::OnVersionLabelChanged(const YString& caption) {
    std::lock_guard<std::mutex> guard(m_captionLock);
    m_versionCaption = caption;
    m_versionChanged = true;
}

void YWindowApplicationSide::OnStatusInfo(const YString&, bool, double) {
    // The text and progress are not kept here, because ShowNewestStatus reads them from the
    // engine. Only the report's place in the common order is noted, to be compared with the
    // reporter's.
    m_engineStatusOrder.store(++m_reportOrder);
}

void YWindowApplicationSide::SetProgressBarEnabled(bool enabled) { m_progressBar.store(enabled ? 1 : 0); }

void YWindowApplicationSide::SetInstallProgress(const YString& text, float position) {
    // Goes through the same held views as the content packs' steps, so it is ordered against the
    // engine's status in the same way. The position is a share of 1: 0.25 stands for a quarter of
    // the bar.
    m_reporterViews.SetCaption(text, false);
    m_reporterViews.SetRange(0, 1, position, false);
}

void YWindowApplicationSide::RequestMainWindowClose() { m_closeRequested.store(true); }

// Each exchange reads a slot and resets it to -1 in one step, so a report arriving during the tick
// is kept for the next one. The order of the blocks matters, as a later one may switch the same
// controls again.
void YWindowApplicationSide::ApplyReports() {
    if (const int8_t enabled = m_controls.exchange(-1); enabled >= 0) {
        const bool enable = enabled != 0;
        if (m_actions) m_actions->EnableControls(enable);
        if (m_engine.offlineJobKind.load() != 0) {
            // An offline-data job switches its own group only: the button that started it is the
            // one that stops it, and the install settings stay as they are.
            if (m_settings) m_settings->EnableDeleteButton(enable);
            if (m_settings) m_settings->EnableOfflineJobControls(enable);
            if (m_addons) m_addons->EnableJobButtons(enable);
        } else if (m_settings) {
            m_settings->EnableControls(enable);
        }
    }
    // After the job's switch: a job queued since keeps the buttons off.
    if (const int8_t enabled = m_actionButtons.exchange(-1); enabled >= 0 && m_actions)
        m_actions->EnableActionButtons(enabled != 0 && m_engine.AreControlsEnabled());
    // Applied after the job's switch so that it wins within one tick: with 0 waiting in m_controls
    // and 1 here during an offline job, the offline group ends up enabled.
    if (const int8_t enabled = m_offlineControls.exchange(-1); enabled >= 0) {
        if (m_settings) m_settings->EnableOfflineJobControls(enabled != 0);
        if (m_addons) m_addons->EnableJobButtons(enabled != 0);
    }
    if (const int8_t enabled = m_rowButtons.exchange(-1); enabled >= 0 && m_addons) m_addons->EnableRowButtons(enabled != 0);
    // Follows the switches above, so that none of them in the same tick can override the offline
    // state. Only 1 is ever stored in this slot.
    if (m_offlineMode.exchange(-1) >= 0 && m_settings) m_settings->ApplyOfflineMode();
    YString caption, version;
    bool changed = false, versionChanged = false;
    {
        // The captions are copied under the lock and shown after it is released, so a reporting
        // thread never waits for control updates.
        std::lock_guard<std::mutex> guard(m_captionLock);
        changed = m_captionChanged;
        caption = m_offlineCaption;
        m_captionChanged = false;
        versionChanged = m_versionChanged;
        version = m_versionCaption;
        m_versionChanged = false;
    }
    if (changed && m_settings && m_settings->GetPrepareButton())
        m_settings->GetPrepareButton()->SetCaption(pages::ButtonCaption(caption));
    if (versionChanged && m_actions) m_actions->ShowVersionCaption(version);
    if (m_actions) ShowNewestStatus();
    if (const int8_t enabled = m_progressBar.exchange(-1); enabled >= 0 && m_actions)
        m_actions->GetProgressBar()->Enable(enabled != 0);
    if (m_addons) m_addons->RefreshRows();
    // Comes last, so the reports taken in this tick reach the pages before the window is asked to
    // close.
    if (m_closeRequested.exchange(false) && m_mainWindow) m_mainWindow->RequestClose();
}

// Needs an attached action bar; ApplyReports checks for it before calling.
void YWindowApplicationSide::ShowNewestStatus() {
    YString text;
    double progress = 0;
    // While a package or an addon is being installed the status line is the installer's own: the
    // engine's status waits and is shown at the first tick after the installation.
    const bool engineShown = !m_engine.IsInstallRunning();
    if (engineShown) m_engine.GetStatusInfo(text, progress);
    const bool engineChanged = engineShown && (progress != m_statusProgress || !SameText(text, m_statusText));
    // Remembered even when the reporter's newer text is shown instead, otherwise the older engine
    // status would count as changed at the next tick and replace it.
    if (engineChanged) {
        m_statusText = text;
        m_statusProgress = progress;
    }
    YHeldStatusReports::Report report;
    // With a changed engine status, a report numbered 7 beats an engine order of 6, while one
    // numbered 5 is dropped. With no engine change the report is shown whatever its number.
    if (m_reporterViews.Take(report) && (!engineChanged || report.order > m_engineStatusOrder.load())) {
        // A report without progress changes the text only, and the bar stays at the value last
        // shown.
        if (report.hasProgress) m_shownProgress = report.progress;
        m_actions->ShowStatus(report.text, m_shownProgress);
        return;
    }
    if (!engineChanged) return;
    m_shownProgress = progress;
    m_actions->ShowStatus(text, progress);
}
