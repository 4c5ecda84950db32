#pragma once

// The keys and buttons held with a control message: the value controls change how a drag, a wheel
// step or a key moves the value by them.

#include "gui/window/YControlMessage.h"

#include <cstdint>

namespace messagemodifiers {

// True when any of the bits (YControlMessage::kAlt, kShift, kControl, the buttons) is held.
inline bool Has(const YControlMessage& message, uint8_t bits) { return (message.inputState & bits) != 0; }

} // namespace messagemodifiers
