#include "platform/ReplaceFile.h"

#include "platform/LastError.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<uint32_t> g_temporaryCounter{0};

// The folder part of a path ("." for a bare name) and the name part.
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = slash == 0 ? std::string("/") : path.substr(0, slash);
        name = path.substr(slash + 1);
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

// A new, empty file beside the target, hidden and named after it, created with the usual
// permissions (0666 less the process's mask) as the file it replaces would have been.
int CreateTemporaryBeside(const std::string& folder, const std::string& name, std::string& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + "/." + name + "." + std::to_string(::getpid()) + "." +
                    std::to_string(g_temporaryCounter.fetch_add(1, std::memory_order_relaxed)) + ".tmp";
        const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    return -1;
}

// Makes the rename itself durable; a folder that cannot be synced costs only that guarantee.
void SyncFolder(const std::string& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
}

} // namespace

ReplaceFailure ReplaceFileContents(const std::string& path, const void* data, std::size_t size) {
    std::string folder;
    std::string name;
    SplitPath(path, folder, name);
    std::string temporary;
    const int descriptor = CreateTemporaryBeside(folder, name, temporary);
    if (descriptor < 0) {
        SetLastErrorFromErrno();
        return ReplaceFailure::Create;
    }
    const bool written = WriteAll(descriptor, data, size) && ::fsync(descriptor) == 0;
    const int writeError = errno;
    const bool closed = ::close(descriptor) == 0;
    if (!written || !closed) {
        SetLastError(written ? errno : writeError);
        ::unlink(temporary.c_str());
        return ReplaceFailure::Write;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        SetLastErrorFromErrno();
        ::unlink(temporary.c_str());
        return ReplaceFailure::Rename;
    }
    SyncFolder(folder);
    return ReplaceFailure::None;
}

} // namespace platform
