/*
 * Lists folders, expresses one path relative to another and walks folder trees. Listing and
 * walking both draw their entries from the finder, whose constructor settles whether it runs over
 * the fixed roots or over a directory reader. GetFileList works out the folder and the prefix its
 * results carry, lets GetFileListRecursed append to one shared list, and sorts that list once at
 * the end. WalkDirectory keeps no list and hands the paths to a callback instead.
 */
#include "system/files/YFileFinder.h"

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "core/YProcessor.h"
#include "core/containers/YMergeSort.h"
#include "core/format/YFormatter.h"
#include "core/text/YPathText.h"
#include "core/text/YStringArray.h"
#include "core/text/YStringCompare.h"
#include "system/files/HostPath.h"
#include "system/module/YModule.h"

namespace {

// FindNext hands these out in this order: m_nextRoot 1 takes index 0 and m_nextRoot 4 takes index
// 3.
constexpr int32_t kSpecialFolderKinds[] = {YModule::kDocumentsParent, YModule::kDesktop, YModule::kDocuments,
                                           YModule::kDownloads};

bool IsRealFolder(const YString& path) {
    return platform::GetEntryStatus(ToHostPath(path)).kind == platform::EntryKind::Directory;
}

} // namespace

YFileFinder::YFileFinder(const YString& folder, bool foldersWanted, bool filesWanted, YFileNameFilter* filter)
    : m_folder(folder), m_foldersWanted(foldersWanted), m_filesWanted(filesWanted), m_filter(filter) {
    if (folder.IsEmpty()) {
        if (foldersWanted) m_nextRoot = 0;
        return;
    }
    if (!YFile::IsVolumeReady(folder)) {
        YString message =
            YFormatter("Could not access path \"{0}\" to get file list.").AddText(folder).GetResult();
        YString reason;
        GetLastErrorText(reason);
        message.Append(" ");
        message.Append(reason);
        throw YException(message, YErrorCode::General);
    }
    m_reader.Open(ToHostPath(folder));
}

bool YFileFinder::FindNext(YFileEntry& entry) {
    // The roots bypass both the reader and the name filter. The counter stops at 5, one past the
    // four special folders, so further calls keep returning false.
    if (m_nextRoot >= 0) {
        entry = YFileEntry();
        entry.isFolder = true;
        if (m_nextRoot == 0) {
            ++m_nextRoot;
            entry.name = "/";
            return true;
        }
        if (m_nextRoot > static_cast<int32_t>(std::size(kSpecialFolderKinds))) return false;
        entry.name = YModule::GetSpecialFolder(kSpecialFolderKinds[m_nextRoot - 1]);
        entry.isFullPath = true;
        entry.isSpecialFolder = true;
        ++m_nextRoot;
        return true;
    }
    std::string name;
    bool isDirectory = false;
    while (m_reader.Next(name, isDirectory)) {
        const YString text = FromHostPath(name);
        if (isDirectory ? !m_foldersWanted : !m_filesWanted) continue;
        // Folders pass without being shown to the filter, so a recursive listing still enters a
        // folder whose name the filter would refuse.
        if (!isDirectory && m_filter && !m_filter->Accepts(text)) continue;
        entry = YFileEntry();
        entry.name = text;
        entry.isFolder = isDirectory;
        return true;
    }
    m_reader.Close();
    return false;
}

YFileListItem::YFileListItem(const YFileEntry& entry)
    : path(entry.name),
      displayName(entry.isFullPath ? ExtractFileName(entry.name) : entry.name),
      isFolder(entry.isFolder),
      isFullPath(entry.isFullPath),
      isSpecialFolder(entry.isSpecialFolder) {}

void AddLogicalDrives(YStringArray& array) { array.Add("/"); }

void SortStrings(YStringArray& array, int32_t (*compare)(const YString&, const YString&) noexcept) {
    // Only a negative result counts as "less", so strings that compare equal keep their order.
    ysort::MergeSortRecords(
        array.begin(), array.GetCount(),
        [compare](const YString& a, const YString& b) noexcept { return compare(a, b) < 0; });
}

int32_t FindSortedInRange(int32_t first, int32_t last, const YStringArray& array, const YString& text) {
    // Bounds outside the array are cut back to it; an empty array gives last = -1 and the loop
    // never runs. Among equal entries the one the halving meets first is returned, which need not
    // be the lowest index.
    first = std::max(first, 0);
    last = std::min(last, array.GetCount() - 1);
    while (first <= last) {
        const int32_t middle = first + (last - first) / 2;
        const int32_t order = array[middle].CompareNoCase(text);
        if (order == 0) return middle;
        if (order < 0)
            first = middle + 1;
        else
            last = middle - 1;
    }
    return -1;
}

void YFile::GetFileListRecursed(bool foldersWanted, bool filesWanted, const YString& folder,
                                const YString& prefix, bool recurse, YStringArray& list,
                                YFileNameFilter* filter, YFileListProgress* progress) {
    // A refusal drops this folder and what lies beneath it; the loop one level up goes on with the
    // next sibling and asks again there.
    if (progress && !progress->ContinueWith(folder)) return;
    RunGuarded("YFile::GetFileListRecursed", [&] {
        // Recursion needs the subfolders even when the caller does not want them listed; the
        // foldersWanted test below keeps them out of the list.
        YFileFinder finder(folder, foldersWanted || recurse, filesWanted, filter);
        YFileEntry entry;
        while (finder.FindNext(entry)) {
            const YString relative = CombinePaths(prefix, entry.name);
            if (!entry.isFolder) {
                list.Add(relative);
                continue;
            }
            if (foldersWanted) list.Add(relative);
            // The path on disk and the path in the list grow in step: folder "/a" with prefix "x"
            // and entry "b" continues as "/a/b" with prefix "x/b".
            if (recurse)
                GetFileListRecursed(foldersWanted, filesWanted, CombinePaths(folder, entry.name), relative,
                                    true, list, filter, progress);
        }
    });
}

void YFile::GetFileList(bool foldersWanted, bool filesWanted, const YString& base, const YString& path,
                        bool recurse, YStringArray& list, YFileNameFilter* filter,
                        YFileListProgress* progress) {
    const YString folder = NormalizePath(path);
    YString prefix = folder;
    // Without a base the results are full normalized paths. When the base is the folder itself the
    // prefix becomes empty and the results start at the entry names.
    if (!base.IsEmpty()) GetRelativePath(prefix, folder, NormalizePath(base));
    if (DirectoryExists(folder)) {
        GetFileListRecursed(foldersWanted, filesWanted, folder, prefix, recurse, list, filter, progress);
        // The whole list is sorted, including what the caller had put in it before the call.
        SortStrings(list, &CompareNatural);
        return;
    }
    if (filesWanted && Exists(folder) && (!filter || filter->Accepts(folder))) list.Add(prefix);
}

void YFile::GetRelativePath(YString& out, const YString& path, const YString& base) {
    if (path.CompareNoCase(base) == 0) {
        out = YString();
        return;
    }
    if (base.IsEmpty()) {
        out = path;
        return;
    }
    // For path "/a/b/c" and base "/a/d" the pieces are "", "a", "b", "c" and "", "a", "d". Two are
    // common, so one ".." stands for "d" and the result is "../b/c".
    YStringArray pathPieces;
    YStringArray basePieces;
    path.SplitKeepEmpty(u'/', pathPieces, "");
    base.SplitKeepEmpty(u'/', basePieces, "");
    int32_t common = 0;
    while (common < pathPieces.GetCount() && common < basePieces.GetCount() &&
           pathPieces[common].CompareNoCase(basePieces[common]) == 0)
        ++common;
    // Two absolute paths share at least the empty piece before the first slash, so this case needs
    // a relative path on one side or both.
    if (common == 0) {
        out = path;
        return;
    }
    YString result;
    for (int32_t i = common; i < basePieces.GetCount(); ++i) result = CombinePaths(result, "..");
    for (int32_t i = common; i < pathPieces.GetCount(); ++i) result = CombinePaths(result, pathPieces[i]);
    out = result;
}

// Contents are reported before their folder, so a callback may delete as it goes. The flag is true
// only for a folder; a top path that is no folder is reported once with false, whatever skipTop
// says.
void YFile::WalkDirectory(const YString& folder, WalkCallback callback, void* user, bool skipTop) {
    if (!IsRealFolder(folder)) {
        callback(folder, user, false);
        return;
    }
    {
        YFileFinder finder(folder, true, true, nullptr);
        YFileEntry entry;
        while (finder.FindNext(entry)) {
            const YString path = CombinePaths(folder, entry.name);
            // The nested call checks the entry again with IsRealFolder and reports it with false
            // if it is no directory. It passes skipTop as false, so only the outermost folder can
            // be left out.
            if (entry.isFolder)
                WalkDirectory(path, callback, user, false);
            else
                callback(path, user, false);
        }
    }
    if (!skipTop) callback(folder, user, true);
}
