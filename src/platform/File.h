#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// How File::Open treats the path.
enum class FileMode {
    Read,      // "rb": an existing file, for reading
    Update,    // "r+b": an existing file, for reading and writing
    Replace,   // "w+b": whatever stands at the path is deleted, then a new empty file is created
    CreateNew, // "w+bx": a new empty file; fails when anything stands at the path
};

// A buffered file of the C library with 64-bit positions, addressed by a UTF-8 path with "/"
// separators. Every failing call answers false (or -1, or a short count) and sets the last error.
//
// New files are created exclusively and never through a symbolic link: a link planted at the path
// makes the open fail rather than redirect the write to wherever it points.
class File {
public:
    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { Close(); }

    // The process's standard input and output. They stay open for the life of the process.
    static File& StandardInput();
    static File& StandardOutput();

    // Closes what is open, then opens the path. Directories are refused.
    bool Open(const std::string& path, FileMode mode);
    // Closes an owned file (false when its last buffered bytes could not be written); a borrowed
    // one is only forgotten.
    bool Close();
    bool IsOpen() const { return m_file != nullptr; }
    // Reads a regular file longer than bytes through a buffer of that size instead of the C
    // library's one of a file-system block, for readers that ask for a few kilobytes at a time;
    // reads of the buffer's size or more still bypass it. Only right after Open, before any other
    // operation on the file; false (nothing changed) otherwise or for a shorter file.
    bool UseReadBuffer(size_t bytes);

    // Up to count bytes; fewer at the end of the file or on an error (ReadFailed tells which).
    size_t Read(void* buffer, size_t count);
    // Whether the last Read or ReadLine stopped early for an error rather than at the end of the file.
    bool ReadFailed() const { return m_readFailed; }
    // The number of bytes taken; fewer than count only on an error.
    size_t Write(const void* data, size_t count);
    // One line with its line feed, at most capacity - 1 bytes, always zero-terminated. False when
    // the input had ended (or failed, as ReadFailed tells) before any byte was read.
    bool ReadLine(char* buffer, int capacity);

    // Origins 0 (start), 1 (current position) and 2 (end).
    bool Seek(int64_t offset, int origin);
    // The position, or -1.
    int64_t Tell();
    // The size of a regular file as the system records it (buffered writes not yet counted), or -1
    // for anything else.
    int64_t GetRegularFileSize();
    // The size of an owned regular file with no written bytes waiting in the buffer, where the
    // system's record is the size; -1 for anything else.
    int64_t GetSettledSize();
    bool Flush();
    // Writes what is buffered, then sets the file's length. The position does not move.
    bool Truncate(int64_t length);

private:
    enum class Direction { None, Reading, Writing };

    File(std::FILE* borrowed) : m_file(borrowed), m_owned(false) {}
    // A file open for update must be positioned between reading and writing, or the C library
    // may read stale buffered bytes or write at the wrong place.
    void Turn(Direction next);

    std::FILE* m_file = nullptr;
    // The buffer given to the C library's stream, which must outlive it.
    std::unique_ptr<char[]> m_buffer;
    bool m_owned = false;
    bool m_readFailed = false;
    Direction m_direction = Direction::None;
};

// Whether an error code from opening says that nothing exists at the path.
bool IsMissingFileError(int code);

enum class WholeFileRead { Read, TooLarge, NotRegular, Failed };

// The whole of a regular file shorter than `limit` bytes into `bytes`, with one open, one status
// query and one read while the file keeps its size: for the many small files of a start-up, where
// a buffered stream asks the system twice as often. TooLarge when the file reaches the limit; NotRegular (nothing
// read) for anything but a regular file, which the caller reads as a stream; Failed with the last
// error set.
WholeFileRead ReadWholeRegularFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes);

// A folder held open, so that the files in it are opened by name without walking its path again:
// for the hundreds of files one folder gives a start-up. Not open when the path names no folder
// that can be read.
class OpenFolder {
public:
    explicit OpenFolder(const std::string& path);
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    bool IsOpen() const { return m_descriptor >= 0; }

private:
    friend WholeFileRead ReadWholeRegularFile(const OpenFolder&, const std::string&, size_t, std::vector<uint8_t>&);
    int m_descriptor = -1;
};

// ReadWholeRegularFile for the file of that name (a path relative to the folder) in an open folder.
WholeFileRead ReadWholeRegularFile(const OpenFolder& folder, const std::string& name, size_t limit,
                                   std::vector<uint8_t>& bytes);

} // namespace platform
