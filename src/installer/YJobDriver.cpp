#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "installer/InstallerText.h"
#include "installer/YJobServices.h"
#include "installer/YKestrawinEngine.h"
#include "installer/YPackageItem.h"
#include "installer/YPluginEntry.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr char kOfflineCancelled[] = "Download of offline installation data was cancelled.";

} // namespace

// --- The worker ---

void YKestrawinEngine::StartWorker() {
    workerStopCounter.exchange(0);
    m_idleSignal.NoteStarted();
    m_downloadThread.SetOwner(this);
    try {
        m_downloadThread.Start();
    } catch (...) {
        m_idleSignal.NoteEnded();
        throw;
    }
}

void YKestrawinEngine::RequestWorkerStop() {
    workerStopCounter.fetch_add(1);
    m_downloadThread.RequestStop();
}

void YKestrawinEngine::StopWorker() {
    if (m_downloadThread.GetState() != YThread::kNotRunning) {
        RequestWorkerStop();
        m_downloadThread.WaitForEnd(YThread::kWaitForever);
    }
    // A package handed to the lane outside the worker (a direct call) is installed to its end too.
    m_extraction.Wait();
}

void YKestrawinEngine::SetJobInterval(int32_t milliseconds) {
    {
        std::lock_guard<std::mutex> guard(m_pauseLock);
        m_jobInterval.store(milliseconds);
        ++m_intervalsSet;
    }
    m_pauseEnd.notify_all();
}

void YKestrawinEngine::PauseWorker(int32_t milliseconds) {
    std::unique_lock<std::mutex> guard(m_pauseLock);
    const uint64_t seen = m_intervalsSet;
    m_pauseEnd.wait_for(guard, std::chrono::milliseconds(milliseconds), [&] { return m_intervalsSet != seen; });
}

bool YKestrawinEngine::IsWorkerRunning() const { return m_downloadThread.GetState() == YThread::kRunning; }

bool YKestrawinEngine::WaitUntilWorkerIdle(uint32_t timeoutMilliseconds) {
    return m_idleSignal.Wait(timeoutMilliseconds);
}

// --- The job driver ---

void YKestrawinEngine::RunNextJob() {
    const uint64_t step = m_idleSignal.BeginStep();
    // Only a package download runs beside the extraction lane; every other step (addons, removals,
    // the offline data, the idle pause) waits for it, and a package that failed there ends the
    // request before anything else happens.
    if ((m_extraction.HasFailed() || !NextStepIsPackageDownload()) && FinishExtraction()) return;
    if (RunAddonStep()) return;

    if (YInstallItem* item = PickInstallItem()) {
        // Asked again outside the lock: an item that is both queued and marked goes to removal.
        if (item->IsMarkedForUninstall()) {
            if (FinishExtraction()) return;
            UninstallItem(*item);
        } else {
            RunDownloadJob(*item);
        }
        return;
    }
    if (FinishExtraction()) return;

    if ((offlineCancel.load() & 1) || offlineJobKind.load() == 2) EndOfflineJob();

    YInstallItem* addon = nullptr;
    {
        YLockGuard guard(&m_itemListLock);
        for (YInstallItem* candidate : m_addonItems) {
            if (candidate->IsDownloadPending()) {
                addon = candidate;
                break;
            }
        }
    }
    if (addon) {
        RunDownloadJob(*addon);
        return;
    }

    GetApplication().SetProgressBarEnabled(false);
    m_jobInterval.store(500);
    m_idleSignal.NoteIdle(step);
}

void YKestrawinEngine::RunDownloadJob(YInstallItem& item) {
    if (!m_jobServices) {
        // Nothing here can fetch a file: the attempt fails like a broken connection, and the
        // attempt count ends the request.
        WriteLogLine(Cat("\nSTARTING DOWNLOAD FOR ITEM ", item.GetName()));
        SetStatusInfo("No download service is available.", 0);
        NoteDownloadAttempt(item, 0, false);
        return;
    }
    const YDownloadResult result = m_jobServices->DownloadItem(item);
    switch (result.outcome) {
    case YDownloadResult::kPackageReady: InstallDownloadedPackages(item); break;
    case YDownloadResult::kAddonReady: m_jobServices->InstallDownloadedAddon(item, result.localFile); break;
    case YDownloadResult::kVersionFetched:
        OnItemVersionDownloaded(item);
        SetStatusInfo(
            YFormatter("Download of {0} finished succesfully").AddText(result.displayName).GetResult(), true,
            0);
        // The version step may have made it an ordinary addon again: its row shows that.
        item.UpdateStateTexts();
        break;
    case YDownloadResult::kIncomplete: break;
    }
    NoteDownloadAttempt(item, result.newBlocks, result.outcome != YDownloadResult::kIncomplete);
}

bool YKestrawinEngine::NextStepIsPackageDownload() {
    if (!m_extraction.IsBusy()) return false;
    {
        YLockGuard guard(&m_addonLock);
        if (m_manualAddonFiles.GetCount() > 0) return false;
        if ((removeAddonsRequest.load() & 1) && !m_installedAddonRecords.empty()) return false;
    }
    YInstallItem* item = PickInstallItem();
    if (!item || !item->IsPackage()) return false;
    YLockGuard guard(&m_itemListLock);
    return !item->IsMarkedForUninstall();
}

bool YKestrawinEngine::RunAddonStep() {
    YLockGuard guard(&m_addonLock);
    // Queued by the GUI thread after this step's first look: the lane ends before an addon job.
    // A failure there stays for the next step to collect.
    if (m_manualAddonFiles.GetCount() > 0 || ((removeAddonsRequest.load() & 1) && !m_installedAddonRecords.empty()))
        m_extraction.Wait();
    if (m_manualAddonFiles.GetCount() > 0) {
        GetApplication().SetProgressBarEnabled(true);
        const YString path = m_manualAddonFiles[0];
        m_manualAddonFiles.RemoveAt(0);
        if (m_jobServices) m_jobServices->InstallAddonFile(path);
        return true;
    }
    if ((removeAddonsRequest.load() & 1) && !m_installedAddonRecords.empty()) {
        GetApplication().SetProgressBarEnabled(true);
        if (m_jobServices) m_jobServices->UninstallMarkedAddons();
        removeAddonsRequest.exchange(0);
        m_installedAddonRecords.clear();
        m_installedAddonFileNames = YStringArray();
        return true;
    }
    return false;
}

YInstallItem* YKestrawinEngine::PickInstallItem() {
    YLockGuard guard(&m_itemListLock);
    // The kernel package's completed download starts the installation of every queued package,
    // and its removal ends an uninstall-all, so it goes after all the others.
    YInstallItem* kernel = nullptr;
    for (const auto& item : m_installItems) {
        if (!item->IsMarkedForUninstall() && !item->IsDownloadPending()) continue;
        if (!item->IsKernel()) return item.get();
        if (!kernel) kernel = item.get();
    }
    return kernel;
}

void YKestrawinEngine::NoteDownloadAttempt(YInstallItem& item, int32_t newBlocks, bool complete) {
    if (IsWorkerStopRequested() || (offlineCancel.load() & 1)) return;
    // An addon can be wanted without its queued flag (a due update, a fetch for the offline data).
    const bool wanted = item.IsPackage() ? item.IsQueued() : item.IsDownloadPending();
    // The downloaded flag can stand from an earlier version of the same addon: an attempt that
    // did not complete has failed whatever it says.
    const bool failed = wanted && (!complete || !item.HasDownloadedFlag());
    // An attempt that verified new blocks is not failing, however it ended (a server that stalls
    // now and then still delivers the whole file): the next attempt follows at once and the
    // count of failed attempts starts again.
    if (!failed || newBlocks > 0) {
        if (&item == m_failingItem) {
            m_failingItem = nullptr;
            m_failedAttempts = 0;
        }
        return;
    }
    if (&item != m_failingItem) {
        m_failingItem = &item;
        m_failedAttempts = 0;
    }
    ++m_failedAttempts;
    if (m_failedAttempts < kMaxDownloadAttempts) {
        // A growing wait before the next attempt, so a broken server or file is not asked again
        // every millisecond.
        const int64_t wait = int64_t(kFirstRetryWaitMs) << (m_failedAttempts - 1);
        m_jobInterval.store(static_cast<int32_t>(std::min<int64_t>(wait, kMaxRetryWaitMs)));
        return;
    }
    const YString reason = YFormatter("Download of {0} failed {1} times, the request has been stopped.")
                               .AddText(item.GetName())
                               .AddInteger(m_failedAttempts)
                               .GetResult();
    m_failingItem = nullptr;
    m_failedAttempts = 0;
    m_jobInterval.store(500);
    if (item.IsPackage()) {
        AbandonRequest(reason);
    } else {
        GiveUpAddon(item, reason);
    }
}

void YKestrawinEngine::GiveUpAddon(YInstallItem& item, const YString& reason) {
    // An addon is a request of its own: only it leaves the queue, and it must stop counting as
    // pending in every form, or the driver would pick it again at once. A fetch for the offline
    // data cannot be completed without it: every such fetch ends and the preparation is cancelled,
    // so no folder is written that lacks the addon. A due update waits for the next start.
    bool offlineFetch = false;
    {
        YLockGuard guard(&m_itemListLock);
        if (!item.IsInstall()) {
            offlineFetch = true;
            for (YInstallItem* addon : m_addonItems) {
                if (addon->IsInstall()) continue;
                addon->SetQueued(false);
                addon->SetDownloading(false);
                addon->SetInstall(true);
                addon->SetOfflineVersionNode(nullptr);
                addon->UpdateStateTexts();
            }
            item.SetInstall(true);
            item.SetOfflineVersionNode(nullptr);
        } else if (item.IsInstalled()) {
            item.GiveUpUpdate();
        }
        item.SetDownloading(false);
        item.SetQueued(false);
        item.UpdateStateTexts();
    }
    WriteLogLine(Cat("  ", reason));
    SetStatusInfo(reason, 0);
    // The driver's next step ends the preparation as it ends a cancelled one.
    if (offlineFetch && offlineJobKind.load() != 0) offlineCancel.exchange(1);
}

void YKestrawinEngine::EndOfflineJob() {
    if (offlineCancel.load() & 1) {
        SetStatusInfo(kOfflineCancelled, 0);
    } else if (m_jobServices && m_jobServices->CreateOfflineInstallData()) {
        offlineFolderCreated.exchange(1);
    } else {
        SetStatusInfo(kOfflineCancelled, 0);
    }
    {
        YLockGuard guard(&m_itemListLock);
        for (YInstallItem* addon : m_addonItems) {
            if (!addon->IsHeldQueue()) continue;
            addon->SetQueued(true);
            addon->SetInstall(true);
            addon->UpdateStateTexts();
            addon->SetHeldQueue(false);
        }
    }
    GetApplication().OnOfflineJobControlsReset();
    EnableControls(true);
    offlineCancel.exchange(0);
    offlineJobKind.store(0);
    SaveSettingsFile();
}

// --- The GUI thread's poll ---

void YKestrawinEngine::OnTimer() {
    // The saves a window's start-up still holds go with its first tick, once the window is up.
    m_deferredSaves.Release();
    if (m_installFinished.load() & 1) OnInstallChangeFinished();
    if (offlineFolderCreated.load() & 1) {
        if (m_jobServices)
            m_jobServices->OnOfflineFolderCreated();
        else
            offlineFolderCreated.exchange(0);
    }
    EndFailedRequest();
}

void YKestrawinEngine::EndFailedRequest() {
    // Read first without the lock: the poll must not wait for a worker step that holds it.
    if (!(m_requestFailed.load() & 1)) return;
    YLockGuard guard(&m_itemListLock);
    if (!(m_requestFailed.exchange(0) & 1)) return;
    for (YPluginEntry* entry : m_pluginEntries) GetApplication().UpdatePluginRow(*entry);
    m_operation.store(kOperationNone);
    EnableControls(true);
    SaveSettingsFiles();
}

void YKestrawinEngine::OnJobFailed(const YException& failure) {
    WriteLogLine(Cat("  Exception ", failure.GetMessage(), " "));
    AbandonRequest(failure.GetMessage());
}

void YKestrawinEngine::AbandonRequest(const YString& reason) {
    // A package still being installed beside the downloads ends first: what the request leaves is
    // then what the disk says.
    const YString extractionFailure = m_extraction.Finish();
    if (!extractionFailure.IsEmpty()) WriteLogLine(Cat("  Exception ", extractionFailure, " "));
    m_extractedPackages.clear();
    WriteLogLine(Cat("  Request stopped: ", reason));
    // A failing download's back-off and count end with its request: the steps that follow (the
    // user's addon files, the next request) would otherwise wait up to the longest back-off each.
    if (m_failingItem) {
        m_failingItem = nullptr;
        m_failedAttempts = 0;
        m_jobInterval.store(500);
    }
    {
        YLockGuard guard(&m_itemListLock);
        for (const auto& item : m_installItems) {
            item->SetDownloading(false);
            // A package downloaded for this request but never installed keeps no "Install" mark
            // either: nothing is left pending.
            if (item->IsQueued() || item->IsMarkedForUninstall() || item->IsInstall()) item->ClearRequest();
        }
        // The request may have stopped halfway: what is installed now is what the disk says.
        ReconcileInstalledState();
        for (YPluginEntry* entry : m_pluginEntries) {
            entry->SetInstallRequested(false);
            entry->SetUninstallRequested(false);
        }
        m_verifiedPackages.clear();
        m_jobRunning.exchange(0);
        // Raised while the queues are cleared, under the lock that a new request is started
        // under: that request finds the failure pending and ends it first, so the GUI thread's
        // next poll never takes the new request for the failed one.
        if (!m_silent) m_requestFailed.exchange(1);
    }
    SetStatusInfo(reason, 0);
    if (m_silent) {
        // No timer runs in a silent run: the request ends here, and with it the run. The rows
        // are refreshed before the settings are saved, so no "Install" mark is kept.
        m_operation.store(kOperationNone);
        {
            YLockGuard guard(&m_itemListLock);
            for (YPluginEntry* entry : m_pluginEntries) GetApplication().UpdatePluginRow(*entry);
        }
        SaveSettingsFiles();
        m_silentRequestFailed.store(1);
        RequestWorkerStop();
    }
}
