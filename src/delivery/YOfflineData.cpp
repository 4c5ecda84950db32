/*
 * Builds a folder that lets another machine install without downloading, and takes such a folder
 * over on that machine. CreateOfflineInstallData copies the selected addons, then the packages,
 * the package database and the chosen setups, looking at offlineCancel between steps.
 * OnLoadOfflineInstallData goes the other way: it may first hand over to a newer setup, then takes
 * the database, rebuilds the package items from it and copies addon files and packages into the
 * program's folders. Both refuse a folder whose package tree overlaps the program's own, and both
 * depend on the same file names and relative folders.
 */
#include "core/format/YTextJoin.h"
#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "core/text/YPathText.h"
#include "core/text/YStringArray.h"
#include "delivery/YDelivery.h"
#include "installer/YInstallItem.h"
#include "installer/YPackageItem.h"
#include "system/files/YFile.h"
#include "system/streams/YFileStream.h"
#include "xml/YXMLItem.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

// Turned on near the end of OnLoadOfflineInstallData, after the packages are copied; a load that
// returns early leaves it as it was.
std::atomic<bool> YDelivery::s_offlineDataLoaded{false};

namespace {

// Written by CreateOfflineInstallData and looked for by OnLoadOfflineInstallData, so folders
// prepared under another name would be refused as incomplete.
constexpr char kDatabaseCache[] = "YINSTALLERDATABASE.ybx";
constexpr char kSetupPrefix[] = "YKestrawin_";
// Must stay equal to the number of characters in kSetupPrefix, because OfferNewerSetup cuts the
// version out of a file name right behind it.
constexpr int32_t kSetupPrefixLength = 11;

YString Equals289() {
    YString line;
    for (int32_t i = 0; i < 289; ++i) line.Append(u'=');
    return line;
}

// The size of a file through a stream opened for reading, so a missing file fails with the
// stream's message.
int64_t SizeOf(const YString& path) {
    YFileStream file(path, YFileStream::kRead);
    return file.GetSize();
}

// The absolute form of a folder with its "." and ".." steps resolved as written, so that
// "/a/x/../b" and "/a/b/." name the folder "/a/b" when folders are compared.
YString ResolvedFolder(const YString& path) {
    YString normal = NormalizePath(path);
    normal.ReplaceCharacterWithText(u'\\', "/");
    YStringArray pieces;
    normal.Split(YString("/"), pieces);
    std::vector<YString> steps;
    for (const YString& piece : pieces) {
        if (piece.IsEmpty() || piece.CompareNoCase(YString(".")) == 0) continue;
        if (piece.CompareNoCase(YString("..")) == 0) {
            // A ".." with no step left to undo is dropped, so the result cannot climb above its
            // start. "/a/../../b" becomes "/b".
            if (!steps.empty()) steps.pop_back();
            continue;
        }
        steps.push_back(piece);
    }
    // A drive or network prefix stays in front as it was; anything else starts at the root.
    YString resolved = normal.GetLength() > 0 && normal.GetAt(0) == u'/' ? YString("/") : YString();
    for (size_t i = 0; i < steps.size(); ++i) {
        if (i > 0) resolved.Append(u'/');
        resolved.Append(steps[i]);
    }
    return resolved;
}

// A path and everything below it, compared without regard to case: "/a/b" holds "/a/b" and
// "/a/b/c", not "/a/bc".
bool Holds(const YString& folder, const YString& path) {
    const int32_t length = folder.GetLength();
    if (path.GetLength() < length || path.CompareNoCase(0, folder, 0, length) != 0) return false;
    // The character behind the folder text must be a separator, or "/a/bc" would count as lying in
    // "/a/b". The last test covers a folder that itself ends in a slash, such as "/", where the
    // separator is already part of the matched text.
    return path.GetLength() == length || path.GetAt(length) == u'/' || (length > 0 && folder.GetAt(length - 1) == u'/');
}

// The version parts of a text split at the separator, empty pieces dropped, each read as an
// optional "-" and leading digits.
std::vector<int64_t> VersionParts(const YString& text, const YString& separator) {
    YStringArray pieces;
    text.Split(separator, pieces);
    std::vector<int64_t> parts;
    for (const YString& piece : pieces) {
        const bool negative = piece.GetLength() > 0 && piece.GetAt(0) == u'-';
        int64_t value = 0;
        // Reading stops at the first character that is not a digit, and a piece without leading
        // digits counts as 0. Split at "_", "12_3b_x" gives 12, 3 and 0.
        for (int32_t i = negative ? 1 : 0; i < piece.GetLength() && piece.GetAt(i) >= u'0' && piece.GetAt(i) <= u'9'; ++i)
            value = value * 10 + (piece.GetAt(i) - u'0');
        parts.push_back(negative ? -value : value);
    }
    return parts;
}

bool IsAddonDataFile(const YString& name) {
    const YString extension = ExtractFileExtension(name);
    // The "md5" entry brings along the checksum files that CopyOfflineAddons writes beside each
    // addon file, as "name.md5" has that extension whatever the name in front.
    for (const char16_t* wanted : {u"md5", u"ygullwickpack", u"yproduct"})
        if (extension.CompareNoCase(YString(wanted)) == 0) return true;
    return false;
}

// Hides a progress window on every way out.
class ProgressScope {
public:
    explicit ProgressScope(std::unique_ptr<YProgressWindowView> window) : m_window(std::move(window)) {}
    ~ProgressScope() {
        // The window may be null, in which case the scope does nothing here or in Set.
        if (m_window) m_window->Hide();
    }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    // The position is a share from 0 to 1: the loader passes the copied size divided by the total,
    // and 1 when it is done.
    void Set(double position) {
        if (m_window) m_window->SetStatus(YString(), 0, 1, position, 0, false);
    }

private:
    std::unique_ptr<YProgressWindowView> m_window;
};

} // namespace

// Compares the two "PKG" trees, not just the folders, since those trees are what gets deleted or
// copied over. With the program's folder at "/d", the choice "/d/PKG/x" is an overlap because
// "/d/PKG/x/PKG" lies inside "/d/PKG". The reverse counts too: a program folder "/x/PKG/y" lies
// inside the tree of the choice "/x".
bool YDelivery::OfflineFolderOverlapsPackages(const YString& folder) const {
    const YString own = ResolvedFolder(m_downloaderFolder);
    const YString packages = CombinePaths(own, "PKG");
    const YString offline = ResolvedFolder(folder);
    const YString offlinePackages = CombinePaths(offline, "PKG");
    return Holds(packages, offlinePackages) || Holds(offlinePackages, packages) || offline.CompareNoCase(own) == 0;
}

bool YDelivery::IsOfflineSetupChosen(const YString& key, int8_t choiceBit) {
    const int8_t choice = m_offlineSetupChoice.load();
    // A value of 0 or more is a bit mask that overrides the settings: 3 chooses both setups, 2
    // only the Mac one, and 0 neither. A negative value means no override, and the stored settings
    // decide.
    if (choice >= 0) return (choice & choiceBit) != 0;
    YXMLItem& settings = GetPackageSettings();
    // GetCachedAttribute takes no key and depends on the HasAttribute call just before it, so the
    // two must stay together in this order. A missing attribute counts as not chosen.
    return settings.HasAttribute(key) && settings.GetCachedAttribute().ToInt32() != 0;
}

// Returns true only when all steps ran and no cancel came in. A cancel returns false without a
// message, and what was already copied stays in the folder.
bool YDelivery::CreateOfflineInstallData() {
    WriteLogLine(Equals289());
    WriteLogLine("\nCopying packages to destination offline folder...");
    const YString target = m_offlineFolder;
    // The package tree of the folder is deleted and refilled from the program's own: the two must
    // never be one and the same, nor one inside the other.
    if (OfflineFolderOverlapsPackages(target)) {
        GetApplication().ShowErrorMessage(
            Cat("The folder for offline installation data must lie outside the program's data folder ",
                m_downloaderFolder, ": ", target),
            YString());
        return false;
    }
    try {
        // If the offline folder is the download folder itself, the addon files are already in
        // place and copying them would mean copying each file onto itself. When CopyOfflineAddons
        // returns false, it was cancelled or has already told the user why.
        if (NormalizePath(target).CompareNoCase(NormalizePath(m_downloadFolder)) != 0 && !CopyOfflineAddons(target))
            return false;

        const YString packages = CombinePaths(target, "PKG");
        // The old tree goes first so that packages no longer in the item list do not travel along.
        // A failed delete is reported, but the run goes on.
        if (YFile::Exists(packages)) {
            WriteLogLine(Cat("Target folder: ", packages, " exists, deleting it."));
            try {
                YFile::DeleteTree(packages);
                WriteLogLine(Cat("Target folder: ", packages, " successfully deleted.\n"));
            } catch (const YException& failure) {
                GetApplication().ShowErrorMessage(
                    Cat("Error deleting target folder: ", packages, " ", failure.GetMessage()), YString());
            }
        }

        SetStatusInfo(Cat("Copying packages to ", target), true, 0.8);
        const std::vector<YPackageItem*> items = GetInstallItemList();
        for (YPackageItem* item : items) {
            if (offlineCancel.load()) return false;
            YString relative;
            item->GetLocalFolder(relative, false);
            // The package keeps the same relative folder as in the program's own tree, which lets
            // the loader copy "PKG" back as a whole.
            const YString directory = CombinePaths(target, relative);
            if (!YFile::DirectoryExists(directory)) YFile::CreatePath(directory);
            YString source = item->GetLocalFilePath();
            if (source.IsEmpty()) {
                // Downloaded in an earlier run: the file lies where the download puts it.
                YString url;
                item->GetURL(url);
                source = CombinePaths(CombinePaths(m_downloaderFolder, relative), ExtractFileName(url));
            }
            const YString copy = CombinePaths(directory, ExtractFileName(source));
            YFile::Copy(source, copy);
            WriteLogLine(Cat("File: ", source, " successfully copied to: ", copy));
            // The checksum file belongs to the package: an exception from this copy ends the whole
            // run in the catch below, just as one for the package itself does.
            YFile::Copy(Cat(source, ".md5"), Cat(copy, ".md5"));
            WriteLogLine(Cat("File: ", source, ".md5 successfully copied to: ", copy, ".md5"));
        }
        WriteLogLine("\nAll packages successfully copied to target offline folder.");
        SetStatusInfo("All packages successfully copied to target offline folder", true, 0.9);

        // Saved only after every package has been copied. The loader refuses a folder without this
        // file, so a new folder whose run was cancelled earlier is not taken for a complete one.
        m_packageDatabase.SaveToFile(CombinePaths(target, kDatabaseCache), true);
        WriteLogLine("\nFile INSTALLERDATABASE.ybx successfully copied.");

        YString version = GetNewestVersion();
        if (offlineCancel.load()) return false;
        if (version.IsEmpty()) {
            // Without the version list no setup can be named: the setups already there stay.
            WriteLogLine("No program version known: setups not updated.");
            return offlineCancel.load() == 0;
        }
        const int32_t dot = version.Find(".");
        // Turns the version into the form used in setup file names: "1.23" becomes "1_23". Only
        // the first dot is replaced, and a version without a dot stays as it is.
        if (dot >= 0) version = Cat(version.Mid(0, dot), "_", version.Mid(dot + 1, INT32_MAX));
        // Has to run after the version is rewritten, because it compares the text with file names.
        DeleteStaleSetups(target, version);

        const bool pc = IsOfflineSetupChosen("CheckOffInstallerPC", 1);
        const bool mac = IsOfflineSetupChosen("CheckOffInstallerMac", 2);
        // The setups together take the progress from 0.9 to 0.95, either as one step of 0.05 or as
        // two of 0.025, as long as DownloadSetup leaves the value alone.
        const double share = pc && mac ? 0.025 : 0.05;
        // The progress is read again after the download, so the share is added to whatever
        // DownloadSetup left there. The first flag pins the start to 0.9; the Mac setup continues
        // from the current value, which is also 0.9 when it is the only one.
        const auto fetch = [&](const YString& name, bool first) {
            YString text;
            double progress = 0;
            GetStatusInfo(text, progress);
            SetStatusInfo(Cat("Downloading setup: ", name, " ..."), true, first ? 0.9 : progress);
            DownloadSetup(name);
            GetStatusInfo(text, progress);
            SetStatusInfo(Cat("Setup: ", name, " downloaded succesfully."), true, progress + share);
        };
        if (pc) fetch(Format1("YKestrawin_{0}_setup.exe", version), true);
        if (offlineCancel.load()) return false;
        if (mac) fetch(Format1("YKestrawin_{0}_setupmac.zip", version), false);
        // A cancel during the last download is noticed only here and turns the result into false.
        return offlineCancel.load() == 0;
    } catch (const YException& failure) {
        GetApplication().ShowErrorMessage(
            Format1("  Exception when copying to offline folder {0} ", failure.GetMessage()), YString());
        SetStatusInfo(failure.GetMessage(), false, 0);
        // What was copied stays: say so, so nobody takes the folder for complete.
        WriteLogLine(Cat("The offline installation data in ", target, " is incomplete."));
        return false;
    }
}

// Works in two passes: the first collects the file names and their total size, the second copies
// each file with its checksum file and reports progress against that total. True means all were
// copied or no addon is selected; false means a cancel or a failure that was already shown.
// Exceptions from the first pass go to the catch in CreateOfflineInstallData.
bool YDelivery::CopyOfflineAddons(const YString& target) {
    YFile::CreatePath(target);
    const YStringArray& selected = GetSelectedAddonNames();
    if (selected.IsEmpty()) return true;
    YStringArray files;
    int64_t total = 0;
    for (YInstallItem* item : m_addonItems) {
        for (const YString& wanted : selected) {
            if (item->GetName().CompareNoCase(wanted) != 0) continue;
            const YString name = ExtractFileName(item->GetItemNode()->GetRequiredAttribute("url").ToText());
            // The name comes from a url and is joined to both the source and the target folder, so
            // anything but a plain file name is refused before it can lead out of them.
            if (!IsPlainFileName(name)) throw YException(Format1("Invalid addon file name {0}.", name), YErrorCode::General);
            // Listed even if the file turns out to be missing. If other files add to the total,
            // the copy pass then stops at this entry and returns false.
            files.Add(name);
            const YString main = CombinePaths(m_downloadFolder, name);
            if (YFile::Exists(main))
                total += SizeOf(main);
            else
                GetApplication().ShowErrorMessage(Cat("Cannot obtain size of file: ", main), YString());
            for (YXMLItem* update = item->GetItemNode()->GetFirstSubItem(); update; update = update->GetNext()) {
                if (update->GetName().CompareNoCase(YString("update")) != 0) continue;
                const YString updateName = ExtractFileName(update->GetRequiredAttribute("url").ToText());
                if (!IsPlainFileName(updateName))
                    throw YException(Format1("Invalid addon file name {0}.", updateName), YErrorCode::General);
                // Unlike the addon's main file, a missing update file is not reported here: SizeOf
                // throws, and the whole run ends.
                total += SizeOf(CombinePaths(m_downloadFolder, updateName));
                files.Add(updateName);
            }
        }
    }
    // Also keeps the division by the total below from dividing by zero.
    if (total == 0) {
        GetApplication().ShowErrorMessage(
            "No downloded addon available, user deleted? Please download offline installation data again.",
            YString());
        return false;
    }
    YString text;
    double p0 = 0;
    GetStatusInfo(text, p0);
    const double range = 1.0 - p0;
    double copied = 0;
    for (const YString& entry : files) {
        if (offlineCancel.load()) return false;
        const YString source = CombinePaths(m_downloadFolder, entry);
        YString current = source;
        try {
            const int64_t size = SizeOf(source);
            WriteLogLine(Cat("Copying file: ", source, " to ", target));
            YFile::Copy(source, CombinePaths(target, entry));
            copied += static_cast<double>(size);
            // Starts from the progress found on entry and is capped at 0.8, where the package copy
            // begins. Entering at 0.5, half the bytes give 0.5 + 0.5 * 0.5 * 0.8 = 0.7; all bytes
            // would give 0.9 and are shown as 0.8.
            SetStatusInfo(Cat("Copying file : ", source, " to ", target), true,
                          std::min(p0 + copied / static_cast<double>(total) * range * 0.8, 0.8));
            WriteLogLine("Success!");
            // Keeps the error message below right: from here on a failure concerns the checksum
            // file, not the addon file.
            current = Cat(source, ".md5");
            WriteLogLine(Cat("Copying file: ", current, " to ", target));
            YFile::Copy(current, CombinePaths(target, Cat(entry, ".md5")));
            WriteLogLine("Success!");
        } catch (const YException& failure) {
            GetApplication().ShowErrorMessage(
                Cat("Error copying file: ", current, " to folder ", target, " ", failure.GetMessage()),
                YString());
            return false;
        }
    }
    return true;
}

// Expects the version in file name form. For "1_23" it deletes "YKestrawin_1_22_setup.exe" but
// keeps "YKestrawin_1_23_setup.exe", and it keeps "YKestrawin_notes.txt" because none of the setup
// endings occurs in it.
void YDelivery::DeleteStaleSetups(const YString& target, const YString& version) {
    YStringArray names;
    YFile::GetFileList(false, true, target, target, false, names, nullptr, nullptr);
    for (const YString& name : names) {
        if (name.Find(kSetupPrefix) < 0 || name.Find(version) >= 0) continue;
        bool setup = false;
        for (const char* kind : {"_setup.exe", "_setupmac.zip", "_setupmac.pkg"})
            setup = setup || name.Find(YString::FromCString(kind)) > 0;
        if (!setup) continue;
        // A setup that cannot be deleted is left behind silently; it does not stop the
        // preparation.
        try {
            YFile::Delete(CombinePaths(target, name));
        } catch (const YException&) {
        }
    }
}

// The first part that differs decides. With 1.23 running, "1_24" is newer because 24 > 23, while
// "1_23" is not. Parts beyond those of the running version are ignored, so "1_23_5" is not newer
// either.
bool YDelivery::IsSetupNewer(const YString& versionText) {
    const std::vector<int64_t> setup = VersionParts(versionText, "_");
    const std::vector<int64_t> running = VersionParts(YString(kBuiltInVersion), ".");
    for (size_t i = 0; i < running.size(); ++i) {
        // A setup with fewer parts than the running program counts its missing parts as 0.
        const int64_t part = i < setup.size() ? setup[i] : 0;
        if (part != running[i]) return part > running[i];
    }
    return false;
}

void YDelivery::OnLoadOfflineInstallData(YString folder) {
    WriteLogLine(Cat("\nOnLoadOfflineInstallData(), path: ", folder));
    YXMLItem& settings = GetPackageSettings();
    YString startup;
    settings.GetAttributeText(startup, "OfflineDataStartupPath", YString());
    // A stored path means OfferNewerSetup already handed over to a setup. It is cleared so that it
    // counts for one load only, and the offer is skipped this time so the same folder does not
    // start another update.
    if (!startup.IsEmpty()) {
        YVariant empty;
        empty.SetText(YString());
        settings.SetAttribute("OfflineDataStartupPath", empty);
        // A failed save is ignored: it must not keep the offline data from being loaded.
        try {
            SavePackageSettings();
        } catch (const YException&) {
        }
    } else if (OfferNewerSetup(folder)) {
        return;
    }

    // Taking the program's own folders over from themselves would copy every file onto itself.
    if (OfflineFolderOverlapsPackages(folder)) {
        GetApplication().ShowErrorMessage(
            Cat("The program's own data folder cannot be loaded as offline installation data: ", folder),
            YString());
        return;
    }
    const YString database = CombinePaths(folder, kDatabaseCache);
    if (!YFile::Exists(database)) {
        GetApplication().ShowErrorMessage(
            Cat("The folder with offline installation data is incomplete; the file ", kDatabaseCache,
                " is missing.\nPlease double-check that you have selected the correct folder with the "
                "offline installation data for loading.\nIf you are sure the folder path is correct, it "
                "is incomplete and you need to download the offline installation data again."),
            YString());
        return;
    }
    WriteLogLine(Cat("\nCopying file : ", database, "to user data..."));
    // A save still pending could otherwise write to the program's folder after the new database
    // has been copied there.
    GetDeferredSaves().Await();
    try {
        YFile::CopyToFolder(database, m_downloaderFolder);
        WriteLogLine("\nSuccess.");
    } catch (const YException& failure) {
        GetApplication().ShowErrorMessage(
            Cat("Cannot copy file ", kDatabaseCache, " to:  ", m_downloaderFolder,
                " Try to delete the file in target folder.\n", failure.GetMessage()),
            YString());
    }
    // Emptied before reading, so entries of the earlier database cannot mix with those of the
    // offline data.
    m_packageDatabase.Clear();
    try {
        YFileStream cache(CombinePaths(m_downloaderFolder, kDatabaseCache), YFileStream::kRead);
        // Every stored form is taken: the writer stores XML text while YBX output is switched off.
        m_packageDatabase.LoadFromStream(cache);
    } catch (const YException& failure) {
        GetApplication().ShowErrorMessage(
            Cat("Cannot load file ", kDatabaseCache,
                ", please contact our support, or try creating the offline installation data again.",
                failure.GetMessage()),
            YString());
        return;
    }
    {
        // The download handler takes the same lock around its work on the items, so the list must
        // not be rebuilt without it. The block ends the lock before the long copying starts.
        YLockGuard guard(&m_itemListLock);
        BuildPackageItems();
    }

    // Lives to the end of the method, so the early returns below also take the window away.
    ProgressScope progress(GetApplication().CreateProgressWindow("Loading offline installation data..."));
    double total = 0;
    // The packages count towards the total although only addon files move the bar; the jump to 1
    // after the package copy closes the gap. With 300 for packages and 100 for addons, the bar
    // reaches 0.25 and then 1.
    for (const auto& item : m_installItems)
        total = static_cast<double>(static_cast<int64_t>(total + item->GetSize()));
    YStringArray listed;
    YFile::GetFileList(false, true, folder, folder, false, listed, nullptr, nullptr);
    YStringArray files;
    for (const YString& name : listed)
        if (IsAddonDataFile(name)) files.Add(name);
    for (const YString& name : files) total += static_cast<double>(SizeOf(CombinePaths(folder, name)));

    bool partial = false;
    double copied = 0;
    for (const YString& name : files) {
        const YString source = CombinePaths(folder, name);
        try {
            const int64_t size = SizeOf(source);
            WriteLogLine(Cat("Copying file: ", source, " to ", m_downloadFolder));
            const YString copy = CombinePaths(m_downloadFolder, name);
            // On a machine that never downloaded an addon the folder is not there yet; the copy
            // does not make it, and every addon of the data would be lost.
            YFile::CreatePath(m_downloadFolder);
            // A file already there with the same size is not copied again. Its size still counts
            // as copied, so the bar moves on the same way.
            if (!YFile::Exists(copy) || SizeOf(copy) != size) YFile::Copy(source, copy);
            copied += static_cast<double>(size);
            progress.Set(total > 0 ? copied / total : 1);
            WriteLogLine("Success!");
        } catch (const YException& failure) {
            GetApplication().ShowErrorMessage(
                Cat("Cannot copy file: ", source, "to :", m_downloadFolder, "\n ", failure.GetMessage()),
                YString());
            // The first failure ends the addon copying but not the load: the packages still
            // follow, and the closing message says that some addon files are missing.
            partial = true;
            break;
        }
    }

    const YString packages = CombinePaths(folder, "PKG");
    WriteLogLine(
        Cat("\nCopying folder '(UP)PKG' from : ", folder, "to user data folder: ", m_downloaderFolder));
    // Without the packages the data cannot be used, so this ends the load, whereas a failed addon
    // file does not.
    if (!YFile::DirectoryExists(packages)) {
        GetApplication().ShowErrorMessage(
            "Folder with offline installation data is incomplete: missing folder with packages. \nPlease "
            "download the offline installation data again.",
            YString());
        return;
    }
    try {
        YFile::CopyTree(packages, CombinePaths(m_downloaderFolder, "PKG"));
        // A package whose folder lies outside "PKG" is written beside it by the preparation; it
        // travels the same way, or the second machine would never find it.
        for (const auto& item : m_installItems) {
            YString relative;
            item->GetLocalFolder(relative, false);
            // Folders under "PKG/" were copied with the tree above. The relative path stems from
            // the loaded database, so one that would lead out of the two folders is skipped.
            // "PKG/a" is passed over here, while "Extra/a" is copied.
            if (relative.CompareNoCase(0, YString("PKG/"), 0, 4) == 0 || !IsConfinedRelativePath(relative)) continue;
            const YString source = CombinePaths(folder, relative);
            if (YFile::DirectoryExists(source)) YFile::CopyTree(source, CombinePaths(m_downloaderFolder, relative));
        }
    } catch (const YException& failure) {
        GetApplication().ShowErrorMessage(
            Cat("Cannot copy folder with packages from offline installation folder to:  ", m_downloaderFolder,
                " Try to delete the target folder: ", m_downloaderFolder, " and then try again. ",
                failure.GetMessage()),
            YString());
        return;
    }
    progress.Set(1);

    // Set before the two calls at the end, so that they already run with the offline data marked
    // as loaded.
    s_offlineDataLoaded.store(true);
    // Addon files that could not be taken over leave the data loaded only in part: said so.
    const YString done = partial ? YString("Offline installation data has been loaded, but some addon files could not "
                                           "be copied.")
                                 : YString("Offline installation data has been successfully loaded.");
    GetApplication().ShowInformation(done, YString());
    SetStatusInfo(done, false, 0);
    WriteLogLine(partial ? YString("\nOffline installation data loaded without some addon files.")
                         : YString("\nAll mandatory offline installation data successfully loaded."));
    GetApplication().ApplyOfflineMode();
    GetApplication().CheckForPackageUpdates(true);
}

// Returns true only when a setup was started and the main window was asked to close; the caller
// must then stop loading. The first newer setup decides: if the user declines it, the remaining
// files are not looked at and the load goes on.
bool YDelivery::OfferNewerSetup(const YString& folder) {
    YStringArray names;
    YFile::GetFileList(false, true, folder, folder, false, names, nullptr, nullptr);
    for (const YString& name : names) {
        if (name.Find(kSetupPrefix) < 0 || name.Find("_setup.exe") <= 0) continue;
        // Takes the five characters behind the prefix: "YKestrawin_1_234_setup.exe" gives "1_234".
        // A name that has the prefix only further in gives an empty text, whose missing parts
        // count as 0.
        const YString version =
            name.CompareNoCase(0, YString(kSetupPrefix), 0, kSetupPrefixLength) == 0 ? name.Mid(kSetupPrefixLength, 5)
                                                                                     : YString();
        if (!IsSetupNewer(version)) continue;
        // With automatic updates on, the user is only told and not asked.
        if (m_checkAutoSelfUpdate != 0) {
            GetApplication().ShowInformationOk(
                Cat("A new version ", version, " of Kestrawin is available. Updating now."), YString());
        } else if (!GetApplication().ShowQuestion(
                       Format1("A new version {0} of Kestrawin is available. Would you like to update now?",
                               version),
                       true, YString(), false)) {
            return false;
        }
        YVariant value;
        value.SetText(folder);
        // Stored before the setup starts, so that OnLoadOfflineInstallData finds it on its next
        // call and loads the data without offering the setup again.
        GetPackageSettings().SetAttribute("OfflineDataStartupPath", value);
        LaunchNewSetupForUpdate(CombinePaths(folder, name));
        GetApplication().RequestMainWindowClose();
        return true;
    }
    return false;
}

// Returns false only after the user has been told why, so the caller can simply stop.
bool YDelivery::CheckOfflineTargetFolder() {
    if (m_offlineFolder.IsEmpty()) {
        GetApplication().ShowErrorMessage(
            "No target folder for offline installation data is set. Please set correct folder first!",
            YString());
        return false;
    }
    if (YFile::Exists(m_offlineFolder)) return true;
    try {
        // The normalized form is kept in the member, so the folder created here and the one filled
        // later have the same name. A folder that already exists keeps the text as it was set.
        m_offlineFolder = NormalizePath(m_offlineFolder);
        YFile::CreatePath(m_offlineFolder);
        return true;
    } catch (const YException& failure) {
        GetApplication().ShowErrorMessage(
            Cat("Cannot create target folder: ", m_offlineFolder,
                " Please set folder with offline installation data in different location.\n ",
                failure.GetMessage()),
            YString());
        return false;
    }
}
