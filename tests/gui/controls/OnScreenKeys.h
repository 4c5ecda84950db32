#pragma once

// The keys of an on-screen keyboard, clicked by their names as a finger on the screen clicks them.

#include "gui/control/YControl.h"

#include <gtest/gtest.h>

// Clicks the keyboard's key of the name; a keyboard without that key fails the test.
inline void Press(YControl& keyboard, const char* name) {
    YControl* key = keyboard.FindChild(YString::FromCString(name));
    ASSERT_NE(key, nullptr) << name;
    key->GetClickEvent(YControl::kClick).Fire(*key);
}
