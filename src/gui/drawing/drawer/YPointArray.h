#pragma once

#include "core/containers/YInlineArray.h"
#include "core/values/YRect.h"

// The vertex lists of the line and polygon operations: 32 points inline, heap storage above.
class YPointArray : public YInlineArray<YPoint, 32> {};
class YPointArrayF : public YInlineArray<YPointF, 32> {};
