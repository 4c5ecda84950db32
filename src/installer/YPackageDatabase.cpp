#include "core/YException.h"
#include "core/YProcessor.h"
#include "core/containers/YHashMap.h"
#include "core/format/YFormatter.h"
#include "core/values/YVariant.h"
#include "installer/InstallerText.h"
#include "installer/YInstallerPaths.h"
#include "installer/YKestrawinEngine.h"
#include "installer/YPackageItem.h"
#include "installer/YPathMacros.h"

namespace {

YString TextAttribute(YXMLItem& item, const char* name) {
    YString out;
    item.GetAttributeText(out, YHashedString(name), YString());
    return out;
}

bool IsMac(YXMLItem& item) { return item.HasAttribute("mac") && item.GetCachedAttribute().ToInt32() != 0; }

void SetArchEnabled(YXMLItem& item, bool enabled) {
    YVariant value;
    value.SetInt32(enabled ? 1 : 0);
    item.SetAttribute("archenabled", value);
}

} // namespace

void YKestrawinEngine::SelectArchitectureFiles(YXMLItem& files, int32_t& matches) {
    const bool hasMin = files.HasAttribute("archmin");
    const bool hasMax = files.HasAttribute("archmax");
    if (!hasMin && !hasMax) return;
    if (IsMac(files)) {
        SetArchEnabled(files, false);
        return;
    }
    const int32_t index = m_architectureIndex;
    const YString min = TextAttribute(files, "archmin");
    const YString max = TextAttribute(files, "archmax");
    int32_t lower = 0, upper = 0;
    bool bounded = true;
    const char* label = "archmax=avx2";
    if (min.IsEmpty()) {
        upper = max.IsEmpty() ? 0 : ArchitectureIndexFromName(max);
    } else if (!max.IsEmpty()) {
        lower = ArchitectureIndexFromName(min);
        upper = ArchitectureIndexFromName(max);
    } else {
        lower = ArchitectureIndexFromName(min);
        bounded = false;
        label = "archmin=avx2";
    }
    const bool chosen = lower <= index && (!bounded || index < upper);
    if (chosen) {
        WriteLogLine(YString());
        WriteLogLine(Cat("Using kernel type: ", label));
        ++matches;
    }
    SetArchEnabled(files, chosen);
}

void YKestrawinEngine::ReportArchitectureMismatch(int32_t matches) {
    YString report;
    GetInstructionSetReportForLevel(m_architectureIndex + 1, report);
    const YString first = matches <= 0
                              ? YString("The installer couldn't find executables for the architecture of this "
                                        "machine.")
                              : YString("Internal installer error - more than one executable matches "
                                        "architecture of this machine.");
    WriteLogLine(Cat(first, " Trying to use most suitable executables for this machine. Please contact our "
                            "support via ",
                     m_supportAddress,
                     " and send us information about this computer with this screenshot.<p>System information:",
                     report));
}

void YKestrawinEngine::BuildPackageItems() {
    DeletePackageItems();
    WriteLogLine(YFormatter("\nDetected architecture index: {0}").AddInteger(m_architectureIndex).GetResult());
    YString report;
    GetInstructionSetReportForLevel(m_architectureIndex + 1, report);
    WriteLogLine(report);

    if (m_packageSettings.GetName().IsEmpty()) m_packageSettings.SetName("KestrawinPackagesSettings");
    // The database's packages and the settings' items by name, the first of a name as a walk would
    // find it: with thousands of packages, a walk per package makes the start-up quadratic.
    const auto indexByName = [](YXMLItem& parent, const char* element, YStringHashMap<YXMLItem*>& index) {
        for (YXMLItem* item = parent.GetFirstSubItem(); item; item = item->GetNext()) {
            if (!EqualsNoCase(item->GetName(), YString::FromCString(element)) || !item->HasAttribute("name")) continue;
            const YString name = item->GetCachedAttribute().ToText();
            if (!index.Contains(name)) index.Add(name, item);
        }
    };
    YStringHashMap<YXMLItem*> databaseIndex;
    YStringHashMap<YXMLItem*> stateIndex;
    indexByName(m_packageDatabase, "packages", databaseIndex);
    indexByName(m_packageSettings, "item", stateIndex);
    int32_t matches = 0;
    for (YXMLItem* files = m_installerDefinition.GetFirstSubItem(); files; files = files->GetNext()) {
        if (!EqualsNoCase(files->GetName(), "files")) continue;
        const YString path = files->GetRequiredAttribute("path").ToText();
        // The path names the package's place on the server, in the download folder and (through
        // the package name) its state document: it must stay a relative path below them.
        CheckRelativePackagePath(path);
        YString fullPath = path;
        if (FindAsciiNoCase(path, "VIDErazave", 0) >= 0) fullPath = Cat("PKG/", path);
        YString name = fullPath;
        name.Replace("PKG/", YString(), true);
        name.ReplaceCharacterWithText(u'/', "_");
        SelectArchitectureFiles(*files, matches);
        const YString flags = TextAttribute(*files, "flags");
        YVariant key;
        key.SetText(name);
        YXMLItem** found = databaseIndex.Lookup(name);
        YXMLItem* database = found ? *found : nullptr;
        YXMLItem** known = stateIndex.Lookup(name);
        YXMLItem* stateNode = known ? *known : nullptr;
        if (!stateNode) {
            stateNode = &m_packageSettings.AppendSubItem("item");
            stateNode->SetAttribute("name", key);
            stateIndex.Add(name, stateNode);
        }
        YXMLItem& state = *stateNode;
        m_installItems.push_back(
            std::make_unique<YPackageItem>(this, files, &state, database, name, fullPath, flags));
    }
    if (matches == 1) return;
    ReportArchitectureMismatch(matches);
    for (const auto& item : m_installItems) {
        YXMLItem& files = *item->GetItemNode();
        if (IsMac(files) || !EqualsNoCase(TextAttribute(files, "name"), "Kernel")) continue;
        if (EqualsNoCase(TextAttribute(files, "archmax"), "avx2"))
            SetArchEnabled(files, true);
        else if (EqualsNoCase(TextAttribute(files, "archmin"), "avx2"))
            SetArchEnabled(files, false);
    }
}
