#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

// Byte chunks handed from one producing thread to one consuming thread. The producer fills one
// chunk at a time and hands it on; it waits while a given number of handed chunks have not been
// given back, which bounds the memory. Chunks given back are filled again.
class YChunkQueue {
public:
    struct Chunk {
        std::unique_ptr<uint8_t[]> bytes;
        size_t used = 0;
    };

    YChunkQueue(size_t chunkBytes, size_t chunksInFlight);
    YChunkQueue(const YChunkQueue&) = delete;
    YChunkQueue& operator=(const YChunkQueue&) = delete;

    size_t GetChunkBytes() const { return m_chunkBytes; }
    // The chunk the producer fills.
    Chunk& Filling() { return m_filling; }
    // Producer: hands the filled chunk on and takes an empty one in its place.
    void Hand();
    // Producer: no more chunks come.
    void Close();
    // Consumer: gives the chunk it holds back and waits for the next one; false once the queue is
    // closed and empty, or when a stop is requested.
    bool Take(const std::stop_token& stop, Chunk& chunk);

private:
    size_t m_chunkBytes;
    size_t m_chunksInFlight;
    Chunk m_filling;

    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::deque<Chunk> m_full;
    std::vector<Chunk> m_free;
    size_t m_inFlight = 0;
    bool m_closed = false;
};
