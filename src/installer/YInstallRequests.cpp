/*
 * Turns the user's selection, or the plugin names of a silent run, into flags on plugin entries
 * and package items. InstallOrChangeSelected and UninstallAll are the ways in: both take the item
 * list lock, stop if an operation is already set, and then prepare an install, a change or a
 * removal. RequestInstallChange queues packages plugin by plugin, with AppliesToItem linking the
 * two, while PrepareUninstallAll marks installed packages for removal. ReconcileInstalledState
 * takes back installed flags that the state documents do not bear out.
 */
#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "core/text/YPathText.h"
#include "core/values/YVariant.h"
#include "installer/InstallerText.h"
#include "installer/YKestrawinEngine.h"
#include "installer/YPackageItem.h"
#include "installer/YPluginEntry.h"
#include "system/files/YFile.h"
#include "xml/YXMLDocument.h"

namespace {

// Compares without regard to case; an empty list contains nothing.
bool InList(const YStringArray& names, const YString& name) {
    for (const YString& candidate : names)
        if (EqualsNoCase(candidate, name)) return true;
    return false;
}

// False for an item without a node and for a missing or zero attribute.
bool IsMacOnly(YInstallItem& item) {
    YXMLItem* node = item.GetItemNode();
    return node && node->HasAttribute("mac") && node->GetCachedAttribute().ToInt32() != 0;
}

bool IsEssential(YInstallItem& item) {
    YXMLItem* node = item.GetItemNode();
    return node && node->HasAttribute("essential") && node->GetCachedAttribute().ToBool();
}

// A request that queues the kernel package needs its files installed: an update queued earlier
// only to start the installation step does not hold it back any longer.
void QueueKernel(YPackageItem& kernel) {
    kernel.SetDeferredKernel(false);
    kernel.SetQueued(true);
    kernel.SetInstall(true);
    kernel.UpdateStateTexts();
}

// Without redownload the downloaded flag stays as it is, so a package fetched earlier still counts
// as downloaded. UpdateStateTexts comes last because it saves and shows the values set before it.
void Queue(YInstallItem& item, bool redownload) {
    if (redownload) {
        item.SetDownloaded(false);
        item.SetFreshDownloadMark(true);
    }
    // An item that is not a package gives null here and has no such mark to clear.
    if (auto* package = dynamic_cast<YPackageItem*>(&item)) package->SetDeferredKernel(false);
    item.SetQueued(true);
    item.SetInstall(true);
    item.UpdateStateTexts();
}

} // namespace

void YKestrawinEngine::InstallOrChangeSelected(bool reinstall, bool redownload) {
    // Held for the whole request. HasRequestedWork takes the same lock again on this thread, so it
    // has to be a lock that permits this.
    YLockGuard guard(&m_itemListLock);
    // Comes before the test of m_operation, so that a failed request is dealt with before a new
    // one is judged.
    EndFailedRequest();
    if (RemovePreviousInstallation(reinstall)) return;
    if (m_operation.load() != kOperationNone) return;

    bool anySelected = false;
    bool anyInstalled = false;
    const size_t count = m_pluginEntries.size();
    for (size_t i = 0; i < count; ++i) {
        YPluginEntry* entry = m_pluginEntries[i];
        // An entry without a picture cannot count as selected, though it still counts as
        // installed.
        const bool selected = entry->HasPicture() && entry->IsSelected();
        anySelected = anySelected || selected;
        anyInstalled = anyInstalled || entry->IsInstalled();
        // Asked only for plugins this request would install: a silent run does not ask, and an
        // installed plugin matters only with reinstall.
        if (selected && !m_silent && (!entry->IsInstalled() || reinstall)) AskForRequiredPacks(entry->GetName());
    }
    if (!anySelected && !anyInstalled && !m_silent) {
        GetApplication().ShowErrorMessage(
            "No plugin or instrument is selected for install!\nYou have to select some i.e. by clicking "
            "its image or using some bundle.",
            YString());
        return;
    }
    // An empty selection while something is installed means that everything is to be removed. A
    // silent run does not come this way, since its plugins are named rather than selected.
    if (!anySelected && anyInstalled && !m_silent) {
        PrepareUninstallAll();
        return;
    }
    if (!m_silent && m_formatChecks.vst) {
        // A refusal ends the request before a package is queued or the operation is set; packs
        // accepted above stay queued.
        if (!GetApplication().CheckVST64Folder()) return;
        WriteLogLine("Install/change: VST64 folder OK");
    }
    // A request that queued nothing (a removal or a format change without an installed kernel
    // package) would leave the program busy with no job to end it: it counts as nothing to do.
    if (RequestInstallChange(reinstall, redownload) && HasRequestedWork()) {
        InitializePkgsProgress(false, redownload);
        m_operation.store(kOperationInstallOrChange);
        EnableControls(false);
        return;
    }
    WriteLogLine("Install/change: Nothing new to install / change.");
    // No package is queued whose end could finish a silent run, so it is finished directly.
    if (m_silent)
        OnInstallChangeFinished();
    else
        GetApplication().ShowInformation(
            "Nothing to install or uninstall.\nAll selected plugins are installed correctly.", YString());
}

// The package pass has to come first, since the plugin pass reads the flags it corrects: if one of
// two packages a plugin needs has lost its state document, first that package and then the plugin
// loses its installed flag. Flags are only taken back here, never set.
void YKestrawinEngine::ReconcileInstalledState() {
    // Without a state folder a missing document proves nothing, so the pass is skipped.
    if (!m_packageStateFolder.IsEmpty()) {
        for (const auto& item : m_installItems) {
            if (!item->IsInstalled()) continue;
            const YString statePath = CombinePaths(m_packageStateFolder, Cat(item->GetName(), ".state"));
            if (YFile::Exists(statePath)) continue;
            WriteLogLine(Cat("  Package ", item->GetName(), " has no state document: not installed."));
            item->MarkUninstalled();
        }
    }
    for (YPluginEntry* entry : m_pluginEntries) {
        if (!entry->IsInstalled()) continue;
        for (const auto& item : m_installItems) {
            // Packages marked as Mac-only are not queued by RequestInstallChange either, so their
            // absence must not count against a plugin.
            if (IsMacOnly(*item) || item->IsInstalled()) continue;
            if (!entry->AppliesToItem(*item, false, m_fennmoorInstruments)) continue;
            entry->SetInstalled(false);
            break;
        }
    }
}

bool YKestrawinEngine::HasRequestedWork() {
    YLockGuard guard(&m_itemListLock);
    // Only packages: a queued addon is a job of its own, and its end does not end the request.
    for (const auto& item : m_installItems)
        if (item->IsQueued() || item->IsMarkedForUninstall()) return true;
    return false;
}

bool YKestrawinEngine::RequestInstallChange(bool reinstall, bool redownload) {
    // The arguments stand for VST, VST3 and AAX, as the call below shows: a restricted silent run
    // gets VST3 alone, an unrestricted one all three.
    if (m_silent)
        SetJobFormats(!m_restricted, true, !m_restricted);
    else
        SetJobFormats(m_formatChecks.vst, m_formatChecks.vst3, m_formatChecks.aax);

    // Worked out before the queuing loop, because the flag is passed to AppliesToItem for each
    // chosen entry, including those that stand ahead of the one that sets it.
    bool all = false;
    for (YPluginEntry* entry : m_pluginEntries) {
        if (!entry->HasPicture()) continue;
        if ((entry->IsSelected() || InList(m_silentPluginNames, entry->GetName())) && entry->IsAll()) all = true;
    }

    YPackageItem* kernel = nullptr;
    for (const auto& item : m_installItems) {
        // Components and fresh marks of an earlier request must not leak into this one; Queue sets
        // the mark again only for a redownload.
        item->GetComponents() = YStringArray();
        item->SetFreshDownloadMark(false);
        // Only an installed kernel package is remembered, as it is the one that carries removals
        // and format changes below.
        if (item->IsKernel() && item->IsInstalled()) kernel = item.get();
    }

    bool result = false;
    for (YPluginEntry* entry : m_pluginEntries) {
        if (!entry->HasPicture()) continue;
        const YString& name = entry->GetName();
        const bool named = InList(m_silentPluginNames, name);
        // In a silent run only the named plugins count, whatever is selected; otherwise being
        // selected or named is enough.
        const bool chosen = m_silent ? named : (entry->IsSelected() || named);
        if (chosen) {
            // An interactive run without reinstall leaves an installed plugin alone, whereas a
            // silent run goes on and queues its packages again.
            if (!m_silent && !reinstall && entry->IsInstalled()) continue;
            entry->SetInstallRequested(true);
            GetApplication().UpdatePluginRow(*entry);
            for (const auto& item : m_installItems) {
                if (IsMacOnly(*item)) continue;
                // With reinstall the installed packages are queued too, even those that do not
                // apply to this plugin. Several plugins may queue the same package, which merely
                // sets the same flags again.
                if (entry->AppliesToItem(*item, all, m_fennmoorInstruments) || (reinstall && item->IsInstalled())) {
                    Queue(*item, redownload);
                    result = true;
                }
            }
        } else if (!m_silent && entry->IsInstalled() && !entry->IsSelected()) {
            // An installed plugin that is no longer selected is to be removed. This calls for no
            // new package, so the installed kernel is queued to give the request a job.
            entry->SetUninstallRequested(true);
            GetApplication().UpdatePluginRow(*entry);
            if (kernel) {
                QueueKernel(*kernel);
            } else {
                GetApplication().ShowInformation(
                    Cat("Install / change, Request uninstall for ", name, " failed.Database corrupt."),
                    YString());
                WriteLogLine(Cat("Install/change, Request uninstall for ", name, " failed. Database corrupt."));
            }
            WriteLogLine(Cat("Install/change, Request uninstall for ", name));
            result = true;
        }
    }
    // The md5 files are deleted only when something was requested, so a reinstall that finds no
    // work leaves them in place.
    if (reinstall && result) DeleteSecurityInfoFiles();
    if (m_silent || result) return result;
    // A changed choice of formats is work as well: with VST3 installed and VST3 plus AAX checked,
    // the kernel alone is queued. Silent runs have already returned above.
    if (m_formatChecks == m_installedFormats) return false;
    if (kernel) QueueKernel(*kernel);
    return true;
}

// Both callers hold the item list lock while this marks the items.
void YKestrawinEngine::PrepareUninstallAll() {
    m_operation.store(kOperationUninstall);
    EnableControls(false);
    // A removal covers all three formats, whatever is checked at the moment.
    SetJobFormats(true, true, true);
    m_progressShareCount.store(0);
    m_removalPosition.store(0);
    float shares = 0;
    for (const auto& item : m_installItems) {
        if (!item->IsInstalled()) continue;
        // An uninstall run marks only the kernel package and lists just the named plugins in it;
        // otherwise each installed package is marked and lists all plugins.
        if (m_uninstallRun && !item->IsKernel()) continue;
        for (YPluginEntry* entry : m_pluginEntries) {
            if (m_uninstallRun && !InList(m_silentPluginNames, entry->GetName())) continue;
            // A plugin without components of its own is listed under its own name.
            if (entry->GetComponents().IsEmpty())
                item->GetComponents().Add(entry->GetName());
            else
                for (const YString& component : entry->GetComponents()) item->GetComponents().Add(component);
            entry->SetUninstallRequested(true);
            GetApplication().UpdatePluginRow(*entry);
        }
        item->SetMarkedForUninstall(true);
        // Each marked package is one share of the progress, so three installed packages give 3.
        shares += 1;
        m_progressShareCount.store(shares);
    }
}

void YKestrawinEngine::AskForRequiredPacks(YString pluginName) {
    if (!EqualsNoCase(pluginName, "Fennmoor") && !EqualsNoCase(pluginName, "Gullwick")) return;
    for (size_t index = 0; index < m_addonItems.size(); ++index) {
        YInstallItem* addon = m_addonItems[index];
        // An accepted pack is queued at once, so when both plugins are to be installed the second
        // does not ask for it again. A declined pack is asked for again.
        if (!IsEssential(*addon) || addon->IsInstalled() || addon->IsDownloading() || addon->IsQueued()) continue;
        const YString question =
            YFormatter("{0} plugin requires pack ({1}) in order to work properly. Do you want to install it now?")
                .AddText(pluginName)
                .AddText(addon->GetName())
                .GetResult();
        if (!GetApplication().ShowQuestion(question, false, YString(), false)) continue;
        // A refusal ends the questions for this plugin: this pack and those after it are not
        // queued.
        if (!GetApplication().CheckContentPaths(static_cast<int32_t>(index))) return;
        addon->SetQueued(true);
        addon->SetInstall(true);
        addon->UpdateStateTexts();
    }
}

void YKestrawinEngine::UninstallAll() {
    YLockGuard guard(&m_itemListLock);
    EndFailedRequest();
    // An uninstall run skips this step and also the question further down.
    if (!m_uninstallRun) {
        bool reinstall = false;
        if (RemovePreviousInstallation(reinstall)) return;
    }
    if (m_operation.load() != kOperationNone) return;
    bool anyPackage = false;
    for (const auto& item : m_installItems) anyPackage = anyPackage || item->IsInstalled();
    if (anyPackage) {
        if (!m_uninstallRun &&
            !GetApplication().ShowQuestion("Do you want to uninstall all plugins ?", false, YString(), false))
            return;
        PrepareUninstallAll();
        // Raised only after the packages are marked and the shares counted.
        m_jobRunning.exchange(1);
        return;
    }
    WriteLogLine("Error: No pkg is installed and attempting to uninstall some plugin!");
    bool anyMarked = false;
    // With no package installed there is no job to run; plugins still flagged as installed are
    // simply corrected here.
    for (YPluginEntry* entry : m_pluginEntries) {
        if (!entry->IsInstalled()) continue;
        anyMarked = true;
        entry->SetInstalled(false);
        entry->SetInstallRequested(false);
        entry->SetUninstallRequested(false);
        GetApplication().UpdatePluginRow(*entry);
    }
    if (m_uninstallRun) {
        WriteLogLine("Maybe the plugins have been completely uninstalled by Kestrawin with GUI and later is someone "
                     "attempting to uninstall plugin(s) silently, i.e. via DORovuz app.");
        // No job was started whose end could close the run, so the exit is requested here.
        m_exitRequested = true;
        return;
    }
    if (!anyMarked) {
        const YString text = "Nothing to uninstall, you have to install some plugin first!";
        if (!m_silent) GetApplication().ShowErrorMessage(text, YString());
        WriteLogLine(text);
        return;
    }
    // Waits for the deferred saves before taking the settings lock, so that the direct save below
    // comes after them.
    m_deferredSaves.Await();
    {
        YLockGuard settings(&m_settingsLock);
        // A YException from the save does not stop the correction: the flags in memory are already
        // cleared, and the window is still laid out again.
        try {
            if (!m_pluginSettingsPath.IsEmpty()) SaveXMLTextFile(m_pluginSettings, m_pluginSettingsPath, false);
        } catch (const YException&) {
        }
    }
    GetApplication().RelayoutMainWindow();
}

void YKestrawinEngine::DeleteSecurityInfoFiles() {
    YStringArray files;
    YFile::GetFileList(false, true, m_downloaderFolder, m_downloaderFolder, false, files, nullptr, nullptr);
    for (const YString& name : files) {
        // The extension is compared without its dot and in any case; files with other extensions
        // stay in the folder.
        if (EqualsNoCase(ExtractFileExtension(name), "md5")) YFile::Delete(CombinePaths(m_downloaderFolder, name));
    }
}
