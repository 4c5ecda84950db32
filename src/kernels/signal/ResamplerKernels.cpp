#include "kernels/signal/ResamplerKernels.h"

#include "kernels/signal/ResamplerBody.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// trunc(x × 2^32) as a 32.32 fixed-point number. Values beyond the 64-bit range saturate, so a start
// or step far too large still lands past the limit instead of wrapping to some small position;
// NaN gives 0.
int64_t ToFixedPoint(double x) {
    const double scaled = x * 4294967296.0;
    if (scaled != scaled) return 0;
    if (scaled >= 0x1p63) return std::numeric_limits<int64_t>::max();
    if (scaled < -0x1p63) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(scaled);
}

// The number of leading positions inside [0, limit]. A non-negative start and step never leave it
// (the ramp stops before the limit); a negative start or step would otherwise make the
// interpolation read before the channel's leading element or past its end.
int32_t CountPositionsWithin(const int64_t* positions, int32_t used, int64_t limit) {
    int32_t i = 0;
    while (i < used && positions[i] >= 0 && positions[i] <= limit) ++i;
    return i;
}

} // namespace

namespace kernels_sse2 {

int64_t FixedPointRampToLimit(int64_t* positions, int32_t count, int64_t start, int64_t step, int64_t limit,
                              int32_t* usedCount) {
    if (count <= 0) {
        *usedCount = count;
        return start;
    }
    if (step > 0) {
        // Rising positions stop at the first i with start + (i + 1)·step > limit, taken exactly (also
        // beyond the 64-bit range); that index follows from one division, and the positions can then
        // be written without a test per element.
        const uint64_t room = limit < start ? 0 : static_cast<uint64_t>(limit) - static_cast<uint64_t>(start);
        const uint64_t stop = limit < start ? 0 : room / static_cast<uint64_t>(step);
        const int32_t used = stop < static_cast<uint64_t>(count) ? static_cast<int32_t>(stop) : count;
        const int32_t written = used < count ? used + 1 : count;
        uint64_t position = static_cast<uint64_t>(start);
        for (int32_t i = 0; i < written; ++i) {
            positions[i] = static_cast<int64_t>(position);
            position += static_cast<uint64_t>(step);
        }
        *usedCount = used;
        return static_cast<int64_t>(position);
    }
    int64_t position = start;
    int32_t used = count;
    for (int32_t i = 0; i < count; ++i) {
        positions[i] = position;
        // The comparison is that of the exact sum: a sum below the 64-bit range passes no limit.
        // The wrapped sum is what follows.
        int64_t next = 0;
        const bool overflowed = __builtin_add_overflow(position, step, &next);
        position = next;
        if (!overflowed && position > limit) {
            used = i;
            break;
        }
    }
    *usedCount = used;
    return position;
}

void ResampleWithInterpolator(float* output, int32_t count, const float* source, int32_t limitIndex,
                              double start, double step, InterpolatePositionsFn interpolate) {
    // Blocks up to this size keep their positions on the stack; the audio code never asks for more.
    constexpr int32_t kStackPositions = 1024;
    alignas(32) int64_t stackPositions[kStackPositions];
    std::unique_ptr<int64_t[]> heapPositions;
    int64_t* positions = stackPositions;
    if (count > kStackPositions) {
        heapPositions = std::make_unique_for_overwrite<int64_t[]>(static_cast<size_t>(count));
        positions = heapPositions.get();
    }

    const int64_t fixedStart = ToFixedPoint(start);
    const int64_t fixedStep = ToFixedPoint(step);
    const int64_t fixedLimit = ToFixedPoint(static_cast<double>(limitIndex));
    int32_t used = 0;
    ::FixedPointRampToLimit(positions, count, fixedStart, fixedStep, fixedLimit, &used);
    if (fixedStart < 0 || fixedStep < 0) used = CountPositionsWithin(positions, used, fixedLimit);

    interpolate(output, positions, used, source);
    if (used < count) std::fill(output + used, output + count, 0.0f);
}

// Four positions per group, every operation rounded on its own.
void CubicResample(float* output, int32_t count, const float* source, int32_t limitIndex, double start,
                   double step) {
    ResampleWithInterpolator(output, count, source, limitIndex, start, step,
                             &ResamplerPlan<false, false, VecF4>::Interpolate);
}

} // namespace kernels_sse2

#define KW_KERNEL_LIST "kernels/signal/ResamplerKernelList.h"
#include "kernels/YKernelListDefinitions.h"
