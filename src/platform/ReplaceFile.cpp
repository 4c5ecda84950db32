#include "platform/ReplaceFile.h"

#include "platform/LastError.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<uint32_t> g_temporaryCounter{0};

constexpr char kSuffix[] = ".tmp";
constexpr std::size_t kSuffixLength = sizeof(kSuffix) - 1;

// The folder part of a path ("." for a bare name) and the name part.
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t slash = path.rfind('/');
    // Assigned in place: g++ 12 at -O3 takes the inlined assignment of a literal for an
    // overlapping copy (-Wrestrict).
    if (slash == std::string::npos) {
        folder.assign(1, '.');
        name.assign(path);
    } else {
        folder.assign(path, 0, slash == 0 ? 1 : slash);
        name.assign(path, slash + 1, std::string::npos);
    }
}

bool WriteAll(int descriptor, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(descriptor, bytes, size < SSIZE_MAX ? size : SSIZE_MAX);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// A hidden name beside the target, named after it, that no other replacement uses at once.
std::string HiddenNameBeside(const std::string& folder, const std::string& name) {
    return folder + "/." + name + "." + std::to_string(::getpid()) + "." +
           std::to_string(g_temporaryCounter.fetch_add(1, std::memory_order_relaxed)) + kSuffix;
}

// A new, empty file beside the target, hidden and named after it, created with the usual
// permissions (0666 less the process's mask) as the file it replaces would have been.
int CreateTemporaryBeside(const std::string& folder, const std::string& name, std::string& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = HiddenNameBeside(folder, name);
        const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    return -1;
}

// The name of an open descriptor's file through /proc, by which an unnamed file can be linked into
// a folder and its times set; empty when /proc is not there.
std::string DescriptorPath(int descriptor) {
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available ? "/proc/self/fd/" + std::to_string(descriptor) : std::string();
}

// An unnamed new file in the folder (O_TMPFILE): nothing of it is ever seen under a name before it
// is linked whole, and a killed process leaves nothing behind. -1 where the file system or /proc
// cannot do it, for the named file beside the target instead.
int CreateUnnamedIn(const std::string& folder, std::string& temporary) {
#ifdef O_TMPFILE
    if (DescriptorPath(0).empty()) return -1;
    const int descriptor = ::open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
    if (descriptor >= 0) temporary = DescriptorPath(descriptor);
    return descriptor;
#else
    (void)folder;
    (void)temporary;
    return -1;
#endif
}

// Makes the rename itself durable; a folder that cannot be synced costs only that guarantee.
void SyncFolder(const std::string& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
}

// Reads the decimal digits that end text[begin, end) backwards; begin is moved to the first digit.
// False when there are none or the number is out of range for a process id.
bool TakeNumberBackwards(const std::string& text, std::size_t& end, long long& value) {
    std::size_t begin = end;
    while (begin > 0 && text[begin - 1] >= '0' && text[begin - 1] <= '9') --begin;
    if (begin == end || end - begin > 10) return false;
    value = std::stoll(text.substr(begin, end - begin));
    end = begin;
    return true;
}

} // namespace

FileReplacement::~FileReplacement() { Discard(); }

ReplaceFailure FileReplacement::Begin(const std::string& path, bool durable) {
    Discard();
    m_path = path;
    m_durable = durable;
    std::string name;
    SplitPath(path, m_folder, name);
    // A folder in the target's place can never be renamed over: refused now, as opening it for
    // writing would be, and not only after the whole new file has been written beside it.
    struct stat status;
    if (::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        SetLastError(EISDIR);
        return ReplaceFailure::Create;
    }
    // Without the flush, thousands of files are written at a time: an unnamed file saves the
    // hidden name's creation, its lookups in the rename and its removal from the folder.
    if (!durable) m_descriptor = CreateUnnamedIn(m_folder, m_temporary);
    m_unnamed = m_descriptor >= 0;
    if (!m_unnamed) m_descriptor = CreateTemporaryBeside(m_folder, name, m_temporary);
    if (m_descriptor >= 0) return ReplaceFailure::None;
    SetLastErrorFromErrno();
    m_temporary.clear();
    return ReplaceFailure::Create;
}

ReplaceFailure FileReplacement::Write(const void* data, std::size_t size) {
    if (m_descriptor < 0) {
        SetLastError(EBADF);
        return ReplaceFailure::Write;
    }
    if (WriteAll(m_descriptor, data, size)) return ReplaceFailure::None;
    const int error = errno;
    Discard();
    SetLastError(error);
    return ReplaceFailure::Write;
}

ReplaceFailure FileReplacement::Commit() {
    if (m_descriptor < 0) {
        SetLastError(EBADF);
        return ReplaceFailure::Write;
    }
    if (m_unnamed) return CommitUnnamed();
    const bool synced = !m_durable || ::fsync(m_descriptor) == 0;
    const int syncError = errno;
    const bool closed = ::close(m_descriptor) == 0;
    const int closeError = errno;
    m_descriptor = -1;
    if (!synced || !closed) {
        Discard();
        SetLastError(synced ? closeError : syncError);
        return ReplaceFailure::Write;
    }
    if (::rename(m_temporary.c_str(), m_path.c_str()) != 0) {
        const int error = errno;
        Discard();
        SetLastError(error);
        return ReplaceFailure::Rename;
    }
    m_temporary.clear();
    if (m_durable) SyncFolder(m_folder);
    return ReplaceFailure::None;
}

ReplaceFailure FileReplacement::CommitUnnamed() {
    // Linked while it is open: the link is what keeps it once it is closed. A missing target
    // takes the name in one step; an existing one is replaced through a hidden name, as the
    // named file would be.
    ReplaceFailure failure = ReplaceFailure::None;
    if (::linkat(AT_FDCWD, m_temporary.c_str(), AT_FDCWD, m_path.c_str(), AT_SYMLINK_FOLLOW) != 0)
        failure = errno == EEXIST ? LinkOver() : ReplaceFailure::Rename;
    const int error = errno;
    // A linked file is complete in the system whatever its close says; an unlinked one goes.
    ::close(m_descriptor);
    m_descriptor = -1;
    m_temporary.clear();
    m_unnamed = false;
    if (failure != ReplaceFailure::None) SetLastError(error);
    return failure;
}

ReplaceFailure FileReplacement::LinkOver() {
    std::string folder;
    std::string name;
    SplitPath(m_path, folder, name);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string hidden = HiddenNameBeside(folder, name);
        if (::linkat(AT_FDCWD, m_temporary.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST) continue;
            return ReplaceFailure::Rename;
        }
        // A kill between the two leaves the hidden name, which the stale clean-up removes.
        if (::rename(hidden.c_str(), m_path.c_str()) == 0) return ReplaceFailure::None;
        const int error = errno;
        ::unlink(hidden.c_str());
        errno = error;
        return ReplaceFailure::Rename;
    }
    errno = EEXIST;
    return ReplaceFailure::Rename;
}

void FileReplacement::Discard() {
    if (m_descriptor >= 0) ::close(m_descriptor);
    m_descriptor = -1;
    // An unnamed file goes with its descriptor.
    if (!m_temporary.empty() && !m_unnamed) ::unlink(m_temporary.c_str());
    m_temporary.clear();
    m_unnamed = false;
}

ReplaceFailure ReplaceFileContents(const std::string& path, const void* data, std::size_t size) {
    FileReplacement replacement;
    ReplaceFailure failure = replacement.Begin(path);
    if (failure == ReplaceFailure::None) failure = replacement.Write(data, size);
    if (failure == ReplaceFailure::None) failure = replacement.Commit();
    return failure;
}

bool IsStaleReplacementName(const std::string& name) {
    // ".<name>.<pid>.<n>.tmp" with a name of at least one character.
    if (name.size() < 1 + 1 + 2 + 2 + kSuffixLength || name[0] != '.') return false;
    if (name.compare(name.size() - kSuffixLength, kSuffixLength, kSuffix) != 0) return false;
    std::size_t end = name.size() - kSuffixLength;
    long long counter = 0;
    long long pid = 0;
    if (!TakeNumberBackwards(name, end, counter) || end == 0 || name[--end] != '.') return false;
    if (!TakeNumberBackwards(name, end, pid) || end < 3 || name[--end] != '.') return false;
    if (pid <= 0 || pid > INT_MAX || pid == ::getpid()) return false;
    // A process that still runs may be writing it; only a process that is gone left it for good.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

int32_t RemoveStaleReplacements(const std::string& folder) {
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
    if (!listing) return 0;
    int32_t removed = 0;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string name = entry->d_name;
        if (!IsStaleReplacementName(name)) continue;
        std::string path = folder;
        path.append(1, '/').append(name);
        struct stat status {};
        // Only files: a folder or a link of that name is not ours.
        if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

} // namespace platform
