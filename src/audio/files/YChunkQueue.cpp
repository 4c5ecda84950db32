/*
 * Chunks circulate from the producer through the full list to the consumer and back through the
 * free list, with one mutex guarding both lists and the in-flight count.
 */
#include "audio/files/YChunkQueue.h"

YChunkQueue::YChunkQueue(size_t chunkBytes, size_t chunksInFlight)
    : m_chunkBytes(chunkBytes), m_chunksInFlight(chunksInFlight),
      m_filling{std::make_unique_for_overwrite<uint8_t[]>(chunkBytes), 0} {}

void YChunkQueue::Hand() {
    Chunk next;
    {
        std::unique_lock lock(m_mutex);
        // With a limit of 2, a third Hand waits here until Take gives a chunk back.
        m_changed.wait(lock, [&] { return m_inFlight < m_chunksInFlight; });
        m_full.push_back(std::move(m_filling));
        ++m_inFlight;
        if (!m_free.empty()) {
            next = std::move(m_free.back());
            m_free.pop_back();
        }
    }
    m_changed.notify_all();
    if (!next.bytes) next.bytes = std::make_unique_for_overwrite<uint8_t[]>(m_chunkBytes);
    next.used = 0;
    m_filling = std::move(next);
}

void YChunkQueue::Close() {
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_changed.notify_all();
}

bool YChunkQueue::Take(const std::stop_token& stop, Chunk& chunk) {
    std::unique_lock lock(m_mutex);
    // Giving back comes before waiting: with a limit of 1, producer and consumer would otherwise
    // wait for each other.
    if (chunk.bytes) {
        m_free.push_back(std::move(chunk));
        chunk = Chunk{};
        --m_inFlight;
        m_changed.notify_all();
    }
    m_changed.wait(lock, stop, [&] { return !m_full.empty() || m_closed; });
    // A stop abandons chunks still queued, whereas Close lets them drain first.
    if (stop.stop_requested() || m_full.empty()) return false;
    chunk = std::move(m_full.front());
    m_full.pop_front();
    return true;
}
