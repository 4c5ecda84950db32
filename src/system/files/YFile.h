#pragma once

#include "core/Forward.h"
#include "core/text/YString.h"
#include "core/values/YDateTime.h"

#include <cstdint>

// Decides which files a listing wants, by name.
class YFileNameFilter {
public:
    virtual bool Accepts(const YString& name) = 0;
    // The number of file-name extensions it accepts by; -1 when it does not go by extensions.
    virtual int32_t GetExtensionCount() const { return -1; }
    // The first extension it accepts by (without the dot); empty when it names none.
    virtual YString GetFirstExtension() const { return YString(); }

protected:
    ~YFileNameFilter() = default;
};

// Asked before each folder of a listing; false skips the folder.
class YFileListProgress {
public:
    virtual bool ContinueWith(const YString& folder) = 0;

protected:
    ~YFileListProgress() = default;
};

// The framework's static operations on the file system. Paths use "/" separators. Tests answer
// false (or -1) instead of failing; every other operation throws YException (code 0) with the
// path in the message, followed by the system's error text.
//
// Tree operations never follow symbolic links: a link is deleted, copied or moved as a link, and
// what it points to is left alone.
class YFile {
public:
    // --- Tests ---

    // An empty path counts as existing. A symbolic link exists even when its target does not.
    static bool Exists(const YString& path);
    // True for an empty path and a bare drive ("Q:"); otherwise for a folder (also through a link).
    static bool DirectoryExists(const YString& path);
    // False for an empty path and a bare drive; otherwise true for an existing path that is no folder.
    static bool IsFile(const YString& path);
    // True for an empty path; otherwise the path's file system must answer and the path be a folder.
    static bool IsVolumeReady(const YString& path);
    // False when the folder text is shorter than 2 characters; true for an empty name or a name
    // that begins with ".", which is what hides an entry here.
    static bool IsHiddenEntry(const YString& folder, const YString& name);
    // -1 when the file cannot be opened for reading.
    static int64_t GetFileSize(const YString& path);

    // --- Paths and the process ---

    static YString ToBackslashPath(const YString& path);
    // Failures are ignored.
    static void SetCurrentDirectory(const YString& path);

    // --- Times, in UTC to the second ---

    // Each output may be null. The creation time is the file system's birth time where it has
    // one, else the last-write time.
    static void GetFileTimes(const YString& path, YDateTime* creation, YDateTime* lastWrite,
                             YDateTime* lastAccess);
    // Null times stay unchanged; so does the creation time, which Linux file systems do not let
    // anyone set.
    static void SetFileTimes(const YString& path, const YDateTime* creation, const YDateTime* lastWrite,
                             const YDateTime* lastAccess);

    // --- Folders and files ---

    static void CreateDirectory(const YString& path);
    // Creates every missing folder of the path.
    static void CreatePath(const YString& path);
    // Deletes a file or a symbolic link.
    static void Delete(const YString& path);
    // Nothing when the two paths are the same text; names that differ only in letter case or
    // accents are different names here and are renamed.
    static void Rename(const YString& oldPath, const YString& newPath);
    static void RemoveDirectory(const YString& path);
    // The folder's content and then the folder; a path that is no folder is deleted as a file.
    static void DeleteTree(const YString& path);
    // Copies the bytes (not times or attributes), replacing the destination.
    static void Copy(const YString& source, const YString& destination);
    static void CopyToFolder(const YString& source, const YString& folder);
    static void CopyTree(const YString& source, const YString& destination);
    // Renames where it can; otherwise copies and deletes the source, keeping a source that
    // cannot be deleted.
    static void Move(const YString& source, const YString& destination);
    // Replaces the file's content in one step (YFileReplacement.cpp): the bytes are written to a
    // hidden file beside it, flushed and renamed over it, so the path holds the old content or the
    // new, never a torn one. Failures throw the file stream's creation (257) or write (256)
    // message and leave the old file.
    static void ReplaceContents(const YString& path, const void* data, int64_t size);
    // The same, unless the file holds exactly these bytes already: then it is left as it is, and
    // the write and its flush are saved. True when the file was replaced.
    static bool ReplaceChangedContents(const YString& path, const void* data, int64_t size);
    // Deletes the hidden files that a killed process left while replacing files directly inside
    // the folder; those of running processes stay. Returns how many went.
    static int32_t RemoveStaleReplacements(const YString& folder);

    // --- Listing and walking (YFileList.cpp) ---

    // Appends the entries of the folder (relative = prefix/name), a folder before its content
    // when recursing. Failures end the folder's listing quietly.
    static void GetFileListRecursed(bool foldersWanted, bool filesWanted, const YString& folder,
                                    const YString& prefix, bool recurse, YStringArray& list,
                                    YFileNameFilter* filter, YFileListProgress* progress);
    // The entries of path, relative to base (or prefixed with path when base is empty), sorted in
    // natural order; a path that names a file adds itself. The list is not emptied first.
    static void GetFileList(bool foldersWanted, bool filesWanted, const YString& base, const YString& path,
                            bool recurse, YStringArray& list, YFileNameFilter* filter,
                            YFileListProgress* progress);
    // The path relative to the base folder ("../../x"); the path itself when they share nothing.
    static void GetRelativePath(YString& out, const YString& path, const YString& base);
    // Reports every file, then each folder after its whole content (the top folder last unless
    // skipTop). Links are reported as files, never entered.
    using WalkCallback = void (*)(const YString& path, void* user, bool isFolder);
    static void WalkDirectory(const YString& folder, WalkCallback callback, void* user, bool skipTop);

    // --- Programs (YFileExecute.cpp) ---

    // Starts the program with the arguments as they are (never through a shell); a document that
    // is no program is opened with the user's application for it. With wait, returns the
    // program's exit code; without, 0 at once.
    static int32_t Execute(const YString& path, const YStringArray* arguments, const YString& workingFolder,
                           bool wait);
    // Opens an http or https address in the user's browser; anything else is ignored. Never throws.
    static void ExecuteWWW(const YString& address);
    // The folder in which one of the maker's programs is installed (it holds "setup.state").
    static void GetSoftwareInstallationPath(YString& out, const YString& productEntryName);
    static bool HasSetupState(const YString& folder);
};

// The date and time of a file time (UTC seconds since 1970-01-01); YDateTime::ToFileTime is its
// inverse.
void FileTimeToDateTime(int64_t seconds, YDateTime& date);
