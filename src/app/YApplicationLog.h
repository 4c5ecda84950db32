#pragma once

#include "core/YLockGuard.h"
#include "core/text/YString.h"

#include <atomic>
#include <memory>

class YFileStream;

// The program's log "log.txt": one line per call, UTF-8, ended by CR LF and flushed at once. The
// GUI thread and the worker both write it; the lock keeps each line whole. Lines written while it
// is closed are dropped, and a failing write never reaches the caller.
class YApplicationLog {
public:
    YApplicationLog();
    ~YApplicationLog();
    YApplicationLog(const YApplicationLog&) = delete;
    YApplicationLog& operator=(const YApplicationLog&) = delete;

    // Replaces any earlier log at the path; throws when the file cannot be created.
    void Open(const YString& path);
    void Close();
    // Without the lock: asked once per package by the start-up's walks, and an answer that may
    // change the moment after it is given either way.
    bool IsOpen() const { return m_open.load(std::memory_order_acquire); }
    void WriteLine(const YString& text);

private:
    YCriticalSection m_lock;
    std::unique_ptr<YFileStream> m_file;
    // Whether m_file is set; written under the lock.
    std::atomic<bool> m_open{false};
};

// The one log of the process.
YApplicationLog& GetApplicationLog();
// Writes a line to the process's log.
void WriteLogLine(const YString& text);
