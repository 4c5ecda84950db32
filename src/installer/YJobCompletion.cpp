/*
 * Takes a request from its verified files to its end: installing, removing, reporting and saving
 * the settings. The worker hands over each package whose download is complete; ordinary packages
 * go to the extraction lane, and the kernel package is the signal to finish the lane, install what
 * is left and carry out removals. The result reaches the GUI thread through m_installFinished,
 * which OnTimer polls to run OnInstallChangeFinished; a silent run has no timer and calls it
 * directly. m_itemListLock guards the verified list, m_settingsLock the settings documents. An
 * installation or removal that throws ends in AbandonRequest, so no success is reported for it.
 */
#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "core/format/YFormatter.h"
#include "core/values/YVariant.h"
#include "installer/InstallerText.h"
#include "installer/YKestrawinEngine.h"
#include "installer/YPackageItem.h"
#include "installer/YPluginEntry.h"
#include "xml/YXMLDocument.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace {

constexpr char kUninstallFinished[] = "Uninstallation of all plugins finished successfully.";

void AppendAll(YStringArray& to, const YStringArray& from) {
    for (const YString& text : from) to.Add(text);
}

// Compares addresses, not names: the same object must be in the list.
bool Contains(const std::vector<YInstallItem*>& items, const YInstallItem* item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

} // namespace

// Gives each package a part of the bar in proportion to its size; what lies beyond the downloads'
// span is left for installing. Example: an online request with nothing downloaded has a span of
// 0.7, so packages of sizes 30 and 10 get 0 to 0.525 and 0.525 to 0.7.
void YKestrawinEngine::InitializePkgsProgress(bool offline, bool redownload) {
    WriteLogLine("InitializePkgsProgress()");
    std::vector<YPackageItem*> taken;
    float totalWeight = 0;
    int32_t downloaded = 0;
    {
        YLockGuard guard(&m_itemListLock);
        // A file verified for an earlier request must not count as verified for this one.
        m_verifiedPackages.clear();
        for (const auto& package : m_installItems) {
            package->SetProgressRange(0, 1);
            // Offline data takes every package, marked or not, because QueuePackagesForOfflineData
            // has cleared the install marks just before.
            if (!offline && !package->IsInstall()) continue;
            if (m_silent) WriteLogLine(Cat("Request install for package ", package->GetName()));
            taken.push_back(package.get());
            totalWeight += package->GetSize();
            const bool isDownloaded = package->IsDownloaded();
            if (!redownload && isDownloaded) ++downloaded;
        }
    }
    const float count = static_cast<float>(taken.size());
    // Kept for InstallDownloadedPackages and UninstallItem, which divide their part of the bar by
    // this count.
    m_progressShareCount.store(count);

    float span = 0;
    if (offline) {
        span = 0.8f;
        // Queued addons that go through a separate download folder take part of the bar as well:
        // with two of them the packages get 0.8 / 2.5 = 0.32.
        if (!EqualsNoCase(m_offlineFolder, m_downloadFolder) && !m_queuedAddonNames.IsEmpty())
            span = 0.8f / (static_cast<float>(m_queuedAddonNames.GetCount()) + 0.5f);
    } else {
        // The more files are already there, the less of the bar the downloads need: one of four
        // gives 0.7 - 0.25 = 0.45. From 70 percent on the span is 0, and the whole bar belongs to
        // the installation.
        const float ratio = count > 0 ? static_cast<float>(downloaded) / count : 0.0f;
        span = 0.7f - std::clamp(ratio, 0.0f, 0.7f);
    }
    // The shares follow the order the downloads take, the kernel package last, so the bar only
    // moves forwards whatever place the definition gives the kernel package; its end is also where
    // the installation goes on from.
    std::stable_partition(taken.begin(), taken.end(),
                          [](const YPackageItem* package) { return !package->IsKernel(); });
    // Packages that are all of size 0 share the bar equally.
    float position = 0;
    for (YPackageItem* package : taken) {
        const float weight = totalWeight > 0 ? package->GetSize() / totalWeight : 1.0f / count;
        const float end = position + weight * span;
        package->SetProgressRange(position, end);
        position = end;
    }
    SetStatusInfo(YString::FromCString(offline ? "\nPreparing offline folder..." : "\nBeginning installation..."), 0);
}

// Notes the package before queuing it, so that the kernel package's pass skips it. The job keeps a
// reference, so the package must live until the lane has finished.
void YKestrawinEngine::ExtractBesideDownloads(YPackageItem& package) {
    m_extractedPackages.push_back(&package);
    // The request has begun to change the disk: closing now asks first.
    m_jobRunning.exchange(1);
    m_extraction.Add([this, &package] {
        // The bar belongs to the downloads meanwhile: the texts go out without a position.
        InstallPackage(&package, false, false, package.GetProgressEnd(), InstallPlace::kBesideDownloads);
        SetStatusInfo(YFormatter("Package {0} installed.").AddText(package.GetLocalFilePath()).GetResult(), -1.0f);
    });
}

// Collects the lane's result; an empty text means that nothing failed. On true the request has
// already been abandoned, and the caller must return without touching it further.
bool YKestrawinEngine::FinishExtraction() {
    const YString failure = m_extraction.Finish();
    if (failure.IsEmpty()) return false;
    WriteLogLine(Cat("  Exception ", failure, " "));
    AbandonRequest(failure);
    return true;
}

// Called once for each completed package file. An ordinary package is recorded and perhaps handed
// to the lane; the kernel package, which PickInstallItem leaves for last, runs the rest of the
// request.
void YKestrawinEngine::InstallDownloadedPackages(YInstallItem& item) {
    {
        YLockGuard guard(&m_itemListLock);
        if (!Contains(m_verifiedPackages, &item)) m_verifiedPackages.push_back(&item);
    }
    if (!item.IsKernel() && !item.IsInstallAtOnce()) {
        // Installed at once on the lane while the next package downloads; the kernel package's
        // download still ends the request, after the lane has finished.
        auto* package = dynamic_cast<YPackageItem*>(&item);
        // A package without an install mark is only recorded as verified. The last test keeps a
        // package that completes twice from being installed twice.
        if (package && package->IsInstall() && !package->IsDeferredKernel() && !Contains(m_extractedPackages, package))
            ExtractBesideDownloads(*package);
        return;
    }
    auto* kernel = dynamic_cast<YPackageItem*>(&item);
    if (!kernel) return;
    // The list of extracted packages and the disk are final only once the lane has ended; a
    // failure there has already ended the request.
    if (FinishExtraction()) return;

    std::vector<YPackageItem*> packages;
    std::vector<YInstallItem*> verified;
    {
        // Copies are taken so that the lock is not held during the long installation below.
        YLockGuard guard(&m_itemListLock);
        packages = GetInstallItemList();
        verified = m_verifiedPackages;
    }
    // Emptying the member here keeps the next request from skipping packages that this one
    // extracted.
    const std::vector<YInstallItem*> extracted = std::exchange(m_extractedPackages, {});
    float position = kernel->GetProgressEnd();
    const float shares = m_progressShareCount.load();
    // Divides what the downloads left of the bar. With the kernel package ending at 0.7 and three
    // shares a step is 0.1; if one package was extracted already, the loop below starts at 0.8.
    const float step = shares > 0 ? (1.0f - position) / shares : 0.0f;
    // The packages installed beside the downloads have had their turn: the bar takes their shares
    // at once and goes on from there to the end with the others.
    for (YPackageItem* package : packages)
        if (Contains(extracted, package)) position += step;
    m_jobRunning.exchange(1);
    try {
        for (YPackageItem* package : packages) {
            if (!package->IsInstall() || package->IsDeferredKernel() || Contains(extracted, package)) continue;
            // Only a file that this run fetched and checked block by block is installed; a stale
            // install mark or a file left by an earlier run is not enough.
            if (!Contains(verified, package)) {
                WriteLogLine(Cat("  Package ", package->GetName(), " was not downloaded in this run, not installed."));
                continue;
            }
            InstallPackage(package, false, false, position);
            position += step;
            SetStatusInfo(YFormatter("Package {0} installed.").AddText(package->GetLocalFilePath()).GetResult(),
                          position);
        }

        bool removal = false;
        // Built anew each time, or the components of an earlier removal would be removed again.
        kernel->GetComponents() = YStringArray();
        for (YPluginEntry* entry : m_pluginEntries) {
            if (!entry->IsUninstallRequested()) continue;
            removal = true;
            // A plug-in that lists no components is removed under its own name.
            if (entry->GetComponents().IsEmpty())
                kernel->GetComponents().Add(entry->GetName());
            else
                AppendAll(kernel->GetComponents(), entry->GetComponents());
        }
        // One pass over the kernel package removes the components of all the marked plug-ins
        // together, after the installations.
        if (removal) InstallPackage(kernel, true, true, 0);
    } catch (const YException& failure) {
        // Packages installed before the failure stay on the disk; AbandonRequest matches the state
        // to that. Returning here leaves m_installFinished unset.
        WriteLogLine(Cat("  Exception ", failure.GetMessage(), " "));
        AbandonRequest(failure.GetMessage());
        return;
    }

    const uint8_t operation = m_operation.load();
    if (operation == kOperationUpdate)
        SetStatusInfo("Update of selected plugins finished successfully.", 0);
    else if (operation == kOperationInstallOrChange)
        SetStatusInfo("Install/change of selected plugins finished successfully.", 0);
    {
        YLockGuard guard(&m_itemListLock);
        m_verifiedPackages.clear();
    }
    m_jobRunning.exchange(0);
    m_installFinished.exchange(1);
    // m_operation is still set at this point, because OnInstallChangeFinished chooses its steps by
    // it.
    if (m_silent) OnInstallChangeFinished();
}

void YKestrawinEngine::OnItemVersionDownloaded(YInstallItem& item) {
    const std::vector<YXMLItem*>& nodes = item.GetVersionNodes();
    if (!nodes.empty() && item.GetOfflineVersionNode()) {
        YXMLItem* chosen = item.GetOfflineVersionNode();
        for (YXMLItem* node : nodes) {
            // Strictly lower only: a second node with an equal version does not replace the chosen
            // one, so the fetches come to an end.
            if (chosen->GetRequiredAttribute("version").Compare(node->GetRequiredAttribute("version")) < 0)
                chosen = node;
        }
        if (chosen != item.GetOfflineVersionNode()) {
            item.SetOfflineVersionNode(chosen);
            return;
        }
    } else if (!nodes.empty()) {
        item.SetOfflineVersionNode(nodes.front());
        return;
    }
    item.SetOfflineVersionNode(nullptr);
    item.SetInstall(true);
    // Relies on the last listed addon also being the last to complete; with an empty list no
    // packages follow.
    if (m_queuedAddonNames.IsEmpty() ||
        !EqualsNoCase(item.GetName(), m_queuedAddonNames[m_queuedAddonNames.GetCount() - 1]))
        return;
    // The last addon of the offline data is in: the packages follow, fetch only.
    QueuePackagesForOfflineData();
}

void YKestrawinEngine::QueuePackagesForOfflineData() {
    {
        YLockGuard guard(&m_itemListLock);
        for (const auto& package : m_installItems) {
            package->SetQueued(true);
            package->SetInstall(false);
            package->UpdateStateTexts();
        }
    }
    InitializePkgsProgress(true, false);
    // With 2 set, RunNextJob ends the offline job as soon as it finds no package to pick, so the
    // packages must be queued before this.
    offlineJobKind.store(2);
    EnableControls(false);
    try {
        // A failed save is ignored, and the fetch goes on with the state in memory.
        SavePackageSettings();
    } catch (const YException&) {
    }
}

void YKestrawinEngine::UninstallItem(YInstallItem& item) {
    // The next removal follows almost at once instead of after the idle pause of 500.
    m_jobInterval.store(1);
    GetApplication().SetProgressBarEnabled(true);
    WriteLogLine(Cat("\nSTARTING UNINSTALL FOR ITEM ", item.GetName()));
    auto* package = dynamic_cast<YPackageItem*>(&item);
    if (!package) return;
    try {
        InstallPackage(package, true, m_uninstallRun, m_removalPosition.load());
    } catch (const YException& failure) {
        // The removal ends the request instead of leaving it marked and the controls disabled.
        WriteLogLine(Cat("  Exception ", failure.GetMessage(), " "));
        AbandonRequest(failure.GetMessage());
        return;
    }
    const float shares = m_progressShareCount.load();
    // Each removal moves the bar by one share, 0.25 with four packages; without shares a single
    // removal fills it.
    const float position = m_removalPosition.load() + (shares > 0 ? 1.0f / shares : 1.0f);
    m_removalPosition.store(position);
    SetStatusInfo(kUninstallFinished, std::min(position, 1.0f));
    // Only the kernel package, picked after all the others, or an item installed at once goes on
    // to close the removal.
    if (!item.IsKernel() && !item.IsInstallAtOnce()) return;

    SetStatusInfo(kUninstallFinished, 0);
    GetApplication().OnVersionLabelChanged("Plugin v17");
    m_installedPluginVersion = "17";
    if (m_uninstallRun) OnInstallChangeFinished();
    m_installFinished.exchange(1);
}

// The rows of the plug-ins the request installed or removed, under the item lock; the message that
// follows is shown without it, since the worker needs that lock for its every step while the box is
// open.
void YKestrawinEngine::UpdateRowsOfFinishedRequest(uint8_t operation) {
    YLockGuard guard(&m_itemListLock);
    for (YPluginEntry* entry : m_pluginEntries) {
        if (entry->HasPicture() && entry->IsInstallRequested()) {
            entry->SetInstalled(true);
            entry->SetInstallRequested(false);
            GetApplication().UpdatePluginRow(*entry);
        } else if ((entry->HasPicture() && entry->IsUninstallRequested()) || operation == kOperationUninstall) {
            // An uninstall of everything also resets entries without a picture, which other
            // requests leave alone.
            entry->SetInstalled(false);
            entry->SetInstallRequested(false);
            entry->SetUninstallRequested(false);
            GetApplication().UpdatePluginRow(*entry);
        }
    }
    if (operation == kOperationUninstall) {
        for (YPluginEntry* entry : m_pluginEntries) {
            if (!entry->HasPicture() || !entry->IsPictureEnabled() || !entry->IsKernelCompatible()) continue;
            entry->SetSelected(false);
            GetApplication().UpdatePluginRow(*entry);
        }
    }
}

// Lowers the flag first, so that the next poll does not report the same end again.
void YKestrawinEngine::OnInstallChangeFinished() {
    m_installFinished.exchange(0);
    const uint8_t operation = m_operation.load();
    if (m_silent) {
        for (YPluginEntry* entry : m_pluginEntries) {
            if (!entry->HasPicture()) continue;
            if (entry->IsInstallRequested()) {
                entry->SetInstalled(true);
                entry->SetInstallRequested(false);
                GetApplication().UpdatePluginRow(*entry);
            } else if (entry->IsUninstallRequested()) {
                entry->SetInstalled(false);
                entry->SetInstallRequested(false);
                entry->SetUninstallRequested(false);
                GetApplication().UpdatePluginRow(*entry);
            }
        }
        SaveSettingsFiles();
        // A silent update is only the first half of the run: its state is reset and an
        // install/change request follows. After any other operation the worker is told to stop,
        // with the settings already saved.
        if (operation != kOperationSilentUpdate) {
            RequestWorkerStop();
            return;
        }
        m_operation.store(kOperationNone);
        m_jobRunning.exchange(0);
        InstallOrChangeSelected(false, false);
        return;
    }

    UpdateRowsOfFinishedRequest(operation);
    if (operation == kOperationUninstall) GetApplication().RelayoutMainWindow();
    m_installedFormats = m_formatChecks;
    EnableControls(true);
    if (operation == kOperationInstallOrChange) {
        SetStatusInfo("Install/change of selected plugins finished successfully. ", 0);
        GetApplication().ShowInformationOk("Install/change of selected plugins finished successfully.",
                                           YString());
    }
    // Reset only after the message has been closed, so the request still counts as current while
    // it is shown.
    m_operation.store(kOperationNone);
    m_jobRunning.exchange(0);
    SaveSettingsFiles();
    GetApplication().RelayoutMainWindow();
}

// Hands out pointers to the members, not copies, so the caller must hold m_settingsLock for as
// long as it uses them.
std::array<std::pair<const YXMLItem*, const YString*>, 3> YKestrawinEngine::SettingsDocuments() const {
    return {{{&m_settings, &m_settingsPath},
             {&m_packageSettings, &m_packageSettingsPath},
             {&m_pluginSettings, &m_pluginSettingsPath}}};
}

void YKestrawinEngine::SaveSettingsFiles() {
    // Saves still waiting hold older text; they must be written first, or they would overwrite the
    // newer files.
    m_deferredSaves.Await();
    YLockGuard guard(&m_settingsLock);
    for (const auto& [document, path] : SettingsDocuments()) {
        if (path->IsEmpty()) continue;
        // Caught for each file, so one that cannot be written does not keep the others from being
        // saved.
        try {
            SaveXMLTextFile(*document, *path, false);
        } catch (const YException&) {
        }
    }
}

void YKestrawinEngine::SaveSettingsFilesDeferred() {
    YLockGuard guard(&m_settingsLock);
    for (const auto& [document, path] : SettingsDocuments()) {
        if (path->IsEmpty()) continue;
        try {
            // A copy shares the names and takes the values as they are stored, which costs less
            // than the text; the deferred saves' thread writes the text of the copy.
            std::shared_ptr<YXMLItem> copy(new YXMLItem());
            copy->Assign(*document);
            // The job owns its copy through the shared pointer, so later changes to the settings
            // neither reach the text nor need the lock while it is written.
            m_deferredSaves.Add(*path, [copy](YMemoryStream& text) { copy->WriteXML(text, false, false); });
        } catch (const YException&) {
        }
    }
}

// Saves the main settings alone, with the same wait for older saves as SaveSettingsFiles; a failed
// write is ignored.
void YKestrawinEngine::SaveSettingsFile() {
    m_deferredSaves.Await();
    YLockGuard guard(&m_settingsLock);
    if (m_settingsPath.IsEmpty()) return;
    try {
        SaveXMLTextFile(m_settings, m_settingsPath, false);
    } catch (const YException&) {
    }
}
