#pragma once

#include "system/threads/YThreadPool.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

class YLargeResourceEntry;
class YXMLItem;

// One packed file inflated into memory by a worker: the bytes its stream gave, or what the
// stream threw.
class YEntryPrefetchTask final : public YTask {
public:
    YEntryPrefetchTask(YXMLItem& node, std::unique_ptr<YLargeResourceEntry> entry, int64_t size);
    ~YEntryPrefetchTask() override;

    void Run(YThreadPool& pool, YWorkerThread& worker) override;

    YXMLItem& GetNode() const { return m_node; }
    int64_t GetSize() const { return m_size; }
    // Makes the body stop at its next piece; the bytes are then incomplete.
    void Cancel() { m_cancelled.store(true, std::memory_order_release); }
    // The bytes, once the task is idle; rethrows the stream's failure.
    const std::vector<uint8_t>& GetBytes() const;

private:
    YXMLItem& m_node;
    std::unique_ptr<YLargeResourceEntry> m_entry;
    int64_t m_size;
    std::vector<uint8_t> m_bytes;
    std::exception_ptr m_failure;
    std::atomic<bool> m_cancelled{false};
};
