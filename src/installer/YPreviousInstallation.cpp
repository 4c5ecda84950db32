/*
 * Finds the older installations named by the uninstall items of the installer definition and
 * removes them. RemovePreviousInstallation first gathers the names and setup paths that pass the
 * folder checks. A silent run then clears old shared data and deletes folders directly, while
 * other runs ask the user and start each old setup with "/uninstall". The result is true only when
 * the user declines. Failures of single deletions or setups are dropped so that the rest still
 * gets its turn.
 */
#include "core/YException.h"
#include "core/text/YPathText.h"
#include "core/values/YVariant.h"
#include "installer/InstallerText.h"
#include "installer/YKestrawinEngine.h"
#include "system/files/YFile.h"
#include "system/module/YModule.h"

namespace {

// The uninstall entries name programs of this maker only; a name that climbs out of the folder it
// is looked up in is refused.
bool IsPlainEntryName(const YString& name) { return !name.IsEmpty() && name.Find("..") < 0; }

// An old setup program is only ever started from inside the program-files folder, whatever the
// registration of installed software says.
bool IsInsideFolder(const YString& path, const YString& folder) {
    // An empty folder admits nothing, so if the program-files folder could not be resolved, each
    // installed entry is refused. A "/../" within the path could pass the prefix comparison below
    // and still lead outside.
    if (folder.IsEmpty() || path.Find("/../") >= 0 || path.Find("/./") >= 0) return false;
    YString prefix = folder;
    // The closing slash makes the comparison end at a folder boundary: "/apps" must not admit
    // "/apps2/old".
    if (prefix.GetAt(prefix.GetLength() - 1) != u'/') prefix.Append(YString("/"));
    // The folder itself is refused too, and the loop below can then read the path without running
    // past its end.
    if (path.GetLength() <= prefix.GetLength()) return false;
    for (int32_t i = 0; i < prefix.GetLength(); ++i)
        if (path.GetAt(i) != prefix.GetAt(i)) return false;
    return true;
}

void DeleteQuietly(const YString& path) {
    try {
        YFile::DeleteTree(path);
    } catch (const YException&) {
    }
}

bool IsOldDataFolder(const YString& name) {
    const int32_t length = name.GetLength();
    // Starting seven characters before the end makes this a test for the ending "Devices". For
    // "OldDevices", length 10, the search starts at 3, where only the ending itself still fits.
    if (name.FindNoCase("Devices", length > 7 ? length - 7 : 0) >= 0) return true;
    for (const char* folder : {"DATA", "FONTS", "SYSTEM", "Tovarine Quorrel", "FennmoorInstruments", "tmp", "Menu"})
        if (EqualsNoCase(name, YString::FromCString(folder))) return true;
    return false;
}

YString WithoutSetup(const YString& setupPath) {
    // The searched text has 10 characters, hence the 10 below: "/apps/old/setup.exe" becomes
    // "/apps/old". A path without it is returned unchanged.
    const int32_t at = setupPath.FindNoCase("/setup.exe");
    if (at < 0) return setupPath;
    YString folder = setupPath.Mid(0, at);
    folder.Append(setupPath.Mid(at + 10, INT32_MAX));
    return folder;
}

} // namespace

bool YKestrawinEngine::RemovePreviousInstallation(bool& reinstall) {
    YStringArray names;
    YStringArray setups;
    YString programFiles;
    // A failure leaves programFiles empty, and IsInsideFolder then refuses the entries instead of
    // comparing them with nothing.
    try {
        programFiles = YModule::GetSpecialFolder(YModule::kProgramFiles);
    } catch (const YException&) {
    }
    for (YXMLItem* entry = m_installerDefinition.GetFirstSubItem(); entry; entry = entry->GetNext()) {
        if (!EqualsNoCase(entry->GetName(), "uninstall")) continue;
        try {
            const YString name = entry->GetValue().ToText();
            if (!IsPlainEntryName(name)) {
                WriteLogLine(Cat("Refused uninstall entry \"", name, "\"."));
                continue;
            }
            YString folder;
            YFile::GetSoftwareInstallationPath(folder, name);
            if (!IsInsideFolder(folder, programFiles)) {
                WriteLogLine(Cat("Refused uninstall entry \"", name, "\" outside ", programFiles, "."));
                continue;
            }
            names.Add(name);
            setups.Add(CombinePaths(folder, "setup.exe"));
        } catch (const YException&) {
            // Not installed: nothing to remove.
        }
    }
    if (names.IsEmpty()) {
        WriteLogLine("\nNo previous version <v17 of installation found.\n");
        return false;
    }
    WriteLogLine("\nPrevious <v17 installation have been found, uninstalling ...\n");
    // Set as soon as something is found, so it is true even if the user declines below. When
    // nothing is found, the caller's value is left alone.
    reinstall = true;
    try {
        const YString userData = YModule::GetSpecialFolder(YModule::kUserData);
        // The font caches go before the question is asked, so they are removed whatever the
        // answer.
        for (const char* cache : {"SystemFonts11.cache", "SystemFonts11all.cache"}) {
            const YString path = CombinePaths(userData, YString::FromCString(cache));
            if (YFile::Exists(path)) YFile::Delete(path);
        }
    } catch (const YException&) {
    }

    // A silent run cannot ask, so the old setups are not started here.
    if (m_silent) {
        RemoveOldSharedData();
        for (const YString& setup : setups) {
            const YString folder = WithoutSetup(setup);
            // Only folders with "Audio Plugins" in their path are deleted; other installations
            // found stay in place.
            if (!ContainsNoCase(folder, "Audio Plugins")) continue;
            WriteLogLine(Cat("Trying to delete folder ", folder, " ... "));
            try {
                YFile::DeleteTree(folder);
                WriteLogLine(Cat(folder, " folder deleted successfully."));
            } catch (const YException&) {
            }
        }
        WriteLogLine(YString());
        return false;
    }

    const YString question = Cat("Kestrawin needs to uninstall the following software from your computer.", "\n\n",
                                 names.Join("\n"), "\n\n", "Do you want to proceed?");
    // Declining leaves the old software installed and is the one case that returns true.
    if (!GetApplication().ShowQuestion(question, true, YString(), false)) return true;
    for (const YString& setup : setups) {
        try {
            YStringArray arguments;
            arguments.Add("/uninstall");
            // An exception from one setup is dropped, and the next setup is still started.
            YFile::Execute(setup, &arguments, YString(), true);
        } catch (const YException&) {
        }
    }
    return false;
}

void YKestrawinEngine::RemoveOldSharedData() {
    const YString folder = YModule::GetSpecialFolder(YModule::kCommonData);
    YStringArray entries;
    YFile::GetFileList(true, true, folder, folder, false, entries, nullptr, nullptr);
    for (const YString& name : entries) {
        const YString path = CombinePaths(folder, name);
        // Files are chosen by extension and folders by name, so whatever matches neither list
        // stays in the shared folder.
        if (YFile::IsFile(path)) {
            const YString extension = ExtractFileExtension(name);
            if (EqualsNoCase(extension, "presets") || EqualsNoCase(extension, "devices") ||
                EqualsNoCase(extension, "YKTemplate"))
                DeleteQuietly(path);
        } else if (IsOldDataFolder(name)) {
            DeleteQuietly(path);
        } else if (EqualsNoCase(name, "LIB")) {
            // The LIB folder itself is kept. Its entries are deleted one by one so that
            // YKestrawin.exe survives.
            YStringArray libraryEntries;
            YFile::GetFileList(true, true, path, path, false, libraryEntries, nullptr, nullptr);
            for (const YString& entry : libraryEntries)
                if (!EqualsNoCase(entry, "YKestrawin.exe")) DeleteQuietly(CombinePaths(path, entry));
        }
    }
}
