#pragma once

#include <cstddef>
#include <cstdint>

// A work block for the renderers' shared 8192-point transform. Made empty; the renderer that
// takes it first allocates the block, which then stays with the holder.
struct YScratchHolder {
    void* buffer = nullptr;
    std::size_t size = 0;
};

// The process-wide pool of work-block holders of the shared transform, so that renders on several
// threads transform at once without allocating. Holders are never freed while the program runs.
class YScratchPool {
public:
    // A free holder, or a new one when none is free. Throws "Could not acquire lock.".
    static YScratchHolder* Acquire();
    // Puts the holder back and clears the caller's reference; null does nothing.
    static void Release(YScratchHolder*& holder);
    // Holders made so far, and how many are free.
    static int32_t GetHolderCount();
    static int32_t GetFreeCount();
};

// A holder for one scope, with its block grown to at least the given size.
class YScratchHolderScope {
public:
    explicit YScratchHolderScope(std::size_t bytes);
    ~YScratchHolderScope() { YScratchPool::Release(m_holder); }
    YScratchHolderScope(const YScratchHolderScope&) = delete;
    YScratchHolderScope& operator=(const YScratchHolderScope&) = delete;
    void* GetBuffer() const { return m_holder->buffer; }

private:
    YScratchHolder* m_holder;
};
