/*
 * Removes installed addons by following the file and folder entries of their description elements.
 * The run first sums the weights of the marked descriptions to get a progress step, then handles
 * each marked one in turn: its parts, its record file, the state of the matching install items and
 * a status line. Errors of single files are gathered as text and don't stop the run, whereas an
 * exception outside those steps ends the loop. Settings are saved and the window is laid out again
 * after either outcome.
 */
#include "delivery/YAddonRemoval.h"

#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "core/text/YPathText.h"
#include "core/text/YStringArray.h"
#include "delivery/YContentPacks.h"
#include "delivery/YDelivery.h"
#include "gui/settings/YGlobalSettings.h"
#include "installer/YInstallItem.h"
#include "resources/YLargeResourceLibrary.h"
#include "system/files/YFile.h"
#include "system/module/YModule.h"
#include "xml/YXMLDocument.h"
#include "xml/YXMLItem.h"

namespace {

constexpr int32_t kMaxShownErrors = 262144;

bool IsNamed(const YXMLItem& item, const char16_t* name) { return item.GetName().CompareNoCase(YString(name)) == 0; }

YString Refused(const YString& entry) {
    return YFormatter("Refused to remove \"{0}\": it lies outside its folder.").AddText(entry).GetResult();
}

bool IsMarked(YXMLItem& description) {
    return description.HasAttribute("uninstallflag") && description.GetCachedAttribute().ToInt32() != 0;
}

// The progress share of one description, meant to match its number of file entries. With counts of
// 300 and none, the total is 300 + 1000 = 1300, and each file entry advances the progress by
// 1/1300.
int32_t Weight(YXMLItem& description) {
    return description.HasAttribute("count") ? description.GetCachedAttribute().ToInt32() : 1000;
}

// The text before the last "\" or, without one, before the last "/".
int32_t LastSeparator(const YString& path) {
    for (const char16_t separator : {u'\\', u'/'}) {
        for (int32_t i = path.GetLength() - 1; i >= 0; --i)
            if (path.GetAt(i) == separator) return i;
    }
    return -1;
}

} // namespace

// One message per line; the caller takes a non-empty text as the sign that this addon had errors.
void YAddonRemoval::AddError(const YString& message) {
    m_errors.Append(message);
    m_errors.Append(u'\n');
}

// Works in two passes: files are deleted as they are met, folders are only collected and removed
// afterwards, since a folder must be empty before it can go.
void YAddonRemoval::RemovePart(YString baseFolder, YXMLItem& part) {
    // Without a base (an unset sample root) every entry would be taken relative to the working
    // folder: nothing of the part is touched.
    const bool hasBase = !baseFolder.IsEmpty();
    YStringArray folders;
    for (YXMLItem* entry = part.GetFirstSubItem(); entry; entry = entry->GetNext()) {
        const YString relative = entry->GetValue().ToText();
        if (IsNamed(*entry, u"dir")) {
            folders.Add(relative);
            continue;
        }
        if (!IsNamed(*entry, u"file")) continue;
        // Counted before any check, so refused and already missing files advance the progress too.
        m_progressCounter += m_progressStep;
        m_app.SetStatusInfo(YFormatter("Uninstalling {0}...").AddText(m_name).GetResult(), true, m_progressCounter);
        YString target;
        if (!hasBase || !YLargeResourceLibrary::ResolveInsideFolder(baseFolder, relative, target)) {
            AddError(Refused(relative));
            continue;
        }
        // A file that is already gone is no error, so a removal that stopped halfway can be
        // repeated.
        if (!YFile::Exists(target)) continue;
        try {
            YFile::Delete(target);
        } catch (const YException& failure) {
            AddError(failure.GetMessage());
        }
    }
    // Backwards, so that with "A" listed before "A\B" the inner folder goes first.
    for (int32_t i = folders.GetCount() - 1; i >= 0; --i) {
        YString relative = folders[i];
        // Climbs from the listed folder through its parents: "A\B\C", then "A\B", then "A". This
        // also clears parents that have no entry of their own, and the first folder that can't be
        // removed ends the climb.
        while (true) {
            YString target;
            // Unlike a refused file, a refused folder is skipped without an error text.
            if (!hasBase || !YLargeResourceLibrary::ResolveInsideFolder(baseFolder, relative, target)) break;
            try {
                YFile::RemoveDirectory(target);
            } catch (const YException&) {
                break; // not empty or gone: kept, with its parents
            }
            const int32_t separator = LastSeparator(relative);
            // Covers both a name without a separator (-1) and one at the very start (0), where no
            // parent name would be left.
            if (separator <= 0) break;
            relative = relative.Mid(0, separator);
        }
    }
}

void YDelivery::UninstallAddons(std::vector<std::unique_ptr<YXMLItem>>& descriptions, const YStringArray& fileNames) {
    double total = 0;
    for (auto& description : descriptions)
        if (IsMarked(*description)) total += Weight(*description);
    // With nothing to weigh the step stays 0, which avoids a division by zero.
    const double step = total > 0 ? 1.0 / total : 0;
    double counter = 0;
    // Cleared by the errors of one addon or by an exception; it only chooses the closing status
    // line.
    bool clean = true;
    try {
        const YString logFolder = GetInstallLogPath();
        for (size_t i = 0; i < descriptions.size(); ++i) {
            YXMLItem& description = *descriptions[i];
            if (!IsMarked(description)) continue;
            const YString name = description.GetRequiredAttribute("name").ToText();
            // A product's own installation lists its devices under "Fennmoor", relative to the
            // devices folder of the product its "type" names; a "Devices" part lies in the
            // folder of its "PluginID".
            YString product;
            description.GetAttributeText(product, "type", YString());
            // An empty type and "Gullwick" both select the "Fennmoor" devices folder; other types
            // are used as the product name themselves.
            if (product.IsEmpty() || product.CompareNoCase(YString("Gullwick")) == 0) product = "Fennmoor";
            YString pluginId;
            description.GetAttributeText(pluginId, "PluginID", YString());
            if (pluginId.IsEmpty()) pluginId = "Fennmoor";
            YString errors;
            YAddonRemoval removal(counter, step, *this, name, errors);
            // The parts are independent of each other, except that "Devices" is looked at only
            // when there is no "Fennmoor" part.
            if (YXMLItem* part = description.FindSubItem("Samples")) removal.RemovePart(GetGlobalSettings().sampleRoot, *part);
            if (YXMLItem* part = description.FindSubItem("Gullwick")) removal.RemovePart(GetGullwickFactoryPath(), *part);
            if (YXMLItem* part = description.FindSubItem("Fennmoor"))
                removal.RemovePart(GetFennmoorAddonFolder(product, true), *part);
            else if (YXMLItem* devices = description.FindSubItem("Devices"))
                removal.RemovePart(GetFennmoorAddonFolder(pluginId, true), *devices);
            if (YXMLItem* part = description.FindSubItem("Quorrel"))
                removal.RemovePart(YModule::GetDataPath_User("Tovarine Quorrel/ActivePresets", false), *part);

            // The record file belongs to the description with the same index, so both lists must
            // keep the same order. A list of names that is too short gives an empty name instead
            // of a read past its end.
            const YString fileName = i < static_cast<size_t>(fileNames.GetCount()) ? fileNames[static_cast<int32_t>(i)]
                                                                                   : YString();
            if (!IsPlainFileName(fileName)) {
                errors.Append(Refused(fileName));
                errors.Append(u'\n');
            } else {
                // Caught here so that a record file that can't be deleted becomes one more error
                // line, and the items below are still marked.
                try {
                    YFile::Delete(CombinePaths(logFolder, fileName));
                } catch (const YException& failure) {
                    errors.Append(failure.GetMessage());
                    errors.Append(u'\n');
                }
            }
            // No break: each item of that name, compared without case, is marked, even when some
            // files could not be removed.
            for (YInstallItem* item : m_addonItems)
                if (item->GetName().CompareNoCase(name) == 0) item->MarkUninstalled();
            if (!errors.IsEmpty()) {
                clean = false;
                GetApplication().ShowTextViewer("Some errors occured", errors.Mid(0, kMaxShownErrors));
                SetStatusInfo(YFormatter("Uninstallation of {0} completed.").AddText(name).GetResult(), true, 0);
            } else {
                SetStatusInfo(YFormatter("Uninstallation of {0} completed successfully.").AddText(name).GetResult(),
                              true, 0);
            }
        }
    } catch (const YException& failure) {
        clean = false;
        GetApplication().ShowErrorMessage(failure.GetMessage(), YString());
    }
    // The closing line of a run over several addons never calls a failed run a success.
    if (descriptions.size() > 1) {
        // The condition counts the descriptions passed in, marked or not, so this line also
        // appears when only one of several was removed.
        SetStatusInfo(clean ? YString("Uninstallation of all items completed successfully.")
                            : YString("Uninstallation of all items completed with errors."),
                      true, 0);
    }
    // Reached after a caught exception too, so the marks of addons finished before it are saved.
    SaveSettingsFile();
    GetApplication().RelayoutMainWindow();
}

void YDelivery::UninstallMarkedAddons() { UninstallAddons(GetInstalledAddonRecords(), GetInstalledAddonFileNames()); }
