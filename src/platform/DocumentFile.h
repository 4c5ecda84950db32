#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The step at which replacing a file failed.
enum class ReplaceFailure { None, Create, Write, Rename };

// Replaces the file at the path (UTF-8) by the given bytes so that it is never seen half written:
// the bytes go to a new file in the same folder, which is flushed to the disk and then renamed
// over the path. A crash or a full disk at any point leaves either the old file or the new one.
// On failure the new file is removed, the old one is untouched, the last error is set and the
// failing step is returned.
ReplaceFailure ReplaceFileContents(const std::string& path, const void* data, std::size_t size);

// A file opened for reading, closed with its object.
class ReadableFile {
public:
    ReadableFile() = default;
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;
    ~ReadableFile() { Close(); }

    // False, with the last error set, when the file cannot be opened.
    bool Open(const std::string& path);
    void Close() noexcept;
    // The number of bytes read, 0 at the end, -1 on failure (last error set).
    int64_t Read(void* buffer, int64_t count);
    // Moves to the absolute position; false on failure.
    bool Seek(int64_t position);
    // The position, or -1 on failure.
    int64_t GetPosition() const;
    // The file's size, or -1 on failure.
    int64_t GetSize() const;

private:
    int m_descriptor = -1;
};

} // namespace platform
