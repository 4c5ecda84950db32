#pragma once

#include "platform/File.h"
#include "core/YErrorCode.h"
#include "core/streams/YStream.h"

#include <cstdint>

// The C library's message for the current error number, each byte as one character.
void GetErrnoText(YString& text);

// How a file stream opens its file: for reading, for writing, and with kCreate a new, empty file in
// place of any old one.
enum class YOpenMode : uint8_t { kNone = 0, kRead = 1, kWrite = 2, kCreate = 4 };
constexpr YOpenMode operator|(YOpenMode a, YOpenMode b) {
    return static_cast<YOpenMode>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool HasMode(YOpenMode modes, YOpenMode mode) {
    return (static_cast<uint8_t>(modes) & static_cast<uint8_t>(mode)) != 0;
}

// A stream over a file of the file system, buffered, with 64-bit positions. The stream's name is
// the path as the caller passed it; every failure names it.
class YFileStream : public YStream {
public:
    static constexpr YOpenMode kRead = YOpenMode::kRead;
    static constexpr YOpenMode kWrite = YOpenMode::kWrite;
    static constexpr YOpenMode kCreate = YOpenMode::kCreate; // with kWrite

    YFileStream() = default;
    // Opens at once; when Open throws, nothing stays open.
    YFileStream(const YString& path, YOpenMode mode);
    ~YFileStream() override;

    void Write(const void* data, int64_t count) override;
    int64_t Read(void* buffer, int64_t count) override;
    void Seek(int64_t offset, YSeekOrigin origin) override;
    int64_t GetPosition() override;
    void Flush() override;
    // Compares with the size the file had when it was opened, not with its size now.
    bool IsEnd() override;
    void Truncate() override;
    int64_t GetSize() override;
    bool IsOpen() override { return m_read || m_write; }

    // Closes what is open, then opens the path, or the current name again when the path is empty.
    void Open(const YString& path, YOpenMode mode);
    // Positions at the end of an existing file, or creates a new, empty one when none exists.
    void OpenForAppend(const YString& path);
    // Throws when the last buffered bytes cannot be written; the file is closed all the same.
    void Close();
    // Throws "File stream is not initialized." (258) when no file is open.
    void CheckOpen() const;
    // Reads a long file through a buffer of this many bytes, for a reader that asks for a few
    // kilobytes at a time (see platform::File::UseReadBuffer); right after opening, else nothing.
    void UseReadBuffer(int64_t bytes);

protected:
    // Reads from one open file and writes to another; the stream owns neither.
    void UseFiles(platform::File& input, platform::File& output);
    platform::File& GetReadFile() const { return *m_read; }
    // Throws the message with the name as {0} and the error text as {1}.
    [[noreturn]] void ThrowFileError(const YString& format, YErrorCode code) const;

private:
    void OpenFile(platform::FileMode mode, bool creating);
    void Release() noexcept;

    platform::File m_file;
    platform::File* m_read = nullptr;
    platform::File* m_write = nullptr;
    int64_t m_sizeAtOpen = 0;
};

// The stream over the process's standard input and output, which it never closes.
class YStdioStream : public YFileStream {
public:
    YStdioStream();
    // Over other files, which then stand for the standard ones.
    YStdioStream(platform::File& input, platform::File& output);
    ~YStdioStream() override;

    // One line with the C library's line reader, without its line feed and a carriage return
    // before it. A line longer than the buffer comes in several pieces, each complete.
    int32_t ReadRawLine(char* buffer, int64_t capacity) override;
    // Written as UTF-8, an 8-bit text as the UTF-8 of its Latin-1 characters.
    void WriteText(const YString& text) override;
    // Standard output always ends lines with a line feed alone.
    void WriteLine(const YString& text, bool lineFeedOnly) override;
};
