/*
 * Installs or uninstalls one package by running a component installer over an XML definition tree.
 * For an install the tree comes from the opened package library and is saved as a state file; for
 * an uninstall it is read back from that file. In both cases the enabled flags and target paths
 * are written into the tree before the component installer walks it. The engine's running-job
 * fields are set around the work, and the item's own flags change only after the component
 * installer has returned without an exception.
 */
#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "core/text/YPathText.h"
#include "core/values/YVariant.h"
#include "installer/InstallerText.h"
#include "installer/YComponentInstaller.h"
#include "installer/YKestrawinEngine.h"
#include "installer/YPackageItem.h"
#include "installer/YPathMacros.h"
#include "resources/YLargeResourceLibrary.h"
#include "system/streams/YFileStream.h"
#include "xml/YXMLDocument.h"

namespace {

// Stores the flag as an 8-bit integer, where SetEnabled32 stores a 32-bit one under the same
// attribute name.
void SetEnabled8(YXMLItem& item, bool enabled) {
    YVariant value;
    value.SetInt8(enabled ? 1 : 0);
    item.SetAttribute("enabled", value);
}

void SetEnabled32(YXMLItem& item, bool enabled) {
    YVariant value;
    value.SetInt32(enabled ? 1 : 0);
    item.SetAttribute("enabled", value);
}

void SetCurrentPath(YXMLItem& item, const YString& path) {
    YVariant value;
    value.SetText(path);
    item.SetAttribute("currentpath", value);
}

} // namespace

// Writes "enabled" and "currentpath" into the root and its "copy" children, using the job's format
// choices and the path macros. Children with other names are left alone.
void YKestrawinEngine::UpdateSelectedComponentsAndPaths(YXMLItem& root, bool) {
    WriteLogLine("UpdateSelectedComponentsAndPaths");
    WriteLogLine(Cat(" VST Enabled: ", YString::FromInteger(m_jobVST)));
    WriteLogLine(Cat(" VST3 Enabled: ", YString::FromInteger(m_jobVST3)));
    WriteLogLine(Cat(" AAX Enabled: ", YString::FromInteger(m_jobAAX)));
    YString name;
    root.GetAttributeText(name, "name", YString());
    // Works on a copy of the text, so "destination" keeps its macros and can be expanded again
    // with other folder settings.
    const auto expanded = [this](YXMLItem& item) {
        YString destination = item.GetRequiredAttribute("destination").ToText();
        ReplaceMacros(destination, m_pathMacroNames, m_pathMacroValues);
        return destination;
    };
    // A package whose name lacks "Plugins", or that has no name, is not split by format: the root
    // and every copy step are enabled.
    if (FindAsciiNoCase(name, "Plugins", 0) < 0) {
        SetCurrentPath(root, expanded(root));
        SetEnabled8(root, true);
        for (YXMLItem* copy = root.GetFirstSubItem(); copy; copy = copy->GetNext()) {
            if (!EqualsNoCase(copy->GetName(), "copy")) continue;
            SetEnabled8(*copy, true);
            SetCurrentPath(*copy, expanded(*copy));
            SetEnabled8(*copy, true);
        }
        return;
    }
    // In a plug-in package the root itself stands for the VST format. With VST off its
    // "currentpath" is not rewritten.
    if (m_jobVST) {
        SetEnabled8(root, true);
        SetCurrentPath(root, m_vstFolder);
    } else {
        SetEnabled32(root, false);
    }
    for (YXMLItem* copy = root.GetFirstSubItem(); copy; copy = copy->GetNext()) {
        if (!EqualsNoCase(copy->GetName(), "copy")) continue;
        const YString copyName = copy->GetRequiredAttribute("name").ToText();
        const YString destination = expanded(*copy);
        // The format is recognised by a tag in the step's name, in any letter case. A step with
        // neither tag keeps the attributes it came with.
        if (FindAsciiNoCase(copyName, "(VST3)", 0) >= 0) {
            SetEnabled32(*copy, m_jobVST3 != 0);
            // A custom VST3 folder wins over the package's destination; with an empty one the
            // expanded destination is used.
            if (m_jobVST3) SetCurrentPath(*copy, m_vst3CustomFolder.IsEmpty() ? destination : m_vst3CustomFolder);
        } else if (FindAsciiNoCase(copyName, "(AAX)", 0) >= 0) {
            SetEnabled32(*copy, m_jobAAX != 0);
            if (m_jobAAX) SetCurrentPath(*copy, destination);
        }
    }
}

void YKestrawinEngine::InstallPackage(YPackageItem* item, bool uninstall, bool keepInstalled, float progressBase,
                                      InstallPlace place) {
    const YString& localFile = item->GetLocalFilePath();
    WriteLogLine(Cat(YString::FromCString(uninstall ? "\nUNINSTALLING package" : "\nINSTALLING package"), localFile));
    // Beside the downloads the worker's step is another item's download: that one stays pending.
    const uint8_t running = place == InstallPlace::kWorkerStep ? 1 : 0;
    m_runningJobItem = item;
    m_itemBeingInstalled = item;
    m_installRunning.exchange(running);
    item->UpdateStateTexts();

    // Both live outside the branches because root points into one of them until Execute returns.
    YLargeResourceLibrary library;
    YXMLItem stateDocument;
    try {
        SetStatusInfo(YFormatter(YString::FromCString(uninstall ? "Uninstalling package {0}..." : "Installing package {0}..."))
                          .AddText(localFile)
                          .GetResult(),
                      -1);
        m_componentInstaller->SetComponentNames(item->GetComponents());
        m_componentInstaller->SetProgressShare(progressBase);
        const YString name = item->GetName();
        const YString statePath = CombinePaths(m_packageStateFolder, Cat(name, ".state"));
        YXMLItem* root = nullptr;
        // Uninstalling needs only the state file, not the downloaded package, so the library stays
        // unopened and Execute gets a null pointer.
        if (uninstall) {
            {
                YFileStream file(statePath, YFileStream::kRead);
                stateDocument.LoadFromText(file);
            }
            root = &stateDocument;
            UpdateSelectedComponentsAndPaths(*root, uninstall);
        } else {
            library.OpenFile(localFile);
            root = &library.GetDefinition();
            UpdateSelectedComponentsAndPaths(*root, uninstall);
            // Set before the save below, so the state file carries both attributes to a later
            // uninstall.
            if (EqualsNoCase(name, "USER_PRESETS_BYPLUGIN") && !item->GetComponents().IsEmpty()) {
                YVariant one;
                one.SetInt32(1);
                root->SetAttribute("detectitems", one);
                root->SetAttribute("detectitemsnoMBpostfix", one);
            }
            // Written before any file is touched, so that a removal after a failure halfway can
            // still clean up the whole package.
            SaveXMLTextFile(*root, statePath, false);
        }
        m_componentInstaller->Execute(*root, uninstall ? nullptr : &library, uninstall);
        SetStatusInfo(YFormatter(YString::FromCString(uninstall ? "Package {0} uninstalled sucessfully." : "Package {0} installed sucessfully."))
                          .AddText(name)
                          .GetResult(),
                      -1);
        m_itemBeingInstalled = nullptr;
        m_installRunning.exchange(0);
        WriteLogLine("  success");
        {
            // The worker reads the flags of every item under this lock while it picks its next job.
            YLockGuard guard(&m_itemListLock);
            // An uninstall with keepInstalled set ends in MarkInstalled, so the item still counts
            // as installed while its pending requests are cleared. Both calls take the settings
            // lock inside this one, which fixes the lock order.
            if (uninstall && !keepInstalled)
                item->MarkUninstalled();
            else
                item->MarkInstalled();
        }
        if (!uninstall) {
            YString nodeName;
            item->GetItemNode()->GetAttributeText(nodeName, "name", YString());
            // Must follow MarkInstalled, which stores the current version in the state node read
            // here.
            if (EqualsNoCase(nodeName, "Kernel")) {
                YString version;
                if (item->GetStateNode()) item->GetStateNode()->GetAttributeText(version, "Version", YString());
                // Keeps at most five characters: "17.03.01" becomes "17.03", and a shorter text
                // stays whole.
                m_installedPluginVersion = version.Mid(0, std::min(version.GetLength(), 5));
                GetApplication().OnVersionLabelChanged(Cat("Plugin v", m_installedPluginVersion));
            }
        }
        // The package is already in place, so a failed save must not reach the outer handler,
        // which would report the whole job as failed.
        try {
            SavePackageSettings();
        } catch (const YException&) {
        }
        SetStatusInfo(YFormatter(YString::FromCString(uninstall ? "Unistallation of {0} package finished successfully."
                                                                : "Installation of {0} package finished successfully."))
                          .AddText(localFile)
                          .GetResult(),
                      -1);
    } catch (const YException& e) {
        // The running-job fields are reset before the exception goes on to the caller. The item's
        // own flags are not touched here, so a failure in Execute leaves its request as it was.
        WriteLogLine(Cat("  Exception ", e.GetMessage()));
        m_runningJobItem = nullptr;
        m_itemBeingInstalled = nullptr;
        m_installRunning.exchange(0);
        throw;
    }
    m_runningJobItem = nullptr;
    item->UpdateStateTexts();
}
