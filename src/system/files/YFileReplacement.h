#pragma once

#include "core/streams/YStream.h"
#include "core/text/YString.h"
#include "core/values/YDateTime.h"
#include "platform/ReplaceFile.h"

#include <cstdint>

// A write-only stream into a new file that replaces the file at its path only when committed
// (YFile::ReplaceContents in streamed form): the bytes go to a hidden file beside the target,
// which Commit flushes to the disk and renames over it. Until then, and forever when the stream
// ends uncommitted or the process is killed, the target holds its old content. A stale hidden
// file of a killed process is removed by YFile::RemoveStaleReplacements.
class YFileReplacement : public YStream {
public:
    // Creates the hidden file; failures throw the file stream's creation message (code 257).
    // Without durable the commit does not flush the new file to the disk first: a kill still
    // leaves the old file or the new one, only a power loss may not (for installations of
    // thousands of files, where a flush each would cost more than the copy).
    explicit YFileReplacement(const YString& path, bool durable = true);
    ~YFileReplacement() override;

    // Failures throw the file stream's write message (code 256) and discard the new file.
    void Write(const void* data, int64_t count) override;
    int64_t GetPosition() override { return m_size; }
    int64_t GetSize() override { return m_size; }
    bool IsOpen() override { return m_file.IsOpen(); }
    // Gives the new file its last-write time before it takes the target's place, so that the
    // target is never seen with the new content and an old time. False when the time cannot be
    // set (the caller may set it after the commit).
    bool SetLastWriteTime(const YDateTime& time);
    // Puts the new file in the target's place; a failure leaves the old target and throws.
    void Commit();

private:
    YString m_path;
    platform::FileReplacement m_file;
    int64_t m_size = 0;
};
