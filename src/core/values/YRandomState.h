#pragma once

#include <atomic>
#include <cstdint>

// The program-wide random generator: a 48-bit linear congruential generator. Each draw sets
// state = state * 0x5DEECE66D + 11 modulo 2^48 and yields bits 16 to 47 of the new state. Users
// that must give the same results from the same state (the preset randomizer) draw from it in a
// fixed order. It takes no lock; draws from two threads at once may repeat a number, never
// corrupt the state.
class YRandomState {
public:
    static constexpr uint64_t kMultiplier = 0x5DEECE66Dull;
    static constexpr uint64_t kIncrement = 11;
    static constexpr uint64_t kMask = (uint64_t{1} << 48) - 1;

    constexpr explicit YRandomState(uint64_t state = 0) : m_state(state & kMask) {}
    YRandomState(const YRandomState&) = delete;
    YRandomState& operator=(const YRandomState&) = delete;

    // Advances the state once; bits 16 to 47 of the new state. The draw is odd when bit 16 is set.
    uint32_t Draw() noexcept {
        const uint64_t next = (m_state.load(std::memory_order_relaxed) * kMultiplier + kIncrement) & kMask;
        m_state.store(next, std::memory_order_relaxed);
        return static_cast<uint32_t>(next >> 16);
    }

    uint64_t GetState() const noexcept { return m_state.load(std::memory_order_relaxed); }
    void SetState(uint64_t state) noexcept { m_state.store(state & kMask, std::memory_order_relaxed); }

private:
    std::atomic<uint64_t> m_state;
};

// The one state of the program.
YRandomState& GetRandomState();
