#pragma once

#include <cstdint>

class YString;

// The names of the style's standard pictures, by which descriptions and markup ask for them.

// Standard bitmaps 0..4: "yes", "no", "notice", "question", "exclamation".
constexpr int32_t kStdBitmapCount = 5;
const char* GetStdBitmapName(int32_t index);
int32_t FindStdBitmap(const YString& name); // -1 when unknown

// The 138 standard icons, 0 "left" to 137 "stepsequencer". Icons without a name of their own are
// called "std<index>".
constexpr int32_t kStdIconCount = 138;
const char* GetStdIconName(int32_t index);
int32_t FindStdIcon(const YString& name); // -1 when unknown

// Cursor kinds 0 "arrow" to 13 "hollow"; 14 and 15 are the unnamed drag and drop cursors.
constexpr int32_t kCursorKindCount = 16;
const char* GetCursorName(int32_t kind); // null for 14, 15 and unknown kinds
int32_t FindCursor(const YString& name);  // -1 when unknown
