/*
 * Keeps one process-wide log file that any thread may write to, with the lock covering both the
 * file pointer and the open flag, so that they change together.
 */
#include "app/YApplicationLog.h"

#include "core/YException.h"
#include "core/codecs/YUTF8.h"
#include "system/streams/YFileStream.h"

YApplicationLog::YApplicationLog() = default;
YApplicationLog::~YApplicationLog() = default;

void YApplicationLog::Open(const YString& path) {
    // Created before the lock is taken: if this throws, an earlier log stays open and in use.
    auto file = std::make_unique<YFileStream>(path, YFileStream::kWrite | YFileStream::kCreate);
    YLockGuard guard(&m_lock);
    m_file = std::move(file);
    m_open.store(true, std::memory_order_release);
}

void YApplicationLog::Close() {
    YLockGuard guard(&m_lock);
    m_file.reset();
    m_open.store(false, std::memory_order_release);
}

void YApplicationLog::WriteLine(const YString& text) {
    YLockGuard guard(&m_lock);
    if (!m_file) return;
    try {
        const YBuffer bytes = EncodeUTF8(text, false);
        // Empty text skips this write and leaves a blank line.
        if (bytes.GetSize() > 0) m_file->Write(bytes.GetData(), bytes.GetSize());
        m_file->Write("\r\n", 2);
        m_file->Flush();
    } catch (const YException&) {
        // A log that cannot be written never stops the run; the next line tries again.
    }
}

YApplicationLog& GetApplicationLog() {
    // Built on the first call, which the language makes safe between threads.
    static YApplicationLog log;
    return log;
}

void WriteLogLine(const YString& text) { GetApplicationLog().WriteLine(text); }
