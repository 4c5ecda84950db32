/*
 * Moves blocks through a ring of slots shared by one receiving thread, two checking threads and
 * the worker that calls Next. A slot goes from free to arrived, checking, checked and back to
 * free, and each change is made under m_lock. Block number n sits in slot n % kSlots, so
 * m_received and m_handed alone tell which slot is next on either side.
 */
#include "delivery/YBlockReceiver.h"

#include "core/streams/YStream.h"

#include <algorithm>

YBlockReceiver::YBlockReceiver(YStream& connection, const YSecurityInfo& info, int64_t position)
    : m_connection(connection), m_info(info) {
    // Not cleared: every byte handed out was received first.
    for (Slot& slot : m_slots) slot.data = std::make_unique_for_overwrite<uint8_t[]>(size_t(YSecurityInfo::kBlockSize));
    // The threads start only here, after the slots have their buffers, because Receive writes into
    // them at once.
    m_receiver = std::thread([this, position] { Receive(position); });
    for (std::thread& checker : m_checkers) checker = std::thread([this] { Check(); });
}

YBlockReceiver::~YBlockReceiver() {
    {
        // Set under the lock, so a thread that has just tested its wait condition cannot miss the
        // wake-up. The lock is released again before the joins, as the threads need it to leave.
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
    m_receiver.join();
    for (std::thread& checker : m_checkers) checker.join();
}

YBlockReceiver::Block YBlockReceiver::Next() {
    std::unique_lock<std::mutex> guard(m_lock);
    if (m_holding) {
        m_slots[(m_handed - 1) % kSlots].state = SlotState::kFree;
        m_holding = false;
        m_changed.notify_all();
    }
    Slot& slot = m_slots[m_handed % kSlots];
    // The second condition lets a failure or the end through only when every received block has
    // been handed out.
    m_changed.wait(guard, [&] { return (m_handed < m_received && slot.state == SlotState::kChecked) || (m_ended && m_handed == m_received); });
    if (m_handed == m_received) {
        // m_failure is kept, so a further call throws it again.
        if (m_failure) std::rethrow_exception(m_failure);
        return Block{};
    }
    ++m_handed;
    m_holding = true;
    // The block's data points into the slot and holds only until the next call, which frees the
    // slot.
    return slot.block;
}

void YBlockReceiver::Receive(int64_t position) {
    const int64_t end = m_info.GetSize();
    for (;;) {
        Slot* slot = nullptr;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            // A full ring stops the reading here until Next gives a slot back.
            m_changed.wait(guard, [this] { return m_stop || m_slots[m_received % kSlots].state == SlotState::kFree; });
            if (m_stop || position >= end) break;
            slot = &m_slots[m_received % kSlots];
        }
        // The last block is asked for by its own length, so a server that sends more than the
        // file cannot spoil a good last block.
        const int64_t want = std::min<int64_t>(YSecurityInfo::kBlockSize, end - position);
        Block block;
        block.data = slot->data.get();
        try {
            // Read without the lock: a free slot is touched by this thread alone.
            block.size = ReadFully(m_connection, slot->data.get(), want);
        } catch (...) {
            std::lock_guard<std::mutex> guard(m_lock);
            // An exception must not leave the thread function, which would end the program. The
            // block it broke is not counted, so its partial bytes are never handed out.
            m_failure = std::current_exception();
            break;
        }
        {
            std::lock_guard<std::mutex> guard(m_lock);
            slot->block = block;
            slot->index = position / YSecurityInfo::kBlockSize;
            // An empty block has nothing to digest and skips the checkers, with verified left
            // false.
            slot->state = block.size > 0 ? SlotState::kArrived : SlotState::kChecked;
            ++m_received;
        }
        m_changed.notify_all();
        if (block.size < want) break;
        position += block.size;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_ended = true;
    }
    m_changed.notify_all();
}

void YBlockReceiver::Check() {
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        int64_t first = 0;
        int32_t count = 0;
        // The condition also picks the batch. It returns false only with count still 0, so a
        // repeated test starts clean.
        m_changed.wait(guard, [&] {
            if (m_stop) return true;
            // The oldest blocks that wait for their check first, as many in a row as there are:
            // the worker keeps them in order.
            for (int64_t sequence = m_handed; sequence < m_received; ++sequence) {
                if (m_slots[sequence % kSlots].state != SlotState::kArrived) {
                    // A gap ends the batch, because VerifyBlocks gets one starting index for all.
                    // With 5 in checking, 6 and 7 arrived and 8 in checking, the batch is 6 and 7.
                    if (count > 0) break;
                    continue;
                }
                if (count == 0) first = sequence;
                if (++count == kBatch) break;
            }
            return count > 0 || (m_ended && m_handed == m_received);
        });
        if (m_stop || count == 0) return;
        const uint8_t* data[kBatch];
        int64_t sizes[kBatch];
        bool verified[kBatch];
        for (int32_t i = 0; i < count; ++i) {
            Slot& slot = m_slots[(first + i) % kSlots];
            // Marked under the lock, so the other checker passes over these slots.
            slot.state = SlotState::kChecking;
            data[i] = slot.block.data;
            sizes[i] = slot.block.size;
        }
        const int64_t index = m_slots[first % kSlots].index;
        // The digests are computed unlocked. Slots in checking stay put meanwhile: Receive waits
        // for free ones and Next for checked ones.
        guard.unlock();
        m_info.VerifyBlocks(index, data, sizes, count, verified);
        guard.lock();
        for (int32_t i = 0; i < count; ++i) {
            Slot& slot = m_slots[(first + i) % kSlots];
            slot.block.verified = verified[i];
            slot.state = SlotState::kChecked;
        }
        m_changed.notify_all();
    }
}
