// SSE2 build of the shape table kernels, their kernel pointers and the shape modes. The lanes of the
// SSE2 build call the C library once per element where the wide builds evaluate inline approximations,
// and round every operation on its own.

#include "kernels/shapes/ShapeKernels.h"

#include "kernels/shapes/ShapeLanesSse2.h"

namespace this_isa = kernels_sse2;

namespace {

struct ShapeIsa {
    using Lanes = LaneList<F32x4>;
    using OscLanes = LaneList<F32x4>;
    static constexpr bool kWide = false;
};

} // namespace

#include "kernels/shapes/ShapeKernelsBody.h"

// ---------------------------------------------------------------------------------- kernel pointers

namespace {

#define KW_SHAPE_KERNEL(name, Routine, builds)                                                               \
    constexpr YKernelVariants<Routine*> k##name##Builds KW_RULE_##builds(name);
#include "kernels/shapes/ShapeKernelList.h"
#undef KW_SHAPE_KERNEL

} // namespace

#define KW_SHAPE_KERNEL(name, Routine, builds)                                                               \
    constinit YKernelPointer<Routine*> name{KernelWrapper<name, k##name##Builds>()};
#include "kernels/shapes/ShapeKernelList.h"
#undef KW_SHAPE_KERNEL

// ---------------------------------------------------------------------------------------- shape modes

namespace {

template <class Pointer> constexpr YKernelPointer<ShapeRendererFn>* RendererOrNull(Pointer& pointer) {
    if constexpr (std::is_same_v<Pointer, YKernelPointer<ShapeRendererFn>>) {
        return &pointer;
    } else {
        return nullptr;
    }
}

// The kernels in pointer order; the renderers, modes 1 to 29, follow the five lookups and oscillators.
constexpr int32_t kFirstRendererPosition = 5;
#define KW_SHAPE_KERNEL(name, Routine, builds) RendererOrNull(name),
YKernelPointer<ShapeRendererFn>* const kRenderers[] = {
#include "kernels/shapes/ShapeKernelList.h"
};
#undef KW_SHAPE_KERNEL
static_assert(sizeof(kRenderers) / sizeof(kRenderers[0]) == kFirstRendererPosition + kLastShapeMode);

} // namespace

void RenderShapeMode(int32_t mode, ShapeTableHolder holder, float* output, const float* phase,
                     const float* param, int32_t shift, int32_t count, int32_t flag) {
    if (mode == 0) {
        if ((flag & 0xFF) != 0) {
            ShapeTableCubicLookup(holder, output, phase, count);
        } else {
            ShapeTableLinearLookup(holder, output, phase, count);
        }
    } else if (mode > 0 && mode <= kLastShapeMode) {
        (*kRenderers[kFirstRendererPosition - 1 + mode])(holder, output, phase, param, shift, count, flag);
    }
}
