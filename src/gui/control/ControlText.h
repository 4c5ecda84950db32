#pragma once

#include "core/text/YString.h"

#include <initializer_list>

// The pieces joined into one text (messages of the control base).
inline YString JoinText(std::initializer_list<YString> pieces) {
    YString text;
    for (const YString& piece : pieces) text.Append(piece);
    return text;
}
