#pragma once

// The stereo gain, pan and width kernel, written once and compiled by each build's unit with its own
// lanes (ArrayKernelLanes.h).

#include "kernels/lanes/ArrayKernelLanes.h"
#include "kernels/signal/StereoKernel.h"

namespace {

constexpr bool kFuseStereo = ThisIsa::kFuse;

// left out = inL * leftFromLeft + inR * leftFromRight, right out likewise.
struct StereoMatrix {
    float leftFromLeft;
    float leftFromRight;
    float rightFromLeft;
    float rightFromRight;
};

inline float MulAddF(float a, float b, float c) {
    return MulAdd<kFuseStereo>(F32x1{a}, F32x1{b}, F32x1{c}).v;
}

// The pan matrix after the width matrix, with the gain folded into the pan.
inline StereoMatrix MakeStereoMatrix(float gain, float pan, float width) {
    // q makes t * t + u * u = 1 for every width, so width 0 puts each channel in the centre at -3 dB.
    const float q = __builtin_sqrtf(MulAddF(width * width, 0.5f, 0.5f));
    const float s = 0.5f / q;
    const float t = (width + 1.0f) * s;
    const float u = (1.0f - width) * s;
    // The side that is turned down hands its share to the other side instead of losing it. A NaN pan
    // takes the second branch.
    float a, b, c, d;
    if (pan < 0.0f) {
        a = gain;
        b = -pan * gain;
        c = 0.0f;
        d = (pan + 1.0f) * gain;
    } else {
        a = (1.0f - pan) * gain;
        b = 0.0f;
        c = pan * gain;
        d = gain;
    }
    return {MulAddF(t, a, u * b), MulAddF(u, a, t * b), MulAddF(t, c, u * d), MulAddF(u, c, t * d)};
}

template <bool kGains, bool kAdd>
void MixStereo(float* outLeft, float* outRight, const float* inLeft, const float* inRight, int32_t count,
               const StereoMatrix& m, const float* gains) {
    Sweep<1, ThisIsa::F, ThisIsa::kUnroll, ThisIsa::FNarrow, F32x1>(count, [&](auto lane, int32_t i) {
        using V = decltype(lane);
        V x = V::Load(inLeft + i);
        V y = V::Load(inRight + i);
        if constexpr (kGains) {
            const V e = V::Load(gains + i);
            x = x * e;
            y = y * e;
        }
        V l = MulAdd<kFuseStereo>(x, V::Splat(m.leftFromLeft), y * V::Splat(m.leftFromRight));
        V r = MulAdd<kFuseStereo>(x, V::Splat(m.rightFromLeft), y * V::Splat(m.rightFromRight));
        if constexpr (kAdd) {
            l = V::Load(outLeft + i) + l;
            r = V::Load(outRight + i) + r;
        }
        l.Store(outLeft + i);
        r.Store(outRight + i);
    });
}

} // namespace

void this_isa::StereoGainPanWidthF(float* outLeft, float* outRight, const float* inLeft, const float* inRight,
                                   int32_t count, float gain, float pan, float width, uint8_t add,
                                   const float* gains) {
    if (count <= 0) return;
    const StereoMatrix m = MakeStereoMatrix(gain, pan, width);
    if (gains != nullptr) {
        if (add != 0) {
            MixStereo<true, true>(outLeft, outRight, inLeft, inRight, count, m, gains);
        } else {
            MixStereo<true, false>(outLeft, outRight, inLeft, inRight, count, m, gains);
        }
    } else if (add != 0) {
        MixStereo<false, true>(outLeft, outRight, inLeft, inRight, count, m, gains);
    } else {
        MixStereo<false, false>(outLeft, outRight, inLeft, inRight, count, m, gains);
    }
}
