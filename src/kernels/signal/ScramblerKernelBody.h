#pragma once

#include "kernels/signal/ScramblerKernel.h"

#include <cstdint>

namespace {

// kUnroll bytes per loop pass, the rest one by one. Internal linkage: each unit keeps its own copy.
template <int kUnroll> void ScrambleBytesBody(uint8_t* buffer, int32_t length, uint8_t* key) {
    uint8_t k = *key;
    const auto advance = [](uint8_t current) {
        return static_cast<uint8_t>(static_cast<uint8_t>(current + YScrambleKeySchedule::kAddend) ^
                                    YScrambleKeySchedule::kMask);
    };
    int32_t i = 0;
    for (; length - i >= kUnroll; i += kUnroll) {
        for (int u = 0; u < kUnroll; ++u) {
            buffer[i + u] ^= k;
            k = advance(k);
        }
    }
    for (; i < length; ++i) {
        buffer[i] ^= k;
        k = advance(k);
    }
    *key = k;
}

} // namespace
