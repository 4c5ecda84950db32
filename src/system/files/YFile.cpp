/*
 * Carries out file operations on top of the platform layer. Paths are turned into host text for
 * each platform call, and where a failure is reported, it becomes a YException with the path and
 * the system's error text. The tree operations are built from the single-entry ones: CopyTree and
 * Move call themselves for each direct entry of a folder, while DeleteTree acts from the callback
 * of a walk. CopyTree and Move choose their way by the kind of the entry itself, so a link to a
 * folder is handled as a link and not entered.
 */
#include "system/files/YFile.h"

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "core/YProcessor.h"
#include "core/format/YFormatter.h"
#include "core/text/YPathText.h"
#include "core/text/YStringArray.h"
#include "platform/FileSystem.h"
#include "system/files/HostPath.h"
#include "system/streams/YFileStream.h"

#include <memory>

namespace {

constexpr int64_t kCopyPiece = 65536;

// The seconds from 0001-01-01 to 1970-01-01.
constexpr int64_t kUnixEpoch = 62135596800;

// The reason comes from the system's last error, so call this straight after the failed operation:
// another system call in between could replace it.
YString WithErrorText(const YFormatter& formatter) {
    YString message = formatter.GetResult();
    YString reason;
    GetLastErrorText(reason);
    message.Append(" ");
    message.Append(reason);
    return message;
}

[[noreturn]] void Fail(const char* format, const YString& path) {
    throw YException(WithErrorText(YFormatter(YString::FromCString(format)).AddText(path)),
                     YErrorCode::General);
}

[[noreturn]] void Fail(const char* format, const YString& first, const YString& second) {
    throw YException(WithErrorText(YFormatter(YString::FromCString(format)).AddText(first).AddText(second)),
                     YErrorCode::General);
}

bool SameText(const YString& first, const YString& second) {
    // Equal lengths make the index below valid in both texts.
    if (first.GetLength() != second.GetLength()) return false;
    for (int32_t i = 0; i < first.GetLength(); ++i)
        if (first.GetAt(i) != second.GetAt(i)) return false;
    return true;
}

// "C:" is a bare drive; "C:/" has three characters and is looked up in the file system like other
// paths.
bool IsBareDrive(const YString& path) { return path.GetLength() == 2 && path.GetAt(1) == u':'; }

// The kind of the entry itself: a link answers Link here, whereas GetTargetKind looks at what the
// link points to.
platform::EntryKind KindOf(const YString& path) { return platform::GetEntryStatus(ToHostPath(path)).kind; }

} // namespace

// Moves the zero point from 1970 to year 1: 0 becomes 62135596800, which is 1970-01-01 00:00:00,
// and negative seconds give earlier dates.
void FileTimeToDateTime(int64_t seconds, YDateTime& date) { date.SetFromSeconds(seconds + kUnixEpoch); }

// Tests -------------------------------------------------------------------------------------------

bool YFile::Exists(const YString& path) {
    return path.IsEmpty() || KindOf(path) != platform::EntryKind::Missing;
}

bool YFile::DirectoryExists(const YString& path) {
    if (path.IsEmpty() || IsBareDrive(path)) return true;
    return platform::GetTargetKind(ToHostPath(path)) == platform::EntryKind::Directory;
}

bool YFile::IsFile(const YString& path) {
    if (path.IsEmpty() || IsBareDrive(path)) return false;
    const platform::EntryKind kind = KindOf(path);
    // A link whose target is gone still counts as a file: its own kind is Link, not Missing, and
    // its target is no folder.
    return kind != platform::EntryKind::Missing &&
           platform::GetTargetKind(ToHostPath(path)) != platform::EntryKind::Directory;
}

bool YFile::IsVolumeReady(const YString& path) {
    if (path.IsEmpty()) return true;
    // Both tests are needed: DirectoryExists accepts a bare drive such as "Q:" without looking, so
    // for that path the volume test alone decides.
    return platform::IsVolumeReady(ToHostPath(path)) && DirectoryExists(path);
}

bool YFile::IsHiddenEntry(const YString& folder, const YString& name) {
    // In "/home" the name ".git" is hidden; in "/", a folder text of one character, it is not.
    if (folder.GetLength() < 2) return false;
    return name.IsEmpty() || name.GetAt(0) == u'.';
}

int64_t YFile::GetFileSize(const YString& path) {
    // Only a plain file (also behind a link) has a size: opening a named pipe would wait for a
    // writer, a device may answer anything, and a folder is no file.
    if (platform::GetTargetKind(ToHostPath(path)) != platform::EntryKind::File) return -1;
    // The file can vanish or be unreadable although the kind test passed, so a failed opening also
    // ends in -1.
    try {
        YFileStream file(path, YFileStream::kRead);
        return file.GetSize();
    } catch (const YException&) {
        return -1;
    }
}

// Paths and the process -----------------------------------------------------------------------------

YString YFile::ToBackslashPath(const YString& path) {
    YString result(path);
    result.ReplaceCharacter(u'/', u'\\');
    return result;
}

// The current directory belongs to the whole process, so relative paths used by other threads
// change their meaning too.
void YFile::SetCurrentDirectory(const YString& path) { platform::ChangeCurrentDirectory(ToHostPath(path)); }

// Times ---------------------------------------------------------------------------------------------

void YFile::GetFileTimes(const YString& path, YDateTime* creation, YDateTime* lastWrite,
                         YDateTime* lastAccess) {
    if (KindOf(path) == platform::EntryKind::Missing) Fail("Cannot retrieve file time of  \"{0}\".", path);
    platform::FileTimes times;
    if (!platform::ReadFileTimes(ToHostPath(path), times)) Fail("Could not set system times to {0}.", path);
    if (creation) FileTimeToDateTime(times.hasCreation ? times.creation : times.lastWrite, *creation);
    if (lastWrite) FileTimeToDateTime(times.lastWrite, *lastWrite);
    if (lastAccess) FileTimeToDateTime(times.lastAccess, *lastAccess);
}

void YFile::SetFileTimes(const YString& path, const YDateTime*, const YDateTime* lastWrite,
                         const YDateTime* lastAccess) {
    if (KindOf(path) == platform::EntryKind::Missing) Fail("Cannot change file time for \"{0}\".", path);
    int64_t write = 0;
    int64_t access = 0;
    const bool hasWrite = lastWrite && lastWrite->ToFileTime(write);
    const bool hasAccess = lastAccess && lastAccess->ToFileTime(access);
    // A given time that ToFileTime refuses fails the call before anything is written, so a bad
    // access time does not leave a new write time behind. A null pointer tells WriteFileTimes
    // which time to leave alone.
    if ((lastWrite && !hasWrite) || (lastAccess && !hasAccess) ||
        !platform::WriteFileTimes(ToHostPath(path), hasWrite ? &write : nullptr,
                                  hasAccess ? &access : nullptr))
        Fail("Could not set system times to {0}.", path);
}

// Folders and files -------------------------------------------------------------------------------

void YFile::CreateDirectory(const YString& path) {
    // A folder that is there already is no error; CreatePath relies on this when it passes every
    // prefix of a path.
    if (DirectoryExists(path)) return;
    if (!platform::MakeDirectory(ToHostPath(path))) Fail("Could not create path \"{0}\".", path);
}

void YFile::CreatePath(const YString& path) {
    if (DirectoryExists(path)) return;
    const int32_t length = path.GetLength();
    // Parents come first: "a/b/c" creates "a" and "a/b" here and the whole path below. For "/a"
    // the first prefix is empty, which counts as an existing folder, so nothing is created for it.
    for (int32_t i = 0; i < length; ++i)
        if (path.GetAt(i) == u'/') CreateDirectory(path.Mid(0, i));
    // With a slash at the end, the loop has already created the last folder.
    if (length > 0 && path.GetAt(length - 1) != u'/') CreateDirectory(path);
    if (!DirectoryExists(path)) Fail("Could not create path \"{0}\".", path);
}

void YFile::Delete(const YString& path) {
    if (!platform::RemoveEntry(ToHostPath(path))) Fail("Could not delete file \"{0}\".", path);
}

void YFile::Rename(const YString& oldPath, const YString& newPath) {
    if (SameText(oldPath, newPath)) return;
    if (!platform::RenameEntry(ToHostPath(oldPath), ToHostPath(newPath)))
        Fail("Could not rename file \"{0}\" to \"{1}\".", oldPath, newPath);
}

void YFile::RemoveDirectory(const YString& path) {
    if (!platform::RemoveEmptyDirectory(ToHostPath(path))) Fail("Could not remove directory \"{0}\".", path);
}

void YFile::DeleteTree(const YString& path) {
    // The walk reports a folder after its content, so the folder is empty when RemoveDirectory
    // gets it. Links arrive with isFolder false and go to Delete, which removes the link and not
    // its target.
    WalkDirectory(
        path,
        [](const YString& entry, void*, bool isFolder) {
            if (isFolder)
                RemoveDirectory(entry);
            else
                Delete(entry);
        },
        nullptr, false);
}

void YFile::Copy(const YString& source, const YString& destination) {
    // The source is opened first, so a source that cannot be read throws before the destination is
    // created or replaced.
    YFileStream input(source, YFileStream::kRead);
    YFileStream output(destination, YFileStream::kWrite | YFileStream::kCreate);
    std::unique_ptr<uint8_t[]> piece(new uint8_t[kCopyPiece]);
    for (;;) {
        const int64_t read = input.Read(piece.get(), kCopyPiece);
        if (read > 0) output.Write(piece.get(), read);
        // A piece that is not full ends the copy. 150000 bytes take reads of 65536, 65536 and
        // 18928; exactly 65536 bytes take a second read, which gets nothing and writes nothing.
        if (read < kCopyPiece) break;
    }
    output.Close();
    input.Close();
}

void YFile::CopyToFolder(const YString& source, const YString& folder) {
    // "x/a.txt" copied to "y" becomes "y/a.txt"; unlike CopyTree, this does not call CreatePath
    // for the folder first.
    Copy(source, CombinePaths(folder, ExtractFileName(source)));
}

namespace {

// The direct entries of a real folder, relative and sorted.
YStringArray DirectEntries(const YString& folder) {
    YStringArray entries;
    // The folder serves as both base and path, which yields bare names that callers can append to
    // source and destination alike. The list is complete before they start, so Move may remove
    // entries while it loops.
    YFile::GetFileList(true, true, folder, folder, false, entries, nullptr, nullptr);
    return entries;
}

void CopyLink(const YString& source, const YString& destination) {
    if (!platform::CopySymbolicLink(ToHostPath(source), ToHostPath(destination)))
        Fail("Could not create path \"{0}\".", destination);
}

} // namespace

void YFile::CopyTree(const YString& source, const YString& destination) {
    const platform::EntryKind kind = KindOf(source);
    if (kind == platform::EntryKind::Link) return CopyLink(source, destination);
    if (kind != platform::EntryKind::Directory) return Copy(source, destination);
    // Done before the entries are listed, so an empty folder is copied too. An existing
    // destination folder is kept, and the entries are merged into it.
    CreatePath(destination);
    for (const YString& entry : DirectEntries(source))
        CopyTree(CombinePaths(source, entry), CombinePaths(destination, entry));
}

void YFile::Move(const YString& source, const YString& destination) {
    const platform::EntryKind kind = KindOf(source);
    // A folder is not renamed as a whole but moved entry by entry, so it can merge into a
    // destination folder that already exists.
    if (kind == platform::EntryKind::Directory) {
        CreatePath(destination);
        for (const YString& entry : DirectEntries(source))
            Move(CombinePaths(source, entry), CombinePaths(destination, entry));
        // An entry whose source could not be deleted keeps this folder from being empty; the guard
        // keeps that from failing a move whose content has arrived.
        RunGuarded("YFile::Move", [&] { RemoveDirectory(source); });
        return;
    }
    // Renaming fails between two file systems, for example. The exception is dropped, and the copy
    // below takes over.
    try {
        Rename(source, destination);
        return;
    } catch (const YException&) {
    }
    if (kind == platform::EntryKind::Link)
        CopyLink(source, destination);
    else
        Copy(source, destination);
    // Reached only when the copy has succeeded: if it throws, the source is still in place.
    RunGuarded("YFile::Move", [&] { Delete(source); });
}

// Only the presence of the name counts; the content is not read.
bool YFile::HasSetupState(const YString& folder) { return Exists(CombinePaths(folder, "setup.state")); }
