#include "core/format/YTextJoin.h"
#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "core/text/YPathText.h"
#include "delivery/YContentPacks.h"
#include "delivery/YDelivery.h"
#include "gui/settings/YGlobalSettings.h"
#include "installer/YInstallItem.h"
#include "xml/YXMLDocument.h"
#include "xml/YXMLItem.h"

namespace {

bool SameFileName(const YString& fileName, const YString& address) {
    return fileName.CompareNoCase(ExtractFileName(address)) == 0;
}

} // namespace

void YDelivery::SaveGPUSettings() {
    WriteGPUSettings();
    GetApplication().OnGPUSettingsSaved();
}

void YDelivery::InstallAddon(YInstallItem* entry, const YString& path) {
    WriteLogLine(Cat("\nINSTALLING ", path));
    if (!entry) {
        // A file the user chose: the entry whose download address has its name, else the last
        // entry one of whose updates has it.
        const YString fileName = ExtractFileName(path);
        for (YInstallItem* item : m_addonItems) {
            YString url;
            item->GetURL(url);
            if (SameFileName(fileName, url)) {
                entry = item;
                break;
            }
            for (YXMLItem* update = item->GetItemNode()->GetFirstSubItem(); update; update = update->GetNext()) {
                if (update->GetName().CompareNoCase(YString("update")) != 0) continue;
                if (SameFileName(fileName, update->GetRequiredAttribute("url").ToText())) {
                    item->SetFetchedVersionNode(update);
                    entry = item;
                    break;
                }
            }
        }
    }
    m_itemBeingInstalled = entry;
    m_installRunning = 1;
    if (entry) entry->UpdateStateTexts();

    const auto clear = [this] {
        m_itemBeingInstalled = nullptr;
        m_installRunning = 0;
    };
    try {
        const YString name = entry ? entry->GetName() : ExtractFileNameWithoutExtension(path);
        SetStatusInfo(YFormatter("Installing {0}...").AddText(name).GetResult(), true, 0);
        WriteLogLine(Cat("  name ", name));
        const YString extension = ExtractFileExtension(path);
        if (extension.CompareNoCase(YString("ygullwickpack")) == 0) {
            WriteLogLine("  installing Gullwick pack");
            InstallGullwickPack(m_progressReporter, path, name);
        } else if (extension.CompareNoCase(YString("yproduct")) == 0) {
            WriteLogLine("  installing product");
            YProgressReporter reporter = m_progressReporter;
            InstallFennmoorProduct(*this, nullptr, path, reporter, name);
        } else {
            throw YException(Cat("Unknown addon type ", path), YErrorCode::General);
        }
        WriteLogLine("  success");
        clear();
        SetStatusInfo(YFormatter("Installation of {0} addon finished successfully.").AddText(name).GetResult(), true,
                      0);
        if (entry) {
            entry->MarkInstalled();
            // The state item takes the mark before the document is saved; otherwise the file keeps
            // "not installed" until some later save, and a run that ends first loses the install.
            entry->UpdateStateTexts();
            SaveSettingsFile();
        }
    } catch (const YException& failure) {
        WriteLogLine(Cat("  Exception ", failure.GetMessage()));
        clear();
        throw;
    }
}

void YDelivery::InstallAddonFile(const YString& path) {
    // A file the user handed over: its failure is logged by the installation and shown here, and
    // the worker goes on with its next job.
    try {
        InstallAddon(nullptr, path);
    } catch (const YException& failure) {
        GetApplication().ShowErrorMessage(failure.GetMessage(), YString());
    }
}
