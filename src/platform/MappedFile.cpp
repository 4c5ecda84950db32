#include "platform/MappedFile.h"

#include "platform/LastError.h"

#include <cerrno>
#include <cstddef>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

MappedFile::Failure MappedFile::Open(const std::string& path) {
    Close();
    if (path.empty() || path.find('\0') != std::string::npos) {
        // A zero byte inside would name a shorter path than the caller asked for.
        SetLastError(path.empty() ? ENOENT : EINVAL);
        return Failure::Open;
    }
    // Not blocking, so that a named pipe planted at the path cannot hang the open; it is then
    // refused for having no size.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        SetLastErrorFromErrno();
        return Failure::Open;
    }
    const Failure failure = Map(fd);
    // The mapping keeps the file's pages without the descriptor.
    close(fd);
    return failure;
}

MappedFile::Failure MappedFile::Map(int fd) {
    struct stat info;
    if (fstat(fd, &info) != 0) {
        SetLastErrorFromErrno();
        return Failure::Size;
    }
    if (S_ISDIR(info.st_mode)) {
        SetLastError(EISDIR);
        return Failure::Open;
    }
    if (!S_ISREG(info.st_mode) || info.st_size <= 0) {
        SetLastError(EINVAL);
        return Failure::Mapping;
    }
    const size_t length = static_cast<size_t>(info.st_size);
    void* view = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) {
        SetLastErrorFromErrno();
        return Failure::View;
    }
    m_data = static_cast<const uint8_t*>(view);
    m_size = info.st_size;
    return Failure::None;
}

void MappedFile::Close() {
    if (m_data) munmap(const_cast<uint8_t*>(m_data), static_cast<size_t>(m_size));
    m_data = nullptr;
    m_size = 0;
}

} // namespace platform
