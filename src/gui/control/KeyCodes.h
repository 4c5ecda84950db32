/*
 * Names keys by values equal to the Windows virtual-key codes; they stand for keys, not
 * characters, so 37 is the left arrow and not a percent sign.
 */
#pragma once

// The key codes of key messages (YControlMessage::key) that the controls handle themselves.

#include <cstdint>

namespace keycodes {

inline constexpr uint32_t kKeyBackspace = 8;
inline constexpr uint32_t kKeyTab = 9;
inline constexpr uint32_t kKeyEnter = 13;
inline constexpr uint32_t kKeyEscape = 27;
inline constexpr uint32_t kKeySpace = 32;
inline constexpr uint32_t kKeyPageUp = 33;
inline constexpr uint32_t kKeyPageDown = 34;
inline constexpr uint32_t kKeyEnd = 35;
inline constexpr uint32_t kKeyHome = 36;
inline constexpr uint32_t kKeyLeft = 37;
inline constexpr uint32_t kKeyUp = 38;
inline constexpr uint32_t kKeyRight = 39;
inline constexpr uint32_t kKeyDown = 40;
inline constexpr uint32_t kKeyDelete = 46;
// Equals the capital letter's character code; a lower-case a would be 97.
inline constexpr uint32_t kKeyA = 65;
inline constexpr uint32_t kKeyF1 = 112;

} // namespace keycodes
