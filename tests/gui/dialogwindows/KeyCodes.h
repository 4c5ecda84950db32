#pragma once

// The virtual-key codes the dialog tests press: the keys a dialog answers as its default button
// and as Cancel.

#include <cstdint>

inline constexpr uint32_t kEnter = 13;
inline constexpr uint32_t kEscape = 27;
