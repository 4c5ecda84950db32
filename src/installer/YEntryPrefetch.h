#pragma once

#include "system/threads/YThreadPool.h"

#include <cstdint>
#include <deque>
#include <memory>

class YLargeResourceLibrary;
class YXMLItem;
class YEntryPrefetchTask;

// Inflates the packed files that an installation is about to write on a worker pool of its own,
// a bounded window ahead of the one thread that writes them. The writer keeps every decision, log
// line and file operation, and the order of them; it only finds the bytes of a file ready instead
// of inflating them itself. The window is a guess (the next "create" and "update" files in
// document order): a file the writer passes by is dropped from it unread.
class YEntryPrefetch {
public:
    // Files up to this size are inflated ahead; larger ones are streamed by the writer.
    static constexpr int64_t kLargestFile = int64_t{32} << 20;
    static constexpr int64_t kWindowBytes = int64_t{96} << 20;
    static constexpr int32_t kWindowFiles = 24;

    // Over the file items below root, in the library's packed files.
    YEntryPrefetch(YLargeResourceLibrary& library, YXMLItem& root);
    YEntryPrefetch(const YEntryPrefetch&) = delete;
    YEntryPrefetch& operator=(const YEntryPrefetch&) = delete;
    // Stops the unfinished work and waits for it: the tasks read the library's mapping.
    ~YEntryPrefetch();

    // The inflated bytes of the file item, when it was in the window: waits for them and tops the
    // window up after the item. A failed inflation throws what the stream threw. Null when the
    // item was not in the window (it is then put first in the next one).
    std::unique_ptr<YEntryPrefetchTask> Take(YXMLItem& node);

private:
    void FillAfter(YXMLItem* after);
    void Drop(std::unique_ptr<YEntryPrefetchTask> task) noexcept;

    YLargeResourceLibrary& m_library;
    YXMLItem& m_root;
    std::deque<std::unique_ptr<YEntryPrefetchTask>> m_window;
    int64_t m_windowBytes = 0;
    // Made for the run rather than shared: an install in a process forked from one whose shared
    // pool had workers would find none running them, and other users' work cannot hold it up.
    // Declared last, so its workers stop before anything they use goes.
    YThreadPool m_pool;
};
