#pragma once

#include "gui/window/YControlMessage.h"

#include <cstdint>

// The modifier bits of a control message's input state, short enough to combine in a key test.
inline constexpr uint8_t kCtrl = YControlMessage::kControl;
inline constexpr uint8_t kAlt = YControlMessage::kAlt;
inline constexpr uint8_t kShift = YControlMessage::kShift;
