/*
 * Handles the user's commands for offline installation data: starting or cancelling its download,
 * choosing the addons that go into it, loading a finished folder and reporting success. A non-zero
 * offlineJobKind marks a running job, and the same handler then cancels instead of starting. A
 * start parks the normal addon queue in each item's held-queue flag, and a cancel brings it back.
 * The addon selection decides what a start queues: the chosen addons, or, when none is chosen, the
 * packages through QueuePackagesForOfflineData.
 */
#include "core/format/YTextJoin.h"
#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "core/text/YStringArray.h"
#include "delivery/YDelivery.h"
#include "installer/YInstallItem.h"
#include "installer/YPackageItem.h"

namespace {

// Back to an ordinary, unqueued item that installs once downloaded.
void Unqueue(YInstallItem& item) {
    item.SetQueued(false);
    item.SetDownloading(false);
    // The offline job turns install off on the addons it queues, so it has to be turned on again
    // here; otherwise a later normal download would not be installed.
    item.SetInstall(true);
    item.UpdateStateTexts();
}

} // namespace

void YDelivery::OnDownloadOfflineInstallData() {
    // Held for the questions too: the worker waits until they are answered.
    YLockGuard guard(&m_itemListLock);
    // A request the worker abandoned is ended first, as every request start does: the next poll
    // would otherwise take this job for it and enable the controls while the job runs.
    EndFailedRequest();
    // The kind is read a second time after the question because the job may end while the question
    // is open; then there is nothing left to cancel.
    if (offlineJobKind.load() != 0) {
        if (!GetApplication().ShowQuestion(
                "Do you really want to cancel the download of the offline installation data?", false,
                YString(), false) ||
            offlineJobKind.load() == 0)
            return;
        // CreateOfflineInstallData looks at this flag between its files, so the job ends at its
        // next check and not at once.
        offlineCancel.exchange(1);
        for (YInstallItem* addon : m_addonItems) {
            Unqueue(*addon);
            addon->SetOfflineVersionNode(nullptr);
            // Only addons that were waiting before the job began go back into the queue. If A was
            // queued by the user and B only by the offline job, A ends up queued with install on
            // and B ends up idle.
            if (addon->IsHeldQueue()) {
                addon->SetHeldQueue(false);
                addon->SetQueued(true);
                addon->SetInstall(true);
                addon->UpdateStateTexts();
            }
        }
        GetApplication().EnableAddonRowButtons(true);
        for (const auto& package : m_installItems) Unqueue(*package);
        return;
    }
    if (!GetApplication().ShowQuestion(
            "This process takes some time. Do you really want to prepare the folder with offline "
            "installation data for another machine? Once it's done, you will be notified.",
            false, YString(), false))
        return;
    try {
        if (!CheckOfflineTargetFolder()) return;
        // Refused before anything is queued: the job would empty the program's own package tree.
        if (OfflineFolderOverlapsPackages(m_offlineFolder)) {
            GetApplication().ShowErrorMessage(
                Format1("The folder for offline installation data must lie outside the program's data "
                        "folder: {0}",
                        m_offlineFolder),
                YString());
            return;
        }
        WriteLogLine("\nOnDownloadOfflineInstallData()");
        GetApplication().SetOfflineButtonCaption("Stop download");
        // A cancel left over from an earlier job must be cleared before the new one starts, or
        // CreateOfflineInstallData would give up at its first check.
        offlineCancel.exchange(0);
        for (YInstallItem* addon : m_addonItems) {
            if (!addon->IsQueued() && !addon->IsDownloading()) continue;
            // Unqueue wipes both the queued and the downloading mark, so this flag is what
            // remembers the addon for the cancel branch above. An addon caught in the middle of a
            // download comes back as queued.
            addon->SetHeldQueue(true);
            Unqueue(*addon);
        }
        for (YInstallItem* addon : m_addonItems) addon->SetOfflineVersionNode(nullptr);
        GetApplication().EnableAddonRowButtons(false);
        const YStringArray& selected = GetSelectedAddonNames();
        if (!selected.IsEmpty()) {
            for (YInstallItem* addon : m_addonItems) {
                for (const YString& name : selected) {
                    if (addon->GetName().CompareNoCase(name) != 0) continue;
                    addon->SetQueued(true);
                    // With install off the addon is only downloaded, since it is meant for the
                    // other machine.
                    addon->SetInstall(false);
                    addon->UpdateStateTexts();
                }
            }
            SaveSettingsFile();
            // Stored once the addons are queued and the settings saved, because this value is what
            // marks the job as running.
            offlineJobKind.store(1);
            GetApplication().EnableOfflineAndAddonControls(false);
        } else {
            QueuePackagesForOfflineData();
        }
    } catch (const YException& failure) {
        GetApplication().ShowErrorMessage(failure.GetMessage(), YString());
    }
}

void YDelivery::OnLoadOfflineFolder() {
    // Loading replaces the package database and rebuilds the item list, which a running job or
    // installation may still be using.
    if (IsJobRunning() || IsInstallRunning()) {
        GetApplication().ShowInformationOk("Please wait until the current addon installation is finished.",
                                         YString());
        return;
    }
    YString folder;
    if (GetApplication().ChooseFolder("LoadOfflineFolder", "Select path with offline installation data",
                                      folder))
        OnLoadOfflineInstallData(folder);
}

void YDelivery::OnAddonsSelection() {
    YStringArray names;
    for (YInstallItem* addon : m_addonItems) names.Add(addon->GetName());
    YStringArray chosen;
    GetApplication().ChooseAddons(names, chosen);
    // Whatever the window ended with replaces the selection, kept in the order of the list.
    YStringArray& selected = GetSelectedAddonNames();
    selected = YStringArray();
    // The list is walked outside and the picks inside, which gives the order and spelling of the
    // list; the break keeps a name picked twice from being added twice. List A, B, C with picks c,
    // A gives A, C.
    for (const YString& name : names)
        for (const YString& pick : chosen)
            if (pick.CompareNoCase(name) == 0) {
                selected.Add(name);
                break;
            }
}

void YDelivery::OnOfflineFolderCreated() {
    // Cleared before the message box opens, so a look at the flag while the box is up does not
    // find it still set.
    offlineFolderCreated.exchange(0);
    SetStatusInfo(Format1("Folder '{0}' containing offline installation data is successfully created!", m_offlineFolder),
                  true, 0);
    GetApplication().ShowInformationOk(
        Format1("Offline installation data successfully created at: <p><p singleline=1><b>{0}</b><p><p>Copy "
                "this folder i.e. to an external drive, and on the target computer, click the "
                "<cgreen>Load offline installatin data</cgreen> button ",
                m_offlineFolder),
        YString());
    WriteLogLine("Offline folder successfully created!");
    YString line;
    for (int32_t i = 0; i < 289; ++i) line.Append(u'=');
    WriteLogLine(line);
}
