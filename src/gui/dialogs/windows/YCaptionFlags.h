#pragma once

#include <cstdint>

// Caption flags of the dialog windows' texts: one vertically centred line, or broken into lines
// where a box has the room.
inline constexpr uint8_t kOneLineCentred = 24;
inline constexpr uint8_t kBrokenCentred = 8;
