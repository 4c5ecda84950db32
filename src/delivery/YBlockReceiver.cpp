#include "delivery/YBlockReceiver.h"

#include "core/streams/YStream.h"

#include <algorithm>

YBlockReceiver::YBlockReceiver(YStream& connection, const YSecurityInfo& info, int64_t position)
    : m_connection(connection), m_info(info) {
    for (Slot& slot : m_slots) slot.data = std::make_unique<uint8_t[]>(size_t(YSecurityInfo::kBlockSize));
    m_thread = std::thread([this, position] { Run(position); });
}

YBlockReceiver::~YBlockReceiver() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

YBlockReceiver::Block YBlockReceiver::Next() {
    std::unique_lock<std::mutex> guard(m_lock);
    if (m_holding) {
        m_holding = false;
        m_changed.notify_all();
    }
    m_changed.wait(guard, [this] { return m_filled > 0 || m_ended; });
    if (m_filled == 0) {
        if (m_failure) std::rethrow_exception(m_failure);
        return Block{};
    }
    const Block block = m_slots[m_first].block;
    m_first = (m_first + 1) % kSlots;
    --m_filled;
    m_holding = true;
    return block;
}

void YBlockReceiver::Run(int64_t position) {
    const int64_t end = m_info.GetSize();
    int32_t next = 0; // the slot the next block goes into
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(m_lock);
            m_changed.wait(guard, [this] { return m_stop || m_filled + (m_holding ? 1 : 0) < kSlots; });
            if (m_stop || position >= end) break;
            next = (m_first + m_filled) % kSlots;
        }
        Slot& slot = m_slots[next];
        // The last block is asked for by its own length, so a server that sends more than the
        // file cannot spoil a good last block.
        const int64_t want = std::min<int64_t>(YSecurityInfo::kBlockSize, end - position);
        Block block;
        block.data = slot.data.get();
        try {
            block.size = ReadFully(m_connection, slot.data.get(), want);
        } catch (...) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_failure = std::current_exception();
            break;
        }
        block.verified = block.size > 0 && m_info.VerifyBlock(position / YSecurityInfo::kBlockSize, block.data, block.size);
        {
            std::lock_guard<std::mutex> guard(m_lock);
            slot.block = block;
            ++m_filled;
        }
        m_changed.notify_all();
        if (!block.verified || block.size < want) break;
        position += block.size;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_ended = true;
    }
    m_changed.notify_all();
}
