#pragma once

#include "core/text/YString.h"
#include "platform/FileSystem.h"
#include "system/files/YFile.h"

#include <cstdint>

// One entry that a finder yields: a plain name, the root, or a special folder's full path.
struct YFileEntry {
    YString name;
    bool isFolder = false;
    bool isFullPath = false;
    bool isSpecialFolder = false;
};

// Yields the entries of one folder. For the empty folder text with folders wanted it yields the
// root "/" and then the four special folders the file windows offer (the folder holding the
// documents, the desktop, the documents and the downloads), each with its full path.
class YFileFinder {
public:
    // Throws "Could not access path "{0}" to get file list." and the system's error text for a
    // folder that cannot be read.
    YFileFinder(const YString& folder, bool foldersWanted, bool filesWanted, YFileNameFilter* filter);
    YFileFinder(const YFileFinder&) = delete;
    YFileFinder& operator=(const YFileFinder&) = delete;

    // The next wanted entry; false at the end.
    bool FindNext(YFileEntry& entry);

private:
    YString m_folder;
    bool m_foldersWanted;
    bool m_filesWanted;
    YFileNameFilter* m_filter;
    platform::DirectoryReader m_reader;
    int32_t m_nextRoot = -1; // -1: not listing the roots; 0: the root next; 1 to 4: the special folders
};

// A row of the file windows' lists: the entry's path, the name shown (a full path shows its last
// part), the entry's flags and an empty icon slot that the list fills when it draws the row.
struct YFileListItem {
    explicit YFileListItem(const YFileEntry& entry);

    YString path;
    YString displayName;
    bool isFolder;
    bool isFullPath;
    bool isSpecialFolder;
    int32_t iconKind = 0;
    void* icon = nullptr;
    bool ownsIcon = false;
};

// Appends the roots of the file system; on Linux the one root "/".
void AddLogicalDrives(YStringArray& array);

// Sorts stably with the compare function (negative: the first goes first).
void SortStrings(YStringArray& array, int32_t (*compare)(const YString&, const YString&) noexcept);
// Binary search for the text in the sorted range [first, last], letter case and accents ignored;
// -1 when absent.
int32_t FindSortedInRange(int32_t first, int32_t last, const YStringArray& array, const YString& text);
