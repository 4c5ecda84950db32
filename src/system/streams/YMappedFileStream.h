#pragma once

#include "platform/MappedFile.h"
#include "core/streams/YStream.h"

#include <cstdint>

// Reads a whole file through a read-only memory mapping, so that parts of it can be read straight
// from memory, several at a time, without a shared file position. Writing, flushing and truncating
// are not provided.
class YMappedFileStream : public YStream {
public:
    YMappedFileStream() = default;
    ~YMappedFileStream() override;

    int64_t Read(void* buffer, int64_t count) override;
    // The position becomes the target clamped to [0, size].
    void Seek(int64_t offset, YSeekOrigin origin) override;
    int64_t GetPosition() override { return m_position; }
    bool IsEnd() override { return m_position >= GetSize(); }
    int64_t GetSize() override { return m_file.GetSize(); }
    bool IsOpen() override { return m_file.IsOpen(); }

    // Closes what is open, then maps the file; the path becomes the stream's name. An empty file
    // cannot be mapped.
    void Open(const YString& path);
    // Unmaps the file and empties the name; a second Close does nothing.
    void Close();

    // The first mapped byte (null when nothing is mapped), for readers that take the bytes
    // straight from memory.
    const uint8_t* GetData() const { return m_file.GetData(); }

private:
    platform::MappedFile m_file;
    int64_t m_position = 0;
};
