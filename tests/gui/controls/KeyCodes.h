#pragma once

// The keys and modifiers of scripted key messages: the window layer's virtual key numbers, which
// the controls compare a message's key with, and the message's modifier flags.

#include "gui/window/YControlMessage.h"

#include <cstdint>

inline constexpr uint32_t kEnter = 13, kEscape = 27, kSpace = 32, kPageDown = 34, kEnd = 35, kHome = 36,
                          kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kA = 65;
inline constexpr uint8_t kCtrl = YControlMessage::kControl;
inline constexpr uint8_t kShift = YControlMessage::kShift;
