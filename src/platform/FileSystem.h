#pragma once

#include <cstdint>
#include <string>

namespace platform {

// What stands at a path. Symbolic links are never followed here: a link is reported as a link,
// whatever it points to, so that tree operations can treat it as one entry.
enum class EntryKind { Missing, File, Directory, Link, Other };

struct EntryStatus {
    EntryKind kind = EntryKind::Missing;
    int64_t size = 0;
    bool writable = true; // the owner's write permission
};

// Every call takes UTF-8 paths with "/" separators; a failing call answers false (or Missing) and
// sets the last error.
EntryStatus GetEntryStatus(const std::string& path);
// The kind of what a path finally leads to, following links (a dangling link is Missing).
EntryKind GetTargetKind(const std::string& path);

bool MakeDirectory(const std::string& path);
bool RemoveEmptyDirectory(const std::string& path);
// Removes a file or a symbolic link (never what the link points to).
bool RemoveEntry(const std::string& path);
// Gives the owner write permission, so that a file marked read-only can be replaced or removed.
bool MakeWritable(const std::string& path);
// Moves a file, folder or link; an existing file at the new path is replaced.
bool RenameEntry(const std::string& from, const std::string& to);
// Creates a link at the target path with the same contents as the link at the source path.
bool CopySymbolicLink(const std::string& from, const std::string& to);
bool ChangeCurrentDirectory(const std::string& path);
// Whether the file system holding the path answers a query about itself.
bool IsVolumeReady(const std::string& path);

// File times in whole seconds since 1970-01-01 00:00:00 UTC.
struct FileTimes {
    bool hasCreation = false; // only where the file system records a birth time
    int64_t creation = 0;
    int64_t lastWrite = 0;
    int64_t lastAccess = 0;
};
bool ReadFileTimes(const std::string& path, FileTimes& times);
// Sets the last-write and last-access times that are given (null: unchanged). Creation times
// cannot be set on Linux file systems.
bool WriteFileTimes(const std::string& path, const int64_t* lastWrite, const int64_t* lastAccess);

// The entries of one folder, without "." and "..", in the order the system gives them.
class DirectoryReader {
public:
    DirectoryReader() = default;
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;
    ~DirectoryReader() { Close(); }

    bool Open(const std::string& path);
    // The next entry; a symbolic link counts as a file (never as a folder), so walks do not
    // descend through links. False at the end.
    bool Next(std::string& name, bool& isDirectory);
    void Close();
    bool IsOpen() const { return m_directory != nullptr; }

private:
    void* m_directory = nullptr;
    std::string m_path;
};

} // namespace platform

namespace platform {

// Lets the owner run the file (UTF-8 path), keeping its other permissions; false on failure.
bool MakeExecutableByOwner(const std::string& path);

} // namespace platform
