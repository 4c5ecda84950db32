#pragma once

// Counting rows and columns in 64 bits, so that a huge item count cannot overflow on the way.

#include <cstdint>

namespace integermath {

// a / b rounded up; no columns or rows (b <= 0) hold nothing.
inline int64_t CeilDiv(int64_t a, int64_t b) { return b <= 0 ? 0 : (a + b - 1) / b; }

} // namespace integermath
