#pragma once

#include "gui/window/Forward.h"
#include "gui/window/YWindowGeometry.h"

#include <cstdint>

// The control base's message record, as the window procedure and the input handlers fill it. Every
// field that a producer does not set is 0.
struct YControlMessage {
    // Types of the record.
    static constexpr int32_t kLeftDown = 0;
    static constexpr int32_t kRightDown = 1;
    static constexpr int32_t kMiddleDown = 2;
    static constexpr int32_t kLeftUp = 3;
    static constexpr int32_t kRightUp = 4;
    static constexpr int32_t kMiddleUp = 5;
    static constexpr int32_t kLeftDoubleClick = 6;
    static constexpr int32_t kRightDoubleClick = 7;
    static constexpr int32_t kMiddleDoubleClick = 8;
    static constexpr int32_t kMove = 9;
    static constexpr int32_t kWheel = 10;
    static constexpr int32_t kMouseLeave = 12;
    static constexpr int32_t kKeyDown = 13;
    static constexpr int32_t kKeyUp = 14;
    static constexpr int32_t kCharacter = 15;
    static constexpr int32_t kFocus = 18;

    // Bits of the input state.
    static constexpr uint8_t kLeftButton = 0x01;
    static constexpr uint8_t kMiddleButton = 0x02;
    static constexpr uint8_t kRightButton = 0x04;
    static constexpr uint8_t kControl = 0x10;
    static constexpr uint8_t kAlt = 0x20;
    static constexpr uint8_t kShift = 0x40;

    YControl* control = nullptr;
    int32_t type = 0;
    YWindowPoint position;
    uint8_t inputState = 0;
    uint32_t key = 0;
    char16_t character = 0;
    int32_t wheelDelta = 0;
    int32_t finger = 0;
    uint8_t focus = 0;
    YControl* otherWindow = nullptr;
};
