#pragma once

// The array forms of VectorMath.h, written once over the lane lists of each wide build. Included only
// by VectorMath_avx2.cpp and VectorMath_avx512.cpp.

#include "kernels/math/WideVectorMath.h"

namespace {

// Groups of every width in turn; the elements left over go through the narrowest lanes in a vector
// padded with ones.
template <class Narrowest, class Lanes, class T, class Function>
void ApplyInLanes(Lanes lanes, T* output, const T* input, int32_t count, Function&& function) {
    if (count <= 0) return;
    const int32_t rest = count % Narrowest::kLanes;
    const int32_t whole = count - rest;
    RunInGroups(
        lanes, whole,
        [&](auto group, int32_t i) { function(decltype(group)::Load(input + i)).Store(output + i); },
        [](int32_t) {});
    if (rest == 0) return;
    T padded[Narrowest::kLanes];
    for (int32_t k = 0; k < Narrowest::kLanes; ++k) padded[k] = k < rest ? input[whole + k] : T(1);
    function(Narrowest::Load(padded)).Store(padded);
    for (int32_t k = 0; k < rest; ++k) output[whole + k] = padded[k];
}

} // namespace
