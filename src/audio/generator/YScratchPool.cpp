/*
 * Lends out reusable transform work blocks, so that concurrent renders each hold their own. The
 * list of all holders owns them and the free list names those not in use; both are touched under
 * one lock. YScratchHolderScope borrows a holder for its lifetime and grows the block outside the
 * lock, since nobody else has that holder until it is released.
 */
#include "audio/generator/YScratchPool.h"

#include "audio/analysis/YFFTPlan.h"
#include "core/YLockGuard.h"

#include <memory>
#include <vector>

namespace {

struct PoolState {
    // The blocks go with the program's static objects at its end.
    ~PoolState() {
        for (const auto& holder : all) YFFTPlan::FreeWork(holder->buffer);
    }

    YCriticalSection lock;
    std::vector<YScratchHolder*> free;
    std::vector<std::unique_ptr<YScratchHolder>> all;
};

PoolState& State() {
    static PoolState state;
    return state;
}

} // namespace

YScratchHolder* YScratchPool::Acquire() {
    PoolState& s = State();
    YLockGuard guard = YLockGuard::LockOrThrow(s.lock);
    if (s.free.empty()) {
        s.all.push_back(std::make_unique<YScratchHolder>());
        return s.all.back().get();
    }
    // Reuses the holder returned last.
    YScratchHolder* holder = s.free.back();
    s.free.pop_back();
    return holder;
}

void YScratchPool::Release(YScratchHolder*& holder) {
    if (!holder) return;
    PoolState& s = State();
    YLockGuard guard = YLockGuard::LockOrThrow(s.lock);
    s.free.push_back(holder);
    holder = nullptr;
}

int32_t YScratchPool::GetHolderCount() {
    PoolState& s = State();
    YLockGuard guard = YLockGuard::LockOrThrow(s.lock);
    return static_cast<int32_t>(s.all.size());
}

int32_t YScratchPool::GetFreeCount() {
    PoolState& s = State();
    YLockGuard guard = YLockGuard::LockOrThrow(s.lock);
    return static_cast<int32_t>(s.free.size());
}

YScratchHolderScope::YScratchHolderScope(std::size_t bytes) : m_holder(YScratchPool::Acquire()) {
    if (m_holder->size >= bytes) return;
    try {
        // The new block is obtained before the old one is freed, so a failed allocation leaves the
        // holder with a matching buffer and size.
        void* block = YFFTPlan::AllocateWork(bytes);
        YFFTPlan::FreeWork(m_holder->buffer);
        m_holder->buffer = block;
        m_holder->size = bytes;
    } catch (...) {
        // A constructor that throws never gets its destructor run, so the holder has to be
        // returned here.
        YScratchPool::Release(m_holder);
        throw;
    }
}
