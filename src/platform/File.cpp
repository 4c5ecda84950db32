#include "platform/File.h"

#include "platform/LastError.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A path with a zero byte inside would name a shorter path than the caller asked for.
bool IsUsablePath(const std::string& path) {
    if (!path.empty() && path.find('\0') == std::string::npos) return true;
    SetLastError(path.empty() ? ENOENT : EINVAL);
    return false;
}

int OpenDescriptor(const std::string& path, FileMode mode) {
    int flags = O_CLOEXEC | O_NOCTTY;
    switch (mode) {
    case FileMode::Read: flags |= O_RDONLY; break;
    case FileMode::Update: flags |= O_RDWR; break;
    case FileMode::Replace:
        // A failure to delete shows up as the exclusive create failing.
        unlink(path.c_str());
        [[fallthrough]];
    case FileMode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW; break;
    }
    return open(path.c_str(), flags, 0666);
}

} // namespace

File& File::StandardInput() {
    static File input(stdin);
    return input;
}

File& File::StandardOutput() {
    static File output(stdout);
    return output;
}

bool File::Open(const std::string& path, FileMode mode) {
    Close();
    if (!IsUsablePath(path)) return false;
    const int fd = OpenDescriptor(path, mode);
    if (fd < 0) {
        SetLastErrorFromErrno();
        return false;
    }
    struct stat info;
    const bool statted = fstat(fd, &info) == 0;
    if (!statted || S_ISDIR(info.st_mode)) {
        SetLastError(statted ? EISDIR : errno);
        close(fd);
        return false;
    }
    m_file = fdopen(fd, mode == FileMode::Read ? "rb" : "r+b");
    if (!m_file) {
        SetLastErrorFromErrno();
        close(fd);
        return false;
    }
    m_owned = true;
    m_readFailed = false;
    m_direction = Direction::None;
    return true;
}

bool File::Close() {
    if (!m_file) return true;
    std::FILE* file = m_file;
    m_file = nullptr;
    if (!m_owned) return true;
    m_owned = false;
    const bool closed = std::fclose(file) == 0;
    m_buffer.reset();
    if (closed) return true;
    SetLastErrorFromErrno();
    return false;
}

bool File::UseReadBuffer(size_t bytes) {
    if (!m_file || !m_owned || m_buffer || m_direction != Direction::None) return false;
    struct stat info;
    if (fstat(fileno(m_file), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size <= static_cast<off_t>(bytes))
        return false;
    // The C library ignores a size given without a buffer, so the file keeps its own.
    try {
        m_buffer = std::make_unique_for_overwrite<char[]>(bytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (std::setvbuf(m_file, m_buffer.get(), _IOFBF, bytes) == 0) return true;
    m_buffer.reset();
    return false;
}

void File::Turn(Direction next) {
    if (m_direction != Direction::None && m_direction != next) {
        // A seek by 0 is the C library's way of turning an update stream around. It fails on
        // pipes and terminals, which keep no shared buffer to turn.
        fseeko(m_file, 0, SEEK_CUR);
    }
    m_direction = next;
}

size_t File::Read(void* buffer, size_t count) {
    Turn(Direction::Reading);
    std::clearerr(m_file);
    const size_t read = std::fread(buffer, 1, count, m_file);
    m_readFailed = read < count && std::ferror(m_file) && !std::feof(m_file);
    if (m_readFailed) SetLastErrorFromErrno();
    return read;
}

size_t File::Write(const void* data, size_t count) {
    Turn(Direction::Writing);
    const size_t written = std::fwrite(data, 1, count, m_file);
    if (written < count) SetLastErrorFromErrno();
    return written;
}

bool File::ReadLine(char* buffer, int capacity) {
    if (capacity <= 0) return false;
    Turn(Direction::Reading);
    std::clearerr(m_file);
    const bool read = std::fgets(buffer, capacity, m_file) != nullptr;
    m_readFailed = std::ferror(m_file) && !std::feof(m_file);
    if (m_readFailed) SetLastErrorFromErrno();
    if (!read) buffer[0] = 0;
    return read;
}

bool File::Seek(int64_t offset, int origin) {
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin < 0 || origin > 2) {
        SetLastError(EINVAL);
        return false;
    }
    if (fseeko(m_file, static_cast<off_t>(offset), kWhence[origin]) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    m_direction = Direction::None;
    return true;
}

int64_t File::Tell() {
    const off_t position = ftello(m_file);
    if (position < 0) SetLastErrorFromErrno();
    return position;
}

int64_t File::GetRegularFileSize() {
    struct stat status {};
    if (!m_file || fstat(fileno(m_file), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
    return static_cast<int64_t>(status.st_size);
}

int64_t File::GetSettledSize() {
    if (!m_owned || m_direction == Direction::Writing) return -1;
    return GetRegularFileSize();
}

bool File::Flush() {
    if (std::fflush(m_file) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    return true;
}

bool File::Truncate(int64_t length) {
    if (!Flush()) return false;
    if (ftruncate(fileno(m_file), static_cast<off_t>(length)) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    return true;
}

bool IsMissingFileError(int code) { return code == ENOENT; }

namespace {

// Not blocking: opening a pipe would wait for a writer before its kind could be seen. Reads of a
// regular file are not affected.
constexpr int kWholeFileFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// The rest of a whole-file read once the file is open (-1: the open failed); closes it.
WholeFileRead ReadOpenedWholeFile(int fd, size_t limit, std::vector<uint8_t>& bytes) {
    if (fd < 0) {
        SetLastErrorFromErrno();
        return WholeFileRead::Failed;
    }
    const auto finish = [&](WholeFileRead result) {
        if (result == WholeFileRead::Failed) SetLastErrorFromErrno();
        close(fd);
        if (result != WholeFileRead::Read) bytes.clear();
        return result;
    };
    struct stat status {};
    if (fstat(fd, &status) != 0) return finish(WholeFileRead::Failed);
    if (!S_ISREG(status.st_mode)) return finish(WholeFileRead::NotRegular);
    const auto size = static_cast<size_t>(status.st_size);
    if (size >= limit) return finish(WholeFileRead::TooLarge);
    // One byte more than the recorded size: a read that stops at that size has met the end, with
    // no second read to be told so; a file that grew since fills the byte and is read on.
    bytes.resize(size + 1);
    size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() >= limit) return finish(WholeFileRead::TooLarge);
            bytes.resize(std::min(limit, bytes.size() * 2));
        }
        const size_t wanted = bytes.size() - filled;
        const ssize_t got = read(fd, bytes.data() + filled, wanted);
        if (got < 0) {
            if (errno == EINTR) continue;
            return finish(WholeFileRead::Failed);
        }
        if (got == 0) break;
        filled += static_cast<size_t>(got);
        if (static_cast<size_t>(got) < wanted && filled == size) break;
    }
    bytes.resize(filled);
    return finish(WholeFileRead::Read);
}

} // namespace

WholeFileRead ReadWholeRegularFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (!IsUsablePath(path)) return WholeFileRead::Failed;
    return ReadOpenedWholeFile(open(path.c_str(), kWholeFileFlags), limit, bytes);
}

OpenFolder::OpenFolder(const std::string& path) {
    if (IsUsablePath(path)) m_descriptor = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

OpenFolder::~OpenFolder() {
    if (m_descriptor >= 0) close(m_descriptor);
}

WholeFileRead ReadWholeRegularFile(const OpenFolder& folder, const std::string& name, size_t limit,
                                   std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (!IsUsablePath(name)) return WholeFileRead::Failed;
    if (!folder.IsOpen()) {
        SetLastError(EBADF);
        return WholeFileRead::Failed;
    }
    return ReadOpenedWholeFile(openat(folder.m_descriptor, name.c_str(), kWholeFileFlags), limit, bytes);
}

} // namespace platform
