#pragma once

#include <cstdint>

// The modes an envelope's lock is taken in: a reader-writer lock shares mode 0 among readers and
// gives any other mode to one writer.
inline constexpr int32_t kLockShared = 0;
inline constexpr int32_t kLockExclusive = 1;
