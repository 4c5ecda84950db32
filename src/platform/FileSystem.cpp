/*
 * Wraps Linux file calls so that callers get a bool, a kind or a filled structure instead of raw
 * results. Check turns a zero-or-minus-one result into a bool and keeps errno as the thread's last
 * error, while KindOf maps mode bits to an EntryKind. DirectoryReader carries an open directory
 * stream from Open through repeated Next calls to Close.
 */
#include "platform/FileSystem.h"

#include "platform/LastError.h"

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {

// Must run straight after the system call, since another call in between could change errno.
// Callers that have already seen a failure pass -1 to record it.
bool Check(int result) {
    if (result == 0) return true;
    SetLastErrorFromErrno();
    return false;
}

EntryKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) return EntryKind::File;
    if (S_ISDIR(mode)) return EntryKind::Directory;
    if (S_ISLNK(mode)) return EntryKind::Link;
    return EntryKind::Other;
}

} // namespace

EntryStatus GetEntryStatus(const std::string& path) {
    EntryStatus status;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        SetLastErrorFromErrno();
        return status;
    }
    status.kind = KindOf(info.st_mode);
    // For a symbolic link this is the length of its target text, not the size of the file it leads
    // to.
    status.size = static_cast<int64_t>(info.st_size);
    status.writable = (info.st_mode & S_IWUSR) != 0;
    return status;
}

EntryKind GetTargetKind(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        SetLastErrorFromErrno();
        return EntryKind::Missing;
    }
    return KindOf(info.st_mode);
}

// The process umask cuts these permissions down: with umask 022 the directory gets 0755.
bool MakeDirectory(const std::string& path) { return Check(mkdir(path.c_str(), 0777)); }

bool RemoveEmptyDirectory(const std::string& path) { return Check(rmdir(path.c_str())); }

bool RemoveEntry(const std::string& path) { return Check(unlink(path.c_str())); }

bool MakeWritable(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return Check(-1);
    // chmod follows links, so going on with a link would change the mode of its target.
    if (S_ISLNK(info.st_mode) || (info.st_mode & S_IWUSR)) return true;
    // The mask drops the file type bits and keeps the permission, set-id and sticky bits: 0100444
    // becomes 0444, then 0644.
    return Check(chmod(path.c_str(), (info.st_mode & 07777) | S_IWUSR));
}

bool RenameEntry(const std::string& from, const std::string& to) {
    return Check(rename(from.c_str(), to.c_str()));
}

bool CopySymbolicLink(const std::string& from, const std::string& to) {
    std::string target(256, '\0');
    for (;;) {
        const ssize_t length = readlink(from.c_str(), target.data(), target.size());
        if (length < 0) return Check(-1);
        // readlink cuts a long target without an error, so a completely filled buffer may hold
        // only part of it. A result of 255 in 256 bytes is accepted; 256 leads to another try with
        // 512.
        if (static_cast<size_t>(length) < target.size()) {
            target.resize(static_cast<size_t>(length));
            break;
        }
        target.resize(target.size() * 2);
    }
    // A stale link at the destination would make symlink fail; an existing file is replaced, as a
    // copied file would replace it.
    struct stat info {};
    // A directory at the destination is left in place, and symlink then fails because the name
    // exists.
    if (lstat(to.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) unlink(to.c_str());
    return Check(symlink(target.c_str(), to.c_str()));
}

bool ChangeCurrentDirectory(const std::string& path) { return Check(chdir(path.c_str())); }

bool IsVolumeReady(const std::string& path) {
    struct statvfs info {};
    return Check(statvfs(path.c_str(), &info));
}

bool ReadFileTimes(const std::string& path, FileTimes& times) {
    struct statx info {};
    // With no flags statx follows links, so the times are those of the target.
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) return Check(-1);
    times.hasCreation = (info.stx_mask & STATX_BTIME) != 0;
    times.creation = times.hasCreation ? info.stx_btime.tv_sec : 0;
    times.lastWrite = info.stx_mtime.tv_sec;
    times.lastAccess = info.stx_atime.tv_sec;
    return true;
}

bool WriteFileTimes(const std::string& path, const int64_t* lastWrite, const int64_t* lastAccess) {
    struct timespec values[2] = {};
    // Slot 0 is the access time and slot 1 the modification time; UTIME_OMIT keeps a slot
    // unchanged unless its pointer is given.
    values[0].tv_nsec = UTIME_OMIT;
    values[1].tv_nsec = UTIME_OMIT;
    if (lastAccess) values[0] = {static_cast<time_t>(*lastAccess), 0};
    if (lastWrite) values[1] = {static_cast<time_t>(*lastWrite), 0};
    return Check(utimensat(AT_FDCWD, path.c_str(), values, 0));
}

bool DirectoryReader::Open(const std::string& path) {
    // Releases an earlier stream first, so a failed Open leaves the reader closed.
    Close();
    DIR* directory = opendir(path.c_str());
    if (!directory) return Check(-1);
    m_directory = directory;
    m_path = path;
    return true;
}

bool DirectoryReader::Next(std::string& name, bool& isDirectory) {
    if (!m_directory) return false;
    for (;;) {
        // readdir returns null both at the end and on an error; only a cleared errno tells them
        // apart.
        errno = 0;
        const dirent* entry = readdir(static_cast<DIR*>(m_directory));
        if (!entry) {
            if (errno != 0) SetLastErrorFromErrno();
            return false;
        }
        name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (entry->d_type != DT_UNKNOWN) {
            isDirectory = entry->d_type == DT_DIR;
        } else {
            // Some file systems give no type with the entry, so it is looked up by full path,
            // without following links. If that lookup fails, the entry counts as no directory.
            struct stat info {};
            const std::string full =
                m_path.empty() || m_path.back() == '/' ? m_path + name : m_path + "/" + name;
            isDirectory = lstat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        return true;
    }
}

void DirectoryReader::Close() {
    if (m_directory) closedir(static_cast<DIR*>(m_directory));
    // Clearing the pointer lets Close run again, as the destructor does, without closing the
    // stream twice.
    m_directory = nullptr;
}

} // namespace platform

namespace platform {

bool MakeExecutableByOwner(const std::string& path) {
    struct stat info {};
    // Both stat and chmod follow links, so a link's target is read and changed: 0644 becomes 0744.
    if (::stat(path.c_str(), &info) != 0) return false;
    return ::chmod(path.c_str(), (info.st_mode & 07777) | S_IXUSR) == 0;
}

} // namespace platform
