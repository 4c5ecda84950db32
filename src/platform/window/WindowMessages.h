#pragma once

#include <cstdint>

// The message numbers, styles and flags of the window layer. They keep the values that the
// toolkit's window code was written against, so that every rule about a message can be stated and
// tested at the level of its number and parameters.
namespace platform::window {

namespace msg {
inline constexpr uint32_t kCreate = 0x0001;
inline constexpr uint32_t kDestroy = 0x0002;
inline constexpr uint32_t kMove = 0x0003;
inline constexpr uint32_t kSize = 0x0005;
inline constexpr uint32_t kSetFocus = 0x0007;
inline constexpr uint32_t kKillFocus = 0x0008;
inline constexpr uint32_t kPaint = 0x000F;
inline constexpr uint32_t kClose = 0x0010;
inline constexpr uint32_t kQuit = 0x0012;
inline constexpr uint32_t kEraseBackground = 0x0014;
inline constexpr uint32_t kShowWindow = 0x0018;
inline constexpr uint32_t kSetCursor = 0x0020;
inline constexpr uint32_t kHelp = 0x0053;
inline constexpr uint32_t kStyleChanging = 0x007C;
inline constexpr uint32_t kStyleChanged = 0x007D;
inline constexpr uint32_t kHitTest = 0x0084;
inline constexpr uint32_t kKeyDown = 0x0100;
inline constexpr uint32_t kKeyUp = 0x0101;
inline constexpr uint32_t kChar = 0x0102;
inline constexpr uint32_t kSysKeyDown = 0x0104;
inline constexpr uint32_t kSysKeyUp = 0x0105;
inline constexpr uint32_t kSysChar = 0x0106;
inline constexpr uint32_t kSysCommand = 0x0112;
inline constexpr uint32_t kTimer = 0x0113;
inline constexpr uint32_t kMouseMove = 0x0200;
inline constexpr uint32_t kLeftButtonDown = 0x0201;
inline constexpr uint32_t kLeftButtonUp = 0x0202;
inline constexpr uint32_t kLeftButtonDoubleClick = 0x0203;
inline constexpr uint32_t kRightButtonDown = 0x0204;
inline constexpr uint32_t kRightButtonUp = 0x0205;
inline constexpr uint32_t kRightButtonDoubleClick = 0x0206;
inline constexpr uint32_t kMiddleButtonDown = 0x0207;
inline constexpr uint32_t kMiddleButtonUp = 0x0208;
inline constexpr uint32_t kMiddleButtonDoubleClick = 0x0209;
inline constexpr uint32_t kMouseWheel = 0x020A;
inline constexpr uint32_t kSizing = 0x0214;
inline constexpr uint32_t kCaptureChanged = 0x0215;
inline constexpr uint32_t kDropFiles = 0x0233;
inline constexpr uint32_t kPointerUpdate = 0x0245;
inline constexpr uint32_t kPointerDown = 0x0246;
inline constexpr uint32_t kPointerUp = 0x0247;
inline constexpr uint32_t kMouseLeave = 0x02A3;
inline constexpr uint32_t kDpiChanged = 0x02E0;
inline constexpr uint32_t kUser = 0x0400;
} // namespace msg

// Window styles and extended styles.
inline constexpr uint32_t kStylePopup = 0x80000000u;
inline constexpr uint32_t kStyleChild = 0x40000000u;
inline constexpr uint32_t kExStyleAcceptFiles = 0x00000010u;
inline constexpr uint32_t kExStyleToolWindow = 0x00000080u;

// Class styles.
inline constexpr uint32_t kClassDoubleClicks = 0x0008u;
inline constexpr uint32_t kClassParentDC = 0x0080u;

// Show commands.
inline constexpr int32_t kShowHide = 0;
inline constexpr int32_t kShowNormal = 1;
inline constexpr int32_t kShowMinimize = 6;
inline constexpr int32_t kShowRestore = 9;

// Placement flags.
inline constexpr uint32_t kPlaceNoSize = 0x0001u;
inline constexpr uint32_t kPlaceNoMove = 0x0002u;
inline constexpr uint32_t kPlaceNoZOrder = 0x0004u;
inline constexpr uint32_t kPlaceNoActivate = 0x0010u;

// Virtual keys that the input state reads.
inline constexpr uint32_t kKeyLeftButton = 0x01;
inline constexpr uint32_t kKeyRightButton = 0x02;
inline constexpr uint32_t kKeyMiddleButton = 0x04;
inline constexpr uint32_t kKeyShift = 0x10;
inline constexpr uint32_t kKeyControl = 0x11;
inline constexpr uint32_t kKeyAlt = 0x12;

// Button and modifier bits of a mouse message's wParam.
inline constexpr uint64_t kMouseLeft = 0x01;
inline constexpr uint64_t kMouseRight = 0x02;
inline constexpr uint64_t kMouseShift = 0x04;
inline constexpr uint64_t kMouseControl = 0x08;
inline constexpr uint64_t kMouseMiddle = 0x10;

// Pointer flags in the high 16 bits of a pointer message's wParam.
inline constexpr uint32_t kPointerInContact = 0x0004;
inline constexpr uint32_t kPointerFirstButton = 0x0010;
inline constexpr uint32_t kPointerSecondButton = 0x0020;
inline constexpr uint32_t kPointerThirdButton = 0x0040;

// The size of a wheel notch.
inline constexpr int32_t kWheelDelta = 120;

// The system cursors by their identifiers.
namespace cursor {
inline constexpr uint32_t kArrow = 32512;
inline constexpr uint32_t kIBeam = 32513;
inline constexpr uint32_t kWait = 32514;
inline constexpr uint32_t kCross = 32515;
inline constexpr uint32_t kSizeNWSE = 32642;
inline constexpr uint32_t kSizeWE = 32644;
inline constexpr uint32_t kSizeNS = 32645;
inline constexpr uint32_t kSizeAll = 32646;
inline constexpr uint32_t kNo = 32648;
inline constexpr uint32_t kHand = 32649;
inline constexpr uint32_t kPin = 32671;
} // namespace cursor

// Packs two signed 16-bit coordinates into an lParam, low word x.
constexpr int64_t PackPoint(int32_t x, int32_t y) {
    return static_cast<int64_t>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                                static_cast<uint16_t>(x));
}
constexpr int32_t LowSigned(int64_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }
constexpr int32_t HighSigned(int64_t value) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(value) >> 16));
}
constexpr uint32_t LowWord(uint64_t value) { return static_cast<uint16_t>(value); }
constexpr uint32_t HighWord(uint64_t value) { return static_cast<uint16_t>(value >> 16); }

} // namespace platform::window
