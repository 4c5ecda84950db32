#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/LargeBlocks.h"

// The decoded samples of one channel of a decoder, kept in the layout of a sample buffer's channel
// (one guard float before sample 0, room for three after the last) so that the buffer can take the
// block over without a copy. Grows by doubling; a reservation from what the stream announces usually makes
// growing unnecessary.
class YDecodedChannel {
public:
    // Whether a large block is advised to huge pages. Plain pages suit a block that a slow decoder fills
    // once from front to back: its faults are a small part of the decoding, and a huge page's first touch
    // can cost more than the 512 small ones, where the system has handed its free huge pages back (a
    // virtual machine that returns free memory to its host).
    enum class Pages { kHuge, kPlain };

    YDecodedChannel() = default;
    explicit YDecodedChannel(Pages pages) : m_pages(pages) {}
    YDecodedChannel(const YDecodedChannel&) = delete;
    YDecodedChannel& operator=(const YDecodedChannel&) = delete;
    ~YDecodedChannel() { std::free(m_block); }

    int32_t GetLength() const { return m_length; }
    // Whether count more samples fit without moving the block.
    bool HasRoomFor(int32_t count) const { return int64_t{m_length} + count + 4 <= m_capacity; }
    // The reserved block, whose pages may be backed ahead of the filling while it stays in place.
    platform::LargeBlockRange GetReservedRange() const { return {m_block, BytesFor(m_capacity)}; }
    // Room for count samples and the three guards after them.
    void Reserve(int64_t count) {
        const int64_t needed = count + 4;
        if (needed <= m_capacity) return;
        const int64_t capacity = std::max(needed, m_capacity * 2);
        const std::size_t bytes = BytesFor(capacity);
        auto* block = static_cast<float*>(std::aligned_alloc(32, bytes));
        if (!block) throw std::bad_alloc();
        if (m_pages == Pages::kHuge) platform::AdviseLargeBlock(block, bytes);
        block[0] = 0.0F;
        if (m_block) std::memcpy(block + 1, m_block + 1, static_cast<std::size_t>(m_length) * sizeof(float));
        std::free(m_block);
        m_block = block;
        m_capacity = capacity;
    }
    // Silence up to count samples.
    void PadTo(int32_t count) {
        if (count <= m_length) return;
        Reserve(count);
        std::fill(m_block + 1 + m_length, m_block + 1 + count, 0.0F);
        m_length = count;
    }
    // Room for count more samples, which the caller writes before Commit.
    float* Append(int32_t count) {
        Reserve(int64_t{m_length} + count);
        return m_block + 1 + m_length;
    }
    void Commit(int32_t count) { m_length += count; }
    // The block with its guards written, handed over to the caller. The reservation made by
    // Append and PadTo already holds length + 4 floats, so this allocates nothing.
    float* Release(int32_t length) {
        PadTo(length);
        std::fill(m_block + 1 + length, m_block + 4 + length, 0.0F);
        float* block = m_block;
        m_block = nullptr;
        m_capacity = 0;
        m_length = 0;
        return block;
    }

private:
    static std::size_t BytesFor(int64_t capacity) {
        return static_cast<std::size_t>((capacity * 4 + 31) / 32 * 32);
    }

    float* m_block = nullptr;
    int64_t m_capacity = 0;
    int32_t m_length = 0;
    Pages m_pages = Pages::kHuge;
};
