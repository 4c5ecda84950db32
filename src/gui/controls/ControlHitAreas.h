#pragma once

// Hit areas (cursor kinds) of the lists and menus beyond those YControl names: the same numbers
// must reach the window back end from every control that reports them.

#include <cstdint>

namespace hitareas {

// Over something that cannot be clicked now, such as a disabled row's check box.
constexpr int32_t kHitNo = 5;
// While a row is dragged to a new place.
constexpr int32_t kHitMove = 9;

} // namespace hitareas
