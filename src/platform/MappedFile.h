#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A whole file mapped read-only into memory, addressed by a UTF-8 path with "/" separators. The
// mapping lives as long as the object or until Close.
class MappedFile {
public:
    // The step at which mapping failed.
    enum class Failure { None, Open, Size, Mapping, View };

    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile() { Close(); }

    // Closes what is open, then maps the file; on failure nothing stays open and the last error
    // is set. An empty file, a directory or a file that is no regular file cannot be mapped.
    Failure Open(const std::string& path);
    void Close();

    bool IsOpen() const { return m_data != nullptr; }
    const uint8_t* GetData() const { return m_data; }
    // The file's length when it was mapped.
    int64_t GetSize() const { return m_size; }

private:
    Failure Map(int fd);

    const uint8_t* m_data = nullptr;
    int64_t m_size = 0;
};

} // namespace platform
