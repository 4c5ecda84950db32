#pragma once

#include "core/text/YString.h"

// Two texts kept together, such as a name and a path.
struct YStringPair {
    YString first;
    YString second;
};
